#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

// One entry of an OPML import while the files are read off the main thread. Plain
// data: the subscriptions and groups it stands for own timers and sessions and
// must be made on the main thread, so they are built from these records there.
struct OPMLOutline {
    enum class Kind { subscription, group };

    Kind kind = Kind::group;
    QString title;
    QUrl feedURL;                                       // subscriptions only
    std::vector<std::unique_ptr<OPMLOutline>> children; // groups only
    OPMLOutline* parent = nullptr;

    // Appends `child` and makes this its parent; returns the child.
    OPMLOutline* append(std::unique_ptr<OPMLOutline> child) {
        child->parent = this;
        children.push_back(std::move(child));
        return children.back().get();
    }
};
