/*
 * Stores an RgbaColor as a keyed archive holding one NSColor record, and reads it back. archive
 * rejects non-finite components, then archives an ArchivedColor. unarchive registers decodeColor
 * as the only class and accepts only a colour as root. decodeColor returns null, and unarchive
 * none, for a different colour space, missing data, a count other than three or four, or a
 * component outside 0...1.
 */
#include "model/colorarchive.h"

#include <QStringList>
#include <cmath>

#include "platform/archive/keyedarchivable.h"
#include "platform/archive/keyedarchiveclasses.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"

namespace colorarchive {

namespace {

const QString colorClass = QStringLiteral("NSColor");
const QString colorSpaceKey = QStringLiteral("NSColorSpace");
const QString rgbKey = QStringLiteral("NSRGB");
constexpr qint64 calibratedRgb = 1;

class ArchivedColor : public platform::KeyedArchivable {
  public:
    explicit ArchivedColor(RgbaColor color) : m_color(color) {}
    [[nodiscard]] const RgbaColor& color() const { return m_color; }

    [[nodiscard]] QStringList archiveClassNames() const override { return {colorClass}; }
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override {
        QByteArray components;
        for (double component : {m_color.red, m_color.green, m_color.blue, m_color.alpha}) {
            if (!components.isEmpty())
                components += ' ';
            // Seventeen significant digits make every double round-trip exactly; 0.1, for example,
            // is written as 0.10000000000000001.
            components += QByteArray::number(component, 'g', 17);
        }
        // The NUL byte is written after the last component. The decoder strips one trailing NUL if
        // it is present.
        components += '\0';
        archiver.encodeInteger(colorSpaceKey, calibratedRgb);
        archiver.encodeData(rgbKey, components);
    }

  private:
    RgbaColor m_color;
};

std::shared_ptr<platform::KeyedArchivable> decodeColor(platform::KeyedUnarchiver& unarchiver) {
    // An absent colour-space key reads as 0, so such a record is rejected.
    if (unarchiver.decodeInteger(colorSpaceKey).valueOr(0) != calibratedRgb)
        return nullptr;
    const auto data = unarchiver.decodeData(rgbKey);
    if (!data)
        return nullptr;
    QByteArray text = data.value();
    if (text.endsWith('\0'))
        text.chop(1);
    const auto parts = text.split(' ');
    if (parts.size() != 3 && parts.size() != 4)
        return nullptr;
    // Alpha starts at 1, so "1 0.5 0" decodes with alpha 1.
    double components[4] = {0, 0, 0, 1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        components[i] = parts[i].toDouble(&ok);
        // The negated range test also rejects NaN, because every comparison with NaN is false.
        if (!ok || !(components[i] >= 0 && components[i] <= 1))
            return nullptr;
    }
    return std::make_shared<ArchivedColor>(
        RgbaColor{components[0], components[1], components[2], components[3]});
}

} // namespace

std::optional<QByteArray> archive(const RgbaColor& color) {
    for (double component : {color.red, color.green, color.blue, color.alpha}) {
        if (!std::isfinite(component))
            return std::nullopt;
    }
    auto bytes = platform::KeyedArchiver::archive(
        platform::ArchiveValue::object(std::make_shared<ArchivedColor>(color)));
    if (!bytes)
        return std::nullopt;
    // The archived bytes are moved out of the result instead of being copied.
    return std::move(bytes).value();
}

std::optional<RgbaColor> unarchive(QByteArrayView bytes) {
    platform::KeyedArchiveClasses classes;
    classes.add(colorClass, {}, decodeColor);
    const auto root = platform::KeyedUnarchiver::unarchive(bytes, classes, {colorClass});
    if (!root)
        return std::nullopt;
    // This is null when the root decoded to something other than an ArchivedColor.
    const auto color = root.value().objectAs<ArchivedColor>();
    if (!color)
        return std::nullopt;
    return color->color();
}

} // namespace colorarchive
