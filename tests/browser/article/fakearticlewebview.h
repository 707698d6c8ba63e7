/*
 * A fake article web view that keeps every load in a history vector with a cursor, so back and
 * forward only move the cursor, as a browser would. newPage empties the history and counts pages,
 * stop only counts calls, and tests read these public fields directly.
 */
#pragma once

#include <QWidget>
#include <vector>

#include "browser/article/articlewebview.h"

// Records what the pane loads and keeps a history as a web view would; tests send
// the engine's signals themselves.
class FakeArticleWebView : public ArticleWebView {
  public:
    struct Load {
        QString html;
        QUrl url; // empty for our own pages
    };

    [[nodiscard]] QWidget* widget() override { return &m_widget; }
    void newPage() override {
        history.clear();
        current = -1;
        ++pages;
    }
    void loadHtml(const QString& html) override { push({html, {}}); }
    void loadUrl(const QUrl& url) override { push({{}, url}); }
    void stop() override { ++stops; }
    [[nodiscard]] bool canGoBack() const override { return current > 0; }
    [[nodiscard]] bool canGoForward() const override {
        return current + 1 < static_cast<int>(history.size());
    }
    void goBack() override {
        if (canGoBack())
            --current;
    }
    void goForward() override {
        if (canGoForward())
            ++current;
    }

    // Throws std::out_of_range while current is -1, as it is after newPage, so call it only after
    // a load.
    [[nodiscard]] const Load& shown() const { return history.at(static_cast<size_t>(current)); }

    std::vector<Load> history;
    int current = -1;
    int pages = 0;
    int stops = 0;

  private:
    void push(Load load) {
        // Cuts off every entry after the cursor before appending, as a new load drops forward
        // history; with current at -1 the size_t cast wraps and the resize to 0 empties the
        // vector.
        history.resize(static_cast<size_t>(current) + 1);
        history.push_back(std::move(load));
        current = static_cast<int>(history.size()) - 1;
    }

    QWidget m_widget;
};
