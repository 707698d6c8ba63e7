/*
 * Names the kind of a fixed status-menu item, with a title only for custom ones, so that a
 * MenuType can serve as a QHash key.
 */
#pragma once

#include <QHash>
#include <QString>

// The kinds of fixed status-menu items; `custom` carries its title.
struct MenuType {
    enum class Kind {
        custom,
        preferences,
        pauseUpdates,
        about,
        quit,
        updateAll,
        markAllRead,
        markAllUnread,
        openAllUnread,
        feedsBrowser,
    };

    Kind kind = Kind::custom;
    QString customTitle;

    [[nodiscard]] static MenuType custom(const QString& title) { return {Kind::custom, title}; }
    // Implicit, so `MenuType::Kind::markAllRead` reads as a MenuType.
    MenuType(Kind k = Kind::custom, QString title = {}) : kind(k), customTitle(std::move(title)) {}

    // The title counts only for custom kinds, so two markAllRead values with different titles
    // compare equal.
    bool operator==(const MenuType& other) const {
        return kind == other.kind && (kind != Kind::custom || customTitle == other.customTitle);
    }
};

// Hashes the title only for custom kinds, matching operator== so that equal values always hash
// alike.
inline size_t qHash(const MenuType& type, size_t seed = 0) {
    return type.kind == MenuType::Kind::custom ? qHashMulti(seed, int(type.kind), type.customTitle)
                                               : qHashMulti(seed, int(type.kind));
}
