/*
 * Records every session delegate callback as a Call holding its name, whether it ran on the main
 * thread, and a detail string, all in one mutex-guarded list. The session's yes/no and credential
 * questions are answered from the public fields, which are set before the session runs. Readers
 * copy the list under the lock and then filter or count that copy without holding it, so tests can
 * query while worker threads still call in. Failure codes and the last fetched icon are kept
 * beside the calls under the same mutex.
 */
#include "recordingsessiondelegate.h"

#include "platform/mainqueue.h"

namespace testsupport {

void RecordingSessionDelegate::record(const QString& name, const QString& detail) {
    // The lock makes appends from the worker queue and the main thread safe against each other and
    // against readers copying m_calls.
    std::lock_guard lock(m_mutex);
    m_calls.push_back({name, platform::isMainThread(), detail});
}

void RecordingSessionDelegate::sessionDidFinishParsing(VellumSession& session) {
    // The detail is the entry count, so a feed of three entries shows as "didFinishParsing(3)";
    // session.feed() is used without a null check.
    record("didFinishParsing", QString::number(session.feed()->entries().size()));
}

void RecordingSessionDelegate::sessionDidFail(VellumSession&, const VellumSessionError& error) {
    {
        std::lock_guard lock(m_mutex);
        // A failure without an underlying error records 0, so failureCodes() stays index-aligned
        // with the didFail calls.
        m_failureCodes.push_back(error.underlying() ? error.underlying()->code : 0);
    }
    record("didFail", caseName(error.kind()));
}

std::vector<int> RecordingSessionDelegate::failureCodes() const {
    std::lock_guard lock(m_mutex);
    return m_failureCodes;
}

std::optional<VellumCredential> RecordingSessionDelegate::sessionCredential(VellumSession&) {
    record("credential");
    return credential;
}

bool RecordingSessionDelegate::sessionShouldCancelAuthentication(VellumSession&) {
    record("shouldCancelAuthentication");
    return shouldCancelAuthentication;
}

void RecordingSessionDelegate::sessionDidDetectFeedKind(VellumSession&, VellumFeedKind kind) {
    record("didDetectFeedKind", displayName(kind));
}

bool RecordingSessionDelegate::sessionShouldDiscoverFeeds(VellumSession&) {
    record("shouldDiscoverFeeds");
    return shouldDiscoverFeeds;
}

void RecordingSessionDelegate::sessionDidDiscoverFeeds(VellumSession&,
                                                       const std::vector<VellumFeedPtr>& feeds) {
    QStringList titles;
    for (const auto& feed : feeds)
        titles << feed->title();
    // An empty list is recorded as "none" rather than an empty detail, which mainThreadCalls and
    // workerCalls would print as a bare name.
    record("didDiscoverFeeds", titles.isEmpty() ? QStringLiteral("none") : titles.join(','));
}

bool RecordingSessionDelegate::sessionShouldFetchIcon(VellumSession&) {
    record("shouldFetchIcon");
    return shouldFetchIcon;
}

void RecordingSessionDelegate::sessionDidFetchIcon(VellumSession&, const QByteArray& data) {
    record("didFetchIcon", QString::number(data.size()));
    // record() locks and unlocks on its own, so the icon lock is taken only after it has returned.
    std::lock_guard lock(m_mutex);
    m_iconData = data;
}

std::vector<RecordingSessionDelegate::Call> RecordingSessionDelegate::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QStringList RecordingSessionDelegate::mainThreadCalls() const {
    QStringList names;
    // calls() returns a snapshot, so this filtering runs without the lock held.
    for (const Call& call : calls())
        if (call.onMainThread)
            names << (call.detail.isEmpty() ? call.name : call.name + '(' + call.detail + ')');
    return names;
}

QStringList RecordingSessionDelegate::workerCalls() const {
    QStringList names;
    for (const Call& call : calls())
        if (!call.onMainThread)
            names << (call.detail.isEmpty() ? call.name : call.name + '(' + call.detail + ')');
    return names;
}

int RecordingSessionDelegate::outcomes() const {
    // Each count() takes its own snapshot, so the three sums can come from different moments while
    // callbacks are still arriving.
    return count("didFinishParsing") + count("didFail") + count("didDiscoverFeeds");
}

int RecordingSessionDelegate::count(const QString& name) const {
    int n = 0;
    for (const Call& call : calls())
        n += call.name == name ? 1 : 0;
    return n;
}

void RecordingSessionDelegate::sessionFoundNoIcon(VellumSession&) {
    record("foundNoIcon");
}

QByteArray RecordingSessionDelegate::iconData() const {
    std::lock_guard lock(m_mutex);
    return m_iconData;
}

void RecordingSessionDelegate::clear() {
    // Only the call list and the failure codes are emptied; m_iconData keeps the last fetched icon
    // until another one arrives.
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_failureCodes.clear();
}

} // namespace testsupport
