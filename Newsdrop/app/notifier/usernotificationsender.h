#pragma once

#include <QString>

// Delivers a user notification at once. Delivery reports nothing back: when the
// desktop drops it, nothing else happens.
class UserNotificationSender {
  public:
    virtual ~UserNotificationSender() = default;
    virtual void deliver(const QString& title, const QString& text) = 0;
};
