// Runs one fetch session and prints every delegate call as a JSON line:
//   vellum-fetch URL [--data FILE] [--user-agent TEXT]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <memory>

#include "platform/console.h"
#include "platform/mainqueue.h"
#include "VellumParser/vellumsession.h"
#include "VellumParser/vellumsessiondelegate.h"

namespace {

// A missing URL becomes an empty string rather than JSON null.
QString urlText(const std::optional<QUrl>& url) {
    return url ? url->toString() : QString();
}

// Answers as a subscription does (challenges cancelled, pages searched) but
// leaves the icon alone, so the first outcome ends the run.
class PrintingDelegate : public VellumSessionDelegate {
  public:
    // "dataBytes" is -1 when the feed holds no data. A parsed feed ends the run with status 0.
    void sessionDidFinishParsing(VellumSession& session) override {
        const VellumFeedPtr feed = session.feed();
        print("sessionDidFinishParsing", {{"url", session.url().toString()},
                                          {"kind", displayName(feed->kind())},
                                          {"title", feed->title()},
                                          {"entries", static_cast<qint64>(feed->entries().size())},
                                          {"feedURL", urlText(feed->url())},
                                          {"dataBytes", feed->data() ? feed->data()->size() : -1}});
        finish(0);
    }
    // The code and description are added only when there is an underlying error. A failure ends
    // the run with status 1.
    void sessionDidFail(VellumSession& session, const VellumSessionError& error) override {
        QJsonObject arguments{{"url", session.url().toString()}, {"error", caseName(error.kind())}};
        if (error.underlying()) {
            arguments.insert("code", error.underlying()->code);
            arguments.insert("description", error.underlying()->description);
        }
        print("sessionDidFail", arguments);
        finish(1);
    }
    // Prints the request and offers no credential.
    std::optional<VellumCredential> sessionCredential(VellumSession&) override {
        print("sessionCredential", {});
        return std::nullopt;
    }
    bool sessionShouldCancelAuthentication(VellumSession&) override {
        print("sessionShouldCancelAuthentication", {{"answer", true}});
        return true;
    }
    // Only reports the kind; the run continues.
    void sessionDidDetectFeedKind(VellumSession&, VellumFeedKind kind) override {
        print("sessionDidDetectFeedKind", {{"kind", displayName(kind)}});
    }
    bool sessionShouldDiscoverFeeds(VellumSession&) override {
        print("sessionShouldDiscoverFeeds", {{"answer", true}});
        return true;
    }
    // Discovery also ends the run, with status 0, after listing each announced feed.
    void sessionDidDiscoverFeeds(VellumSession&, const std::vector<VellumFeedPtr>& feeds) override {
        QJsonArray list;
        for (const VellumFeedPtr& feed : feeds)
            list.append(QJsonObject{{"kind", displayName(feed->kind())},
                                    {"title", feed->title()},
                                    {"url", urlText(feed->url())}});
        print("sessionDidDiscoverFeeds", {{"feeds", list}});
        finish(0);
    }
    // Declines the icon; the call is still printed.
    bool sessionShouldFetchIcon(VellumSession&) override {
        print("sessionShouldFetchIcon", {{"answer", false}});
        return false;
    }
    // Printed if it is ever called, but it never ends the run.
    void sessionDidFetchIcon(VellumSession&, const QByteArray& data) override {
        print("sessionDidFetchIcon", {{"bytes", data.size()}});
    }

  private:
    // Each call becomes one compact JSON line naming the thread it arrived on, since callbacks are
    // not assumed to come on the main thread.
    static void print(const QString& call, const QJsonObject& arguments) {
        const QJsonObject line{{"call", call},
                               {"thread", platform::isMainThread() ? "main" : "worker"},
                               {"arguments", arguments}};
        platform::printLine(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
    }
    // The exit is posted to the main thread, where app.exec runs, whichever thread the callback
    // arrived on.
    static void finish(int code) {
        platform::dispatchToMain([code] { QCoreApplication::exit(code); });
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vellum-fetch");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Fetches one feed address and prints each delegate call as a JSON line.");
    parser.addHelpOption();
    parser.addPositionalArgument("URL", "The feed or page address.");
    const QCommandLineOption dataOption("data", "Parse the contents of FILE instead of fetching.", "FILE");
    const QCommandLineOption userAgentOption("user-agent", "The User-Agent header to send.", "TEXT");
    parser.addOption(dataOption);
    parser.addOption(userAgentOption);
    parser.process(app);
    // showHelp prints the help and exits the process with status 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    // Stays empty without --data; it is passed to start either way.
    QByteArray data;
    if (parser.isSet(dataOption)) {
        QFile file(parser.value(dataOption));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "vellum-fetch: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        data = file.readAll();
    }

    // Shared ownership is handed to the session.
    auto delegate = std::make_shared<PrintingDelegate>();
    auto session = VellumSession::create(QUrl::fromUserInput(parser.positionalArguments().constFirst()));
    session->setDelegate(delegate);
    if (parser.isSet(userAgentOption))
        session->setCustomUserAgent(parser.value(userAgentOption));
    // The session is started before the event loop. The process ends only when a delegate callback
    // calls finish, which exits the loop.
    session->start(data);
    return app.exec();
}
