/*
 * Builds a synthetic RSS feed that is the same on every run, so benchmarks parse identical input
 * each time. Rng is a counter-based 64-bit generator: each entry is drawn from its own Rng, seeded
 * from feedSeed and the entry's index, so entry i comes out the same whatever entryCount is asked
 * for. syntheticFeed walks back in time from newestEntryTime and asks entry() for each item.
 * entry() fills a SyntheticEntry from title, slugOf, htmlBlock, plainSummary and enclosure, all
 * drawing from that one Rng in a fixed order, so changing the order of calls changes every later
 * field.
 */
#include "syntheticfeed.h"

#include <array>
#include <cctype>
#include <string_view>

namespace benchinputs {
namespace {

// Every entry's Rng and every gap between publish times is seeded from this value.
constexpr std::uint64_t feedSeed = 0x6e657773'64726f70; // "newsdrop"
// 2026-12-14 10:00:00 UTC, a Monday.
constexpr std::int64_t newestEntryTime = 1797242400;

constexpr std::array<std::string_view, 72> words{
    "the",       "a",         "of",       "and",      "to",        "in",       "for",      "with",
    "on",        "new",       "report",   "release",  "network",   "kernel",   "update",   "security",
    "research",  "council",   "market",   "energy",   "climate",   "study",    "city",     "museum",
    "library",   "election",  "league",   "season",   "budget",    "storage",  "browser",  "satellite",
    "river",     "harbour",   "festival", "archive",  "protocol",  "engine",   "garden",   "railway",
    "committee", "ministers", "scholars", "patients", "engineers", "software", "hardware", "weather",
    "northern",  "quietly",   "finally",  "again",    "after",     "before",   "under",    "between",
    "announces", "considers", "delays",   "expands",  "reviews",   "opens",    "closes",   "explains",
    "café",      "naïve",     "façade",   "Zürich",   "Kraków",    "São",      "résumé",   "über"};

constexpr std::array<std::string_view, 16> categoryNames{
    "Science & Nature", "Technology", "Politics",    "Culture",      "Sport",    "Business",
    "Health",           "World",      "Open Source", "Linux",        "Security", "Opinion",
    "Science",          "Travel",     "Food",        "Arts & Design"};

constexpr std::array<std::string_view, 8> authorNames{"Zoë Brennan",  "Ana Núñez",  "Tomasz Wójcik",
                                                      "Mary O'Neill", "Kenji Sato", "Lea Müller",
                                                      "Sam Okafor",   "Ines Dias"};

// Offsets in minutes. Entries that don't keep offset 0 pick one of these.
constexpr std::array<int, 6> zoneOffsets{0, 60, 120, -300, 330, -480};

template <typename Array> typename Array::value_type pick(Rng& rng, const Array& items) {
    // between is inclusive at both ends, so the bound is size - 1. For example, the 72 words give
    // an index from 0 to 71.
    return items[static_cast<std::size_t>(rng.between(0, static_cast<int>(items.size()) - 1))];
}

// A word as it appears in HTML: sometimes with inline markup or a character reference.
std::string htmlWord(Rng& rng) {
    std::string word(pick(rng, words));
    // One roll out of 100 picks the form: 3 em, 2 strong, 1 code, 3 links, 3 possessives, 2 fixed
    // "café" references, 2 bare ampersands, 1 nbsp-and-dash, and 83 plain words. Both of the
    // references cases ignore the word that was drawn.
    const int roll = rng.between(0, 99);
    if (roll < 3)
        return "<em>" + word + "</em>";
    if (roll < 5)
        return "<strong>" + word + "</strong>";
    if (roll < 6)
        return "<code>&lt;" + word + "&gt;</code>";
    if (roll < 9)
        return "<a href=\"https://www.example.com/" + std::to_string(rng.between(100, 99999)) +
               "?ref=feed&amp;s=" + word + "\">" + word + "</a>";
    if (roll < 12)
        return word + "&#8217;s";
    if (roll < 14)
        return "caf&eacute;";
    if (roll < 16)
        return "&amp;";
    if (roll < 17)
        return word + "&nbsp;&mdash;";
    return word;
}

std::string sentence(Rng& rng) {
    const int count = rng.between(6, 18);
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += htmlWord(rng);
    }
    // Only an ASCII lowercase first byte is capitalized. A sentence that opens with markup such as
    // "<em>" keeps its first letter as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    text += rng.chance(10) ? "?" : ".";
    return text;
}

std::string paragraph(Rng& rng) {
    std::string text = "<p>";
    const int count = rng.between(2, 5);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += rng.chance(15) ? "<br/>\n" : " ";
        text += sentence(rng);
    }
    return text + "</p>";
}

std::string title(Rng& rng) {
    const int count = rng.between(4, 10);
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        std::string word(pick(rng, words));
        // The first word is capitalized the same ASCII-only way. Suffixes then add a raw
        // apostrophe or a bare " &" or " <", so titles hold characters an RSS writer has to
        // escape.
        if (i == 0 && word[0] >= 'a' && word[0] <= 'z')
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        text += word;
        if (rng.chance(6))
            text += "\u2019s";
        else if (rng.chance(5))
            text += " &";
        else if (rng.chance(2))
            text += " <";
    }
    return text;
}

// Keeps ASCII letters and digits in lowercase and turns a space into one hyphen. Other bytes,
// including every byte of a UTF-8 letter, are dropped. For example, "Café über" with index 3 gives
// "caf-ber-3". A trailing hyphen before the index stays, as in "the--3" from "the <".
std::string slugOf(const std::string& text, int index) {
    std::string slug;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && std::isalnum(byte))
            slug += static_cast<char>(std::tolower(byte));
        else if (c == ' ' && !slug.empty() && slug.back() != '-')
            slug += '-';
    }
    return slug + '-' + std::to_string(index);
}

