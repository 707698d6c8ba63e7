/*
 * Builds deterministic benchmark inputs: feed documents in four formats, HTML-like text, and
 * helpers that drive the Qt event loop and read /proc. Each feed builder takes
 * syntheticFeed(entryCount), trims it with withBodies, reserves estimatedSize, then writes the
 * document head, the channel metadata and each entry through a per-format append function. All
 * formats share appendXmlEscaped or appendJsonString, so the same entry text is escaped the same
 * way everywhere, including the right single quote as a numeric reference. feedDocument only
 * dispatches on the format, and forEachFeedShape pairs every entry count with every format for
 * benchmark registration.
 */
#include "benchinputs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include <string>

#include "syntheticfeed.h"

namespace benchinputs {
namespace {

// The UTF-8 bytes of the right single quote, compared as a byte sequence by both escapers; its
// size is used to skip the bytes after the first one.
constexpr std::string_view rightSingleQuote = "\u2019";

// Reads the seconds as UTC and formats with the C locale, so day and month names do not follow the
// machine's locale and the output is the same on every machine.
std::string formatUtc(std::int64_t secondsSinceEpoch, const char* pattern) {
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC);
    return QLocale::c().toString(time, QString::fromLatin1(pattern)).toStdString();
}

// "Mon, 14 Dec 2026 10:00:00 GMT"
std::string mailDate(std::int64_t time) {
    return formatUtc(time, "ddd, dd MMM yyyy HH:mm:ss") + " GMT";
}

// "2026-12-14T10:00:00Z" or, with an offset, "2026-12-14T15:30:00+05:30"
std::string isoDate(std::int64_t time, int offsetMinutes) {
    // Shifts the instant by the offset before formatting, so the clock fields show local time,
    // then appends the offset. Example: offsetMinutes -90 gives magnitude 90, twoDigits(1) "01"
    // and twoDigits(30) "30", so the suffix is "-01:30". twoDigits gives two correct digits only
    // for values 0 to 99.
    std::string text = formatUtc(time + std::int64_t{offsetMinutes} * 60, "yyyy-MM-dd'T'HH:mm:ss");
    if (offsetMinutes == 0)
        return text + 'Z';
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    const auto twoDigits = [](int value) {
        return std::string{char('0' + value / 10), char('0' + value % 10)};
    };
    return text + (offsetMinutes < 0 ? '-' : '+') + twoDigits(magnitude / 60) + ':' +
           twoDigits(magnitude % 60);
}

// Writes typographic quotes as numeric references, as many feed generators do.
void appendXmlEscaped(std::string& out, std::string_view text) {
    // Escapes &, <, > and double quotes, which makes the result fit in element text and
    // double-quoted attributes alike; apostrophes and other non-ASCII bytes are copied unchanged,
    // so the text stays UTF-8.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (text.substr(i, rightSingleQuote.size()) == rightSingleQuote) {
            out += "&#8217;";
            // Moves past the quote's remaining bytes; the loop's own ++i steps over the last one,
            // hence size() - 1.
            i += rightSingleQuote.size() - 1;
        } else
            out += c;
    }
}

void appendElement(std::string& out, std::string_view indent, std::string_view name, std::string_view text) {
    out.append(indent).append("<").append(name).append(">");
    appendXmlEscaped(out, text);
    out.append("</").append(name).append(">\n");
}

// The HTML goes in either as a CDATA section, copied verbatim, or escaped, so a parser sees the
// same HTML in both cases. `attributes` is appended raw and must bring its own leading space and
// quotes.
void appendHtmlElement(std::string& out, std::string_view indent, std::string_view name,
                       std::string_view html, bool asCdata, std::string_view attributes = {}) {
    out.append(indent).append("<").append(name).append(attributes).append(">");
    if (asCdata)
        out.append("<![CDATA[").append(html).append("]]>");
    else
        appendXmlEscaped(out, html);
    out.append("</").append(name).append(">\n");
}

// Starts with a space so the result can be concatenated right after a tag name:
// attribute("length", "512") gives ` length="512"`.
std::string attribute(std::string_view name, std::string_view value) {
    std::string out = " ";
    out.append(name).append("=\"");
    appendXmlEscaped(out, value);
    return out + '"';
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\\')
            out.append("\\").append(1, c);
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (text.substr(i, rightSingleQuote.size()) == rightSingleQuote) {
            out += "\\u2019";
            i += rightSingleQuote.size() - 1;
        } else
            out += c;
    }
    out += '"';
}

