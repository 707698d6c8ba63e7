#pragma once

#include <QPointer>

#include "browser/article/articlewebview.h"

class QLabel;

// The pane's web view when the web engine cannot run: a line that says why. It loads
// nothing; the pane opens articles in the web browser instead.
class UnavailableArticleWebView : public ArticleWebView {
    Q_OBJECT
  public:
    explicit UnavailableArticleWebView(QString reason, QObject* parent = nullptr);
    ~UnavailableArticleWebView() override;

    [[nodiscard]] QString unavailableReason() const override { return m_reason; }
    [[nodiscard]] QWidget* widget() override;
    void newPage() override {}
    void loadHtml(const QString&) override {}
    void loadUrl(const QUrl&) override {}
    void stop() override {}
    [[nodiscard]] bool canGoBack() const override { return false; }
    [[nodiscard]] bool canGoForward() const override { return false; }
    void goBack() override {}
    void goForward() override {}

  private:
    QString m_reason;
    QPointer<QLabel> m_label;
};
