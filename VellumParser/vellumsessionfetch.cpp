// The half of VellumSession that turns a response body into delegate calls.
#include "VellumParser/vellumsession.h"

#include <QNetworkReply>
#include <QStringEncoder>

#include "VellumParser/documentend.h"
#include "VellumParser/documentlimit.h"
#include "VellumParser/feedkinddetection.h"
#include "VellumParser/feedtextdecoding.h"
#include "VellumParser/fetchablescheme.h"
#include "VellumParser/vellumdiscovery.h"
#include "VellumParser/vellumfeedparser.h"
#include "VellumParser/vellumicondiscovery.h"
#include "platform/logging.h"
#include "platform/mainqueue.h"
#include "platform/serialqueue.h"

struct VellumSession::FetchContext {
    QUrl sessionURL;
    // Where the text came from, after redirects.
    QUrl pageURL;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    bool isDiscoveryHop = false;
    bool isSuccessStatus = true;
    // Where permanent redirects moved the feed; adopted with the parse.
    std::optional<QUrl> movedURL;
    // The response's validators, adopted with the parse; none for a text handed in.
    std::optional<VellumValidators> validators;
    // The session's feed when the fetch began, and the copy the reader fills in its
    // place (none when the feed is still empty or a page and gets replaced).
    VellumFeedPtr base;
    VellumFeedPtr working;
};

static_assert(VellumSession::maximumBodyBytes == maximumFeedDocumentBytes);

namespace {

// A copy for the reader to refill, whose entries hold only what the merge reads.
// Made on the main thread, so the parse never touches objects the main thread may be
// reading or marking read.
VellumFeedPtr copyForParse(const VellumFeed& feed) {
    auto copy = std::make_shared<VellumFeed>(feed);
    std::vector<VellumEntryPtr> earlier;
    earlier.reserve(feed.entries().size());
    for (const VellumEntryPtr& entry : feed.entries()) {
        earlier.push_back(VellumFeedParser::entryForMerge(*entry));
        earlier.back()->setFeed(copy);
    }
    copy->setEntries(std::move(earlier));
    return copy;
}

// Moves a finished parse into the feed the session keeps, so holders of that
// object see the new contents.
void refill(const VellumFeedPtr& feed, const VellumFeed& parsed) {
    *feed = parsed;
    for (const VellumEntryPtr& entry : feed->entries())
        entry->setFeed(feed);
}

// A text in a buffer of its own size: bodies grow by appends (half again their size
// on average) and encoders size for the worst case, and every subscription keeps its
// text for as long as it lives.
QByteArray exactlySized(const QByteArray& text) {
    if (text.capacity() <= text.size())
        return text;
    return QByteArray(text.constData(), text.size());
}

} // namespace

void VellumSession::handleData(const QByteArray& data, const QUrl& pageURL, bool isDiscoveryHop,
                               int httpStatus, const QByteArray& contentType,
                               const std::optional<QUrl>& movedURL,
                               const std::optional<VellumValidators>& validators) {
    // Given data has not passed the transfer's bound; nothing is decoded or copied
    // beyond it.
    if (data.size() > maximumFeedDocumentBytes) {
        platform::logging::debugLine(
            platform::logging::feed(),
            QStringLiteral("Could not parse feed: The document is larger than %1 MiB.")
                .arg(maximumFeedDocumentBytes >> 20));
        queueToDelegate([](VellumSessionDelegate& delegate, VellumSession& session) {
            delegate.sessionDidFail(session, VellumSessionError::invalidFeed());
        });
        return;
    }
    auto context = std::make_shared<FetchContext>();
    DecodedFeedText decoded = decodeFeedBytes(data, contentType);
    context->encoding = decoded.encoding;
    // Texts may wait on the pool for their parse, many at once during a start.
    QByteArray text = exactlySized(decoded.utf8);
    decoded.utf8 = QByteArray();
    if (text.isEmpty()) {
        queueToDelegate([](VellumSessionDelegate& delegate, VellumSession& session) {
            delegate.sessionDidFail(session, VellumSessionError::noData());
        });
        return;
    }
    context->sessionURL = m_url;
    context->pageURL = pageURL;
    context->isDiscoveryHop = isDiscoveryHop;
    context->isSuccessStatus = httpStatus >= 200 && httpStatus <= 299;
    context->movedURL = movedURL;
    context->validators = validators;
    context->base = m_feed;
    if (isParsedFeedKind(m_feed->kind()))
        context->working = copyForParse(*m_feed);
    // The context is handed on, never shared between threads: each hand-off moves it,
    // so the pool keeps no reference to drop while the main thread reads it after the
    // parse, and its release follows those reads in the order the hand-offs give.
    m_queue->async([self = shared_from_this(), context = std::move(context),
                    text = std::move(text)]() mutable { self->parseText(std::move(context), text); });
}

