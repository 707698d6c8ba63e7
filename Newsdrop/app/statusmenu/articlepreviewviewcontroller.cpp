/*
 * Keeps a single preview view, built on demand as a fixed 360 by 240 widget that holds a read-only
 * QTextEdit, and fills it with the current article's text. Both members are QPointers, so once a
 * menu destroys the widget they become null and view() builds it again. Callers therefore go
 * through view() and textView() rather than keeping the pointers. showArticleText() picks the
 * summary or the content, shows it as plain text, then applies the font from the preferences.
 */
#include "app/statusmenu/articlepreviewviewcontroller.h"

#include <QApplication>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "VellumParser/vellumcontent.h"
#include "app/statusmenu/previewtext.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"

ArticlePreviewViewController::ArticlePreviewViewController(const platform::UserDefaults& defaults,
                                                           QObject* parent)
    : QObject(parent), m_defaults(defaults) {}

ArticlePreviewViewController::~ArticlePreviewViewController() {
    delete m_view; // a view still hosted by a menu is taken down with it
}

QWidget* ArticlePreviewViewController::view() {
    if (!m_view)
        makeView();
    return m_view;
}

QTextEdit* ArticlePreviewViewController::textView() {
    (void)view();
    return m_textView;
}

void ArticlePreviewViewController::makeView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* textView = new QTextEdit(view);
    textView->setReadOnly(true);
    textView->setFrameShape(QFrame::NoFrame);
    layout->addWidget(textView);
    view->setFixedSize(360, 240);
    m_view = view;
    m_textView = textView;
}

void ArticlePreviewViewController::showArticleText() {
    QTextEdit* text = textView();
    // No article, or an article without an entry, leaves the preview empty.
    const VellumEntry* entry = m_feedItemArticle ? m_feedItemArticle->entry().get() : nullptr;
    // The short text when the feed gives one beside the full article.
    const VellumContent* shown = !entry             ? nullptr
                                 : entry->summary() ? entry->summary().get()
                                                    : entry->content().get();
    if (shown) {
        text->setAcceptRichText(true);
        // Plain text in the desktop's text colour: the content's markup becomes lines
        // and its character references characters.
        text->setPlainText(previewText(*shown));
        QPalette palette = text->palette();
        palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
        text->setPalette(palette);
    } else {
        text->setPlainText(QString());
    }
    applyPreviewFont();
}

void ArticlePreviewViewController::applyPreviewFont() {
    QTextEdit* text = textView();
    if (m_defaults.boolForKey(preferencekeys::useCustomFontSizeForPreview)) {
        const auto size =
            static_cast<float>(m_defaults.doubleForKey(preferencekeys::customFontSizeForPreview));
        QFont font = text->font();
        // The font is left as it is when it already has this size, or when the stored size is not
        // a positive finite number; a stored 0 or NaN changes nothing. The comparison is made in
        // float, so a stored 12.0 matches a font of 12 points.
        if (static_cast<float>(font.pointSizeF()) == size || !std::isfinite(size) || size <= 0)
            return;
        font.setPointSizeF(size);
        text->setFont(font);
    } else {
        // Without a custom size the application font is used, which also undoes a custom size set
        // earlier.
        text->setFont(QApplication::font());
    }
}