// `last` leaves out the trailing comma, so the caller must pass true for the final member of an
// object to keep the JSON valid.
void appendJsonMember(std::string& out, std::string_view indent, std::string_view name, std::string_view text,
                      bool last = false) {
    out.append(indent).append("\"").append(name).append("\": ");
    appendJsonString(out, text);
    out.append(last ? "\n" : ",\n");
}

// Only a capacity hint for reserve; the string still grows past it. Descriptions count twice
// because escaping can lengthen them. Example: 50 entries with 600-byte descriptions and no bodies
// reserve 4096 + 50 × (1024 + 1200) = 115,296 bytes.
std::size_t estimatedSize(const SyntheticFeed& feed) {
    std::size_t size = 4096;
    for (const SyntheticEntry& entry : feed.entries)
        size += 1024 + entry.descriptionHtml.size() * 2 + (entry.fullHtml ? entry.fullHtml->size() : 0);
    return size;
}

void appendRssItem(std::string& out, const SyntheticEntry& entry) {
    out += "    <item>\n";
    appendElement(out, "      ", "title", entry.title);
    appendElement(out, "      ", "link", entry.link);
    if (entry.isPermaLink)
        appendElement(out, "      ", "comments", entry.link + "#comments");
    // The parity of the category count picks the author form: two categories give dc:creator with
    // the name, three give author with "email (name)".
    if (entry.categories.size() % 2 == 0)
        appendElement(out, "      ", "dc:creator", entry.authorName);
    else
        appendElement(out, "      ", "author", entry.authorEmail + " (" + entry.authorName + ")");
    appendElement(out, "      ", "pubDate", mailDate(entry.published));
    for (const std::string& category : entry.categories)
        appendElement(out, "      ", "category", category);
    out += "      <guid" + attribute("isPermaLink", entry.isPermaLink ? "true" : "false") + ">";
    appendXmlEscaped(out, entry.id);
    out += "</guid>\n";
    appendHtmlElement(out, "      ", "description", entry.descriptionHtml, entry.useCdata);
    // The full body always goes in as CDATA here, whatever useCdata says.
    if (entry.fullHtml)
        appendHtmlElement(out, "      ", "content:encoded", *entry.fullHtml, true);
    if (entry.enclosure) {
        out += "      <enclosure" + attribute("url", entry.enclosure->url) +
               attribute("length", std::to_string(entry.enclosure->length)) +
               attribute("type", entry.enclosure->type) + "/>\n";
    }
    out += "    </item>\n";
}

void appendRdfItem(std::string& out, const SyntheticEntry& entry) {
    // rdf:about is the entry's link, the same value rdfFeed lists as rdf:resource in the channel's
    // Seq, which is what ties the item to that list.
    out += "  <item" + attribute("rdf:about", entry.link) + ">\n";
    appendElement(out, "    ", "title", entry.title);
    appendElement(out, "    ", "link", entry.link);
    appendHtmlElement(out, "    ", "description", entry.descriptionHtml, entry.useCdata);
    if (entry.fullHtml)
        appendHtmlElement(out, "    ", "content:encoded", *entry.fullHtml, true);
    appendElement(out, "    ", "dc:creator", entry.authorName);
    appendElement(out, "    ", "dc:date", isoDate(entry.published, entry.zoneOffsetMinutes));
    for (const std::string& category : entry.categories)
        appendElement(out, "    ", "dc:subject", category);
    out += "  </item>\n";
}

