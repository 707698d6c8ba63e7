#pragma once

#include <QStringList>

#include "browser/preferences/preferencesenvironment.h"
#include "browser/preferences/preferencespane.h"

class PreferenceBinder;
class QComboBox;

// How feed events are told: as desktop notifications, spoken, and which events.
class PreferencesNotificationsController : public PreferencesPane {
    Q_OBJECT
  public:
    explicit PreferencesNotificationsController(const PreferencesEnvironment& environment,
                                                QWidget* parent = nullptr);

    [[nodiscard]] PreferenceBinder& binder() const { return *m_binder; }
    [[nodiscard]] QComboBox* voicePopUp() const { return m_voicePopUp; }

    // The voices "speechVoiceIndex" counts in, asked afresh at each read.
    [[nodiscard]] QStringList voices() const;

    void viewWillAppear() override;

  private:
    void reloadVoices();

    PreferencesEnvironment m_environment;
    PreferenceBinder* m_binder;
    QComboBox* m_voicePopUp;
};
