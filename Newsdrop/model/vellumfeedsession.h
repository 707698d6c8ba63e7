#pragma once

#include <memory>

#include "VellumParser/vellumsession.h"
#include "model/feedsession.h"

// A subscription's fetch session over the feed library's VellumSession.
class VellumFeedSession : public FeedSession {
  public:
    explicit VellumFeedSession(std::shared_ptr<VellumSession> session) : m_session(std::move(session)) {}

    [[nodiscard]] QUrl url() const override { return m_session->url(); }
    [[nodiscard]] VellumFeedPtr feed() const override { return m_session->feed(); }
    void setDelegate(std::weak_ptr<VellumSessionDelegate> delegate) override {
        m_session->setDelegate(std::move(delegate));
    }
    void setCustomUserAgent(const QString& userAgent) override { m_session->setCustomUserAgent(userAgent); }
    void start(const QByteArray& data) override { m_session->start(data); }
    [[nodiscard]] int lastHttpStatus() const override { return m_session->lastHttpStatus(); }
    [[nodiscard]] VellumValidators validators() const override { return m_session->validators(); }
    void setValidators(const VellumValidators& validators) override { m_session->setValidators(validators); }
    bool adoptStoredFeed(const VellumFeedPtr& feed) override { return m_session->adoptStoredFeed(feed); }

    [[nodiscard]] const std::shared_ptr<VellumSession>& session() const { return m_session; }

  private:
    std::shared_ptr<VellumSession> m_session;
};
