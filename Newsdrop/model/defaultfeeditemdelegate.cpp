/*
 * Holds the process-wide default delegate in one weak pointer, read and replaced through these two
 * functions. The function-local static is created on first use.
 */
#include "model/defaultfeeditemdelegate.h"

namespace {
std::weak_ptr<FeedItemDelegate>& installed() {
    // Only a weak reference is kept, so the installer keeps ownership and an expired delegate
    // simply reads as none.
    static std::weak_ptr<FeedItemDelegate> delegate;
    return delegate;
}
} // namespace

std::weak_ptr<FeedItemDelegate> defaultFeedItemDelegate() {
    return installed();
}

void setDefaultFeedItemDelegate(std::weak_ptr<FeedItemDelegate> delegate) {
    installed() = std::move(delegate);
}
