#pragma once

#include <QtGlobal>

// The largest document the library reads, in bytes: a fetched body, recognition
// and every reader take the same bound, checked before the text is copied.
inline constexpr qsizetype maximumFeedDocumentBytes = 32 * 1024 * 1024;