void appendAtomEntry(std::string& out, const SyntheticEntry& entry) {
    out += "  <entry>\n";
    appendElement(out, "    ", "title", entry.title);
    out += "    <link rel=\"alternate\" type=\"text/html\"" + attribute("href", entry.link) + "/>\n";
    if (entry.enclosure) {
        out += "    <link rel=\"enclosure\"" + attribute("type", entry.enclosure->type) +
               attribute("length", std::to_string(entry.enclosure->length)) +
               attribute("href", entry.enclosure->url) + "/>\n";
    }
    appendElement(out, "    ", "id", entry.id);
    appendElement(out, "    ", "published", isoDate(entry.published, entry.zoneOffsetMinutes));
    appendElement(out, "    ", "updated", isoDate(entry.updated, entry.zoneOffsetMinutes));
    out += "    <author>\n";
    appendElement(out, "      ", "name", entry.authorName);
    appendElement(out, "      ", "email", entry.authorEmail);
    out += "    </author>\n";
    for (const std::string& category : entry.categories)
        out += "    <category" + attribute("term", category) + attribute("label", category) + "/>\n";
    // With a full body, the plain summaryText becomes a text summary and the body becomes the
    // content; without one, the HTML description serves as an html summary.
    if (entry.fullHtml) {
        appendHtmlElement(out, "    ", "summary", entry.summaryText, false, " type=\"text\"");
        appendHtmlElement(out, "    ", "content", *entry.fullHtml, entry.useCdata, " type=\"html\"");
    } else {
        appendHtmlElement(out, "    ", "summary", entry.descriptionHtml, entry.useCdata, " type=\"html\"");
    }
    out += "  </entry>\n";
}

void appendJsonItem(std::string& out, const SyntheticEntry& entry, bool last) {
    out += "    {\n";
    appendJsonMember(out, "      ", "id", entry.id);
    appendJsonMember(out, "      ", "url", entry.link);
    appendJsonMember(out, "      ", "title", entry.title);
    // The body when there is one, otherwise the description, so each item carries exactly one HTML
    // field.
    appendJsonMember(out, "      ", "content_html", entry.fullHtml ? *entry.fullHtml : entry.descriptionHtml);
    appendJsonMember(out, "      ", "summary", entry.summaryText);
    appendJsonMember(out, "      ", "date_published", isoDate(entry.published, entry.zoneOffsetMinutes));
    // date_modified appears only when the entry was updated after publication.
    if (entry.updated != entry.published)
        appendJsonMember(out, "      ", "date_modified", isoDate(entry.updated, entry.zoneOffsetMinutes));
    out += "      \"authors\": [{\"name\": ";
    appendJsonString(out, entry.authorName);
    out += "}],\n      \"tags\": [";
    for (std::size_t i = 0; i < entry.categories.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendJsonString(out, entry.categories[i]);
    }
    // The tags array is closed without a comma; the comma comes only with an attachments member,
    // or the item ends right after.
    out += "]";
    if (entry.enclosure) {
        out += ",\n      \"attachments\": [{\"url\": ";
        appendJsonString(out, entry.enclosure->url);
        out += ", \"mime_type\": ";
        appendJsonString(out, entry.enclosure->type);
        out += ", \"size_in_bytes\": " + std::to_string(entry.enclosure->length) + "}]";
    }
    // Only the last item leaves out the comma after its closing brace.
    out += last ? "\n    }\n" : "\n    },\n";
}

} // namespace

// Entry counts in the outer loop, formats in the inner one, so shapes come as rss/50, rdf/50,
// atom/50, json/50, then rss/2000 and onward.
void forEachFeedShape(const std::function<void(FeedFormat, int, const std::string&)>& shape) {
    for (const int entryCount : feedEntryCounts) {
        for (const FeedFormat format : {FeedFormat::rss, FeedFormat::rdf, FeedFormat::atom, FeedFormat::json})
            shape(format, entryCount, std::string(formatName(format)) + "/" + std::to_string(entryCount));
    }
}

std::string_view formatName(FeedFormat format) {
    switch (format) {
    case FeedFormat::rss:
        return "rss";
    case FeedFormat::rdf:
        return "rdf";
    case FeedFormat::atom:
        return "atom";
    case FeedFormat::json:
        return "json";
    }
    // Reached only by a value outside the four enumerators.
    return "unknown";
}

namespace {
// Works on its own copy of the feed. For Bodies::none it drops every full body and cuts each
// description at its first newline; a description without a newline stays whole, since find gives
// npos and substr then keeps everything.
SyntheticFeed withBodies(SyntheticFeed feed, Bodies bodies) {
    if (bodies == Bodies::none) {
        for (SyntheticEntry& entry : feed.entries) {
            entry.fullHtml.reset();
            entry.descriptionHtml = entry.descriptionHtml.substr(0, entry.descriptionHtml.find('\n'));
        }
    }
    return feed;
}
} // namespace

