#include "app/statusmenu/styledmenu.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "app/statusmenu/exportedmenutext.h"

namespace {

constexpr const char* textColorProperty = "newsdropTextColor";
constexpr const char* choosableProperty = "newsdropChoosableWithSubmenu";

// The application's style, except that menus taller than the screen scroll: a
// menu of a thousand articles in columns spans the screen and hides its parent.
class ScrollingMenuStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* scrollingMenuStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new ScrollingMenuStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

} // namespace

StyledMenu::StyledMenu(QWidget* parent) : QMenu(parent) {
    // Set when Qt is about to lay the menu out, not here: a rebuild makes a submenu
    // per feed, and most are never drawn by Qt. The style change is sent at once,
    // so the layout that follows already scrolls.
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (style() != scrollingMenuStyle())
            setStyle(scrollingMenuStyle());
    });
}

void StyledMenu::setItemTextColor(QAction* item, const QColor& color) {
    item->setProperty(textColorProperty, color);
}

QColor StyledMenu::itemTextColor(const QAction& item) {
    return item.property(textColorProperty).value<QColor>();
}

void StyledMenu::setChoosableWithSubmenu(QAction* item) {
    item->setProperty(choosableProperty, true);
}

bool StyledMenu::isChoosableWithSubmenu(const QAction& item) {
    return item.property(choosableProperty).toBool();
}

QIcon iconWithBullet(const QIcon& icon, const QColor& color, int size) {
    // Made again at every paint otherwise; a menu shows few distinct feed icons.
    static QHash<QPair<qint64, QRgb>, QIcon> cache;
    const QPair<qint64, QRgb> key(icon.cacheKey(), color.rgba());
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, icon.pixmap(QSize(size, size)));
    const qreal diameter = size * 0.5;
    const QRectF bullet(size - diameter - 0.5, 0.5, diameter, diameter);
    painter.setPen(QPen(QApplication::palette().color(QPalette::Base), 1.2));
    painter.setBrush(color);
    painter.drawEllipse(bullet);
    painter.end();
    QIcon marked(pixmap);
    if (cache.size() > 256)
        cache.clear();
    cache.insert(key, marked);
    return marked;
}

void StyledMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    if (!action)
        return;
    if (action->isCheckable() && action->isChecked() && !option->icon.isNull()) {
        const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, option, this);
        option->icon = iconWithBullet(option->icon, option->palette.color(QPalette::Highlight), size);
        option->checked = false;
    }
    const QColor color = itemTextColor(*action);
    if (!color.isValid())
        return;
    // Styles differ in which role they paint item text with; the highlighted
    // item keeps the style's own contrast.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        option->palette.setColor(role, color);
}

void StyledMenu::actionEvent(QActionEvent* event) {
    QMenu::actionEvent(event);
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged)
        exportMenuItemText(this, event->action(), event->type() == QEvent::ActionChanged);
}

template <typename Handle> void StyledMenu::chooseDespiteSubmenu(QAction* item, Handle handle) {
    // The submenu stays off: its owner makes it again when the menu next opens
    // (article previews are made that way), and the chosen item's action may
    // already have rebuilt or replaced it.
    item->setMenu(nullptr);
    handle();
}

void StyledMenu::mouseReleaseEvent(QMouseEvent* event) {
    QAction* item = actionAt(event->position().toPoint());
    if (item && item == activeAction() && item->menu() && isChoosableWithSubmenu(*item) &&
        item->isEnabled()) {
        chooseDespiteSubmenu(item, [&] { QMenu::mouseReleaseEvent(event); });
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void StyledMenu::keyPressEvent(QKeyEvent* event) {
    QAction* item = activeAction();
    const bool choose = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (choose && item && item->menu() && isChoosableWithSubmenu(*item) && item->isEnabled()) {
        chooseDespiteSubmenu(item, [&] { QMenu::keyPressEvent(event); });
        return;
    }
    QMenu::keyPressEvent(event);
}
