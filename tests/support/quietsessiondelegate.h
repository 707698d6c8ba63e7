#pragma once

#include "VellumParser/vellumsessiondelegate.h"

namespace testsupport {

// A delegate that hears each outcome and wants nothing more: no credential, every
// challenge cancelled, no feed search in pages, no icon (whose search would leave the
// loopback server's port). Override what a test counts.
class QuietSessionDelegate : public VellumSessionDelegate {
  public:
    void sessionDidFinishParsing(VellumSession&) override {}
    void sessionDidFail(VellumSession&, const VellumSessionError&) override {}
    std::optional<VellumCredential> sessionCredential(VellumSession&) override { return std::nullopt; }
    bool sessionShouldCancelAuthentication(VellumSession&) override { return true; }
    void sessionDidDetectFeedKind(VellumSession&, VellumFeedKind) override {}
    bool sessionShouldDiscoverFeeds(VellumSession&) override { return false; }
    void sessionDidDiscoverFeeds(VellumSession&, const std::vector<VellumFeedPtr>&) override {}
    bool sessionShouldFetchIcon(VellumSession&) override { return false; }
    void sessionDidFetchIcon(VellumSession&, const QByteArray&) override {}
};

} // namespace testsupport
