#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

// What the article pane needs of its web view. The pane's tests run it with a fake;
// `EngineArticleWebView` is the real one. Main thread only.
class ArticleWebView : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    [[nodiscard]] virtual QWidget* widget() = 0;
    // Replaces the page, and with it the back and forward history, by an empty one.
    virtual void newPage() = 0;
    // Our own page: no scripts, plug-ins or file access, whatever the size of `html`.
    virtual void loadHtml(const QString& html) = 0;
    // A web page, with scripts, into the same page (its history keeps what was shown).
    virtual void loadUrl(const QUrl& url) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool canGoBack() const = 0;
    [[nodiscard]] virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // Why this view shows no pages at all; empty for a working one.
    [[nodiscard]] virtual QString unavailableReason() const { return {}; }

  signals:
    void loadStarted();
    void loadProgress(int percent);
    void loadFinished(bool ok);
    // The page's own title; empty when it has none.
    void titleChanged(const QString& title);
    // A link the user clicked, a form the user sent from our own page, or a new window
    // a page asked for; the page stays put.
    void linkActivated(const QUrl& url);
    // A main-frame navigation other than a click, allowed or refused.
    void navigationDecided(const QUrl& url, bool allowed);
    // The address the page shows now: one of our own pages, or a web page.
    void urlChanged(const QUrl& url);
    // The engine stopped showing pages (its page process ended); `reason` says how.
    void engineFailed(const QString& reason);
};
