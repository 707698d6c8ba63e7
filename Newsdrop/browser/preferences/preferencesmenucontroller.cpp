#include "browser/preferences/preferencesmenucontroller.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <utility>

#include "browser/preferences/colorwell.h"
#include "browser/preferences/preferencebinder.h"
#include "model/colorarchive.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/storedcolor.h"

namespace {

// A check box with what it governs beside it.
QHBoxLayout* row(QWidget* box, QWidget* value) {
    auto* layout = new QHBoxLayout;
    layout->addWidget(box);
    layout->addWidget(value);
    layout->addStretch(1);
    return layout;
}

} // namespace

PreferencesMenuController::PreferencesMenuController(const PreferencesEnvironment& environment,
                                                     QWidget* parent)
    : PreferencesPane(QStringLiteral("Menu"), QStringLiteral("menu"),
                      QIcon::fromTheme(QStringLiteral("application-menu")), parent),
      m_environment(environment), m_binder(new PreferenceBinder(environment.defaults, this)),
      m_readArticlesColorWell(new ColorWell(Qt::gray, this)),
      m_unreadArticlesColorWell(new ColorWell(Qt::black, this)) {
    namespace keys = preferencekeys;
    const auto update = [this] { requestMenuUpdate(); };
    const auto checkBox = [this, &update](const QString& key, const QString& title) {
        auto* box = new QCheckBox(title, this);
        m_binder->bind(box, key, update);
        return box;
    };

    QBoxLayout* marks = addGroup(QStringLiteral("Articles"));
    marks->addWidget(checkBox(keys::markMenuItems, QStringLiteral("Mark unread articles")));
    QCheckBox* whenRead = checkBox(keys::markMenuItemsWhenRead, QStringLiteral("Mark read articles instead"));
    m_binder->bindEnabled(whenRead, keys::markMenuItems);
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(24, 0, 0, 0);
    indented->addWidget(whenRead);
    marks->addLayout(indented);
    marks->addWidget(checkBox(keys::useShortArticleNames, QStringLiteral("Shorten long titles")));
    marks->addWidget(
        checkBox(keys::allowFeedArticlePreview, QStringLiteral("Show a preview beside each article")));
    auto* fontSize = new QDoubleSpinBox(this);
    fontSize->setRange(6, 72);
    fontSize->setDecimals(1);
    fontSize->setSuffix(QStringLiteral(" pt"));
    m_binder->bind(fontSize, keys::customFontSizeForPreview, update);
    m_binder->bindEnabled(fontSize, keys::useCustomFontSizeForPreview);
    marks->addLayout(
        row(checkBox(keys::useCustomFontSizeForPreview, QStringLiteral("Preview text size:")), fontSize));

    QBoxLayout* titles = addGroup(QStringLiteral("Article titles"));
    auto* colours = new QGridLayout;
    const struct {
        const QString& key;
        QString title;
        ColorWell* well;
    } colourRows[] = {
        {keys::allowCustomColorForUnreadArticles, QStringLiteral("Unread in colour:"),
         m_unreadArticlesColorWell},
        {keys::allowCustomColorForReadArticles, QStringLiteral("Read in colour:"), m_readArticlesColorWell},
    };
    int line = 0;
    for (const auto& colourRow : colourRows) {
        colours->addWidget(checkBox(colourRow.key, colourRow.title), line, 0);
        colours->addWidget(colourRow.well, line, 1);
        m_binder->bindEnabled(colourRow.well, colourRow.key);
        ++line;
    }
    colours->setColumnStretch(2, 1);
    titles->addLayout(colours);
    titles->addWidget(checkBox(keys::allowBoldTextForUnreadArticles, QStringLiteral("Unread in bold")));
    finishLayout();

    // A stored colour that does not decode leaves the well's own.
    for (const auto& [key, well] :
         {std::pair{keys::customColorForReadArticles, m_readArticlesColorWell},
          std::pair{keys::customColorForUnreadArticles, m_unreadArticlesColorWell}}) {
        if (const auto color = storedColor(m_environment.defaults, key))
            well->setColor(*color);
        connect(well, &ColorWell::colorChanged, this, [this, well = well] { colorWellChangedValue(well); });
    }
}

void PreferencesMenuController::colorWellChangedValue(ColorWell* sender) {
    QString key;
    if (sender == m_readArticlesColorWell)
        key = preferencekeys::customColorForReadArticles;
    else if (sender == m_unreadArticlesColorWell)
        key = preferencekeys::customColorForUnreadArticles;
    else
        return;
    const QColor color = sender->color().toRgb();
    const std::optional<QByteArray> archived =
        colorarchive::archive({color.redF(), color.greenF(), color.blueF(), color.alphaF()});
    if (!archived)
        return;
    m_environment.defaults.setValue(key, *archived);
    requestMenuUpdate();
}

void PreferencesMenuController::requestMenuUpdate() {
    if (m_environment.requestMenuUpdate)
        m_environment.requestMenuUpdate();
}
