#include "message/messagecontent.h"

#include "text/gmimesetup.h"

#include <iconv.h>

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, GObjectUnref>;

QByteArray bytesOf(GMimeStream *memoryStream)
{
    const GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memoryStream));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

QString stringFrom(const char *gmimeText)
{
    return gmimeText ? QString::fromUtf8(gmimeText) : QString();
}

QString mimeTypeOf(GMimeObject *object)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    return type ? QString::fromUtf8(takeGMimeString(g_mime_content_type_get_mime_type(type))).toLower()
                : QStringLiteral("text/plain");
}

bool hasType(GMimeObject *object, const char *type, const char *subtype)
{
    GMimeContentType *contentType = g_mime_object_get_content_type(object);
    return contentType && g_mime_content_type_is_type(contentType, type, subtype);
}

// What g_mime_part_get_filename() reads, for forwarded messages too, which are no GMimePart.
QString fileNameOf(GMimeObject *object)
{
    const char *name = g_mime_object_get_content_disposition_parameter(object, "filename");
    return stringFrom(name ? name : g_mime_object_get_content_type_parameter(object, "name"));
}

bool isBase64Alphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == '=';
}

struct DecodedContent {
    QByteArray bytes;   // empty when only counted
    qsizetype size = 0;
    // GMime's base64 decoder skips whatever is not base64; line breaks and blanks between the
    // groups are no damage.
    bool damagedBase64 = false;
    bool cut = false;   // there was more than the limit
};

// The part's content with its transfer encoding undone, in one pass over the encoded bytes, which
// the parser keeps in the message itself: no copy but the decoded bytes, reserved once; when they
// are only counted, no memory but a block's.
DecodedContent decodedContent(GMimePart *part, AttachmentBytes keep,
                              qsizetype limit = std::numeric_limits<qsizetype>::max())
{
    DecodedContent decoded;
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return decoded;
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    const bool isBase64 = encoding == GMIME_CONTENT_ENCODING_BASE64;
    const Owned<GMimeFilter> decoder(
        isBase64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE || encoding == GMIME_CONTENT_ENCODING_UUENCODE
            ? g_mime_filter_basic_new(encoding, FALSE)
            : nullptr);
    GMimeStream *encoded = g_mime_data_wrapper_get_stream(content);
    std::array<char, 64 * 1024> block;
    if (keep == AttachmentBytes::Kept) {
        // Decoding never makes the content longer; one block more makes room for the last one past the limit.
        const gint64 length = qMax<gint64>(g_mime_stream_length(encoded), 0);
        decoded.bytes.reserve(qsizetype(length <= limit ? length : gint64(limit) + gint64(block.size())));
    }
    g_mime_stream_reset(encoded);
    for (bool atEnd = false; !atEnd && !decoded.cut;) {
        const ssize_t read = g_mime_stream_read(encoded, block.data(), block.size());
        atEnd = read <= 0;
        const auto length = atEnd ? size_t(0) : size_t(read);
        if (isBase64 && !decoded.damagedBase64) {
            decoded.damagedBase64 = std::any_of(block.begin(), block.begin() + length, [](char c) {
                return !isBase64Alphabet(c) && c != '\r' && c != '\n' && c != ' ' && c != '\t';
            });
        }
        char *out = block.data();
        size_t outLength = length;
        if (decoder) {
            size_t outPrespace = 0;
            (atEnd ? g_mime_filter_complete : g_mime_filter_filter)(decoder.get(), block.data(), length, 0, &out,
                                                                    &outLength, &outPrespace);
        }
        decoded.size += qsizetype(outLength);
        if (keep == AttachmentBytes::Kept)
            decoded.bytes.append(out, qsizetype(outLength));
        if (decoded.size > limit) {
            decoded.bytes.truncate(limit);
            decoded.size = limit;
            decoded.cut = true;
        }
    }
    g_mime_stream_reset(encoded);
    return decoded;
}

