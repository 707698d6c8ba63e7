/*
 * Reads a JSON Feed document with simdjson's on-demand reader and fills the parser's feed in one
 * pass. `parse` requires an object at the top and walks its members with `forFirstMembers`.
 * `FeedMembers` keeps the feed's texts as views into the document and builds one entry per item
 * object through `ItemMembers`. Values of an unexpected type are checked and skipped rather than
 * failing the document; the level constants tell `skipValue` how deep each value sits. Only when
 * every member read without error, the document ended cleanly and the object looks like a feed
 * does `fill` copy into the feed, still inside the document callback while the views are backed.
 * Cached entries are merged after that, and then the completion runs.
 */
#include "VellumParser/vellumjsonfeedparser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

#include "VellumParser/feedtitle.h"
#include "VellumParser/internetdatetime.h"
#include "VellumParser/jsonsupport.h"

namespace {
namespace ondemand = simdjson::ondemand;
using jsonsupport::skipValue;

// Levels below the root (level 1) at which the reader meets its values.
constexpr std::size_t feedMemberLevel = 2;
constexpr std::size_t itemLevel = 3;
constexpr std::size_t itemMemberLevel = 4;
constexpr std::size_t attachmentLevel = 5;
constexpr std::size_t attachmentMemberLevel = 6;

// A "\u0000" escape is valid JSON, but no text the library keeps may hold U+0000.
QString textFromUtf8(std::string_view text) {
    // The size is passed explicitly, so embedded NUL bytes survive the conversion. The raw bytes
    // are scanned first so that the removal pass runs only when a NUL is present.
    QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (text.find('\0') != std::string_view::npos)
        converted.remove(QChar(u'\0'));
    return converted;
}

// Absent or empty text gives none. StrictMode makes QUrl mark a malformed address invalid rather
// than repair it, so such text gives none as well.
std::optional<QUrl> urlFromText(std::optional<std::string_view> raw) {
    if (!raw || raw->empty())
        return std::nullopt;
    QUrl url(textFromUtf8(*raw), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Unlike `urlFromText`, an empty string stays: it gives an empty QString, not none.
std::optional<QString> textOf(std::optional<std::string_view> raw) {
    if (!raw)
        return std::nullopt;
    return textFromUtf8(*raw);
}

// The returned type is null when it could not be read, so callers must check `error` before they
// trust the type.
ondemand::json_type typeOf(ondemand::value& value, simdjson::error_code& error) {
    ondemand::json_type type = ondemand::json_type::null;
    error = value.type().get(type);
    return type;
}

// A JSON string only: a value of another type is checked, skipped and gives none.
simdjson::error_code readText(ondemand::value value, std::size_t level,
                              std::optional<std::string_view>& text) {
    simdjson::error_code error;
    // A type error is returned as it is. A readable value of another type is skipped so the reader
    // moves past it, and `text` is left alone: "title": 5 leaves the title absent.
    if (typeOf(value, error) != ondemand::json_type::string || error != simdjson::SUCCESS)
        return error != simdjson::SUCCESS ? error : skipValue(value, level);
    std::string_view read;
    error = value.get_string().get(read);
    // `text` is set only on success, so a string that fails to read leaves it as it was.
    if (error == simdjson::SUCCESS)
        text = read;
    return error;
}

// The integer part of a number, 1 or 0 for true or false. A number beyond the
// 64-bit range has no integer value here rather than an undefined one.
simdjson::error_code readInteger(ondemand::value value, std::size_t level, std::optional<qint64>& integer) {
    simdjson::error_code error;
    const ondemand::json_type type = typeOf(value, error);
    if (error != simdjson::SUCCESS)
        return error;
    if (type == ondemand::json_type::boolean) {
        bool flag = false;
        error = value.get_bool().get(flag);
        if (error == simdjson::SUCCESS)
            integer = flag ? 1 : 0;
        return error;
    }
    // Strings, null, arrays and objects are skipped and leave `integer` unset, yet report success
    // unless the skip itself fails.
    if (type != ondemand::json_type::number)
        return skipValue(value, level);
    ondemand::number number;
    if (error = value.get_number().get(number); error != simdjson::SUCCESS)
        return error;
    switch (number.get_number_type()) {
    case ondemand::number_type::signed_integer:
        integer = number.get_int64();
        break;
    case ondemand::number_type::unsigned_integer:
        // An unsigned value above 2^63-1, such as 18446744073709551615, leaves `integer` unset.
        if (number.get_uint64() <= static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
            integer = static_cast<qint64>(number.get_uint64());
        break;
    case ondemand::number_type::floating_point_number: {
        // Truncation goes toward zero: 12.9 gives 12 and -3.7 gives -3. NaN and infinities fail
        // `isfinite` and stay unset.
        const double truncated = std::trunc(number.get_double());
        // 2^63 is exactly representable; everything in [-2^63, 2^63) converts.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(truncated) && truncated < limit && truncated >= -limit)
            integer = static_cast<qint64>(truncated);
        break;
    }
    }
    // Success even when no value could be taken, so an out-of-range size only loses its value and
    // does not fail the document.
    return simdjson::SUCCESS;
}

// Calls `read(key, value)` for the first member of each name in `keys` and checks
// and skips every other member, since a key lookup finds the first of duplicate keys.
template <std::size_t KeyCount, typename Read>
simdjson::error_code forFirstMembers(ondemand::object object,
                                     const std::array<std::string_view, KeyCount>& keys, std::size_t level,
                                     Read read) {
    // One flag per key, all false at first, marking which names have already been read once.
    std::array<bool, KeyCount> seen{};
    return jsonsupport::forEachMember(object, [&](std::string_view key, ondemand::value value) {
        const auto found = std::find(keys.begin(), keys.end(), key);
        // `index` equals KeyCount when the key is unknown. The `found == end` test comes first, so
        // `seen` is never indexed out of range.
        const auto index = static_cast<std::size_t>(found - keys.begin());
        if (found == keys.end() || seen[index])
            return skipValue(value, level);
        seen[index] = true;
        // `read` gets the position in `keys`, which the callers' Key enums mirror in the same
        // order.
        return read(index, value);
    });
}

// Calls `read(container)` when the value is a `Container` (an object or an array);
// any other value is checked and skipped.
template <typename Container, typename Read>
simdjson::error_code ifContainer(ondemand::value value, std::size_t level, Read read) {
    constexpr bool isObject = std::is_same_v<Container, ondemand::object>;
    constexpr auto wanted = isObject ? ondemand::json_type::object : ondemand::json_type::array;
    simdjson::error_code error;
    // The same pattern as `readText`: a type error is returned, and any value of another type is
    // skipped with success.
    if (typeOf(value, error) != wanted || error != simdjson::SUCCESS)
        return error != simdjson::SUCCESS ? error : skipValue(value, level);
    Container container;
    if constexpr (isObject)
        error = value.get_object().get(container);
    else
        error = value.get_array().get(container);
    return error != simdjson::SUCCESS ? error : read(container);
}

// Calls `read(element)` for each element of an array value; any other value is
// checked and skipped.
template <typename Read>
simdjson::error_code forElements(ondemand::value value, std::size_t level, Read read) {
    // `level` is the level of the array value itself and is used only when it is skipped. Each
    // element is handled by `read`, which passes its own level.
    return ifContainer<ondemand::array>(
        value, level, [&read](ondemand::array array) { return jsonsupport::forEachElement(array, read); });
}

// A date text that is not in the internet form reads as the current moment.
QDateTime dateFromText(std::string_view text) {
    // For example, an empty or garbled date text gives the moment of parsing, not an absent date.
    if (auto date = dateFromInternetDateTime(text))
        return *date;
    return QDateTime::currentDateTimeUtc();
}

simdjson::error_code readAttachment(ondemand::object attachment,
                                    std::vector<VellumEnclosurePtr>& enclosures) {
    enum Key : std::size_t { url, mimeType, size };
    static constexpr std::array<std::string_view, 3> keys{"url", "mime_type", "size_in_bytes"};
    std::optional<std::string_view> address, type;
    std::optional<qint64> length;
    const auto error =
        forFirstMembers(attachment, keys, attachmentMemberLevel, [&](std::size_t key, ondemand::value value) {
            if (key == size)
                return readInteger(value, attachmentMemberLevel, length);
            // The two text keys share one call: `key` chooses whether the text lands in `address`
            // or in `type`.
            return readText(value, attachmentMemberLevel, key == url ? address : type);
        });
    if (error != simdjson::SUCCESS)
        return error;
    auto enclosureUrl = urlFromText(address);
    // An attachment needs a valid url and a mime_type, or it adds nothing. A missing or unusable
    // size becomes 0, so {"url":"a.mp3","mime_type":"audio/mpeg"} gives an enclosure of length 0.
    if (enclosureUrl && type)
        enclosures.push_back(
            std::make_shared<VellumEnclosure>(std::move(*enclosureUrl), length.value_or(0),
                                              VellumEnclosure::kindFromMimeType(textFromUtf8(*type))));
    return simdjson::SUCCESS;
}

// The item's members as read; the entry is made once the whole item was checked.
struct ItemMembers {
    // The order matches `keys`, which `forFirstMembers` uses to hand out these values.
    enum Key : std::size_t {
        id,
        url,
        title,
        contentHtml,
        contentText,
        summary,
        datePublished,
        dateModified,
        externalUrl,
        tags,
        attachments
    };
    static constexpr std::array<std::string_view, 11> keys{
        "id",           "url",     "title",          "content_html",
        "content_text", "summary", "date_published", "date_modified",
        "external_url", "tags",    "attachments"};

    // One slot per text key: `tags` is the first key that is not a text, so the keys from `id` to
    // `externalUrl` index the slots directly.
    std::array<std::optional<std::string_view>, tags> texts;
    std::vector<QString> tagTerms;
    std::vector<VellumEnclosurePtr> enclosures;

    simdjson::error_code read(std::size_t key, ondemand::value value) {
        if (key == tags)
            return forElements(value, itemMemberLevel, [this](ondemand::value tag) {
                std::optional<std::string_view> term;
                // Tag elements sit one level below the tags array, which is attachmentLevel.
                const auto error = readText(tag, attachmentLevel, term);
                // A non-string tag still adds an empty term, so ["a", 3] gives the terms "a" and
                // "".
                tagTerms.push_back(term ? textFromUtf8(*term) : QString());
                return error;
            });
        if (key == attachments)
            return forElements(value, itemMemberLevel, [this](ondemand::value element) {
                return ifContainer<ondemand::object>(
                    element, attachmentLevel,
                    [this](ondemand::object attachment) { return readAttachment(attachment, enclosures); });
            });
        return readText(value, itemMemberLevel, texts[key]);
    }

    VellumEntryPtr makeEntry() {
        auto entry = std::make_shared<VellumEntry>();
        if (auto identifier = textOf(texts[id]))
            entry->setIdentifier(*identifier);
        // Only a valid url adds a link; an invalid one adds nothing.
        if (auto address = urlFromText(texts[url]))
            entry->insertLink(makeVellumLink(address, VellumLinkRelation::alternate));
        if (auto text = textOf(texts[title]))
            entry->setTitle(collapsedTitle(*text));
        // content_html wins over content_text whatever their order in the item. The HTML is kept
        // raw and the text as plain.
        if (auto html = textOf(texts[contentHtml]))
            entry->setContent(
                std::make_shared<VellumContent>(VellumContent::MIMEType::raw, std::move(*html)));
        else if (auto plain = textOf(texts[contentText]))
            entry->setContent(
                std::make_shared<VellumContent>(VellumContent::MIMEType::plain, std::move(*plain)));
        if (auto text = textOf(texts[summary]))
            entry->setSummary(
                std::make_shared<VellumContent>(VellumContent::MIMEType::plain, std::move(*text)));
        // date_published sets both dates, so an entry without date_modified still has an updated
        // date. date_modified is applied afterwards and overrides only the updated date.
        if (const auto published = texts[datePublished]) {
            const QDateTime date = dateFromText(*published);
            entry->setDateCreated(date);
            entry->setDateUpdated(date);
        }
        if (const auto modified = texts[dateModified])
            entry->setDateUpdated(dateFromText(*modified));
        if (auto external = urlFromText(texts[externalUrl]))
            entry->insertLink(makeVellumLink(external, VellumLinkRelation::related));
        // Each tag term becomes both the term and the label of its category.
        for (const QString& term : tagTerms) {
            auto category = std::make_shared<VellumCategory>();
            category->setTerm(term);
            category->setLabel(term);
            entry->insertCategory(std::move(category));
        }
        // The enclosures are moved out, leaving null pointers behind; the ItemMembers is dropped
        // right after `makeEntry` in `read`.
        for (VellumEnclosurePtr& enclosure : enclosures)
            entry->insertEnclosure(std::move(enclosure));
        return entry;
    }
};

// The feed's members as read; nothing reaches the feed before the whole document
// was checked, so a document that turns out broken leaves it as it was.
struct FeedMembers {
    enum Key : std::size_t { version, title, homePageUrl, feedUrl, description, items };
    static constexpr std::array<std::string_view, 6> keys{"version",  "title",       "home_page_url",
                                                          "feed_url", "description", "items"};

    // One slot per text key: `items` is the only key that is not a text, so the keys from
    // `version` to `description` index the slots directly.
    std::array<std::optional<std::string_view>, items> texts;
    std::vector<VellumEntryPtr> entries;
    bool hasItems = false;

    // A JSON Feed names its version or lists items; any other object (an API's
    // error answer, say) is no feed.
    [[nodiscard]] bool isFeed() const {
        // An object such as {"error":"not found"} has neither a version nor items and is rejected.
        // An "items" that is not an array does not count.
        return hasItems || (texts[version] && texts[version]->starts_with("https://jsonfeed.org/version/"));
    }

    simdjson::error_code read(std::size_t key, ondemand::value value) {
        if (key != items)
            return readText(value, feedMemberLevel, texts[key]);
        simdjson::error_code typeError;
        // Any array counts, an empty one too, so {"items": []} is a feed with no entries.
        hasItems = typeOf(value, typeError) == ondemand::json_type::array && typeError == simdjson::SUCCESS;
        if (typeError != simdjson::SUCCESS)
            return typeError;
        // `forElements` skips an "items" value that is not an array.
        return forElements(value, feedMemberLevel, [this](ondemand::value element) {
            return ifContainer<ondemand::object>(element, itemLevel, [this](ondemand::object item) {
                // A fresh ItemMembers for each item, so the members of one item never reach
                // another.
                ItemMembers members;
                const auto error = forFirstMembers(item, ItemMembers::keys, itemMemberLevel,
                                                   [&members](std::size_t itemKey, ondemand::value member) {
                                                       return members.read(itemKey, member);
                                                   });
                // An item that failed to read adds no entry; its error is returned, and `parse`
                // treats any error as no feed.
                if (error == simdjson::SUCCESS)
                    entries.push_back(members.makeEntry());
                return error;
            });
        });
    }

    void fill(VellumFeed& target) {
        if (auto text = textOf(texts[version]))
            target.setVersion(*text);
        if (auto text = textOf(texts[title]))
            target.setTitle(collapsedTitle(*text));
        // Unlike an entry's url, a home_page_url that is present but invalid still adds a link,
        // one without a URL, because `urlFromText`'s none goes straight to `makeVellumLink`.
        if (texts[homePageUrl])
            target.links().push_back(
                makeVellumLink(urlFromText(texts[homePageUrl]), VellumLinkRelation::alternate));
        if (texts[feedUrl])
            target.links().push_back(makeVellumLink(urlFromText(texts[feedUrl]), VellumLinkRelation::self));
        if (auto text = textOf(texts[description]))
            target.setSubtitle(*text);
        // The entries are appended after any the feed already holds.
        target.entries().insert(target.entries().end(), std::make_move_iterator(entries.begin()),
                                std::make_move_iterator(entries.end()));
    }
};

} // namespace

void VellumJSONFeedParser::parse(Completion completion) {
    // When `prepare` returns true, the parse ends here without reading the document.
    if (prepare(std::move(completion)))
        return;
    const QByteArray& bytes = parseString();
    // Any fault anywhere in the document makes it no feed, read or not.
    const bool isObject = jsonsupport::withJsonDocument(bytes, [&](ondemand::document& document) {
        ondemand::json_type type;
        ondemand::object top;
        // The top level must be an object; an array or a scalar at the root is no feed.
        if (document.type().get(type) != simdjson::SUCCESS || type != ondemand::json_type::object ||
            document.get_object().get(top) != simdjson::SUCCESS)
            return false;
        FeedMembers members;
        const auto error = forFirstMembers(
            top, FeedMembers::keys, feedMemberLevel,
            [&members](std::size_t key, ondemand::value value) { return members.read(key, value); });
        // Every member must have read, the document must end cleanly and `isFeed` must hold. Only
        // then does `fill` touch the feed, so a broken document leaves the feed as it was.
        if (error != simdjson::SUCCESS || !jsonsupport::endsCleanly(document) || !members.isFeed())
            return false;
        members.fill(*feed());
        return true;
    });
    if (!isObject) {
        // `isObject` is false for every failure above, a bad root, a read error, trailing content
        // or a non-feed object alike.
        fail(VellumFeedParserError::Kind::invalidFeed);
        return;
    }
    // Runs only after `fill`, so the merge sees this document's entries.
    mergeCachedEntries();
    completeWithFeed();
}
