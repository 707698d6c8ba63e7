#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringConverter>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "VellumParser/documentlimit.h"
#include "VellumParser/vellumfeed.h"
#include "VellumParser/vellumfeedkind.h"
#include "VellumParser/vellumfeedparsererror.h"

// Base of the feed readers. One object serves one parse of one text into one feed.
// The feed handed in may hold the previous fetch's entries: they are moved aside by
// key and their read state carried over to the new copies where the merge allows.
// The feed must not be touched by another thread while the parse runs.
class VellumFeedParser {
  public:
    using Result = std::variant<VellumFeedPtr, VellumFeedParserError>;
    using Completion = std::function<void(const Result&)>;

    // Documents above this size are refused unread, as recognition refuses them.
    static constexpr qsizetype maximumDocumentBytes = maximumFeedDocumentBytes;

    VellumFeedParser(VellumFeedPtr feed, const QString& parseString,
                     QStringConverter::Encoding usedStringEncoding);
    // The same text as UTF-8: the readers take it as it stands, without a copy.
    VellumFeedParser(VellumFeedPtr feed, QByteArray parseString,
                     QStringConverter::Encoding usedStringEncoding);
    virtual ~VellumFeedParser();
    VellumFeedParser(const VellumFeedParser&) = delete;
    VellumFeedParser& operator=(const VellumFeedParser&) = delete;

    // Calls `completion` exactly once, synchronously, on the calling thread. The base
    // has no reader: it fails with emptyString or invalidFeed and leaves the feed alone.
    virtual void parse(Completion completion);

    [[nodiscard]] const VellumFeedPtr& feed() const { return m_feed; }
    // A copy of `entry` with what a later parse's merge reads from an earlier entry:
    // its key, title, dates and state.
    [[nodiscard]] static VellumEntryPtr entryForMerge(const VellumEntry& entry);
    // The text came from recognition without its check for clean XML: an XML reader
    // checks it as it reads and, when it is not clean, reads its rewrite instead.
    void setTextIsUnchecked() { m_isTextUnchecked = true; }
    // The text to parse, as UTF-8 without U+0000; after a parse, the text that was read
    // (the rewrite of an unchecked text that was not clean).
    [[nodiscard]] const QByteArray& parseString() const { return m_parseString; }
    [[nodiscard]] QStringConverter::Encoding usedStringEncoding() const { return m_usedStringEncoding; }

  protected:
    [[nodiscard]] bool isTextUnchecked() const { return m_isTextUnchecked; }
    void replaceParseString(QByteArray text) { m_parseString = std::move(text); }

    // The shared preparation of the readers. Returns true when it has already
    // completed (a text beyond maximumDocumentBytes, empty text, a feed kind
    // without reader); otherwise the earlier
    // entries are cached, the feed's entries, links and categories are empty and the
    // completion is stored.
    bool prepare(Completion completion);
    // Whether the feed's kind is one the XML readers read (rss, rdf, atom).
    [[nodiscard]] bool hasXmlKind() const;
    // The feed's links and categories are rebuilt by every parse, so they neither
    // grow with each refresh nor keep the first parse's address.
    void clearFeedLevelLists();
    void cacheEntries();
    void mergeCachedEntries();
    // Reports the result through the stored completion; later calls do nothing.
    void complete(const Result& result);
    void completeWithFeed() { complete(Result(m_feed)); }
    void fail(VellumFeedParserError::Kind kind, std::optional<QString> parserError = std::nullopt) {
        complete(Result(VellumFeedParserError{kind, std::move(parserError)}));
    }

    // A URL built from the text as it stands (no trimming, no base): none when the
    // text is empty or not a valid URL.
    [[nodiscard]] static std::optional<QUrl> urlFromText(const QString& text);

  private:
    VellumFeedPtr m_feed;
    QByteArray m_parseString;
    QStringConverter::Encoding m_usedStringEncoding;
    bool m_isTooLarge = false;
    bool m_isTextUnchecked = false;
    Completion m_completionHandler;
    QHash<QString, VellumEntryPtr> m_cachedEntries;
};

// The reader for a text of the given kind: RSS for rss and rdf, Atom, JSON Feed; for
// opml, html and unknown a reader that reports invalidFeed.
[[nodiscard]] std::unique_ptr<VellumFeedParser> makeFeedParser(VellumFeedKind kind, VellumFeedPtr feed,
                                                               const QString& text,
                                                               QStringConverter::Encoding usedStringEncoding);
[[nodiscard]] std::unique_ptr<VellumFeedParser> makeFeedParser(VellumFeedKind kind, VellumFeedPtr feed,
                                                               QByteArray utf8Text,
                                                               QStringConverter::Encoding usedStringEncoding);
