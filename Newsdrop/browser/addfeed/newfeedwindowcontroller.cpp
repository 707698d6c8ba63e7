/*
 * Hosts one page at a time in a QStackedWidget inside a fixed-size dialog. The caller sets a Kind,
 * calls showChildViewController to build or reuse the matching page and hand it the feed or group,
 * then present() to show the window. Pages come from the Pages factories once each and are reused
 * on later showings; Esc and the close button go to the page's cancel().
 */
#include "browser/addfeed/newfeedwindowcontroller.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "browser/addfeed/newfeedgroupviewcontroller.h"
#include "browser/addfeed/newfeeditemviewcontroller.h"
#include "browser/centredwindow.h"

NewFeedWindowController::NewFeedWindowController(Pages pages, QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages)), m_stack(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("NewFeedWindowController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Window-modal on whichever window was active; let go of it afterwards, so that
    // window's end never takes this shared one with it.
    connect(this, &QDialog::finished, this, [this] {
        // setParent resets the window flags, so the current ones are passed back to keep them.
        if (parentWidget())
            setParent(nullptr, windowFlags());
    });
}

NewFeedItemViewController* NewFeedWindowController::newFeedItemViewController() {
    // The optional records that the factory was asked: one that gave none, or a page since
    // destroyed (the QPointer goes null), is not asked again.
    if (!m_itemPage)
        m_itemPage = m_pages.item ? m_pages.item() : nullptr;
    return *m_itemPage;
}

NewFeedGroupViewController* NewFeedWindowController::newFeedGroupViewController() {
    if (!m_groupPage)
        m_groupPage = m_pages.group ? m_pages.group() : nullptr;
    return *m_groupPage;
}

void NewFeedWindowController::showChildViewController() {
    // What the open window shows is given up the way its Cancel would: an edited
    // subscription gets its timer back, a running probe is dropped.
    if (isVisible() && m_currentChildViewController)
        m_currentChildViewController->cancel();
    NewFeedSheetPage* child = nullptr;
    if (m_kind.type == Kind::Type::item) {
        if (NewFeedItemViewController* page = newFeedItemViewController()) {
            page->setFeedItem(m_kind.feedItem);
            child = page;
        }
    } else if (NewFeedGroupViewController* page = newFeedGroupViewController()) {
        page->setFeedGroup(m_kind.feedGroup);
        child = page;
    }
    // The old page is taken out of the stack but not deleted, so it can come back; with no page to
    // show the stack is left empty.
    if (m_currentChildViewController)
        m_stack->removeWidget(m_currentChildViewController);
    m_currentChildViewController = nullptr;
    if (!child)
        return;
    m_stack->addWidget(child);
    m_stack->setCurrentWidget(child);
    m_currentChildViewController = child;
}

void NewFeedWindowController::present(QWidget* activeWindow) {
    // Being its own parent is refused, so the dialog then shows free-standing.
    if (activeWindow == this)
        activeWindow = nullptr;
    if (activeWindow) {
        setParent(activeWindow, Qt::Dialog);
        // open() makes the dialog window-modal on activeWindow.
        open();
    } else {
        setParent(nullptr,
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
        setWindowModality(Qt::NonModal);
        centreOnScreen(*this);
        show();
    }
    raise();
    activateWindow();
}

void NewFeedWindowController::reject() {
    // The page's cancel() dismisses the window itself; QDialog::reject runs only when no page is
    // installed.
    if (m_currentChildViewController)
        m_currentChildViewController->cancel();
    else
        QDialog::reject();
}
