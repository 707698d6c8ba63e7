#pragma once

#include <QStringList>

#include "browser/preferences/preferencespane.h"

class QComboBox;
class QLabel;

// How feed events are told: as desktop notifications, spoken, and which events.
class PreferencesNotificationsController : public PreferencesPane {
    Q_OBJECT
  public:
    explicit PreferencesNotificationsController(const PreferencesEnvironment& environment,
                                                QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* voicePopUp() const { return m_voicePopUp; }
    // The spoken-notification switch and the voices, disabled while no voice is installed.
    [[nodiscard]] QWidget* speechControls() const { return m_speechControls; }
    // Says that speech is unavailable; shown only then.
    [[nodiscard]] QLabel* speechUnavailableLabel() const { return m_speechUnavailableLabel; }

    // The voices "speechVoiceIndex" counts in, asked afresh at each read.
    [[nodiscard]] QStringList voices() const;

    void viewWillAppear() override;

  private:
    void reloadVoices();

    QWidget* m_speechControls;
    QComboBox* m_voicePopUp;
    QLabel* m_speechUnavailableLabel;
};
