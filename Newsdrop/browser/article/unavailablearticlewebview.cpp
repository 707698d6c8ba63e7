#include "browser/article/unavailablearticlewebview.h"

#include <QLabel>

UnavailableArticleWebView::UnavailableArticleWebView(QString reason, QObject* parent)
    : ArticleWebView(parent), m_reason(std::move(reason)),
      m_label(new QLabel(QStringLiteral("Articles open in your web browser: %1.").arg(m_reason))) {
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
}

UnavailableArticleWebView::~UnavailableArticleWebView() {
    // The label usually went with the pane's widgets; when it did not, it goes now.
    delete m_label.data();
}

QWidget* UnavailableArticleWebView::widget() {
    return m_label;
}
