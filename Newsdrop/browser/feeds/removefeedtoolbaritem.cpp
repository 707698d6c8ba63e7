/*
 * Enables the remove action only while the selected feed still exists.
 */
#include "browser/feeds/removefeedtoolbaritem.h"

#include <QAction>

void RemoveFeedToolbarItem::validate() {
    m_action.setEnabled(!m_selectedFeed.expired());
}
