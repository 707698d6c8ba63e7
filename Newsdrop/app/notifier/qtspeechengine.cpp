/*
 * Adapts QTextToSpeech to the SpeechEngine contract of one utterance at a time. say() sets the
 * voice and starts speaking, the engine's state changes are watched, and endUtterance() emits
 * utteranceEnded() at most once for each say(). Two flags carry state between these calls:
 * m_isInUtterance stops a second end signal, and m_didStartSpeaking keeps a Ready state seen
 * before speech began from ending the utterance early.
 */
#include "app/notifier/qtspeechengine.h"

#include <QTextToSpeech>

namespace {
// Returns the first of speechd and flite that Qt lists; the empty name otherwise lets
// QTextToSpeech pick its own default engine.
QString preferredEngine() {
    const QStringList engines = QTextToSpeech::availableEngines();
    for (const QString& name : {QStringLiteral("speechd"), QStringLiteral("flite")}) {
        if (engines.contains(name))
            return name;
    }
    return QString();
}
} // namespace

QtSpeechEngine::QtSpeechEngine(QObject* parent)
    : SpeechEngine(parent), m_speech(new QTextToSpeech(preferredEngine(), this)),
      m_defaultVoice(m_speech->voice()) {
    connect(m_speech, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { stateDidChange(state); });
}

QStringList QtSpeechEngine::voiceNames() const {
    QStringList names;
    for (const QVoice& voice : m_speech->availableVoices())
        names << voice.name();
    return names;
}

void QtSpeechEngine::say(const QString& text, std::optional<qsizetype> voice) {
    const QList<QVoice> voices = m_speech->availableVoices();
    // The engine keeps the last voice set, so no voice means going back to the default.
    m_speech->setVoice(voice && *voice >= 0 && *voice < voices.size() ? voices.at(*voice) : m_defaultVoice);
    m_isInUtterance = true;
    m_didStartSpeaking = false;
    if (m_speech->state() == QTextToSpeech::Error) {
        // A broken engine would never report; the queue moves on after this turn.
        QMetaObject::invokeMethod(
            this, [this] { endUtterance(); }, Qt::QueuedConnection);
        return;
    }
    m_speech->say(text);
}

void QtSpeechEngine::stateDidChange(int state) {
    switch (state) {
    case QTextToSpeech::Speaking:
        m_didStartSpeaking = true;
        break;
    case QTextToSpeech::Ready:
        // A Ready seen before Speaking does not end the utterance; only a return to Ready after
        // speaking does.
        if (m_didStartSpeaking)
            endUtterance();
        break;
    case QTextToSpeech::Error:
        endUtterance();
        break;
    default:
        break;
    }
}

void QtSpeechEngine::endUtterance() {
    // The queued call from say() and an Error state can both arrive for one utterance; only the
    // first one emits.
    if (!m_isInUtterance)
        return;
    m_isInUtterance = false;
    emit utteranceEnded();
}
