#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The content behind the generated documents, before it is written in one feed format.
// Texts are UTF-8; HTML texts already contain their character references.
namespace benchinputs {

// splitmix64: tiny, fast and the same on every platform, unlike the std distributions.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t next();
    // Uniform enough in [low, high], both included.
    int between(int low, int high);
    bool chance(int percent) { return between(0, 99) < percent; }

  private:
    std::uint64_t state;
};

struct SyntheticEnclosure {
    std::string url;
    std::int64_t length = 0;
    std::string type;
};

struct SyntheticEntry {
    std::string title; // plain text, may hold '&', '<' and a right single quote
    std::string link;
    std::string id;
    bool isPermaLink = false;
    std::int64_t published = 0; // seconds since the epoch, UTC
    std::int64_t updated = 0;
    int zoneOffsetMinutes = 0; // the offset the ISO dates of this entry are written with
    std::string authorName;
    std::string authorEmail;
    std::vector<std::string> categories; // plain text
    std::string descriptionHtml;
    std::optional<std::string> fullHtml; // a longer article body on some entries
    std::string summaryText;             // plain text
    bool useCdata = false;               // write the HTML texts of this entry as CDATA
    std::optional<SyntheticEnclosure> enclosure;
};

struct SyntheticFeed {
    std::string title;
    std::string homePage;
    std::string feedPath; // appended to homePage for the self link
    std::string description;
    std::string language;
    std::int64_t updated = 0;
    std::vector<std::string> categories;
    std::vector<SyntheticEntry> entries; // newest first
};

// Entry i is the same whatever entryCount is, so the 50-entry feed is the head of the larger one.
[[nodiscard]] SyntheticFeed syntheticFeed(int entryCount);

// One <p> (or list, quote, heading) of HTML with inline markup and character references.
[[nodiscard]] std::string htmlBlock(Rng& rng);

} // namespace benchinputs
