#pragma once

#include <QByteArray>

#include "VellumParser/vellumfeed.h"

namespace benchinputs {

// The readers' path as a fetch runs it: the fetched bytes decoded, recognised and
// read into a feed that keeps the text it read as its data. Null when the parse fails.
[[nodiscard]] VellumFeedPtr readThePath(const QByteArray& fetched);

} // namespace benchinputs
