#pragma once

#include <QString>
#include <optional>

// The failure of one fetch, as reported to a VellumSessionDelegate.
class VellumSessionError {
  public:
    enum class Case { connection, other, noData, noURL, invalidFeed };

    // What the platform's transfer reported: a QNetworkReply::NetworkError code
    // (or one of the session's own codes below) and its localised description.
    struct Underlying {
        int code = 0;
        QString description;
    };

    // Codes the session uses for transfers it ends itself.
    static constexpr int unsupportedSchemeCode = 1001;
    static constexpr int bodyTooLargeCode = 1002;
    // A newer fetch of the same session cancelled this transfer; the newer one
    // reports its own outcome.
    static constexpr int replacedCode = 1003;
    // The server answered with an error status (400 and above); whatever came with it
    // is not read.
    static constexpr int errorStatusCode = 1004;
    // The server answered a conditional request with 304 while the session holds no
    // feed of its own: the delegate's stored text is the feed. Nothing failed.
    static constexpr int notModifiedCode = 1005;

    [[nodiscard]] static VellumSessionError connection(std::optional<Underlying> underlying = std::nullopt);
    [[nodiscard]] static VellumSessionError other(std::optional<Underlying> underlying = std::nullopt);
    [[nodiscard]] static VellumSessionError noData();
    [[nodiscard]] static VellumSessionError noURL();
    [[nodiscard]] static VellumSessionError invalidFeed();

    [[nodiscard]] Case kind() const { return m_kind; }
    // Only `connection` and `other` carry one.
    [[nodiscard]] const std::optional<Underlying>& underlying() const { return m_underlying; }

  private:
    VellumSessionError(Case kind, std::optional<Underlying> underlying)
        : m_kind(kind), m_underlying(std::move(underlying)) {}

    Case m_kind;
    std::optional<Underlying> m_underlying;
};

// The case's name as written in code ("connection", "noData", ...), for tools and logs.
[[nodiscard]] QString caseName(VellumSessionError::Case kind);
