#pragma once

#include <QApplication>

// A QApplication for the benchmarks that show widgets, made once (offscreen when no
// platform is set); false when a QCoreApplication was made first, since it cannot be
// replaced: run those benchmarks on their own.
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
