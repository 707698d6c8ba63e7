#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace model {

// The one text form in which the model stores and compares addresses (article
// keys, subscription lookup, the library file). It is the form entry keys use.
[[nodiscard]] QString canonicalUrlText(const QUrl& url);

// Parses an address as stored in the library; none when it does not parse.
[[nodiscard]] std::optional<QUrl> urlFromText(const QString& text);

// Turns an address that came from outside (typed, or handed in by the desktop)
// into a feed address: "http" and "https" stay, "feed://host/…" becomes
// "http://host/…", "feed:" wrapped around a complete address gives that address.
// Schemes are compared on the raw text, so "HTTP:" is refused. Only http and https
// addresses with a host come out: "feed:file:///…" and the like give none.
[[nodiscard]] std::optional<QUrl> normalizedFeedURL(const QString& text);

// True for an http or https address with a host: the only addresses a
// subscription is made for when they come from a fetched page.
[[nodiscard]] bool isWebFeedURL(const QUrl& url);

} // namespace model
