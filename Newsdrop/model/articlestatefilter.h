#pragma once

#include <QString>
#include <optional>

#include "VellumParser/vellumentry.h"

// Which articles a query or a mark operation covers; as a target state `any`
// changes nothing.
enum class ArticleStateFilter { unread, read, any };

namespace model {

[[nodiscard]] QString rawValue(ArticleStateFilter filter);
[[nodiscard]] std::optional<ArticleStateFilter> articleStateFilterFromRaw(const QString& raw);

[[nodiscard]] bool matches(ArticleStateFilter filter, VellumEntry::State state);
// The entry state a mark operation sets; none for `any`.
[[nodiscard]] std::optional<VellumEntry::State> targetState(ArticleStateFilter filter);

} // namespace model
