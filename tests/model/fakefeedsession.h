/*
 * A FeedSession double that stores whatever URL, feed, delegate, user agent and validators it is
 * given and returns them unchanged. start only appends its data, so a test can count the fetches
 * and re-parses afterwards. FakeSessions hands out a factory closure that makes one such session
 * per requested URL and keeps it, so a test reaches the session a FeedItem created through
 * made.back().
 */
#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

#include "model/feedsession.h"

// A session that goes nowhere: it records every start so a test sees which fetches
// (empty data) and offline re-parses (data) a subscription asked for.
class FakeFeedSession : public FeedSession {
  public:
    explicit FakeFeedSession(const QUrl& url) : m_url(url) {}

    [[nodiscard]] QUrl url() const override { return m_url; }
    void setUrl(const QUrl& url) { m_url = url; }
    [[nodiscard]] VellumFeedPtr feed() const override { return m_feed; }
    void setFeed(VellumFeedPtr feed) { m_feed = std::move(feed); }
    void setDelegate(std::weak_ptr<VellumSessionDelegate> delegate) override {
        m_delegate = std::move(delegate);
    }
    // lock() gives null once the delegate object is gone.
    [[nodiscard]] std::shared_ptr<VellumSessionDelegate> delegate() const { return m_delegate.lock(); }
    void setCustomUserAgent(const QString& userAgent) override { m_userAgent = userAgent; }
    [[nodiscard]] const QString& userAgent() const { return m_userAgent; }
    void start(const QByteArray& data) override { m_starts.push_back(data); }
    [[nodiscard]] const std::vector<QByteArray>& starts() const { return m_starts; }
    [[nodiscard]] VellumValidators validators() const override { return m_validators; }
    void setValidators(const VellumValidators& validators) override { m_validators = validators; }
    // Takes the offered feed only if it is not null and the current feed is still of unknown kind;
    // a feed of any other kind stays in place, and the return value tells which case happened.
    bool adoptStoredFeed(const VellumFeedPtr& feed) override {
        if (!feed || m_feed->kind() != VellumFeedKind::unknown)
            return false;
        m_feed = feed;
        return true;
    }
    // Only starts with empty data count as fetches; starts with data are offline re-parses.
    [[nodiscard]] size_t fetchCount() const {
        size_t count = 0;
        for (const auto& data : m_starts)
            count += data.isEmpty() ? 1 : 0;
        return count;
    }

  private:
    QUrl m_url;
    // Begins as an empty feed of unknown kind, so feed() is not null on a new session and
    // adoptStoredFeed can accept a feed.
    VellumFeedPtr m_feed = std::make_shared<VellumFeed>(VellumFeedKind::unknown);
    std::weak_ptr<VellumSessionDelegate> m_delegate;
    QString m_userAgent;
    std::vector<QByteArray> m_starts;
    VellumValidators m_validators;
};

// Makes FeedItems over fake sessions and keeps every session it made, by address.
struct FakeSessions {
    std::vector<std::shared_ptr<FakeFeedSession>> made;

    FeedSessionFactory factory() {
        // The closure captures `this`, so this FakeSessions must outlive the factory and every
        // item that calls it.
        return [this](const QUrl& url) {
            auto session = std::make_shared<FakeFeedSession>(url);
            made.push_back(session);
            return session;
        };
    }
};
