#include "model/feedarchiving.h"

#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedseparator.h"
#include "platform/archive/keyedarchiveclasses.h"

namespace feedarchive {

QStringList groupListClasses() {
    return {feedClass, QStringLiteral("NSString")};
}

void registerClasses(platform::KeyedArchiveClasses& classes, FeedSessionFactory sessionFactory) {
    classes.add(groupClass, {feedClass},
                [](platform::KeyedUnarchiver& unarchiver) { return FeedGroup::fromArchive(unarchiver); });
    classes.add(itemClass, {feedClass},
                [factory = std::move(sessionFactory)](platform::KeyedUnarchiver& unarchiver) {
                    return FeedItem::fromArchive(unarchiver, factory);
                });
    classes.add(separatorClass, {feedClass},
                [](platform::KeyedUnarchiver&) { return std::make_shared<FeedSeparator>(); });
    classes.addAlias(QStringLiteral("FeedGroup"), groupClass);
    classes.addAlias(QStringLiteral("FeedItem"), itemClass);
    classes.addAlias(QStringLiteral("FeedSeparator"), separatorClass);
}

} // namespace feedarchive
