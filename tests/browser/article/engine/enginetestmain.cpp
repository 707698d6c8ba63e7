/*
 * Runs the engine tests under one QApplication, registering the article scheme before it is built
 * and keeping it running when windows close.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "browser/article/articleschemehandler.h"
#include "support/testenvironment.h"

int main(int argc, char** argv) {
    testsupport::TestEnvironment environment;
    ArticleSchemeHandler::registerScheme();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
