/*
 * Converts ArticleStateFilter to and from its raw strings, and to the entry state it selects.
 * articleStateFilterFromRaw compares against rawValue for each case, so the two mappings cannot
 * drift apart. An unknown string gives none. Because targetState gives none for `any`, matches
 * accepts every state for it.
 */
#include "model/articlestatefilter.h"

QString model::rawValue(ArticleStateFilter filter) {
    switch (filter) {
    case ArticleStateFilter::unread:
        return QStringLiteral("unread");
    case ArticleStateFilter::read:
        return QStringLiteral("read");
    case ArticleStateFilter::any:
        break;
    }
    // `any` is returned after the switch, so every path yields a string.
    return QStringLiteral("any");
}

std::optional<ArticleStateFilter> model::articleStateFilterFromRaw(const QString& raw) {
    for (auto filter : {ArticleStateFilter::unread, ArticleStateFilter::read, ArticleStateFilter::any}) {
        if (model::rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

bool model::matches(ArticleStateFilter filter, VellumEntry::State state) {
    const auto target = model::targetState(filter);
    // For example, matches(read, unread) is false, while matches(any, unread) is true.
    return !target || *target == state;
}

std::optional<VellumEntry::State> model::targetState(ArticleStateFilter filter) {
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
