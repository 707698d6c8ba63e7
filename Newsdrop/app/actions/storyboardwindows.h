#pragma once

#include <QObject>

#include "app/actions/actionwindows.h"

class ExternalOpener;
class SavedArticlesManager;

// The program's own windows, from the storyboard. The article windows it opens refer
// to the saved articles and go with this object.
class StoryboardWindows : public QObject, public ActionWindows {
    Q_OBJECT
  public:
    StoryboardWindows(SavedArticlesManager& savedArticlesManager, ExternalOpener& externalOpener,
                      QObject* parent = nullptr);

    void showFeedsBrowser(const FeedPtr& selection) override;
    void showArticleWindow(const FeedItemArticlePtr& article) override;
    void showEnclosure(const VellumEnclosurePtr& enclosure, const QString& title) override;

  private:
    SavedArticlesManager& m_savedArticlesManager;
    ExternalOpener& m_externalOpener;
};
