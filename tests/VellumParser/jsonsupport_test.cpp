/*
 * Differential test of `jsonsupport::withJsonDocument` with `isObjectOrArray` against simdjson's
 * DOM parser, which validates everything. Hand-picked seeds are compared first. Random mutations
 * of them follow, and the loop reports up to five texts where the two verdicts differ.
 */
#include <gtest/gtest.h>
#include <random>

#include "VellumParser/jsonsupport.h"

namespace {

bool domAccepts(const std::string& text) {
    // Kept static so one parser and its buffers serve every call across the 40000 rounds.
    static simdjson::dom::parser parser;
    simdjson::dom::element root;
    // The DOM side counts as accepting only a valid document whose root is an object or an array,
    // the same question `isObjectOrArray` answers.
    return parser.parse(text).get(root) == simdjson::SUCCESS && (root.is_object() || root.is_array());
}

bool onDemandAccepts(const std::string& text) {
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return jsonsupport::withJsonDocument(bytes, jsonsupport::isObjectOrArray);
}

// Each level opens an object and an array, adding two to the depth, so 511 levels with `1` reach
// 1022 and 512 with `[]` reach 1025, on either side of simdjson's default limit of 1024.
std::string nested(int levels, const char* inner) {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "{\"a\":[";
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return text;
}

} // namespace

// On-Demand checks only what is read; the walk over the rest must accept exactly
// what the DOM parser accepts. Mutations of small documents reach the faults
// that matter (a string key inside an array, a missing comma, a broken literal).
TEST(JsonSupport, AcceptsWhatTheDomParserAccepts) {
    std::vector<std::string> seeds = {
        R"({"version":"v","items":[{"id":"1","tags":["a",2],"attachments":[{"url":"u","size_in_bytes":1e300}]}]})",
        R"([1,[2,{"x":[3,-0.5e3,true,false,null]}],"\u00e9\"\\",{}])",
        R"({"a":{"b":[[],[{}],"s"]},"c":18446744073709551615,"d":-9223372036854775808})",
        "[\"tab\\there\", \"a\\u0000b\", \"\\ud83d\\ude00\"]",
        nested(511, "1"),
        nested(512, "[]"),
    };
    for (const std::string& seed : seeds)
        EXPECT_EQ(onDemandAccepts(seed), domAccepts(seed)) << seed.substr(0, 80);

    // A fixed seed makes the mutated texts, and so any failure, repeat from run to run.
    std::mt19937 random(7);
    constexpr std::string_view alphabet = "{}[],:\"\\01-.eEtrufalsn \x80\xff\x01\t\nu";
    int disagreements = 0;
    // Stops after five disagreements so that one fault does not flood the output.
    for (int round = 0; round < 40000 && disagreements < 5; ++round) {
        std::string text = seeds[random() % seeds.size()];
        // Makes one to three edits, each a replacement, deletion or insertion of a character drawn
        // from `alphabet`.
        for (unsigned edits = 1 + random() % 3; edits > 0 && !text.empty(); --edits) {
            const std::size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text.insert(at, 1, c);
            }
        }
        // Only texts that still start like an object or array are compared; other roots are not
        // the case under test.
        if (text.empty() || (text[0] != '{' && text[0] != '['))
            continue;
        if (onDemandAccepts(text) != domAccepts(text)) {
            ++disagreements;
            // Logs the DOM verdict beside the text, cut to 120 characters, so a disagreement can
            // be reproduced.
            ADD_FAILURE() << "DOM " << domAccepts(text) << " for " << text.substr(0, 120);
        }
    }
}
