#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "model/feedsession.h"

class FeedsManager;

namespace platform {
class UserDefaults;
} // namespace platform

// What only the first run does: the splash, the question whether this program should
// handle feed links, and the default subscription. Main thread only.
class FirstRun : public QObject {
    Q_OBJECT
  public:
    // `defaultFeedURL`: the subscription a new user starts with; none when it is not a
    // usable address.
    FirstRun(platform::UserDefaults& defaults, QString defaultFeedURL, FeedSessionFactory sessionFactory,
             QObject* parent = nullptr);

    // Runs `completion` exactly once: when the splash is dismissed, or at once when no
    // splash can be shown.
    void showSplashWithCompletion(std::function<void()> completion);
    // Ends on every path by running `completion` exactly once, unless this object is
    // gone before the question is answered.
    void askToBecomeDefaultFeedReader(std::function<void()> completion);
    // Adds the default subscription to the end of `manager`'s loaded library once ever,
    // unless the library holds its address already.
    void addDefaultFeedIfNeeded(FeedsManager& manager);

  private:
    platform::UserDefaults& m_defaults;
    QString m_defaultFeedURL;
    FeedSessionFactory m_sessionFactory;
};
