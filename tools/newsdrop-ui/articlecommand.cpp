// newsdrop-ui article: one entry of a feed file in the article pane.
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "browser/article/articleschemehandler.h"
#include "browser/article/articlewebview.h"
#include "browser/article/enginearticlewebview.h"
#include "browser/article/feedsbrowserarticleviewcontroller.h"
#include "feeddump.h"
#include "model/preferencekeys.h"
#include "model/savedarticlesmanager.h"
#include "platform/console.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "ui/openableurl.h"
#include "uicommand.h"

namespace {

void printDecision(const char* decision, const QUrl& url) {
    // One compact JSON object per line, such as {"decision":"refused","url":"..."}, so a caller
    // can parse each line on its own.
    const QJsonObject line{{"decision", decision}, {"url", url.toString()}};
    platform::printLine(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
}

int fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

// Parses a feed file, picks one entry and shows it in the article pane, using preferences and
// saved articles kept in a temporary folder. It prints each navigation, link and playback
// decision, and with --shot it saves a screenshot and quits.
int run(const QStringList& given) {
    QStringList arguments = given;
    const QString shot = takeOption(arguments, QStringLiteral("--shot"));
    const QString entryText = takeOption(arguments, QStringLiteral("--entry"));
    const bool original = arguments.removeAll(QStringLiteral("--original")) > 0;
    if (arguments.size() != 1)
        return fail(
            QStringLiteral("usage: newsdrop-ui article FILE [--entry N] [--original] [--shot OUT.png]"));

    QFile file(arguments.first());
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Could not read %1").arg(file.fileName()));
    const feeddump::ParseOutcome parsed = feeddump::parseText(decodeFeedBytes(file.readAll()));
    if (parsed.error || !parsed.feed)
        return fail(parsed.error.value_or(QStringLiteral("not a feed")));
    bool isNumber = false;
    // Without --entry the index is 0. "--entry x" fails as not a number, and an index outside 0 to
    // entries-1 fails too; for a feed with 3 entries, "--entry 3" is refused.
    const qsizetype index = entryText.isNull() ? 0 : entryText.toLongLong(&isNumber);
    if ((!entryText.isNull() && !isNumber) || index < 0 ||
        index >= static_cast<qsizetype>(parsed.feed->entries().size()))
        return fail(QStringLiteral("The feed has no entry %1").arg(entryText.isNull() ? "0" : entryText));
    const auto article = std::make_shared<FeedItemArticle>(
        parsed.feed->entries().at(static_cast<size_t>(index)), std::weak_ptr<FeedItem>());

    // Preferences and kept articles of this run only, never the user's.
    QTemporaryDir scratch;
    platform::UserDefaults defaults(scratch.filePath(QStringLiteral("defaults.conf")));
    // --original sets the show-original preference, which the pane reads from this scratch store.
    defaults.setValue(preferencekeys::showOriginalArticle, original);
    SavedArticlesManager saved(scratch.path());
    platform::NotificationCenter center;
    int status = 0;
    FeedsBrowserArticleViewController* pane = nullptr;
    bool shotTaken = false;
    // The pane makes its web view when it shows the article: the tool listens from there.
    const auto makeWebView = [&shot, &status, &pane, &shotTaken]() -> std::unique_ptr<ArticleWebView> {
        auto view = std::make_unique<EngineArticleWebView>();
        QObject::connect(
            view.get(), &ArticleWebView::navigationDecided, view.get(),
            [](const QUrl& url, bool allowed) { printDecision(allowed ? "loaded" : "refused", url); });
        // Only links that may not be opened are printed here; openable ones reach the opener
        // callback and print "opener".
        QObject::connect(view.get(), &ArticleWebView::linkActivated, view.get(), [](const QUrl& url) {
            if (!isOpenableLinkURL(url))
                printDecision("refused", url);
        });
        if (!shot.isEmpty()) {
            QObject::connect(view.get(), &ArticleWebView::loadFinished, view.get(), [&, pane] {
                // Only the first finished load schedules the screenshot, so later loads in the
                // same view do nothing.
                if (std::exchange(shotTaken, true))
                    return;
                // The engine paints a moment after it reports the load.
                QTimer::singleShot(1000, pane, [&shot, &status, &pane] {
                    // The status records whether the screenshot was saved; the pane is closed and
                    // the loop quits.
                    status = saveScreenshot(*pane, shot) ? 0 : 1;
                    pane->close();
                    QApplication::quit();
                });
            });
        }
        return view;
    };
    pane = new FeedsBrowserArticleViewController(
        {defaults, saved, center, [](const QUrl& url) { printDecision("opener", url); }, [] {}, makeWebView,
         [](const VellumEnclosurePtr& enclosure, const QString&) {
             printDecision("play", enclosure->url());
         }});
    presentArticleWindow(pane, article);
    // Without --shot, closing the pane's window ends the run.
    QApplication::setQuitOnLastWindowClosed(true);
    // Guarded, so deleting it afterwards is a no-op if the pane was already destroyed.
    const QPointer<FeedsBrowserArticleViewController> window(pane);
    const int exitCode = QApplication::exec();
    // Its pages must go before the engine's profile does.
    delete window.data();
    // A failed screenshot overrides the loop's own exit code.
    return status != 0 ? status : exitCode;
}

void prepare() {
    // Runs through the registration's prepare hook, separately from run, to register the article
    // scheme.
    ArticleSchemeHandler::registerScheme();
}

const bool registered =
    registerUiCommand({"article", "FILE [--entry N] [--original] [--shot OUT.png]", &run, &prepare});

} // namespace