void VellumSession::parseText(std::shared_ptr<FetchContext> context, const QByteArray& text) {
    const auto fail = [this](const VellumSessionError& error) {
        queueToDelegate([error](VellumSessionDelegate& delegate, VellumSession& session) {
            delegate.sessionDidFail(session, error);
        });
    };
    // Recognition reads only the text's start; the reader checks the rest as it reads.
    FeedRecognition recognition = recogniseFeed(text);
    const VellumFeedKind kind = recognition.kind;
    if (kind == VellumFeedKind::unknown) {
        fail(VellumSessionError::invalidFeed());
        return;
    }
    if (kind != VellumFeedKind::html) {
        queueToDelegate([kind](VellumSessionDelegate& delegate, VellumSession& session) {
            delegate.sessionDidDetectFeedKind(session, kind);
        });
    }
    // Recognition repairs a document cut short into a shorter well-formed one, which
    // would replace the stored feed with part of it.
    const bool isXmlFeed =
        kind == VellumFeedKind::rss || kind == VellumFeedKind::rdf || kind == VellumFeedKind::atom;
    if (isXmlFeed && !xmlRootElementCloses(text)) {
        platform::logging::debugLine(platform::logging::feed(),
                                     QStringLiteral("Feed cut short: %1 ends before its root element closes")
                                         .arg(context->pageURL.toDisplayString()));
        fail(VellumSessionError::invalidFeed());
        return;
    }
    switch (kind) {
    case VellumFeedKind::opml:
        fail(VellumSessionError::invalidFeed());
        return;
    case VellumFeedKind::html: {
        if (!ask(false, [](VellumSessionDelegate& delegate, VellumSession& session) {
                return delegate.sessionShouldDiscoverFeeds(session);
            })) {
            fail(VellumSessionError::invalidFeed());
            return;
        }
        // The page as fetched, not its XML rewrite: discovery falls back to HTML mode
        // for pages that are not XML, which only works on the original markup.
        const QUrl pageURL = context->pageURL;
        VellumDiscovery::discoverFeeds(
            QString::fromUtf8(text), pageURL,
            [self = shared_from_this(),
             context = std::move(context)](std::vector<VellumFeedPtr> feeds) mutable {
                platform::dispatchToMain([self, context = std::move(context), feeds = std::move(feeds)] {
                    self->handleDiscoveredFeeds(context, feeds);
                });
            });
        return;
    }
    default:
        break;
    }
    VellumFeedPtr feed = context->working ? context->working : std::make_shared<VellumFeed>(kind);
    auto parser = makeFeedParser(kind, feed, std::move(recognition.textToParse), context->encoding);
    if (recognition.isUnchecked)
        parser->setTextIsUnchecked();
    bool succeeded = false;
    parser->parse([&succeeded](const VellumFeedParser::Result& result) {
        succeeded = std::holds_alternative<VellumFeedPtr>(result);
    });
    // The text the reader read: the rewrite of a text that was not clean XML.
    const QByteArray textRead = parser->parseString();
    parser.reset();
    if (!succeeded) {
        fail(VellumSessionError::invalidFeed());
        return;
    }
    handleParsedFeed(std::move(context), feed, textRead);
}

