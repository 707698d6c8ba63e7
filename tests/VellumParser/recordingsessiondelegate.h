#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>
#include <ostream>
#include <optional>
#include <vector>

#include "VellumParser/vellumsession.h"
#include "VellumParser/vellumsessiondelegate.h"

namespace testsupport {

// Notes every delegate call with the thread it came on, and answers the questions
// as configured. Safe to call from the session's worker queue.
class RecordingSessionDelegate : public VellumSessionDelegate {
  public:
    struct Call {
        QString name;
        bool onMainThread = false;
        QString detail;
    };

    bool shouldDiscoverFeeds = true;
    bool shouldFetchIcon = false;
    bool shouldCancelAuthentication = true;
    std::optional<VellumCredential> credential;

    void sessionDidFinishParsing(VellumSession& session) override;
    void sessionDidFail(VellumSession& session, const VellumSessionError& error) override;
    std::optional<VellumCredential> sessionCredential(VellumSession& session) override;
    bool sessionShouldCancelAuthentication(VellumSession& session) override;
    void sessionDidDetectFeedKind(VellumSession& session, VellumFeedKind kind) override;
    bool sessionShouldDiscoverFeeds(VellumSession& session) override;
    void sessionDidDiscoverFeeds(VellumSession& session, const std::vector<VellumFeedPtr>& feeds) override;
    bool sessionShouldFetchIcon(VellumSession& session) override;
    void sessionDidFetchIcon(VellumSession& session, const QByteArray& data) override;
    void sessionFoundNoIcon(VellumSession& session) override;

    [[nodiscard]] std::vector<Call> calls() const;
    // "name(detail)" of the calls on the main thread, or of those on other threads.
    [[nodiscard]] QStringList mainThreadCalls() const;
    [[nodiscard]] QStringList workerCalls() const;
    // Calls that end a fetch: a finished parse, a failure, discovered feeds.
    [[nodiscard]] int outcomes() const;
    [[nodiscard]] int count(const QString& name) const;
    [[nodiscard]] QByteArray iconData() const;
    // The underlying codes of the failures, in order (0 for a failure without one).
    [[nodiscard]] std::vector<int> failureCodes() const;
    void clear();

  private:
    void record(const QString& name, const QString& detail = {});

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    QByteArray m_iconData;
    std::vector<int> m_failureCodes;
};

} // namespace testsupport

// Readable failures for lists of calls.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
