/*
 * Fakes for the notifier's two outputs. FakeSpeechEngine stores each say() request with its chosen
 * voice, and reports that an utterance has ended only when the test calls finish(), which emits
 * utteranceEnded. RecordingNotifications appends each delivered title and text in the order they
 * arrive.
 */
#pragma once

#include <QStringList>
#include <utility>
#include <vector>

#include "app/notifier/speechengine.h"
#include "app/notifier/usernotificationsender.h"

// Speaks nothing: records each utterance; the test ends it with finish() (the
// engine's Ready or Error alike) or lets it hang.
class FakeSpeechEngine : public SpeechEngine {
  public:
    struct Utterance {
        QString text;
        // Empty when the caller asked for the engine's default voice.
        std::optional<qsizetype> voice;
    };

    // Defaults to the two names the notifier tests expect.
    explicit FakeSpeechEngine(QStringList voices = {"Alice", "Bob"}) : m_voices(std::move(voices)) {}

    [[nodiscard]] QStringList voiceNames() const override { return m_voices; }
    void say(const QString& text, std::optional<qsizetype> voice) override {
        utterances.push_back({text, voice});
    }
    void finish() { emit utteranceEnded(); }

    // In the order say() was called, whether or not the utterance was finished.
    [[nodiscard]] QStringList spokenTexts() const {
        QStringList texts;
        for (const Utterance& utterance : utterances)
            texts << utterance.text;
        return texts;
    }

    std::vector<Utterance> utterances;

  private:
    QStringList m_voices;
};

class RecordingNotifications : public UserNotificationSender {
  public:
    void deliver(const QString& title, const QString& text) override { delivered.emplace_back(title, text); }
    std::vector<std::pair<QString, QString>> delivered;
};
