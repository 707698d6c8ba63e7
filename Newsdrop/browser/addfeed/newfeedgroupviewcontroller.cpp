/*
 * Builds the group page, a single name field over the shared Cancel/OK row, and turns OK into an
 * insert or a rename through FeedsManager. viewWillAppear fills the field from the group set
 * before the window shows. saveFeedGroup validates, writes the name, tells the manager, posts an
 * add or update notification carrying the group as a Feed pointer, and closes the window with
 * result 1.
 */
#include "browser/addfeed/newfeedgroupviewcontroller.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "browser/addfeed/sheetbuttons.h"
#include "model/feedsmanager.h"
#include "platform/notificationcenter.h"
#include "ui/localizedstrings.h"
#include "model/notificationnames.h"

NewFeedGroupViewController::NewFeedGroupViewController(NewFeedEnvironment environment, QWidget* parent)
    : NewFeedSheetPage(parent), m_environment(std::move(environment)), m_nameTextField(new QLineEdit(this)) {
    setObjectName(QStringLiteral("NewFeedGroupViewController"));
    m_nameTextField->setObjectName(QStringLiteral("nameTextField"));
    m_nameTextField->setMinimumWidth(280);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_nameTextField);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(sheetButtonRow(
        *this, [this] { saveFeedGroup(); }, [this] { cancel(); }));
}

void NewFeedGroupViewController::viewWillAppear() {
    setSheetTitle(
        localizedString(m_feedGroup ? QStringLiteral("Edit Feed Group") : QStringLiteral("New Feed Group")));
    m_nameTextField->setText(m_feedGroup ? m_feedGroup->name() : QString());
    m_nameTextField->setFocus();
}

bool NewFeedGroupViewController::validateInput() {
    if (!m_nameTextField->text().isEmpty())
        return true;
    // Only an empty name is refused; a name of spaces passes. The alert is modal for the whole
    // program, over this page's window.
    m_environment.presentAlert({localizedString(QStringLiteral("Name cannot be empty")),
                                localizedString(QStringLiteral("Please provide a name to the group.")),
                                {}},
                               SheetAlertMode::applicationModal, window());
    return false;
}

void NewFeedGroupViewController::saveFeedGroup() {
    if (!validateInput())
        return;
    const bool isNew = !m_feedGroup;
    // A new group starts nameless and takes the field's text next; an existing one is renamed in
    // place, so every holder of that pointer sees the new name.
    const FeedGroupPtr group = isNew ? std::make_shared<FeedGroup>(QString()) : m_feedGroup;
    group->setName(m_nameTextField->text());
    FeedsManager& manager = m_environment.feedsManager;
    // Inserting at feeds().size() appends: with three top-level entries the group goes to index 3.
    if (isNew)
        manager.insertFeed(group, static_cast<qint64>(manager.feeds().size()), nullptr);
    else
        manager.noteFeedEdited(group);
    m_environment.notificationCenter.post(isNew ? notificationnames::newFeedDidAddFeed
                                                : notificationnames::newFeedDidUpdateFeed,
                                          static_cast<const Feed*>(group.get()));
    // Result 1 tells a QDialog window the page saved; cancel() ends with 0.
    dismissSheet(*this, 1);
}

void NewFeedGroupViewController::cancel() {
    dismissSheet(*this, 0);
}
