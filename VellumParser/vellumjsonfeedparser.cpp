#include "VellumParser/vellumjsonfeedparser.h"

#include <cmath>
#include <limits>
#include <simdjson.h>

#include "VellumParser/internetdatetime.h"

namespace {
using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

std::optional<element> member(const object& container, std::string_view key) {
    element value;
    if (container.at_key(key).get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

// A JSON string only: a number is not turned into a text.
std::optional<QString> textAt(const object& container, std::string_view key) {
    const auto value = member(container, key);
    std::string_view text;
    if (!value || value->get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<std::string_view> rawTextAt(const object& container, std::string_view key) {
    const auto value = member(container, key);
    std::string_view text;
    if (!value || value->get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return text;
}

std::optional<array> arrayAt(const object& container, std::string_view key) {
    const auto value = member(container, key);
    array result;
    if (!value || value->get_array().get(result) != simdjson::SUCCESS)
        return std::nullopt;
    return result;
}

// The integer part of a number, 1 or 0 for true or false. A number beyond the
// 64-bit range has no integer value here rather than an undefined one.
std::optional<qint64> integerAt(const object& container, std::string_view key) {
    const auto value = member(container, key);
    if (!value)
        return std::nullopt;
    switch (value->type()) {
    case simdjson::dom::element_type::INT64:
        return value->get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64: {
        const uint64_t number = value->get_uint64().value_unsafe();
        if (number > static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    case simdjson::dom::element_type::DOUBLE: {
        const double number = std::trunc(value->get_double().value_unsafe());
        // 2^63 is exactly representable; everything in [-2^63, 2^63) converts.
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(number) || number >= limit || number < -limit)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    case simdjson::dom::element_type::BOOL:
        return value->get_bool().value_unsafe() ? 1 : 0;
    default:
        return std::nullopt;
    }
}

std::optional<QUrl> urlAt(const object& container, std::string_view key) {
    const auto text = textAt(container, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

VellumLinkPtr makeLink(std::optional<QUrl> url, VellumLinkRelation relation) {
    auto link = std::make_shared<VellumLink>();
    link->setUrl(std::move(url));
    link->setRelation(relation);
    return link;
}

// A date text that is not in the internet form reads as the current moment.
QDateTime dateFromText(std::string_view text) {
    if (auto date = dateFromInternetDateTime(text))
        return *date;
    return QDateTime::currentDateTimeUtc();
}

void readAttachments(const array& attachments, VellumEntry& entry) {
    for (const element attachmentValue : attachments) {
        object attachment;
        if (attachmentValue.get_object().get(attachment) != simdjson::SUCCESS)
            continue;
        auto url = urlAt(attachment, "url");
        const auto mimeType = textAt(attachment, "mime_type");
        if (!url || !mimeType)
            continue;
        const qint64 length = integerAt(attachment, "size_in_bytes").value_or(0);
        entry.insertEnclosure(std::make_shared<VellumEnclosure>(
            std::move(*url), length, VellumEnclosure::kindFromMimeType(*mimeType)));
    }
}

VellumEntryPtr entryFromItem(const object& item) {
    auto entry = std::make_shared<VellumEntry>();
    if (auto id = textAt(item, "id"))
        entry->setIdentifier(*id);
    if (auto url = urlAt(item, "url"))
        entry->insertLink(makeLink(std::move(url), VellumLinkRelation::alternate));
    if (auto title = textAt(item, "title"))
        entry->setTitle(*title);
    if (auto html = textAt(item, "content_html"))
        entry->setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::raw, *html));
    else if (auto text = textAt(item, "content_text"))
        entry->setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::plain, *text));
    if (auto summary = textAt(item, "summary"))
        entry->setSummary(std::make_shared<VellumContent>(VellumContent::MIMEType::plain, *summary));
    if (auto text = rawTextAt(item, "date_published")) {
        const QDateTime published = dateFromText(*text);
        entry->setDateCreated(published);
        entry->setDateUpdated(published);
    }
    if (auto text = rawTextAt(item, "date_modified"))
        entry->setDateUpdated(dateFromText(*text));
    if (auto external = urlAt(item, "external_url"))
        entry->insertLink(makeLink(std::move(external), VellumLinkRelation::related));
    if (auto tags = arrayAt(item, "tags")) {
        for (const element tag : *tags) {
            std::string_view text;
            const QString term = tag.get_string().get(text) == simdjson::SUCCESS
                                     ? QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                     : QString();
            auto category = std::make_shared<VellumCategory>();
            category->setTerm(term);
            category->setLabel(term);
            entry->insertCategory(std::move(category));
        }
    }
    if (auto attachments = arrayAt(item, "attachments"))
        readAttachments(*attachments, *entry);
    return entry;
}
} // namespace

void VellumJSONFeedParser::parse(Completion completion) {
    if (prepare(std::move(completion)))
        return;
    const QByteArray bytes = parseString().toUtf8();
    if (bytes.size() > maximumDocumentBytes) {
        fail(VellumFeedParserError::Kind::invalidFeed);
        return;
    }
    simdjson::dom::parser parser;
    element document;
    object top;
    if (parser.parse(bytes.constData(), static_cast<std::size_t>(bytes.size())).get(document) !=
            simdjson::SUCCESS ||
        document.get_object().get(top) != simdjson::SUCCESS) {
        fail(VellumFeedParserError::Kind::invalidFeed);
        return;
    }
    fillFeed(top);
    mergeCachedEntries();
    completeWithFeed();
}

void VellumJSONFeedParser::fillFeed(const simdjson::dom::object& document) {
    VellumFeed& target = *feed();
    if (auto version = textAt(document, "version"))
        target.setVersion(*version);
    if (auto title = textAt(document, "title"))
        target.setTitle(*title);
    if (textAt(document, "home_page_url"))
        target.links().push_back(makeLink(urlAt(document, "home_page_url"), VellumLinkRelation::alternate));
    if (textAt(document, "feed_url"))
        target.links().push_back(makeLink(urlAt(document, "feed_url"), VellumLinkRelation::self));
    if (auto description = textAt(document, "description"))
        target.setSubtitle(*description);
    const auto items = arrayAt(document, "items");
    if (!items)
        return;
    for (const element itemValue : *items) {
        object item;
        if (itemValue.get_object().get(item) != simdjson::SUCCESS)
            continue;
        target.entries().push_back(entryFromItem(item));
    }
}
