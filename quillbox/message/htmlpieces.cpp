#include "message/htmlpieces.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace {

// Longer tag names belong to no element; such a tag is left out, so that reopening the elements
// still open stays short.
constexpr qsizetype MaximumTagNameLength = 32;

bool isOneOf(QStringView name, std::initializer_list<QStringView> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements without content: Qt's reader would nest what follows in those it does not know.
bool isVoidElement(QStringView name)
{
    return isOneOf(name, {u"area", u"base", u"basefont", u"br", u"col", u"embed", u"frame", u"hr", u"img", u"input",
                          u"keygen", u"link", u"meta", u"param", u"source", u"track", u"wbr"});
}

// Elements whose content is not text to read: code, style rules (whose matching costs Qt's
// reader time for every element), the window's title.
bool isLeftOutWithContent(QStringView name)
{
    return isOneOf(name, {u"script", u"style", u"title"});
}

// Where a piece ends best: a line ends there anyway. (A line break is no such place: at the start
// of the next piece it would end an empty line.)
bool isBlockBoundary(QStringView name)
{
    return isOneOf(name, {u"address", u"article", u"aside", u"blockquote", u"body", u"center", u"dd", u"div",
                          u"dl", u"dt", u"footer", u"form", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"header",
                          u"html", u"li", u"main", u"nav", u"ol", u"p", u"pre", u"section", u"table",
                          u"tbody", u"td", u"tfoot", u"th", u"thead", u"tr", u"ul"});
}

// An element that a new `opening` one closes when it is the innermost open one, as in
// "<li>one<li>two" or "<td>a<td>b".
bool isClosedBy(QStringView open, QStringView opening)
{
    if (opening == u"p" || opening == u"li" || opening == u"option")
        return open == opening;
    if (opening == u"dt" || opening == u"dd")
        return open == u"dt" || open == u"dd";
    if (opening == u"td" || opening == u"th")
        return open == u"td" || open == u"th";
    if (opening == u"tr")
        return open == u"td" || open == u"th" || open == u"tr";
    return false;
}

bool keepsAttribute(QStringView element, QStringView attribute)
{
    return attribute == u"style" || (attribute == u"href" && element == u"a")
        || ((attribute == u"colspan" || attribute == u"rowspan") && (element == u"td" || element == u"th"));
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isValidTagName(QStringView name)
{
    if (name.isEmpty() || name.size() > MaximumTagNameLength || !isAsciiLetter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':' || c == u'.';
    });
}

bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

struct StartTag {
    QString name;         // in lower case
    QString attributes;   // those kept, each with a blank before it, quoted anew
    bool selfClosing = false;
    qsizetype end = -1;   // just after its ">"; -1 when the HTML ends first
};

// The start tag at `at`, which holds "<" and a letter. Attribute values are read as HTML has
// them: in double or single quotes, or up to a blank or ">".
StartTag startTagAt(QStringView html, qsizetype at)
{
    StartTag tag;
    const qsizetype size = html.size();
    qsizetype i = at + 1;
    while (i < size && !isHtmlSpace(html[i]) && html[i] != u'/' && html[i] != u'>')
        ++i;
    tag.name = html.sliced(at + 1, i - at - 1).toString().toLower();
    while (i < size) {
        const QChar c = html[i];
        if (c == u'>') {
            tag.end = i + 1;
            return tag;
        }
        if (isHtmlSpace(c) || c == u'/') {
            tag.selfClosing = c == u'/' || (tag.selfClosing && isHtmlSpace(c));
            ++i;
            continue;
        }
        tag.selfClosing = false;
        const qsizetype nameStart = i++;   // a name may begin with "="
        while (i < size && !isHtmlSpace(html[i]) && html[i] != u'/' && html[i] != u'>' && html[i] != u'=')
            ++i;
        const QString name = html.sliced(nameStart, i - nameStart).toString().toLower();
        while (i < size && isHtmlSpace(html[i]))
            ++i;
        QStringView value;
        if (i < size && html[i] == u'=') {
            ++i;
            while (i < size && isHtmlSpace(html[i]))
                ++i;
            if (i < size && (html[i] == u'"' || html[i] == u'\'')) {
                const qsizetype close = html.indexOf(html[i], i + 1);
                if (close < 0)
                    return tag;
                value = html.sliced(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < size && !isHtmlSpace(html[i]) && html[i] != u'>')
                    ++i;
                value = html.sliced(valueStart, i - valueStart);
            }
        }
        if (keepsAttribute(tag.name, name)) {
            QString quoted = value.toString();
            quoted.replace(u'"', QStringLiteral("&quot;"));
            tag.attributes += u' ' + name + QStringLiteral("=\"") + quoted + u'"';
        }
    }
    return tag;
}

// Just after the first ">" from `from`, or the end.
qsizetype afterNextGreaterThan(QStringView html, qsizetype from)
{
    const qsizetype close = html.indexOf(u'>', from);
    return close < 0 ? html.size() : close + 1;
}

// Writes the HTML Qt's reader gets, piece by piece, keeping count of the open elements.
class PieceWriter
{
public:
    explicit PieceWriter(const std::function<void(const QString &)> &read) : read(read) {}

    void text(QStringView run) { piece += run; }
    void lessThan() { piece += QStringLiteral("&lt;"); }

    // A piece ends only before a tag that is written: text alone costs Qt's reader little.
    void startTag(const StartTag &tag)
    {
        if (isVoidElement(tag.name)) {
            endPieceBefore(tag.name);
            piece += u'<' + tag.name + tag.attributes + QStringLiteral("/>");
            return;
        }
        while (dropped == 0 && !open.isEmpty() && isClosedBy(open.last(), tag.name))
            closeInnermost();
        if (tag.selfClosing) {
            endPieceBefore(tag.name);
            piece += u'<' + tag.name + tag.attributes + QStringLiteral("></") + tag.name + u'>';
            return;
        }
        if (dropped > 0 || open.size() >= MaximumHtmlDepth) {
            ++dropped;
            return;
        }
        endPieceBefore(tag.name);
        piece += u'<' + tag.name + tag.attributes + u'>';
        open.append(tag.name);
    }

    void endTag(const QString &name)
    {
        if (isVoidElement(name))
            return;
        if (dropped > 0) {
            --dropped;
            return;
        }
        const qsizetype element = open.lastIndexOf(name);
        if (element < 0)
            return;
        endPieceBefore(name);
        while (open.size() > element)
            closeInnermost();
    }

    void finish()
    {
        if (!piece.isEmpty())
            read(piece);
    }

private:
    void closeInnermost()
    {
        piece += QStringLiteral("</") + open.takeLast() + u'>';
    }

    void endPieceBefore(QStringView tagName)
    {
        if (piece.size() < HtmlPieceCharacters || (!isBlockBoundary(tagName) && piece.size() < 2 * HtmlPieceCharacters))
            return;
        read(piece);
        piece.clear();
        for (const QString &element : std::as_const(open))
            piece += u'<' + element + u'>';
    }

    const std::function<void(const QString &)> &read;
    QString piece;
    QStringList open;   // the open elements written, outermost first
    qsizetype dropped = 0;   // start tags left out for depth whose end tags have not come yet
};

} // namespace

