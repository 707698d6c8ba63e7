#include "browser/article/articletemplate.h"

#include <QFile>

#include "VellumParser/htmlentities.h"
#include "VellumParser/vellumcontent.h"
#include "ui/openableurl.h"

static void initArticleResources() {
    static const bool initialized = [] {
        Q_INIT_RESOURCE(article);
        return true;
    }();
    (void)initialized;
}

namespace articletemplate {

QString templateText() {
    // Built into the program, so read once.
    static const QString text = [] {
        initArticleResources();
        QFile file(QStringLiteral(":/feed_article.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

namespace {

QString contentMarkup(const VellumContent& content) {
    if (content.mimeType() == VellumContent::MIMEType::raw)
        return content.content();
    QString text = content.content();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.toHtmlEscaped().replace(QLatin1String("\n"), QLatin1String("<br>\n"));
}

} // namespace

QString articleHtml(const QString& templateText, const VellumEntry& entry,
                    const std::optional<QUrl>& baseURL) {
    if (templateText.isEmpty())
        return {};
    QString html = templateText;
    // Ahead of the content, so a base element in the content is not the first and
    // counts for nothing. The page keeps its own address and origin.
    const QString base = baseURL && isOpenableWebURL(*baseURL)
                             ? QStringLiteral("<base href=\"%1\">")
                                   .arg(QString::fromLatin1(baseURL->toEncoded()).toHtmlEscaped())
                             : QString();
    html.replace(QLatin1String("<%base%>"), base);
    html.replace(QLatin1String("<%title%>"), encodeHTMLCharacterReferences(entry.title()));
    const QString content = entry.content() ? contentMarkup(*entry.content()) : QString();
    html.replace(QLatin1String("<%content%>"), content);
    return html;
}

} // namespace articletemplate
