#include <QApplication>
#include <gtest/gtest.h>

#include "platform/processexit.h"
#include "support/testenvironment.h"

int main(int argc, char** argv) {
    int result = 0;
    {
        testsupport::TestEnvironment environment;
        qputenv("QT_QPA_PLATFORM",
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
#ifdef NEWSDROP_TEST_EXIT_WITHOUT_TEARDOWN
    // Qt's sound engine is a global whose destructor, at exit, disconnects from the sound
    // server without the lock its own thread holds: now and then the sound library aborts
    // on the race. The program ends without running it; so does this binary.
    platform::exitWithoutTeardown(result);
#else
    return result;
#endif
}