void VellumSession::handleParsedFeed(std::shared_ptr<FetchContext> context, const VellumFeedPtr& parsed,
                                     const QByteArray& text) {
    if (context->encoding == QStringConverter::Utf8) {
        parsed->setData(exactlySized(text));
    } else {
        QStringEncoder encoder(context->encoding, QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder(QString::fromUtf8(text));
        parsed->setData(encoder.hasError() ? std::nullopt : std::optional<QByteArray>(exactlySized(bytes)));
    }
    // The main thread looks every entry up by its state key after the hand-over; made
    // here, the pool pays for writing out the addresses.
    for (const VellumEntryPtr& entry : parsed->entries())
        entry->keepStateKey();
    // Read before the main thread takes the feed over.
    const std::optional<QUrl> site =
        VellumIconDiscovery::siteAddress(parsed->url().value_or(context->sessionURL));
    platform::dispatchToMain([self = shared_from_this(), context = std::move(context), parsed] {
        self->adoptParsedFeed(context, parsed);
        if (auto delegate = self->delegate())
            delegate->sessionDidFinishParsing(*self);
    });
    searchIconIfDue(site);
}

void VellumSession::searchIconIfDue(const std::optional<QUrl>& site) {
    if (!ask(true, [](VellumSessionDelegate& delegate, VellumSession& session) {
            return delegate.sessionShouldFetchIcon(session);
        }))
        return;
    if (!site)
        return;
    VellumDiscovery::discoverIcon(*site, [self = shared_from_this()](VellumDiscovery::IconSearch search) {
        if (search.icon) {
            self->queueToDelegate(
                [data = *search.icon](VellumSessionDelegate& delegate, VellumSession& session) {
                    delegate.sessionDidFetchIcon(session, data);
                });
        } else if (search.siteAnswered) {
            self->queueToDelegate([](VellumSessionDelegate& delegate, VellumSession& session) {
                delegate.sessionFoundNoIcon(session);
            });
        }
    });
}

void VellumSession::adoptParsedFeed(const std::shared_ptr<FetchContext>& context,
                                    const VellumFeedPtr& parsed) {
    m_isStoredFeedUnconfirmed = false;
    if (context->movedURL)
        m_url = *context->movedURL;
    if (context->validators)
        m_validators = *context->validators;
    if (!context->working) {
        m_feed = parsed;
        return;
    }
    refill(context->base, *parsed);
    m_feed = context->base;
}

void VellumSession::handleDiscoveredFeeds(const std::shared_ptr<FetchContext>& context,
                                          const std::vector<VellumFeedPtr>& feeds) {
    if (feeds.size() != 1) {
        queueToDelegate([feeds](VellumSessionDelegate& delegate, VellumSession& session) {
            delegate.sessionDidDiscoverFeeds(session, feeds);
        });
        return;
    }
    const std::optional<QUrl> address = feeds.front()->url();
    if (!address || address->isEmpty()) {
        queueToDelegate([](VellumSessionDelegate& delegate, VellumSession& session) {
            delegate.sessionDidFail(session, VellumSessionError::noURL());
        });
        return;
    }
    // One hop per start: a page that names another page, or itself, is not a feed.
    if (context->isDiscoveryHop || *address == context->pageURL) {
        queueToDelegate([](VellumSessionDelegate& delegate, VellumSession& session) {
            delegate.sessionDidFail(session, VellumSessionError::invalidFeed());
        });
        return;
    }
    // An error page, or a link that is not an absolute web address, is fetched once
    // but does not become the subscription's address.
    if (context->isSuccessStatus && isFetchableScheme(*address)) {
        m_url = *address;
        startOrQueue(std::nullopt, true);
    } else {
        startOrQueue(*address, true);
    }
}
