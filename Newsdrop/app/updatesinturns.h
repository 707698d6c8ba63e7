#pragma once

#include <vector>

#include "model/feed.h"

class FeedsManager;
class QObject;

// Gives every subscription in the trees `feeds` its timer and fetches each, a slice per
// turn of the event loop while `context` lives; nothing while `manager` does not allow
// updates (paused or asleep: they start with the others when updates resume).
void startUpdatesInTurns(FeedsManager& manager, const std::vector<FeedPtr>& feeds, QObject* context);
