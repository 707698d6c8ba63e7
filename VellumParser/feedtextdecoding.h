#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

// A fetched body as text for recognition and the readers.
struct DecodedFeedText {
    // The text as UTF-8, never holding U+0000; empty when the bytes gave no text.
    // Shares the fetched bytes when they were UTF-8 already.
    QByteArray utf8;
    // The encoding the feed's stored data is written in: Latin 1 when the bytes were
    // read as Latin 1 (windows-1252 without its characters at 0x80-0x9F), else UTF-8
    // (also for every other encoding that read them).
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
};

// Valid UTF-8 is taken as it stands. Other bytes are read in the encoding named by,
// in this order, a byte-order mark, the `charset` of `contentType`, the XML
// declaration (or, without one, the layout of UTF-16 or UTF-32 around the first
// '<'); a name the platform does not know counts as none. ISO-8859-1 and US-ASCII
// labels, and no label at all, read as windows-1252, as browsers do. U+0000 is
// dropped: XML forbids it and stored files cannot hold it. Pure function, any thread.
[[nodiscard]] DecodedFeedText decodeFeedBytes(const QByteArray& bytes, QByteArrayView contentType = {});

// The UTF-8 form of `text` in a buffer of exactly its size (QString::toUtf8 keeps
// room for three bytes per character).
[[nodiscard]] QByteArray compactUtf8(QStringView text);
