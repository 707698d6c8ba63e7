#pragma once

#include <memory>

class FeedItemDelegate;

// The receiver that every subscription of the library reports to. The application
// installs its sync dispatcher here at start; until then (and in tests that install
// nothing) library subscriptions have no delegate. Held weakly. Main thread only.
[[nodiscard]] std::weak_ptr<FeedItemDelegate> defaultFeedItemDelegate();
void setDefaultFeedItemDelegate(std::weak_ptr<FeedItemDelegate> delegate);
