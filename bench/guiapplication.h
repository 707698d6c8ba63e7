#pragma once

#include <QApplication>

// Makes the QApplication the GUI benchmarks need, offscreen unless a platform is set.
// False when another benchmark already made a QCoreApplication: run GUI ones on their own.
inline bool ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "newsdrop_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
