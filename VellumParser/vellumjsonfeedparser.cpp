#include "VellumParser/vellumjsonfeedparser.h"

#include <cmath>
#include <limits>

#include "VellumParser/internetdatetime.h"
#include "VellumParser/jsonsupport.h"

namespace {
using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// A "\u0000" escape is valid JSON, but no text the library keeps may hold U+0000.
QString textFromUtf8(std::string_view text) {
    QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (text.find('\0') != std::string_view::npos)
        converted.remove(QChar(u'\0'));
    return converted;
}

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
    return textFromUtf8(text);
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

// The item's members that the reader uses, found in one pass over the object (the
// first of duplicate keys wins, as a key lookup would find it).
struct ItemMembers {
    std::optional<element> id, url, title, contentHtml, contentText, summary, datePublished, dateModified,
        externalUrl, tags, attachments;

    explicit ItemMembers(const object& item) {
        for (const auto field : item) {
            if (std::optional<element>* slot = slotFor(field.key))
                if (!*slot)
                    *slot = field.value;
        }
    }

  private:
    std::optional<element>* slotFor(std::string_view key) {
        switch (key.size()) {
        case 2:
            return key == "id" ? &id : nullptr;
        case 3:
            return key == "url" ? &url : nullptr;
        case 4:
            return key == "tags" ? &tags : nullptr;
        case 5:
            return key == "title" ? &title : nullptr;
        case 7:
            return key == "summary" ? &summary : nullptr;
        case 11:
            return key == "attachments" ? &attachments : nullptr;
        case 12:
            return key == "content_html"   ? &contentHtml
                   : key == "content_text" ? &contentText
                   : key == "external_url" ? &externalUrl
                                           : nullptr;
        case 13:
            return key == "date_modified" ? &dateModified : nullptr;
        case 14:
            return key == "date_published" ? &datePublished : nullptr;
        default:
            return nullptr;
        }
    }
};

std::optional<std::string_view> rawText(const std::optional<element>& value) {
    std::string_view text;
    if (!value || value->get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return text;
}

std::optional<QString> text(const std::optional<element>& value) {
    const auto raw = rawText(value);
    if (!raw)
        return std::nullopt;
    return textFromUtf8(*raw);
}

std::optional<QUrl> url(const std::optional<element>& value) {
    const auto raw = text(value);
    if (!raw || raw->isEmpty())
        return std::nullopt;
    QUrl result(*raw, QUrl::StrictMode);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<array> arrayOf(const std::optional<element>& value) {
    array result;
    if (!value || value->get_array().get(result) != simdjson::SUCCESS)
        return std::nullopt;
    return result;
}

VellumEntryPtr entryFromItem(const object& item) {
    const ItemMembers members(item);
    auto entry = std::make_shared<VellumEntry>();
    if (auto id = text(members.id))
        entry->setIdentifier(*id);
    if (auto address = url(members.url))
        entry->insertLink(makeLink(std::move(address), VellumLinkRelation::alternate));
    if (auto title = text(members.title))
        entry->setTitle(*title);
    if (auto html = text(members.contentHtml))
        entry->setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::raw, *html));
    else if (auto plain = text(members.contentText))
        entry->setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::plain, *plain));
    if (auto summary = text(members.summary))
        entry->setSummary(std::make_shared<VellumContent>(VellumContent::MIMEType::plain, *summary));
    if (auto published = rawText(members.datePublished)) {
        const QDateTime date = dateFromText(*published);
        entry->setDateCreated(date);
        entry->setDateUpdated(date);
    }
    if (auto modified = rawText(members.dateModified))
        entry->setDateUpdated(dateFromText(*modified));
    if (auto external = url(members.externalUrl))
        entry->insertLink(makeLink(std::move(external), VellumLinkRelation::related));
    if (auto tags = arrayOf(members.tags)) {
        for (const element tag : *tags) {
            const QString term = text(tag).value_or(QString());
            auto category = std::make_shared<VellumCategory>();
            category->setTerm(term);
            category->setLabel(term);
            entry->insertCategory(std::move(category));
        }
    }
    if (auto attachments = arrayOf(members.attachments))
        readAttachments(*attachments, *entry);
    return entry;
}
// Fills the feed from the document's top-level object.
void fillFeed(VellumFeed& target, const object& document) {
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

} // namespace

void VellumJSONFeedParser::parse(Completion completion) {
    if (prepare(std::move(completion)))
        return;
    const QByteArray& bytes = parseString();
    if (bytes.size() > maximumDocumentBytes) {
        fail(VellumFeedParserError::Kind::invalidFeed);
        return;
    }
    const bool isObject = withJsonParser(bytes, [&](simdjson::dom::parser& parser) {
        element document;
        object top;
        if (parseJson(parser, bytes).get(document) != simdjson::SUCCESS ||
            document.get_object().get(top) != simdjson::SUCCESS)
            return false;
        fillFeed(*feed(), top);
        return true;
    });
    if (!isObject) {
        fail(VellumFeedParserError::Kind::invalidFeed);
        return;
    }
    mergeCachedEntries();
    completeWithFeed();
}
