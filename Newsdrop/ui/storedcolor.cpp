/*
 * Reads the data under `key`, unarchives it into RGBA components and converts them to a QColor;
 * empty data and a failed unarchive both give none.
 */
#include "ui/storedcolor.h"

#include "model/colorarchive.h"
#include "platform/userdefaults.h"

std::optional<QColor> storedColor(const platform::UserDefaults& defaults, const QString& key) {
    const QByteArray data = defaults.dataForKey(key);
    if (data.isEmpty())
        return std::nullopt;
    const std::optional<RgbaColor> color = colorarchive::unarchive(data);
    if (!color)
        return std::nullopt;
    return QColor::fromRgbF(float(color->red), float(color->green), float(color->blue), float(color->alpha));
}
