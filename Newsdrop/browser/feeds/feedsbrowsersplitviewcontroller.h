#pragma once

#include <QSplitter>

// The feeds browser's content: the sidebar beside a split of the article list and the
// article pane. No pane can be collapsed by dragging a divider; only the search hides
// the sidebar.
class FeedsBrowserSplitViewController : public QSplitter {
    Q_OBJECT
  public:
    FeedsBrowserSplitViewController(QWidget* sidebar, QWidget* articleList, QWidget* articlePane,
                                    QWidget* parent = nullptr);

    [[nodiscard]] QWidget* feedsView() const { return widget(0); }
    [[nodiscard]] QSplitter* articlesSplitView() const { return m_articlesSplitView; }
    [[nodiscard]] QWidget* feedArticlesView() const { return m_articlesSplitView->widget(0); }
    [[nodiscard]] QWidget* articleView() const { return m_articlesSplitView->widget(1); }

    // The sizes of both dividers, for the window's saved state.
    [[nodiscard]] QByteArray saveDividers() const;
    void restoreDividers(const QByteArray& state);

  private:
    QSplitter* m_articlesSplitView;
};
