/*
 * Builds the menu pane: check boxes and a font-size spin box tied to their keys through the pane's
 * binder, each running a shared action that asks the status menu for a rebuild after a change is
 * stored. Some controls are enabled only while the check box for their key is on. The two colour
 * wells are not value-bound by the binder. They take their first colour from the stored value at
 * construction, and afterwards each colorChanged goes through colorWellChangedValue. That method
 * archives the colour as RGBA floats, writes it to the defaults and requests a menu update.
 */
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

PreferencesMenuController::PreferencesMenuController(const PreferencesEnvironment& environment,
                                                     QWidget* parent)
    : PreferencesPane(environment, QStringLiteral("Menu"), QStringLiteral("menu"),
                      QIcon::fromTheme(QStringLiteral("application-menu")), parent),
      m_readArticlesColorWell(new ColorWell(Qt::gray, this)),
      m_unreadArticlesColorWell(new ColorWell(Qt::black, this)) {
    namespace keys = preferencekeys;
    // One action shared by every bound control here, so any stored change asks for a menu rebuild.
    const auto update = [this] { requestMenuUpdate(); };

    QBoxLayout* marks = addGroup(QStringLiteral("Articles"));
    addCheckBoxes(marks, {{keys::markMenuItems, QStringLiteral("Mark unread articles")}}, update);
    QCheckBox* whenRead =
        makeCheckBox({keys::markMenuItemsWhenRead, QStringLiteral("Mark read articles instead")}, update);
    // The "read instead" choice only makes sense while marking is on, so it is enabled only with
    // markMenuItems.
    binder().bindEnabled(whenRead, keys::markMenuItems);
    auto* indented = new QHBoxLayout;
    // The 24-pixel left margin shows the box under the one it depends on.
    indented->setContentsMargins(24, 0, 0, 0);
    indented->addWidget(whenRead);
    marks->addLayout(indented);
    addCheckBoxes(marks,
                  {{keys::useShortArticleNames, QStringLiteral("Shorten long titles")},
                   {keys::allowFeedArticlePreview, QStringLiteral("Show a preview beside each article")}},
                  update);

    // A check box in the first column, what it switches on in the second.
    auto* switched = new QGridLayout;
    // Column 2 stays empty and takes the spare width, so the check box and its value keep their
    // natural widths at the left.
    switched->setColumnStretch(2, 1);
    // `switched` is captured by reference, so each call fills whichever grid the variable holds at
    // that moment; the second group reassigns it.
    const auto addSwitched = [this, &switched, &update](const BoundCheckBox& box, QWidget* value) {
        // Each call takes a new row below the rows already filled.
        const int line = switched->rowCount();
        switched->addWidget(makeCheckBox(box, update), line, 0);
        switched->addWidget(value, line, 1);
        // The value widget is enabled only while the check box's key is on.
        binder().bindEnabled(value, box.key);
    };
    auto* fontSize = new QDoubleSpinBox(this);
    // One decimal within 6 to 72, so a size such as 11.5 pt can be stored.
    fontSize->setRange(6, 72);
    fontSize->setDecimals(1);
    fontSize->setSuffix(QStringLiteral(" pt"));
    binder().bind(fontSize, keys::customFontSizeForPreview, update);
    addSwitched({keys::useCustomFontSizeForPreview, QStringLiteral("Preview text size:")}, fontSize);
    marks->addLayout(switched);

    QBoxLayout* titles = addGroup(QStringLiteral("Article titles"));
    // A fresh grid for the title group; addSwitched picks it up through its reference capture.
    switched = new QGridLayout;
    switched->setColumnStretch(2, 1);
    // Only the well's enabled state is bound here; its colour is stored by colorWellChangedValue.
    addSwitched({keys::allowCustomColorForUnreadArticles, QStringLiteral("Unread in colour:")},
                m_unreadArticlesColorWell);
    addSwitched({keys::allowCustomColorForReadArticles, QStringLiteral("Read in colour:")},
                m_readArticlesColorWell);
    titles->addLayout(switched);
    addCheckBoxes(titles, {{keys::allowBoldTextForUnreadArticles, QStringLiteral("Unread in bold")}}, update);
    // Called after the last group so the stretch ends up below all of them.
    finishLayout();

    // A stored colour that does not decode leaves the well's own.
    for (const auto& [key, well] :
         {std::pair{keys::customColorForReadArticles, m_readArticlesColorWell},
          std::pair{keys::customColorForUnreadArticles, m_unreadArticlesColorWell}}) {
        // The connection below is made only after this, so loading the stored colour does not run
        // colorWellChangedValue.
        if (const auto color = storedColor(environment.defaults, key))
            well->setColor(*color);
        // The init-capture is needed because a structured binding cannot be captured directly
        // before C++20.
        connect(well, &ColorWell::colorChanged, this, [this, well = well] { colorWellChangedValue(well); });
    }
}

// The sender chooses the key; a widget that is neither well is ignored.
void PreferencesMenuController::colorWellChangedValue(ColorWell* sender) {
    QString key;
    if (sender == m_readArticlesColorWell)
        key = preferencekeys::customColorForReadArticles;
    else if (sender == m_unreadArticlesColorWell)
        key = preferencekeys::customColorForUnreadArticles;
    else
        return;
    // Converting to RGB makes the float components meaningful whatever spec the colour holds;
    // opaque black archives as {0, 0, 0, 1}.
    const QColor color = sender->color().toRgb();
    const std::optional<QByteArray> archived =
        colorarchive::archive({color.redF(), color.greenF(), color.blueF(), color.alphaF()});
    // If archiving fails, nothing is stored and no update is requested.
    if (!archived)
        return;
    // Written straight into the defaults, not through the binder.
    environment().defaults.setValue(key, *archived);
    requestMenuUpdate();
}