std::string plainSummary(Rng& rng) {
    std::string text;
    const int count = rng.between(15, 40);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += pick(rng, words);
    }
    return text + '.';
}

std::optional<SyntheticEnclosure> enclosure(Rng& rng, const std::string& slug) {
    // One roll picks the enclosure: 22 audio, 5 video, 3 image, and 70 of 100 entries get none.
    // Sizes are drawn in KiB and multiplied by 1024.
    const int roll = rng.between(0, 99);
    if (roll < 22)
        return SyntheticEnclosure{"https://media.example.net/audio/" + slug + ".mp3",
                                  std::int64_t{rng.between(4'000, 90'000)} * 1024, "audio/mpeg"};
    if (roll < 27)
        return SyntheticEnclosure{"https://media.example.net/video/" + slug + ".mp4",
                                  std::int64_t{rng.between(20'000, 400'000)} * 1024, "video/mp4"};
    if (roll < 30)
        return SyntheticEnclosure{"https://media.example.net/img/" + slug + ".jpg",
                                  std::int64_t{rng.between(40, 900)} * 1024, "image/jpeg"};
    return std::nullopt;
}

SyntheticEntry entry(int index, std::int64_t published) {
    // The index is multiplied by a fixed odd constant and xored into the seed, so neighbouring
    // entries start from states far apart.
    Rng rng(feedSeed ^ (static_cast<std::uint64_t>(index) * 0x9e3779b97f4a7c15ULL));
    SyntheticEntry e;
    e.title = title(rng);
    const std::string slug = slugOf(e.title, index);
    e.link = "https://news.example.org/2026/" + slug;
    if (rng.chance(20))
        e.link += "?utm_source=rss&utm_medium=feed";
    e.isPermaLink = rng.chance(50);
    // A permalink entry uses its link as the id. Any other entry gets a tag id numbered 100000 +
    // index.
    e.id = e.isPermaLink ? e.link : "tag:news.example.org,2026:post-" + std::to_string(100000 + index);
    e.published = published;
    // An updated time is at most a day after the publish time, and equals it otherwise.
    e.updated = rng.chance(30) ? published + rng.between(60, 86400) : published;
    e.zoneOffsetMinutes = rng.chance(60) ? 0 : pick(rng, zoneOffsets);
    e.authorName = pick(rng, authorNames);
    e.authorEmail = "desk" + std::to_string(rng.between(1, 9)) + "@news.example.org";
    const int categoryCount = rng.between(0, 4);
    for (int i = 0; i < categoryCount; ++i)
        e.categories.emplace_back(pick(rng, categoryNames));
    if (rng.chance(20))
        e.descriptionHtml =
            "<img src=\"https://news.example.org/img/" + slug + ".jpg\" alt=\"\" width=\"640\"/>";
    const int blocks = rng.between(1, 3);
    for (int i = 0; i < blocks; ++i)
        e.descriptionHtml += (i > 0 ? "\n" : "") + htmlBlock(rng);
    if (rng.chance(30)) {
        // The full text, when there is one, starts with the description and adds three to eight
        // more blocks.
        std::string body = e.descriptionHtml;
        const int more = rng.between(3, 8);
        for (int i = 0; i < more; ++i)
            body += "\n" + htmlBlock(rng);
        e.fullHtml = body;
    }
    e.summaryText = plainSummary(rng);
    e.useCdata = rng.chance(30);
    e.enclosure = enclosure(rng, slug);
    return e;
}

} // namespace

// Adds a fixed increment to the state and then scrambles the result with xor-shifts and
// multiplications. The state only ever advances by the increment, so the n-th output depends only
// on the seed and n.
std::uint64_t Rng::next() {
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int Rng::between(int low, int high) {
    // The range is inclusive, so span is high - low + 1. For example, between(6, 18) takes next()
    // % 13 and adds 6. Callers keep high at or above low.
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(next() % span);
}

std::string htmlBlock(Rng& rng) {
    // 12 of 100 rolls give a list of two to five items, 8 a blockquote, 5 a heading and the other
    // 75 a plain paragraph.
    const int roll = rng.between(0, 99);
    if (roll < 12) {
        std::string list = "<ul>";
        const int items = rng.between(2, 5);
        for (int i = 0; i < items; ++i)
            list += "<li>" + sentence(rng) + "</li>";
        return list + "</ul>";
    }
    if (roll < 20)
        return "<blockquote>" + paragraph(rng) + "</blockquote>";
    if (roll < 25)
        return "<h3>" + sentence(rng) + "</h3>";
    return paragraph(rng);
}

SyntheticFeed syntheticFeed(int entryCount) {
    SyntheticFeed feed;
    feed.title = "Newsroom Daily \u2014 Science & Technology";
    feed.homePage = "https://news.example.org/";
    feed.feedPath = "feed.xml";
    feed.description = "Notes, news & analysis from the newsroom\u2019s science desk.";
    feed.language = "en-gb";
    feed.updated = newestEntryTime;
    feed.categories = {"Science", "Technology"};
    feed.entries.reserve(static_cast<std::size_t>(entryCount));
    // Entry 0 is published at newestEntryTime. Each later entry is published 7 to 240 minutes (420
    // to 14,400 s) before the one above it, so entries run from newest to oldest.
    std::int64_t published = newestEntryTime;
    for (int i = 0; i < entryCount; ++i) {
        feed.entries.push_back(entry(i, published));
        // The gap comes from a separate Rng seeded with feedSeed + i, so it leaves the entry's own
        // draws untouched.
        published -= Rng(feedSeed + static_cast<std::uint64_t>(i)).between(7 * 60, 240 * 60);
    }
    return feed;
}

} // namespace benchinputs
