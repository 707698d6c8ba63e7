#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "VellumParser/vellumfeed.h"
#include "VellumParser/vellumsessiondelegate.h"
#include "VellumParser/vellumvalidators.h"

// What a subscription needs of its fetch session. In the program it is a
// VellumSession (VellumFeedSession); tests hand in a fake to see which fetches a
// subscription starts without going to the network. Main thread only.
class FeedSession {
  public:
    virtual ~FeedSession() = default;

    // The feed address; the session replaces it after a redirect.
    [[nodiscard]] virtual QUrl url() const = 0;
    // The feed of the last parse.
    [[nodiscard]] virtual VellumFeedPtr feed() const = 0;
    virtual void setDelegate(std::weak_ptr<VellumSessionDelegate> delegate) = 0;
    virtual void setCustomUserAgent(const QString& userAgent) = 0;
    // Empty data fetches the feed; other data is parsed as if it had been fetched.
    virtual void start(const QByteArray& data = {}) = 0;
    // The HTTP status the server last answered with; 0 when none is known.
    [[nodiscard]] virtual int lastHttpStatus() const { return 0; }
    // What the server said identifies the feed of the last parse (none for a session
    // that never asks conditionally).
    [[nodiscard]] virtual VellumValidators validators() const { return {}; }
    virtual void setValidators(const VellumValidators&) {}
    // What a parse of the stored text gave in an earlier run, taken as the last parse
    // while the session has none; false when not taken.
    virtual bool adoptStoredFeed(const VellumFeedPtr&) { return false; }
};

using FeedSessionFactory = std::function<std::shared_ptr<FeedSession>(const QUrl& url)>;

namespace model {

// Makes the real sessions.
[[nodiscard]] FeedSessionFactory vellumFeedSessionFactory();

} // namespace model