QByteArray feedDocument(FeedFormat format, int entryCount, Bodies bodies) {
    switch (format) {
    case FeedFormat::rss:
        return rssFeed(entryCount, bodies);
    case FeedFormat::rdf:
        return rdfFeed(entryCount, bodies);
    case FeedFormat::atom:
        return atomFeed(entryCount, bodies);
    case FeedFormat::json:
        return jsonFeed(entryCount, bodies);
    }
    // Reached only by a format value outside the enumeration, which gives an empty document.
    return {};
}

QByteArray rssFeed(int entryCount, Bodies bodies) {
    const SyntheticFeed feed = withBodies(syntheticFeed(entryCount), bodies);
    std::string out;
    out.reserve(estimatedSize(feed));
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:atom=\"http://www.w3.org/2005/Atom\">\n"
           "  <channel>\n";
    appendElement(out, "    ", "title", feed.title);
    appendElement(out, "    ", "link", feed.homePage);
    // The self link is the home page plus feedPath; pubDate and lastBuildDate below both use
    // feed.updated.
    out += "    <atom:link" + attribute("href", feed.homePage + feed.feedPath) +
           " rel=\"self\" type=\"application/rss+xml\"/>\n";
    appendElement(out, "    ", "description", feed.description);
    appendElement(out, "    ", "language", feed.language);
    appendElement(out, "    ", "pubDate", mailDate(feed.updated));
    appendElement(out, "    ", "lastBuildDate", mailDate(feed.updated));
    appendElement(out, "    ", "generator", "Newsroom CMS 4.2");
    appendElement(out, "    ", "ttl", "60");
    for (const std::string& category : feed.categories)
        appendElement(out, "    ", "category", category);
    for (const SyntheticEntry& entry : feed.entries)
        appendRssItem(out, entry);
    out += "  </channel>\n</rss>\n";
    return QByteArray::fromStdString(out);
}

QByteArray rdfFeed(int entryCount, Bodies bodies) {
    const SyntheticFeed feed = withBodies(syntheticFeed(entryCount), bodies);
    std::string out;
    out.reserve(estimatedSize(feed));
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
           "xmlns=\"http://purl.org/rss/1.0/\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
           " xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n";
    out += "  <channel" + attribute("rdf:about", feed.homePage + "feed.rdf") + ">\n";
    appendElement(out, "    ", "title", feed.title);
    appendElement(out, "    ", "link", feed.homePage);
    appendElement(out, "    ", "description", feed.description);
    appendElement(out, "    ", "dc:language", feed.language);
    appendElement(out, "    ", "dc:date", isoDate(feed.updated, 0));
    // The channel lists every item's link in an rdf:Seq, and the items themselves follow after the
    // channel has been closed.
    out += "    <items>\n      <rdf:Seq>\n";
    for (const SyntheticEntry& entry : feed.entries)
        out += "        <rdf:li" + attribute("rdf:resource", entry.link) + "/>\n";
    out += "      </rdf:Seq>\n    </items>\n  </channel>\n";
    for (const SyntheticEntry& entry : feed.entries)
        appendRdfItem(out, entry);
    out += "</rdf:RDF>\n";
    return QByteArray::fromStdString(out);
}

QByteArray atomFeed(int entryCount, Bodies bodies) {
    const SyntheticFeed feed = withBodies(syntheticFeed(entryCount), bodies);
    std::string out;
    out.reserve(estimatedSize(feed));
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\"" +
           attribute("xml:lang", feed.language) + ">\n";
    appendElement(out, "  ", "title", feed.title);
    appendElement(out, "  ", "subtitle", feed.description);
    out += "  <link rel=\"alternate\" type=\"text/html\"" + attribute("href", feed.homePage) + "/>\n";
    out += "  <link rel=\"self\" type=\"application/atom+xml\"" +
           attribute("href", feed.homePage + "atom.xml") + "/>\n";
    // The id, generator and feed date are the same in every run, which keeps the document byte for
    // byte the same.
    appendElement(out, "  ", "id", "tag:news.example.org,2026:feed");
    appendElement(out, "  ", "updated", isoDate(feed.updated, 0));
    out += "  <generator uri=\"https://cms.example.com/\" version=\"4.2\">Newsroom CMS</generator>\n";
    for (const std::string& category : feed.categories)
        out += "  <category" + attribute("term", category) + "/>\n";
    for (const SyntheticEntry& entry : feed.entries)
        appendAtomEntry(out, entry);
    out += "</feed>\n";
    return QByteArray::fromStdString(out);
}

