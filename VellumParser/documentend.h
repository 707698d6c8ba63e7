#pragma once

#include <QByteArrayView>

// Whether an XML text closes the element it opens first: false when the text ends
// inside that start tag or without its end tag, as a body cut short by a wrong
// Content-Length does. Recognition repairs such a document into a well-formed shorter
// one, so this is asked of the text as it arrived. A text without a root start tag
// counts as closed (the reader decides). Any thread.
[[nodiscard]] bool xmlRootElementCloses(QByteArrayView text);
