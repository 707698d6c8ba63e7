#include "model/vellumfeedsession.h"

FeedSessionFactory model::vellumFeedSessionFactory() {
    return [](const QUrl& url) -> std::shared_ptr<FeedSession> {
        return std::make_shared<VellumFeedSession>(VellumSession::create(url));
    };
}
