#include <gtest/gtest.h>

#include <QProcess>

// The network thread hands its socket events to the application: a manager that
// outlives the application's instance crashes the process at exit now and then.
TEST(NetworkSchedulerExit, ApplicationThreadsManagerEndsBeforeTheApplication) {
    QProcess helper;
    helper.start(QStringLiteral(NEWSDROP_NETWORK_EXIT_EXECUTABLE), {});
    ASSERT_TRUE(helper.waitForFinished(30000)) << helper.errorString().toStdString();
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0) << "the manager ended after the application";
}
