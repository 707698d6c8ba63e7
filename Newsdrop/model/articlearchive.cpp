/*
 * Turns saved articles into keyed-archive records and back. ArchivedArticle::encodeWithArchiver
 * writes the entry's strings, its links and enclosures as arrays of dictionaries, and its
 * subscription as an object. decodeArticle, which savedArticlesClasses registers for the article
 * class and its alias, reads these back into a fresh VellumEntry, then wraps it in a
 * FeedItemArticle and an ArchivedArticle. Decoding is lenient: a missing string becomes empty, a
 * malformed link or enclosure list becomes empty, and an incomplete enclosure record is dropped.
 * Only a missing or wrong-typed archive yields nothing.
 */
#include "model/articlearchive.h"

#include <optional>
#include <vector>

#include "model/feedarchiving.h"
#include "model/feeditem.h"
#include "model/feedurl.h"
#include "platform/archive/keyedarchivelayout.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"

namespace articlearchive {

namespace {

namespace ka = platform::keyedarchive;
using platform::ArchiveArray;
using platform::ArchiveDictionary;
using platform::ArchiveValue;
using platform::KeyedUnarchiver;

// The encoder and the decoder share these key strings, so changing one makes files already written
// unreadable for that field.
const QString idKey = QStringLiteral("id");
const QString titleKey = QStringLiteral("title");
const QString contentRawKey = QStringLiteral("contentRaw");
const QString contentMimeKey = QStringLiteral("contentMIME");
const QString linksKey = QStringLiteral("links");
const QString enclosuresKey = QStringLiteral("enclosures");
const QString parentFeedItemKey = QStringLiteral("parentFeedItem");
const QString linkUrlKey = QStringLiteral("linkURL");
const QString linkRelationKey = QStringLiteral("linkRelation");
const QString enclosureUrlKey = QStringLiteral("enclosureURL");
const QString enclosureLengthKey = QStringLiteral("enclosureLength");
const QString enclosureTypeKey = QStringLiteral("enclosureType");

// Each element must be a dictionary, else the whole list counts as absent.
std::optional<std::vector<ArchiveDictionary>> dictionaries(KeyedUnarchiver& unarchiver, const QString& key) {
    // Strings are allowed classes here only so the array itself decodes. A string element still
    // fails the loop below, so a list such as [dictionary, "x"] gives none rather than one record.
    const auto values = unarchiver.decodeArray(key, {ka::dictionaryClass, ka::stringClass});
    if (!values)
        return std::nullopt;
    std::vector<ArchiveDictionary> result;
    for (const ArchiveValue& value : values.value()) {
        if (value.type() != ArchiveValue::Type::Dictionary)
            return std::nullopt;
        result.push_back(value.toDictionary());
    }
    return result;
}

// The pointer aims into `dictionary` and is valid only while it lives. A value of the wrong type
// is treated the same as an absent key.
const ArchiveValue* field(const ArchiveDictionary& dictionary, const QString& key, ArchiveValue::Type type) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end() || found->second.type() != type)
        return nullptr;
    return &found->second;
}

VellumLinkSet decodeLinks(KeyedUnarchiver& unarchiver) {
    VellumLinkSet links;
    const auto records = dictionaries(unarchiver, linksKey);
    if (!records)
        return links;
    for (const ArchiveDictionary& record : *records) {
        // A link is made for every record, even one with neither a URL nor a relation. Such a link
        // keeps VellumLink's own defaults for those fields.
        auto link = std::make_shared<VellumLink>();
        if (const ArchiveValue* url = field(record, linkUrlKey, ArchiveValue::Type::String))
            link->setUrl(model::urlFromText(url->toString()));
        // An integer that names no known relation falls back to alternate. A missing relation
        // leaves the link's default relation as it is.
        if (const ArchiveValue* relation = field(record, linkRelationKey, ArchiveValue::Type::Integer))
            link->setRelation(
                linkRelationFromInt(relation->toInteger()).value_or(VellumLinkRelation::alternate));
        links.insert(std::move(link));
    }
    return links;
}

std::vector<VellumEnclosurePtr> decodeEnclosures(KeyedUnarchiver& unarchiver) {
    std::vector<VellumEnclosurePtr> enclosures;
    const auto records = dictionaries(unarchiver, enclosuresKey);
    if (!records)
        return enclosures;
    for (const ArchiveDictionary& record : *records) {
        const ArchiveValue* urlText = field(record, enclosureUrlKey, ArchiveValue::Type::String);
        const ArchiveValue* length = field(record, enclosureLengthKey, ArchiveValue::Type::Integer);
        const ArchiveValue* type = field(record, enclosureTypeKey, ArchiveValue::Type::Integer);
        // A record missing any of the three fields is skipped, and the other records are still
        // kept.
        if (!urlText || !length || !type)
            continue;
        const auto url = model::urlFromText(urlText->toString());
        // A URL whose text cannot be parsed also drops only its own record.
        if (!url)
            continue;
        enclosures.push_back(std::make_shared<VellumEnclosure>(
            *url, length->toInteger(),
            VellumEnclosure::kindFromInt(type->toInteger()).value_or(VellumEnclosure::Kind::other)));
    }
    return enclosures;
}

