/*
 * Turns library entries into the text of an OPML 1.0 document and saves it. writeFeeds asks
 * document for the whole text. document writes the XML declaration, then the head with title, the
 * creation date from m_now and the owner, then the body, which writeOutlines fills by walking the
 * entries. openingTag, element and endTag build every tag, and each attribute value or element
 * text passes through escaped first.
 */
#include "model/feedsopmlwriter.h"

#include <QFileInfo>
#include <QLocale>
#include <buildconfig.h>

#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedurl.h"
#include "platform/atomicfile.h"
#include "platform/console.h"

namespace {

const QString lineFeed = QStringLiteral("\n");

QString endTag(const QString& name) {
    return QStringLiteral("</") + name + QLatin1Char('>');
}

// A start tag on its own line, its text on the next, directly followed by the end tag.
QString element(const QString& name, const QString& text) {
    return FeedsOPMLWriter::openingTag(name, {}, false) + FeedsOPMLWriter::escaped(text) + endTag(name) +
           lineFeed;
}

QString absoluteText(const QUrl& url) {
    // An empty address gives an empty attribute value rather than the canonical text of an empty
    // QUrl.
    return url.isEmpty() ? QString() : model::canonicalUrlText(url);
}

// RFC 822 with the day name and a four-digit year, in English whatever the locale.
QString rfc822Date(const QDateTime& moment) {
    // offsetFromUtc is in seconds; the sign is kept apart and the magnitude splits into hours and
    // minutes. A zone at +5:30 gives 19800 s, 330 min, written +0530; one at -3:00 gives -180,
    // written -0300.
    const int offsetMinutes = moment.offsetFromUtc() / 60;
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return QLocale::c().toString(moment, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) +
           QLatin1Char(offsetMinutes < 0 ? '-' : '+') +
           QStringLiteral("%1%2")
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

// The Char production of XML 1.0: surrogate values and 0xFFFE, 0xFFFF fall outside it.
bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

FeedsOPMLWriter::FeedsOPMLWriter(std::function<QDateTime()> now) : m_now(std::move(now)) {}

QString FeedsOPMLWriter::escaped(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A well-formed surrogate pair stands for a character from 0x10000 up, which is always
        // allowed, so both units are copied and the loop skips the low one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result += c;
            result += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || !isXmlCharacter(c.unicode()))
            continue;
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        case '\t':
            result += QLatin1String("&#9;");
            break;
        case '\n':
            result += QLatin1String("&#10;");
            break;
        case '\r':
            result += QLatin1String("&#13;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

// Spaces are appended in every case, so openingTag("head", {}, false) gives "<head  >", and a
// self-closing outline with title A gives "<outline title="A"  />", each followed by a line feed.
QString FeedsOPMLWriter::openingTag(const QString& name, const Attributes& attributes, bool selfClosing) {
    QString tag = QLatin1Char('<') + name + QLatin1Char(' ');
    for (const auto& [attribute, value] : attributes)
        tag += attribute + QStringLiteral("=\"") + escaped(value) + QStringLiteral("\" ");
    tag += selfClosing ? QStringLiteral(" />") : QStringLiteral(" >");
    return tag + lineFeed;
}

// Recursion follows group nesting, one call per level. With keepGroups false a group writes no
// outline of its own, and its contents, dissolved at every depth, land at the caller's level. Null
// entries and entries of other kinds write nothing.
void FeedsOPMLWriter::writeOutlines(const std::vector<FeedPtr>& feeds, QString& text, bool keepGroups) const {
    const QString outline = QStringLiteral("outline");
    for (const FeedPtr& feed : feeds) {
        if (!feed)
            continue;
        if (feed->kind() == Feed::Kind::group) {
            // The cast relies on kind() matching the entry's real type.
            const auto& group = static_cast<const FeedGroup&>(*feed);
            if (!keepGroups) {
                writeOutlines(group.feeds(), text, false);
                continue;
            }
            text += openingTag(
                outline, {{QStringLiteral("title"), group.name()}, {QStringLiteral("text"), group.name()}},
                false);
            writeOutlines(group.feeds(), text, true);
            text += endTag(outline) + lineFeed;
        } else if (feed->kind() == Feed::Kind::item) {
            const auto& item = static_cast<const FeedItem&>(*feed);
            const QString name = item.knownName();
            const VellumFeedPtr parsed = item.vellumSession().feed();
            // htmlUrl is the page of the last parsed feed; without a parse or a page the attribute
            // is still written, empty.
            const std::optional<QUrl> webPage = parsed ? parsed->url() : std::nullopt;
            text += openingTag(outline,
                               {{QStringLiteral("title"), name},
                                {QStringLiteral("text"), name},
                                {QStringLiteral("htmlUrl"), webPage ? absoluteText(*webPage) : QString()},
                                {QStringLiteral("xmlUrl"), absoluteText(item.vellumSession().url())},
                                {QStringLiteral("type"), QStringLiteral("rss")}},
                               true);
        }
    }
}

QString FeedsOPMLWriter::document(const std::vector<FeedPtr>& feeds, const QString& title,
                                  bool keepGroups) const {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    text += openingTag(QStringLiteral("opml"), {{QStringLiteral("version"), QStringLiteral("1.0")}}, false);
    text += QStringLiteral("<!-- Generated by Newsdrop -->\n");
    text += QStringLiteral("<!-- ") + QString::fromUtf8(buildconfig::makerUrl) + QStringLiteral(" -->\n");
    text += openingTag(QStringLiteral("head"), {}, false);
    text += element(QStringLiteral("title"), title);
    text += element(QStringLiteral("dateCreated"), rfc822Date(m_now()));
    text += element(QStringLiteral("ownerName"), QStringLiteral("Newsdrop"));
    text += QStringLiteral("</head>\n");
    text += openingTag(QStringLiteral("body"), {}, false);
    writeOutlines(feeds, text, keepGroups);
    text += QStringLiteral("</body>\n</opml>\n");
    return text;
}

bool FeedsOPMLWriter::writeFeeds(const std::vector<FeedPtr>& feeds, const QUrl& url, bool keepGroups) const {
    const QString path = url.toLocalFile();
    // completeBaseName drops only the last suffix, so "/tmp/feeds.backup.opml" is titled
    // "feeds.backup". A URL that is not a local file gives an empty path, which is caught below
    // before anything is written.
    const QByteArray bytes = document(feeds, QFileInfo(path).completeBaseName(), keepGroups).toUtf8();
    if (path.isEmpty()) {
        platform::printLine(QStringLiteral("Could not export OPML file: not a local file: ") +
                            url.toString());
        return false;
    }
    if (const auto written = platform::writeFileAtomically(path, bytes); !written) {
        platform::printLine(QStringLiteral("Could not export OPML file: ") + written.error());
        return false;
    }
    return true;
}
