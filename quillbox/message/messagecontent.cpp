#include "message/messagecontent.h"

#include "text/gmimesetup.h"

#include <iconv.h>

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

QByteArray decodedContent(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return {};
    const Owned<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, memory.get());
    return bytesOf(memory.get());
}

// GMime's base64 decoder skips whatever is not base64; Qt's strict decoder tells whether there
// was anything to skip. Line breaks and blanks between the groups are no damage.
bool isDamagedBase64(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content || g_mime_data_wrapper_get_encoding(content) != GMIME_CONTENT_ENCODING_BASE64)
        return false;
    GMimeStream *encoded = g_mime_data_wrapper_get_stream(content);
    const Owned<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_stream_reset(encoded);
    g_mime_stream_write_to_stream(encoded, memory.get());
    g_mime_stream_reset(encoded);
    QByteArray groups = bytesOf(memory.get());
    groups.removeIf([](char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; });
    return QByteArray::fromBase64Encoding(groups, QByteArray::AbortOnBase64DecodingErrors).decodingStatus
        != QByteArray::Base64DecodingStatus::Ok;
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
    text.damagedEncoding = isDamagedBase64(part);
    QByteArray bytes = decodedContent(part);
    // No mail text holds a NUL; GMime's converters take it for the end, and so does every charset here.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        bytes.truncate(nul);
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

Attachment attachmentOf(GMimePart *part)
{
    Attachment attachment;
    attachment.name = fileNameOf(GMIME_OBJECT(part));
    attachment.mimeType = mimeTypeOf(GMIME_OBJECT(part));
    attachment.content = decodedContent(part);
    attachment.damagedEncoding = isDamagedBase64(part);
    return attachment;
}

Attachment forwardedMessageOf(GMimeMessagePart *part)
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
    const Owned<GMimeStream> memory(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(forwarded), format, memory.get());
    g_mime_format_options_free(format);
    attachment.content = bytesOf(memory.get());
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
    explicit ContentReader(MessageContent &content) : content(content) {}

    // GMime builds no deeper tree than it reads (1024 levels), which bounds the recursion.
    void read(GMimeObject *object)
    {
        if (GMIME_IS_MESSAGE_PART(object)) {
            content.attachments.append(forwardedMessageOf(GMIME_MESSAGE_PART(object)));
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
                content.attachments.append(attachmentOf(GMIME_PART(object)));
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
};

} // namespace

MessageContent readMessageContent(QByteArrayView message)
{
    MessageContent content;
    if (message.isEmpty())
        return content;
    GMimeParserOptions *options = gmimeParserOptions();
    const Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(message.data(), size_t(message.size())));
    const Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    const Owned<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), options));
    if (!parsed) {
        content.isMessage = false;
        content.text.kind = MessageText::Kind::Plain;
        content.text.text = eightBitText(message.toByteArray());
        return content;
    }
    content.header = headerOf(parsed.get());
    if (GMimeObject *body = g_mime_message_get_mime_part(parsed.get()))
        ContentReader(content).read(body);
    return content;
}
