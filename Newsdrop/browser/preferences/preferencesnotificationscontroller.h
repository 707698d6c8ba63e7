#pragma once

#include <QStringList>

#include "browser/preferences/preferencespane.h"

class QComboBox;

// How feed events are told: as desktop notifications, spoken, and which events.
class PreferencesNotificationsController : public PreferencesPane {
    Q_OBJECT
  public:
    explicit PreferencesNotificationsController(const PreferencesEnvironment& environment,
                                                QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* voicePopUp() const { return m_voicePopUp; }

    // The voices "speechVoiceIndex" counts in, asked afresh at each read.
    [[nodiscard]] QStringList voices() const;

    void viewWillAppear() override;

  private:
    void reloadVoices();

    QComboBox* m_voicePopUp;
};