std::shared_ptr<platform::KeyedArchivable> decodeArticle(KeyedUnarchiver& unarchiver) {
    auto entry = std::make_shared<VellumEntry>();
    // A missing id or title decodes as an empty string rather than failing the whole article.
    entry->setIdentifier(unarchiver.decodeString(idKey).valueOr(QString()));
    entry->setTitle(unarchiver.decodeString(titleKey).valueOr(QString()));
    const QString raw = unarchiver.decodeString(contentRawKey).valueOr(QString());
    // Only the stored integer 1 reads as raw. Any other value, or an absent key (read as 0), reads
    // as plain.
    const auto mimeType = unarchiver.decodeInteger(contentMimeKey).valueOr(0) == 1
                              ? VellumContent::MIMEType::raw
                              : VellumContent::MIMEType::plain;
    // Content is always created, even when the archive holds no content keys; it is then plain and
    // empty.
    auto content = std::make_shared<VellumContent>(mimeType, raw);
    // The stored text was decoded when its feed was parsed; decoding it again at every
    // start would turn "&amp;lt;" into "&lt;" and then into "<".
    content->setContent(raw);
    entry->setContent(std::move(content));
    // An empty list is not set, so the entry keeps whatever links or enclosures it starts with.
    if (auto links = decodeLinks(unarchiver); !links.empty())
        entry->setLinks(std::move(links));
    if (auto enclosures = decodeEnclosures(unarchiver); !enclosures.empty())
        entry->setEnclosures(std::move(enclosures));

    // Stays null when the archive has no parent feed item, so the article is then decoded without
    // a subscription.
    std::shared_ptr<FeedItem> feedItem;
    if (const auto parent = unarchiver.decodeObject(parentFeedItemKey, {feedarchive::itemClass}))
        feedItem = parent.value().objectAs<FeedItem>();
    return std::make_shared<ArchivedArticle>(std::make_shared<FeedItemArticle>(entry, feedItem));
}

} // namespace

ArchivedArticle::ArchivedArticle(FeedItemArticlePtr article) : m_article(std::move(article)) {}

QStringList ArchivedArticle::archiveClassNames() const {
    return {articleClass};
}

void ArchivedArticle::encodeWithArchiver(platform::KeyedArchiver& archiver) const {
    const VellumEntry& entry = *m_article->entry();
    archiver.encodeString(idKey, entry.identifier());
    archiver.encodeString(titleKey, entry.title());
    // An entry without content writes neither content key. Reading it back gives empty plain
    // content, not none.
    if (const auto& content = entry.content()) {
        archiver.encodeString(contentRawKey, content->content());
        archiver.encodeInteger(contentMimeKey, static_cast<qint64>(content->mimeType()));
    }
    ArchiveArray links;
    for (const auto& link : entry.links()) {
        ArchiveDictionary record;
        // A link without a URL omits the URL key, and decodeLinks then leaves that link's URL
        // unset.
        if (link->url())
            record.emplace(linkUrlKey, ArchiveValue::string(model::canonicalUrlText(*link->url())));
        record.emplace(linkRelationKey, ArchiveValue::integer(static_cast<qint64>(link->relation())));
        links.push_back(ArchiveValue::dictionary(std::move(record)));
    }
    // The links and enclosures arrays are written even when empty, so both keys are always
    // present.
    archiver.encodeArray(linksKey, links);
    ArchiveArray enclosures;
    for (const auto& enclosure : entry.enclosures()) {
        ArchiveDictionary record;
        record.emplace(enclosureUrlKey, ArchiveValue::string(model::canonicalUrlText(enclosure->url())));
        record.emplace(enclosureLengthKey, ArchiveValue::integer(enclosure->length()));
        record.emplace(enclosureTypeKey, ArchiveValue::integer(static_cast<qint64>(enclosure->kind())));
        enclosures.push_back(ArchiveValue::dictionary(std::move(record)));
    }
    archiver.encodeArray(enclosuresKey, enclosures);
    // The subscription is encoded as an object, not copied into this record. Several articles of
    // one subscription therefore point to one archived object.
    if (const auto item = m_article->feedItem())
        archiver.encodeObject(parentFeedItemKey, ArchiveValue::object(item));
}

platform::KeyedArchiveClasses savedArticlesClasses(FeedSessionFactory sessionFactory) {
    platform::KeyedArchiveClasses classes;
    feedarchive::registerClasses(classes, std::move(sessionFactory));
    classes.add(articleClass, {}, decodeArticle);
    // Records stored under the plain name are decoded by the same decodeArticle as the full class
    // name.
    classes.addAlias(QStringLiteral("FeedItemArticle"), articleClass);
    return classes;
}

QStringList savedArticlesRootClasses() {
    // The root may be a single feed item, a single article, or an array or dictionary holding
    // them.
    return {feedarchive::itemClass, articleClass, ka::mutableArrayClass, ka::arrayClass, ka::dictionaryClass};
}

} // namespace articlearchive
