/*
 * Test entry point that sets up the temporary environment before creating the QCoreApplication.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/testenvironment.h"

int main(int argc, char** argv) {
    testsupport::TestEnvironment environment;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
