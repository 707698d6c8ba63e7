#pragma once

#include <QObject>
#include <QStringList>
#include <optional>

// What the notifier needs of a speech synthesiser: one utterance at a time, each
// ending with exactly one utteranceEnded(), whether it was spoken or failed.
// Main thread only.
class SpeechEngine : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // The voices in the engine's order; "speechVoiceIndex" counts in this list.
    [[nodiscard]] virtual QStringList voiceNames() const = 0;
    // Speaks `text` with the voice at that position of voiceNames(), or with the
    // engine's default voice.
    virtual void say(const QString& text, std::optional<qsizetype> voice) = 0;

  signals:
    void utteranceEnded();
};
