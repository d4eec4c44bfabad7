#include "contenttype.h"

namespace {

// The quoted value that begins at `at`, just past its opening quote, and where it ends. A
// backslash takes the next character as it stands; an unterminated value ends with the header.
std::pair<QByteArray, qsizetype> quotedValue(QByteArrayView header, qsizetype at)
{
    QByteArray value;
    while (at < header.size() && header[at] != '"') {
        if (header[at] == '\\' && at + 1 < header.size())
            ++at;
        value += header[at++];
    }
    return {value, at};
}

} // namespace

// Parameters follow the media type, each after a semicolon: name=value, the value a token or a
// quoted string (RFC 9110, section 5.6.6).
QByteArray charsetParameter(QByteArrayView contentType)
{
    const qsizetype size = contentType.size();
    qsizetype at = contentType.indexOf(';');
    while (at >= 0) {
        ++at;
        qsizetype end = at;
        while (end < size && contentType[end] != '=' && contentType[end] != ';')
            ++end;
        const QByteArrayView name = contentType.sliced(at, end - at).trimmed();
        if (end == size || contentType[end] == ';') {  // a name without a value
            at = end < size ? end : -1;
            continue;
        }
        at = end + 1;
        while (at < size && (contentType[at] == ' ' || contentType[at] == '\t'))
            ++at;
        QByteArray value;
        if (at < size && contentType[at] == '"') {
            std::tie(value, end) = quotedValue(contentType, at + 1);
            end = contentType.indexOf(';', end);
        } else {
            end = contentType.indexOf(';', at);
            value = contentType.sliced(at, (end < 0 ? size : end) - at).trimmed().toByteArray();
        }
        if (name.compare("charset", Qt::CaseInsensitive) == 0)
            return value;
        at = end;
    }
    return {};
}
