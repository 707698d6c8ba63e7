#include "app/statusmenu/lazymenu.h"

#include <QMenu>
#include <QSignalBlocker>
#include <utility>
#include <qpa/qplatformmenu.h>

namespace {

class DeferredFill : public QObject {
  public:
    using QObject::QObject;
    std::function<void()> fill;
};

DeferredFill* deferredFillOf(QMenu* menu) {
    for (QObject* child : menu->children()) {
        auto* deferred = dynamic_cast<DeferredFill*>(child);
        if (deferred && deferred->fill)
            return deferred;
    }
    return nullptr;
}

} // namespace

void fillWhenShown(QMenu* menu, std::function<void()> fill) {
    auto* deferred = new DeferredFill(menu);
    deferred->fill = std::move(fill);
    QObject::connect(menu, &QMenu::aboutToShow, deferred, [menu] { fillNow(menu); });
}

void fillNow(QMenu* menu) {
    DeferredFill* deferred = menu ? deferredFillOf(menu) : nullptr;
    if (!deferred)
        return;
    // Taken first, so a fill that opens the menu again finds nothing to run.
    const std::function<void()> fill = std::exchange(deferred->fill, nullptr);
    deferred->deleteLater();
    changeWithOneLayoutUpdate(menu, fill);
}

void changeWithOneLayoutUpdate(QMenu* menu, const std::function<void()>& change) {
    changeQuietly(menu, change);
    announceLayout(menu);
}

void changeQuietly(QMenu* menu, const std::function<void()>& change) {
    QPlatformMenu* exported = menu->platformMenu();
    if (!exported) {
        change();
        return;
    }
    const QSignalBlocker quiet(exported);
    change();
}

void announceLayout(QMenu* menu) {
    QPlatformMenu* exported = menu->platformMenu();
    if (!exported)
        return;
    QAction* last = nullptr;
    {
        // The last item leaves while the export is quiet and comes back after, which
        // sends exactly one update.
        const QSignalBlocker quiet(exported);
        if (!menu->actions().isEmpty()) {
            last = menu->actions().constLast();
            menu->removeAction(last);
        }
    }
    if (last) {
        menu->addAction(last);
    } else {
        // An emptied menu still has to be announced.
        delete menu->addSeparator();
    }
}
