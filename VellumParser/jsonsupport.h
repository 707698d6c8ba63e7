#pragma once

// simdjson for the library's own sources; public headers never include this.

#include <QByteArray>
#include <optional>
#include <simdjson.h>

namespace jsonsupport {

namespace ondemand = simdjson::ondemand;

constexpr std::size_t deepestLevel = 1024;

// On-Demand checks only what is read, so everything a reader leaves aside goes
// through these: together they accept exactly the documents the DOM parser
// accepts (a value nested deeper than 1024 levels, the root being level 1,
// fails as it does there).
simdjson::error_code skipValue(ondemand::value value, std::size_t level);
// Whether nothing follows the root value once it was read.
bool endsCleanly(ondemand::document& document);
// Whether the whole document is valid and its root an object or an array.
bool isObjectOrArray(ondemand::document& document);

// Calls `visit(key, value)` for each member of `object`, the key unescaped, until
// one returns an error, which it returns.
template <typename Visit> simdjson::error_code forEachMember(ondemand::object object, Visit visit) {
    for (auto result : object) {
        ondemand::field field;
        std::string_view key;
        if (auto error = std::move(result).get(field); error != simdjson::SUCCESS)
            return error;
        if (auto error = field.unescaped_key().get(key); error != simdjson::SUCCESS)
            return error;
        if (auto error = visit(key, field.value()); error != simdjson::SUCCESS)
            return error;
    }
    return simdjson::SUCCESS;
}

// Calls `visit(element)` for each element of `array` until one returns an error.
template <typename Visit> simdjson::error_code forEachElement(ondemand::array array, Visit visit) {
    for (auto result : array) {
        ondemand::value element;
        // get() takes only an rvalue, trivially copyable or not.
        // NOLINTNEXTLINE(performance-move-const-arg)
        if (auto error = std::move(result).get(element); error != simdjson::SUCCESS)
            return error;
        if (auto error = visit(element); error != simdjson::SUCCESS)
            return error;
    }
    return simdjson::SUCCESS;
}

// Calls `use(document)` for `utf8` and returns its result; false when simdjson
// refuses the text at once. simdjson reads up to SIMDJSON_PADDING bytes past
// the text: a buffer with that much room after its text is read where it lies.
// Each thread keeps one parser for documents up to 1 MiB, so ordinary feeds do
// not allocate its buffers at every parse (recognition and the reader share
// it); a larger document gets a parser that goes away with it. String views
// taken from the document live as long as the call.
template <typename Use> bool withJsonDocument(const QByteArray& utf8, Use use) {
    constexpr qsizetype reusedParserLimit = 1024 * 1024;
    thread_local ondemand::parser sharedParser(reusedParserLimit);
    std::optional<ondemand::parser> ownParser;
    if (utf8.size() > reusedParserLimit)
        ownParser.emplace();
    ondemand::parser& parser = ownParser ? *ownParser : sharedParser;

    const auto length = static_cast<std::size_t>(utf8.size());
    std::optional<simdjson::padded_string> paddedCopy;
    simdjson::padded_string_view view;
    if (utf8.capacity() - utf8.size() >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING)) {
        view =
            simdjson::padded_string_view(utf8.constData(), length, static_cast<std::size_t>(utf8.capacity()));
    } else {
        paddedCopy.emplace(utf8.constData(), length);
        view = *paddedCopy;
    }
    // The iterator's own depth may go one beyond the deepest level that skipValue
    // lets it enter; simdjson's development checks assert on that.
    constexpr std::size_t iteratorDepth = deepestLevel + 2;
    if ((parser.capacity() < length || parser.max_depth() != iteratorDepth) &&
        parser.allocate(length, iteratorDepth) != simdjson::SUCCESS)
        return false;
    ondemand::document document;
    if (parser.iterate(view).get(document) != simdjson::SUCCESS)
        return false;
    return use(document);
}

} // namespace jsonsupport
