#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The fields of a message header as the reply to "TOP n 1" holds them: the status line, which is
// passed over, then the header, whose lines may end in CR LF or LF alone, up to the first empty
// line or the end of the reply. A field is a header line that starts with its name and a colon, in
// any case, with the lines that continue it (those that begin with a blank or a tab). A name that
// stands inside a value, on a continuation line or in the body is no field.

// For each of `names` (given without the colon), the value of the topmost field of that name as it
// stands: everything after the colon up to the end of the field's last line, folds and all.
// Nothing for a name the header has no field of. Receiving servers add their fields on top, so the
// topmost is the one the last server wrote.
QList<std::optional<QByteArrayView>> topmostFields(QByteArrayView topReply, const QList<QByteArrayView> &names);

// RFC 5322 unfolding: the line ends inside the field go, the blanks that begin its next lines stay,
// and so does the white space right after the colon; the white space that ends the field goes.
QByteArray unfolded(QByteArrayView folded);
