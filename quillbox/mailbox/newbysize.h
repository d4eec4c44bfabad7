#pragma once

#include <QList>

// Which messages are new on a server that gives no unique ids, from the sizes of the messages
// (LIST) at the last check and now, in the server's order. POP3 numbers the messages in the
// order they arrived, and other programs only take messages away, so the messages of the last
// check that are still there come first, in their order, and new mail follows them. The messages
// now are matched against those of the last check in order, each to the next one of the same
// size; the first that finds none, and every one after it, is new.
//
// Returns how many messages at the start of `now` are the last check's. A new message of the
// same size as one of the last check that was taken away meanwhile, and that stood after every
// message still there, passes for that one: without ids nothing tells them apart.
qsizetype messagesKnownBySize(const QList<qint32> &before, const QList<qint32> &now);
