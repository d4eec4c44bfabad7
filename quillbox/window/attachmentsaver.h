#pragma once

#include "message/saveplan.h"

#include <QObject>
#include <QStringList>

#include <functional>

// Saves a message's attachments where the plan puts them, a few at a time on each turn of the
// event loop, so that the window answers while thousands are written and Stop is heard. A file that
// is there already is replaced only when the person agrees; "Yes to all" agrees for the rest.
class AttachmentSaver : public QObject
{
    Q_OBJECT
public:
    enum class Replace { Yes, YesToAll, No };
    using AskToReplace = std::function<Replace(const QString &path)>;
    static constexpr int FilesPerTurn = 50;

    AttachmentSaver(QList<SaveTarget> targets, QList<QByteArray> contents, AskToReplace ask,
                    QObject *parent = nullptr);
    void start();
    void stop() { stopped = true; }

signals:
    void progress(qsizetype saved, qsizetype total);
    // All done, or stopped: how many were written, and why others were not.
    void finished(qsizetype written, const QStringList &problems);

private:
    void saveSome();

    QList<SaveTarget> targets;
    QList<QByteArray> contents;
    AskToReplace ask;
    qsizetype next = 0;
    qsizetype written = 0;
    bool replaceAll = false;
    bool stopped = false;
    QStringList problems;
};
