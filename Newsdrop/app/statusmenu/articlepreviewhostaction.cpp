#include "app/statusmenu/articlepreviewhostaction.h"

#include <QWidget>

ArticlePreviewHostAction::ArticlePreviewHostAction(QWidget* view, QObject* parent)
    : QWidgetAction(parent), m_view(view) {}

ArticlePreviewHostAction::~ArticlePreviewHostAction() {
    // Taking the action out of its menus hands the view back through deleteWidget
    // before QWidgetAction's destructor would delete it.
    const QList<QObject*> containers = associatedObjects();
    for (QObject* container : containers) {
        if (auto* widget = qobject_cast<QWidget*>(container))
            widget->removeAction(this);
    }
}

QWidget* ArticlePreviewHostAction::createWidget(QWidget* parent) {
    if (!m_view)
        return nullptr;
    m_view->setParent(parent);
    return m_view;
}

void ArticlePreviewHostAction::deleteWidget(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
}
