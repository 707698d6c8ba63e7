#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The root element's tag name as written (with its prefix), when `utf8` is a
// document that a rewrite would leave unchanged in meaning: well-formed XML
// 1.0 by a strict parse over the whole text, namespaces included, no document
// type (so no entity but the predefined five and character references), and
// no warning. The declared encoding is ignored: the bytes are UTF-8, as the
// readers take them. No value for anything else, which must take the rewrite.
// Loads nothing; keeps no state; runs on the caller's thread.
[[nodiscard]] std::optional<QString> cleanXmlRootElementName(const QByteArray& utf8);
