#include <QPushButton>
#include <gtest/gtest.h>

#include "browser/splash/splashviewcontroller.h"
#include "browser/splash/splashwindowcontroller.h"

TEST(Splash, TheButtonAndTheTitleBarEachDismissOnceAndRunTheContinuationOnce) {
    const struct Row {
        const char* how;
        std::function<void(SplashWindowController&)> dismiss;
    } rows[] = {
        {"button",
         [](SplashWindowController& splash) { splash.findChild<QPushButton*>("splashButton")->click(); }},
        {"title bar", [](SplashWindowController& splash) { splash.close(); }},
    };
    for (const Row& row : rows) {
        SplashWindowController splash;
        int runs = 0;
        splash.contentViewController()->setOnDismiss([&] { ++runs; });
        splash.showWindow();
        ASSERT_TRUE(splash.isVisible()) << row.how;
        row.dismiss(splash);
        EXPECT_FALSE(splash.isVisible()) << row.how;
        EXPECT_EQ(runs, 1) << row.how;
        // Closing what is closed already is no second dismissal.
        splash.close();
        splash.contentViewController()->dismiss();
        EXPECT_EQ(runs, 1) << row.how;
        EXPECT_TRUE(splash.contentViewController()->onDismiss()) << "the continuation stays set";
    }
}

TEST(Splash, WithoutAWindowTheButtonDoesNothing) {
    SplashViewController content;
    int runs = 0;
    content.setOnDismiss([&] { ++runs; });
    content.findChild<QPushButton*>("splashButton")->click();
    EXPECT_EQ(runs, 0);
}