// A cut can fall inside a UTF-8 character: its first bytes go, so that the text stays valid UTF-8
// and is not taken for Windows-1252. In any other charset this drops at most three bytes more.
void dropCharacterCutShort(QByteArray &bytes)
{
    qsizetype lead = bytes.size() - 1;
    while (lead >= 0 && bytes.size() - lead < 4 && (uchar(bytes[lead]) & 0xC0) == 0x80)
        --lead;
    if (lead < 0)
        return;
    const uchar first = uchar(bytes[lead]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (bytes.size() - lead < length)
        bytes.truncate(lead);
}

QString eightBitText(const QByteArray &bytes)
{
    return QString::fromUtf8(
        takeGMimeString(g_mime_utils_decode_8bit(gmimeParserOptions(), bytes.constData(), size_t(bytes.size()))));
}

enum class Conversion { Done, Invalid, UnknownCharset };

std::pair<Conversion, QString> convertedText(const char *charset, const QByteArray &bytes)
{
    const std::optional<QByteArray> systemName = systemCharset(charset);
    if (!systemName)
        return {Conversion::UnknownCharset, {}};
    // The converter passes over a sequence cut short at the end of the text; Qt tells.
    if (*systemName == "UTF-8") {
        if (!QUtf8StringView(bytes).isValidUtf8())
            return {Conversion::Invalid, {}};
        return {Conversion::Done, QString::fromUtf8(bytes)};
    }
    const iconv_t converter = iconv_open("UTF-8", systemName->constData());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {Conversion::UnknownCharset, {}};
    char *converted = g_mime_iconv_strndup(converter, bytes.constData(), size_t(bytes.size()));
    iconv_close(converter);
    if (!converted)
        return {Conversion::Invalid, {}};
    return {Conversion::Done, QString::fromUtf8(takeGMimeString(converted))};
}

MessageText textOf(GMimePart *part, MessageText::Kind kind)
{
    MessageText text;
    text.kind = kind;
    DecodedContent decoded = decodedContent(part, AttachmentBytes::Kept, MaximumTextBytes);
    text.damagedEncoding = decoded.damagedBase64;
    QByteArray &bytes = decoded.bytes;
    // No mail text holds a NUL; GMime's converters take it for the end, and so does every charset here.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        bytes.truncate(nul);
        decoded.cut = false;
    }
    text.cut = decoded.cut;
    if (text.cut)
        dropCharacterCutShort(bytes);
    if (const char *charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset")) {
        const auto [conversion, converted] = convertedText(charset, bytes);
        if (conversion == Conversion::Done) {
            text.text = converted;
            return text;
        }
        if (conversion == Conversion::UnknownCharset)
            text.unknownCharset = QString::fromUtf8(charset);
    }
    text.text = eightBitText(bytes);
    return text;
}

// Which kind of text a part would be as the message's text, if any.
MessageText::Kind textKindOf(GMimeObject *object)
{
    if (!GMIME_IS_PART(object) || g_mime_part_is_attachment(GMIME_PART(object)))
        return MessageText::Kind::None;
    if (hasType(object, "text", "plain"))
        return MessageText::Kind::Plain;
    if (hasType(object, "text", "html"))
        return MessageText::Kind::Html;
    return MessageText::Kind::None;
}

Attachment attachmentOf(GMimePart *part, AttachmentBytes keep)
{
    Attachment attachment;
    attachment.name = fileNameOf(GMIME_OBJECT(part));
    attachment.mimeType = mimeTypeOf(GMIME_OBJECT(part));
    DecodedContent decoded = decodedContent(part, keep);
    attachment.content = std::move(decoded.bytes);
    attachment.size = decoded.size;
    attachment.damagedEncoding = decoded.damagedBase64;
    return attachment;
}

