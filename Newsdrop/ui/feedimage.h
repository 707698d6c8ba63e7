#pragma once

#include <QByteArray>
#include <QIcon>
#include <optional>

// The icon made from a subscription's icon bytes; none when they do not decode.
[[nodiscard]] std::optional<QIcon> imageFromData(const QByteArray& data);
