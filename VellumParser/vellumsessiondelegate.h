#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "VellumParser/vellumfeed.h"
#include "VellumParser/vellumfeedkind.h"
#include "VellumParser/vellumsessionerror.h"

class VellumSession;

// A user name and password offered for a session-level challenge (NTLM, Negotiate).
struct VellumCredential {
    QString user;
    QString password;
};

// Receives the outcome of every fetch of a VellumSession and answers its questions.
// The session holds its delegate weakly (std::weak_ptr): a delegate must be owned by
// a std::shared_ptr, and once it is gone events are dropped and questions take their
// defaults.
//
// Every call reaches the delegate on the main thread, except sessionShouldDiscoverFeeds
// and sessionShouldFetchIcon, which are asked on the session's worker queue while the
// main thread goes on: answer those from state that is safe to read off the main thread.
class VellumSessionDelegate {
  public:
    virtual ~VellumSessionDelegate() = default;

    // The session's feed() now holds the merged result of the parse, with its data set
    // and each entry's state key kept (made on the worker queue).
    virtual void sessionDidFinishParsing(VellumSession& session) = 0;
    virtual void sessionDidFail(VellumSession& session, const VellumSessionError& error) = 0;
    // Asked after sessionShouldCancelAuthentication answered false. No credential
    // lets the challenge go unanswered.
    virtual std::optional<VellumCredential> sessionCredential(VellumSession& session) = 0;
    // Asked first for an NTLM or Negotiate challenge; true cancels the transfer.
    virtual bool sessionShouldCancelAuthentication(VellumSession& session) = 0;
    // For rss, rdf, atom, opml and json; never for unknown or html.
    virtual void sessionDidDetectFeedKind(VellumSession& session, VellumFeedKind kind) = 0;
    // Worker queue. The text is an HTML page: true looks for feed links in it.
    virtual bool sessionShouldDiscoverFeeds(VellumSession& session) = 0;
    // An HTML page announced no feed or several; a single feed is fetched instead.
    virtual void sessionDidDiscoverFeeds(VellumSession& session, const std::vector<VellumFeedPtr>& feeds) = 0;
    // Worker queue, after each successful parse: true looks for the site's icon.
    virtual bool sessionShouldFetchIcon(VellumSession& session) = 0;
    virtual void sessionDidFetchIcon(VellumSession& session, const QByteArray& data) = 0;
    // The site answered, but had no icon.
    virtual void sessionFoundNoIcon(VellumSession& session) { (void)session; }
};