QByteArray jsonFeed(int entryCount, Bodies bodies) {
    const SyntheticFeed feed = withBodies(syntheticFeed(entryCount), bodies);
    std::string out;
    out.reserve(estimatedSize(feed));
    out += "{\n";
    appendJsonMember(out, "  ", "version", "https://jsonfeed.org/version/1.1");
    appendJsonMember(out, "  ", "title", feed.title);
    appendJsonMember(out, "  ", "home_page_url", feed.homePage);
    appendJsonMember(out, "  ", "feed_url", feed.homePage + "feed.json");
    appendJsonMember(out, "  ", "description", feed.description);
    // The language is written as a fixed value here, not taken from feed.language as in the XML
    // formats.
    appendJsonMember(out, "  ", "language", "en-GB");
    out += "  \"authors\": [{\"name\": \"Newsroom Daily\", \"url\": \"https://news.example.org/about\"}],\n";
    out += "  \"items\": [\n";
    // Only the last entry is told it is last; with no entries the loop does not run and the items
    // array is empty.
    for (std::size_t i = 0; i < feed.entries.size(); ++i)
        appendJsonItem(out, feed.entries[i], i + 1 == feed.entries.size());
    out += "  ]\n}\n";
    return QByteArray::fromStdString(out);
}

QByteArray markupText(int byteCount) {
    // Negative or zero sizes give an empty result: the loop does not run and both resizes leave
    // nothing.
    const auto limit = static_cast<std::size_t>(byteCount > 0 ? byteCount : 0);
    // A fixed seed, so every run and machine gets the same text.
    Rng rng(0x74657874); // "text"
    std::string out;
    out.reserve(limit + 4096);
    // The loop can pass the limit by up to one block and a newline, which the extra 4096 bytes of
    // reserve cover.
    while (out.size() < limit) {
        const int roll = rng.between(0, 99);
        if (roll < 3)
            out += "<script>var shown = 1 &amp;&amp; ready();</script>";
        else if (roll < 6)
            out += "<style>p { margin: 0 }</style>";
        else
            out += htmlBlock(rng);
        out += '\n';
    }
    // Cut at a character boundary, so the text stays valid UTF-8, and fill up with blanks.
    std::size_t cut = limit;
    // Backs up while the byte at `cut` is a UTF-8 continuation byte (10xxxxxx), so `cut` falls on
    // the start of a character. Example: limit 100 with a two-byte character in bytes 99 and 100:
    // out[100] is a continuation byte, cut becomes 99, the string is cut to 99 bytes and one blank
    // brings it back to 100. When the text is exactly `limit` long, cut < out.size() fails and
    // nothing is cut.
    while (cut > 0 && cut < out.size() && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
        --cut;
    out.resize(cut);
    out.resize(limit, ' ');
    return QByteArray::fromStdString(out);
}

void ensureCoreApplication() {
    // argc and argv are static because the application object keeps referring to them for its
    // whole life.
    static int argc = 1;
    static char name[] = "newsdrop_bench";
    static char* argv[] = {name, nullptr};
    // An existing application object of any type is left as it is, so a QApplication made earlier
    // stays in use.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void runEventsUntil(const std::function<bool()>& done) {
    // Wakes the loop now and then, should `done` turn true without an event.
    QTimer tick;
    // A 50 ms timer wakes WaitForMoreEvents at least that often, so `done` is checked again even
    // when its condition turns true without an event of its own. `done` is tested before the first
    // wait, so the function returns at once when it already holds.
    tick.start(50);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

double processStatusValue(const QByteArray& process, const QByteArray& key) {
    QFile status(QString::fromLatin1("/proc/" + process + "/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    return 0;
}

double writtenBytes() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toDouble();
    return 0;
}

} // namespace benchinputs
