#pragma once

#include <QString>
#include <optional>

#include "platform/mimeappsregistry.h"

namespace platform {
class UserDefaults;
}

// This program as the desktop's handler of "feed" links: taking it over, remembering
// which program had it before, and giving it back. The first-run question and the
// General pane both go through it, so both keep the previous handler in one place,
// "previousDefaultRSSReader". Reads and writes the mimeapps lists on the calling
// thread (main thread).
class DefaultFeedReader {
  public:
    // `ownDesktopFileId`: the desktop-file id this program is known by; empty when it
    // has none, and then it never becomes the handler.
    DefaultFeedReader(platform::UserDefaults& defaults, QString ownDesktopFileId,
                      platform::MimeAppsRegistry registry = platform::MimeAppsRegistry());

    [[nodiscard]] std::optional<QString> currentHandler() const;
    [[nodiscard]] bool isDefault() const;

    // The handler to give "feed" links back to. A value only an earlier first-run
    // question wrote ("previousFeedReader") counts as well.
    [[nodiscard]] QString previousHandler() const;

    // Records the current handler as the previous one when it is another program, makes
    // this program the handler and stores "isDefaultReader" true. False, with nothing
    // stored as the reader's state, when the list could not be written.
    bool becomeDefault();
    // Makes the previous handler the handler again, or, with none recorded, takes this
    // program out of the user's list; stores "isDefaultReader" false.
    void giveBack();

  private:
    platform::UserDefaults& m_defaults;
    QString m_ownDesktopFileId;
    platform::MimeAppsRegistry m_registry;
};