Attachment forwardedMessageOf(GMimeMessagePart *part, AttachmentBytes keep)
{
    Attachment attachment;
    attachment.name = fileNameOf(GMIME_OBJECT(part));
    attachment.mimeType = mimeTypeOf(GMIME_OBJECT(part));
    attachment.isForwardedMessage = true;
    GMimeMessage *forwarded = g_mime_message_part_get_message(part);
    if (!forwarded)
        return attachment;
    attachment.forwardedSubject = stringFrom(g_mime_message_get_subject(forwarded)).trimmed();
    GMimeFormatOptions *format = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
    if (keep == AttachmentBytes::Kept) {
        const Owned<GMimeStream> memory(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(GMIME_OBJECT(forwarded), format, memory.get());
        attachment.content = bytesOf(memory.get());
        attachment.size = attachment.content.size();
    } else {
        const Owned<GMimeStream> counter(g_mime_stream_null_new());
        g_mime_object_write_to_stream(GMIME_OBJECT(forwarded), format, counter.get());
        attachment.size = qsizetype(GMIME_STREAM_NULL(counter.get())->written);
    }
    g_mime_format_options_free(format);
    return attachment;
}

QList<HeaderValue> headerOf(GMimeMessage *message)
{
    struct Field {
        HeaderName name;
        const char *header;
        std::optional<GMimeAddressType> addresses;
    };
    const Field fields[] = {{HeaderName::From, "From", GMIME_ADDRESS_TYPE_FROM},
                            {HeaderName::To, "To", GMIME_ADDRESS_TYPE_TO},
                            {HeaderName::Cc, "Cc", GMIME_ADDRESS_TYPE_CC},
                            {HeaderName::Date, "Date", std::nullopt},
                            {HeaderName::Subject, "Subject", std::nullopt}};
    QList<HeaderValue> header;
    for (const Field &field : fields) {
        const char *value = g_mime_object_get_header(GMIME_OBJECT(message), field.header);
        if (!value)
            continue;
        QString shown = QString::fromUtf8(value).trimmed();
        // A field that holds no address GMime can read ("undisclosed-recipients:;" aside) is shown
        // as it stands.
        if (field.addresses) {
            InternetAddressList *list = g_mime_message_get_addresses(message, *field.addresses);
            if (list && internet_address_list_length(list) > 0)
                shown = QString::fromUtf8(takeGMimeString(internet_address_list_to_string(list, nullptr, false)));
        }
        header.append({field.name, shown});
    }
    return header;
}

class ContentReader
{
public:
    ContentReader(MessageContent &content, AttachmentBytes keep) : content(content), keep(keep) {}

    // GMime builds no deeper tree than it reads (1024 levels), which bounds the recursion.
    void read(GMimeObject *object)
    {
        if (GMIME_IS_MESSAGE_PART(object)) {
            content.attachments.append(forwardedMessageOf(GMIME_MESSAGE_PART(object), keep));
        } else if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *multipart = GMIME_MULTIPART(object);
            if (hasType(object, "multipart", "alternative")) {
                // The other alternatives say the same again: they are neither text nor attachments.
                if (GMimeObject *chosen = chosenAlternative(multipart))
                    read(chosen);
                return;
            }
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                read(g_mime_multipart_get_part(multipart, i));
        } else if (GMIME_IS_PART(object)) {
            const MessageText::Kind kind = textKindOf(object);
            if (content.text.kind == MessageText::Kind::None && kind != MessageText::Kind::None)
                content.text = textOf(GMIME_PART(object), kind);
            else
                content.attachments.append(attachmentOf(GMIME_PART(object), keep));
        }
    }

private:
    // Plain text first, then HTML, then a nested structure (HTML with its pictures), else the
    // last alternative, which RFC 2046 calls the sender's favourite.
    static GMimeObject *chosenAlternative(GMimeMultipart *alternative)
    {
        const int count = g_mime_multipart_get_count(alternative);
        for (const MessageText::Kind kind : {MessageText::Kind::Plain, MessageText::Kind::Html}) {
            for (int i = 0; i < count; ++i) {
                if (textKindOf(g_mime_multipart_get_part(alternative, i)) == kind)
                    return g_mime_multipart_get_part(alternative, i);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (GMIME_IS_MULTIPART(g_mime_multipart_get_part(alternative, i)))
                return g_mime_multipart_get_part(alternative, i);
        }
        return count > 0 ? g_mime_multipart_get_part(alternative, count - 1) : nullptr;
    }

    MessageContent &content;
    AttachmentBytes keep;
};

} // namespace

MessageContent readMessageContent(QByteArrayView message, AttachmentBytes attachmentBytes)
{
    MessageContent content;
    if (message.isEmpty())
        return content;
    GMimeParserOptions *options = gmimeParserOptions();
    // The parser reads the message where it lies (a GByteArray holds at most 4 GiB): a stream that
    // does not own its buffer leaves it alone, and gives the parts' contents as views into it.
    const qsizetype readable = qMin<qsizetype>(message.size(), std::numeric_limits<guint>::max());
    GByteArray *view = g_byte_array_new_take(reinterpret_cast<guint8 *>(const_cast<char *>(message.data())),
                                             gsize(readable));
    const auto release = qScopeGuard([view] { g_byte_array_free(view, FALSE); });
    const Owned<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_stream_mem_set_byte_array(GMIME_STREAM_MEM(stream.get()), view);
    const Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const Owned<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), options));
    if (!parsed) {
        content.isMessage = false;
        content.text.kind = MessageText::Kind::Plain;
        QByteArray bytes = message.first(qMin(message.size(), MaximumTextBytes)).toByteArray();
        content.text.cut = message.size() > MaximumTextBytes;
        if (content.text.cut)
            dropCharacterCutShort(bytes);
        content.text.text = eightBitText(bytes);
        return content;
    }
    content.header = headerOf(parsed.get());
    if (GMimeObject *body = g_mime_message_get_mime_part(parsed.get()))
        ContentReader(content, attachmentBytes).read(body);
    return content;
}
