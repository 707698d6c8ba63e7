#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include <optional>

#include "browser/addfeed/newfeedgroupviewcontroller.h"
#include "browser/addfeed/newfeeditemviewcontroller.h"
#include "browser/addfeed/newfeedsheetpage.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"

class QStackedWidget;

// The one window that shows the feed page or the group page. Every way of closing
// it runs the Cancel of the page shown, and so does showing another page while it
// is open. Main thread only.
class NewFeedWindowController : public QDialog {
    Q_OBJECT
  public:
    // Which page, and the feed or group it edits; none adds one.
    struct Kind {
        enum class Type { item, group };
        Type type = Type::item;
        FeedItemPtr feedItem;
        FeedGroupPtr feedGroup;

        [[nodiscard]] static Kind item(FeedItemPtr feedItem = {}) {
            return {Type::item, std::move(feedItem), {}};
        }
        [[nodiscard]] static Kind group(FeedGroupPtr feedGroup = {}) {
            return {Type::group, {}, std::move(feedGroup)};
        }
    };

    // The shared pages, taken on first use; either may give none.
    struct Pages {
        std::function<NewFeedItemViewController*()> item;
        std::function<NewFeedGroupViewController*()> group;
    };

    explicit NewFeedWindowController(Pages pages, QWidget* parent = nullptr);

    [[nodiscard]] const Kind& kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = std::move(kind); }

    // Installs the page for kind(); a page still shown is cancelled first.
    void showChildViewController();
    // Window-modal on `activeWindow`; without one centred, on top, with a title bar only.
    void present(QWidget* activeWindow);

    [[nodiscard]] NewFeedSheetPage* currentChildViewController() const {
        return m_currentChildViewController;
    }
    [[nodiscard]] NewFeedItemViewController* newFeedItemViewController();
    [[nodiscard]] NewFeedGroupViewController* newFeedGroupViewController();

    // Esc and the window's close button.
    void reject() override;

  private:
    Pages m_pages;
    Kind m_kind;
    std::optional<QPointer<NewFeedItemViewController>> m_itemPage;
    std::optional<QPointer<NewFeedGroupViewController>> m_groupPage;
    QPointer<NewFeedSheetPage> m_currentChildViewController;
    QStackedWidget* m_stack;
};
