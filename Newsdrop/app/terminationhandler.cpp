/*
 * Connects every way the program can end to terminate(), which runs the delegate's
 * applicationWillTerminate at most once and records whether everything was saved.
 */
#include "app/terminationhandler.h"

#include <QGuiApplication>
#include <QSessionManager>

#include "app/appdelegate.h"
#include "platform/unixsignalwatcher.h"

TerminationHandler::TerminationHandler(AppDelegate& delegate, platform::UnixSignalWatcher* signalWatcher,
                                       QObject* parent)
    : QObject(parent), m_delegate(delegate) {
    // A signal leads to terminate() and then to a quit, whose aboutToQuit calls terminate() again;
    // m_hasTerminated turns that second call into a no-op.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TerminationHandler::terminate);
    if (signalWatcher) {
        connect(signalWatcher, &platform::UnixSignalWatcher::signalReceived, this, [this] {
            // The save runs before the event loop is asked to end, so it is done before exec()
            // returns.
            terminate();
            QCoreApplication::quit();
        });
    }
    if (auto* guiApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session may still cancel the logout, so this saves and stops nothing.
        connect(guiApp, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { (void)m_delegate.saveForLogout(); });
    }
}

void TerminationHandler::terminate() {
    if (m_hasTerminated)
        return;
    m_hasTerminated = true;
    // saveFailed stays false until the steps have run and reported a failure.
    m_saveFailed = !m_delegate.applicationWillTerminate();
}
