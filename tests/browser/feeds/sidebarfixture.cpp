/*
 * Builds the library content used by the sidebar tests, and the fixture that wires a feeds
 * manager, saved articles, collections and preferences inside a temporary folder. makeItem and
 * makeGroup produce subscriptions and groups that belong to no library yet. A test appends them to
 * the manager before it calls sidebar(). sidebar() then creates the controller once and puts its
 * model under a QAbstractItemModelTester. expectMirrorsLibrary and rowNames read the outline model
 * back so it can be compared with the manager's tree.
 */
#include "feeds/sidebarfixture.h"

#include <QTreeView>
#include <functional>

#include "model/inertfeedsession.h"
#include "model/preferences.h"
#include "VellumParser/vellumentry.h"

FeedItemPtr makeItem(const QString& name, int unread, int read) {
    // The address is on the loopback host and the session factory is InertFeedSession's, so the
    // item has no real network source.
    FeedItemPtr item =
        FeedItem::create(name, QUrl("http://127.0.0.1/" + name), 30, {}, {}, InertFeedSession::factory());
    std::vector<FeedItemArticlePtr> articles;
    for (int i = 0; i < unread + read; ++i) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setTitle(QStringLiteral("%1 %2").arg(name).arg(i));
        // The first `unread` articles are unread and the rest are read: makeItem("a", 2, 1) gives
        // "a 0" and "a 1" unread and "a 2" read.
        entry->setState(i < unread ? VellumEntry::State::unread : VellumEntry::State::read);
        articles.push_back(std::make_shared<FeedItemArticle>(entry, item));
    }
    item->setArticles(std::move(articles));
    return item;
}

FeedGroupPtr makeGroup(const QString& name, const std::vector<FeedPtr>& children) {
    auto group = std::make_shared<FeedGroup>(name);
    // Children are inserted in the order given, each with index -1.
    for (const auto& child : children)
        group->insertChild(child, -1);
    return group;
}

// Members initialise in declaration order. The folder exists before defaults takes a path inside
// it, and manager, savedArticles, defaults and center are all built before collections receives
// them.
SidebarFixture::SidebarFixture()
    : defaults(folder.filePath("defaults.conf")), savedArticles(folder.path()),
      collections(manager, savedArticles, defaults, &center) {
    model::registerDefaultPreferences(defaults);
    // From here on, every feedsWereRemoved notification the manager sends increments `removals`.
    manager.addObserver(m_removalCounter);
}

SidebarFixture::~SidebarFixture() {
    // The tester goes before the sidebar whose data controller it watches, and both go while the
    // manager is still alive. The counter member is destroyed before the manager, so it is
    // unregistered here.
    m_tester.reset();
    m_sidebar.reset();
    manager.removeObserver(m_removalCounter);
}

FeedsBrowserFeedsViewController& SidebarFixture::sidebar() {
    // Created on first use, so the controller starts from whatever library the test built before
    // this call; later calls return the same controller.
    if (!m_sidebar) {
        m_sidebar = std::make_unique<FeedsBrowserFeedsViewController>(
            FeedsBrowserFeedsViewController::Environment{
                manager, collections, defaults, center, [this] { ++menuUpdates; },
                [this](const FeedItemPtr& item) { editedItems.push_back(item); },
                [this](const FeedGroupPtr& group) { editedGroups.push_back(group); }},
            responder);
        // Fatal mode aborts at the first inconsistency the tester finds in the model's structure
        // or signals.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            &m_sidebar->dataController(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    return *m_sidebar;
}

void SidebarFixture::expectMirrorsLibrary() {
    FeedsOutlineViewDataController& model = outline();
    // A std::function is needed because the lambda calls itself through `compare`, which it
    // captures by reference. A failed ASSERT returns only from the current level of the recursion.
    std::function<void(const QModelIndex&, const std::vector<FeedPtr>&)> compare =
        [&](const QModelIndex& parent, const std::vector<FeedPtr>& feeds) {
            ASSERT_EQ(model.rowCount(parent), static_cast<int>(feeds.size()));
            for (size_t row = 0; row < feeds.size(); ++row) {
                const QModelIndex index = model.index(static_cast<int>(row), 0, parent);
                ASSERT_EQ(model.feedAt(index), feeds[row]) << "row " << row;
                // Only groups are descended into; their child rows are compared against
                // group->feeds().
                if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feeds[row]))
                    compare(index, group->feeds());
            }
        };
    compare(feedsRow(), manager.feeds());
}

QStringList SidebarFixture::rowNames(const QModelIndex& parent) {
    QStringList names;
    FeedsOutlineViewDataController& model = outline();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const FeedPtr feed = model.feedAt(index);
        // A separator shows as "-" whatever its display text. A row with no feed, or with any
        // other kind of feed, uses its display text.
        names << (feed && feed->kind() == Feed::Kind::separator ? QStringLiteral("-")
                                                                : index.data().toString());
    }
    return names;
}
