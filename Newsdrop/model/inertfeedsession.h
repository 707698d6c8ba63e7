#pragma once

#include <QUrl>
#include <memory>

#include "model/feedsession.h"

// A session that never fetches: for loading or building a library without the
// network (tools, benchmarks, fuzzing). Its feed is the one it was given, if any.
class InertFeedSession : public FeedSession {
  public:
    explicit InertFeedSession(QUrl url, VellumFeedPtr feed = nullptr)
        : m_url(std::move(url)), m_feed(std::move(feed)) {}

    [[nodiscard]] QUrl url() const override { return m_url; }
    [[nodiscard]] VellumFeedPtr feed() const override { return m_feed; }
    void setDelegate(std::weak_ptr<VellumSessionDelegate>) override {}
    void setCustomUserAgent(const QString&) override {}
    void start(const QByteArray&) override {}

    [[nodiscard]] static FeedSessionFactory factory() {
        return [](const QUrl& url) { return std::make_shared<InertFeedSession>(url); };
    }

  private:
    QUrl m_url;
    VellumFeedPtr m_feed;
};
