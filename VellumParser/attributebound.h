#pragma once

#include <QByteArrayView>

// libxml2 checks each attribute of a start tag against all earlier ones, so one
// element with hundreds of thousands of attributes costs minutes of CPU. No feed
// or page needs more than a few dozen.
inline constexpr int maximumAttributesPerElement = 256;

// Whether some tag of the markup text carries more than `maximumAttributesPerElement`
// attributes (names counted, with or without a value). Comments, CDATA sections,
// processing instructions, document types and the content of script and style
// elements hold no tags. Linear in the text; pure function, any thread.
[[nodiscard]] bool hasElementWithTooManyAttributes(QByteArrayView text);
