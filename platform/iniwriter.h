#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace platform {

// The INI text that QSettings (IniFormat) reads back as `values`: a "/" in a key
// starts a section, as QSettings writes it. Texts, Booleans, numbers and bytes are
// written in QSettings' own notation, lists as its comma lists, other values as its
// "@Variant(...)" data. Lets a settings file go through writeFileAtomically instead
// of QSettings' own writer, whose commit reports success after a failed flush.
[[nodiscard]] QByteArray iniFileBytes(const QVariantMap& values);

} // namespace platform
