#include "model/articlestatefilter.h"

QString rawValue(ArticleStateFilter filter) {
    switch (filter) {
    case ArticleStateFilter::unread:
        return QStringLiteral("unread");
    case ArticleStateFilter::read:
        return QStringLiteral("read");
    case ArticleStateFilter::any:
        break;
    }
    return QStringLiteral("any");
}

std::optional<ArticleStateFilter> articleStateFilterFromRaw(const QString& raw) {
    for (auto filter : {ArticleStateFilter::unread, ArticleStateFilter::read, ArticleStateFilter::any}) {
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

bool matches(ArticleStateFilter filter, VellumEntry::State state) {
    const auto target = targetState(filter);
    return !target || *target == state;
}

std::optional<VellumEntry::State> targetState(ArticleStateFilter filter) {
    switch (filter) {
    case ArticleStateFilter::unread:
        return VellumEntry::State::unread;
    case ArticleStateFilter::read:
        return VellumEntry::State::read;
    case ArticleStateFilter::any:
        break;
    }
    return std::nullopt;
}