void forEachHtmlPiece(QStringView html, const std::function<void(const QString &piece)> &read)
{
    PieceWriter writer(read);
    const qsizetype size = html.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype tag = html.indexOf(u'<', i);
        const qsizetype textEnd = tag < 0 ? size : tag;
        writer.text(html.sliced(i, textEnd - i));
        if (tag < 0 || tag + 1 == size)   // a "<" at the very end may be a tag cut short
            break;
        const QChar next = html[tag + 1];
        if (html.sliced(tag).startsWith(u"<!--")) {
            const qsizetype close = html.indexOf(u"-->", tag + 4);
            i = close < 0 ? size : close + 3;
        } else if (next == u'!' || next == u'?') {
            i = afterNextGreaterThan(html, tag);
        } else if (next == u'/' && tag + 2 < size && isAsciiLetter(html[tag + 2])) {
            qsizetype nameEnd = tag + 2;
            while (nameEnd < size && !isHtmlSpace(html[nameEnd]) && html[nameEnd] != u'/' && html[nameEnd] != u'>')
                ++nameEnd;
            const qsizetype close = html.indexOf(u'>', nameEnd);
            if (close < 0)
                break;
            const QString name = html.sliced(tag + 2, nameEnd - tag - 2).toString().toLower();
            if (isValidTagName(name))
                writer.endTag(name);
            i = close + 1;
        } else if (isAsciiLetter(next)) {
            const StartTag start = startTagAt(html, tag);
            if (start.end < 0)
                break;
            i = start.end;
            if (isLeftOutWithContent(start.name)) {
                const qsizetype endTag = html.indexOf(QString(QStringLiteral("</") + start.name), i, Qt::CaseInsensitive);
                i = endTag < 0 ? size : afterNextGreaterThan(html, endTag);
            } else if (isValidTagName(start.name)) {
                writer.startTag(start);
            }
        } else {
            writer.lessThan();
            i = tag + 1;
        }
    }
    writer.finish();
}
