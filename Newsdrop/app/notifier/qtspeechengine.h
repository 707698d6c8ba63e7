#pragma once

#include <QVoice>

#include "app/notifier/speechengine.h"

class QTextToSpeech;

// SpeechEngine over QTextToSpeech: the speech-dispatcher plug-in where it loads,
// else flite, else whatever Qt offers. An utterance ends when the engine is Ready
// again after speaking, or reports an error.
class QtSpeechEngine : public SpeechEngine {
    Q_OBJECT
  public:
    explicit QtSpeechEngine(QObject* parent = nullptr);

    [[nodiscard]] QStringList voiceNames() const override;
    void say(const QString& text, std::optional<qsizetype> voice) override;

  private:
    void stateDidChange(int state);
    void endUtterance();

    QTextToSpeech* m_speech;
    QVoice m_defaultVoice;
    bool m_isInUtterance = false;
    bool m_didStartSpeaking = false;
};
