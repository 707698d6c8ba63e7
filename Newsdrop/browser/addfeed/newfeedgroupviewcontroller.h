#pragma once

#include "browser/addfeed/newfeedenvironment.h"
#include "browser/addfeed/newfeedsheetpage.h"
#include "model/feedgroup.h"

class QLineEdit;

// The group page of the new-feed window: names a new group, appended at the end
// of the library, or renames one. The library file is not written here.
class NewFeedGroupViewController : public NewFeedSheetPage {
    Q_OBJECT
  public:
    explicit NewFeedGroupViewController(NewFeedEnvironment environment, QWidget* parent = nullptr);

    // The group to rename; none adds one.
    [[nodiscard]] const FeedGroupPtr& feedGroup() const { return m_feedGroup; }
    void setFeedGroup(FeedGroupPtr group) { m_feedGroup = std::move(group); }

    virtual void saveFeedGroup();
    [[nodiscard]] virtual bool validateInput();
    void cancel() override;

  protected:
    void viewWillAppear() override;

  private:
    NewFeedEnvironment m_environment;
    FeedGroupPtr m_feedGroup;
    QLineEdit* m_nameTextField;
};
