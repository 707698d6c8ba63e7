#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// A colour as the colour preferences store it: data holding a keyed archive of one
// "NSColor" record in calibrated RGB ("NSColorSpace" = 1) whose "NSRGB" data are the
// components as ASCII decimals, "red green blue alpha" separated by single spaces and
// ended by a NUL byte. Readers also take three components (alpha 1).
struct RgbaColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const RgbaColor&) const = default;
};

namespace colorarchive {

// None when a component is not finite.
[[nodiscard]] std::optional<QByteArray> archive(const RgbaColor& color);
// None for anything but such an archive with components in 0...1.
[[nodiscard]] std::optional<RgbaColor> unarchive(QByteArrayView bytes);

} // namespace colorarchive
