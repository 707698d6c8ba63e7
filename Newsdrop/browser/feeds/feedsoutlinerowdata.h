#pragma once

#include <QVariant>

#include "browser/feeds/feedsoutlinemirror.h"

class CollectionEntityManager;
class FeedsManager;

// What a sidebar row shows and allows: its name, icon and count, and its flags.
// A feed row's unread count is kept on its node until a refresh clears it.
class FeedsOutlineRowData {
  public:
    FeedsOutlineRowData(const FeedsManager& feedsManager,
                        const CollectionEntityManager& collectionEntityManager);

    [[nodiscard]] QVariant data(const feedsoutline::Node& node, int role) const;
    [[nodiscard]] static Qt::ItemFlags flags(const feedsoutline::Node& node);

  private:
    [[nodiscard]] int unreadCount(const feedsoutline::Node& node) const;
    [[nodiscard]] QVariant collectionData(const feedsoutline::Node& node, int role) const;
    [[nodiscard]] QVariant feedData(const feedsoutline::Node& node, int role) const;

    const FeedsManager& m_feedsManager;
    const CollectionEntityManager& m_collectionEntityManager;
};
