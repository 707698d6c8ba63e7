/*
 * Checks `packedtext::pack`, `unpack` and `isWellFormed`. Text that compresses must come back byte
 * for byte, and text that gains nothing must not be packed. Packed bytes whose leading four-byte
 * size is wrong or truncated must be refused, either at once by `isWellFormed` or later by
 * `unpack`.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QtEndian>

#include "VellumParser/packedtext.h"

namespace {

// Repetitive HTML that compresses well; 200 paragraphs make a body large enough to pack.
QByteArray markup(int paragraphs) {
    QByteArray text;
    for (int i = 0; i < paragraphs; ++i)
        text += "<p>Paragraph " + QByteArray::number(i) +
                " with <a href=\"https://example.org/\">a link</a>.</p>";
    return text;
}

// The packed text with the size it names rewritten.
QByteArray namingSize(QByteArray packed, quint32 size) {
    // The first four bytes of packed text hold the unpacked size little-endian; rewriting them
    // leaves the compressed block unchanged.
    qToLittleEndian<quint32>(size, packed.data());
    return packed;
}

} // namespace

TEST(PackedText, GivesBackWhatItPacked) {
    // 4096 seeded random bytes, filled as 1024 32-bit words, which do not compress.
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    struct Row {
        const char* what;
        QByteArray text;
        // Whether `pack` must return a value; rows marked false expect no value, since packing
        // would not shrink them.
        bool packs;
    } rows[] = {
        {"markup", markup(40), true},
        {"one repeated byte", QByteArray(3 * 1024 * 1024, ' '), true},
        {"UTF-8 of many scripts", QByteArray("caf\xc3\xa9 \xe6\x96\xb0\xe8\x81\x9e ").repeated(100), true},
        // Nothing to gain: kept as it is.
        {"empty", QByteArray(), false},
        {"a few bytes", "<p>x</p>", false},
        {"noise", noise, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<QByteArray> packed = packedtext::pack(row.text);
        ASSERT_EQ(packed.has_value(), row.packs);
        if (!packed)
            continue;
        // A packed result is only worth keeping if it is strictly smaller than the text.
        EXPECT_LT(packed->size(), row.text.size());
        EXPECT_TRUE(packedtext::isWellFormed(*packed));
        EXPECT_EQ(packedtext::unpack(*packed), row.text);
    }
}

TEST(PackedText, RefusesWhatDoesNotGiveBackItsSize) {
    const QByteArray text = markup(200);
    const QByteArray packed = packedtext::pack(text).value_or(QByteArray());
    ASSERT_FALSE(packed.isEmpty());
    // The block is everything after the four-byte size; a size over 256 times the block is refused
    // as one the block could not give.
    const auto blockBytes = quint32(packed.size() - 4);
    struct Row {
        const char* what;
        QByteArray bytes;
        bool isWellFormed;
    } rows[] = {
        // Refused before anything is made for them.
        {"nothing", QByteArray(), false},
        {"a size alone", packed.first(4), false},
        {"a size of nothing", namingSize(packed, 0), false},
        {"a size past the largest text", namingSize(packed, quint32(packedtext::maximumUnpackedBytes()) + 1),
         false},
        {"a size the block could not give", namingSize(packed, blockBytes * 256 + 1), false},
        // Their sizes are plausible; only the unpack finds them out.
        {"cut by a byte", packed.chopped(1), true},
        {"a byte after the end", packed + '\0', true},
        {"a size one short", namingSize(packed, quint32(text.size()) - 1), true},
        {"a size one over", namingSize(packed, quint32(text.size()) + 1), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // `isWellFormed` judges only the size against the bytes, so the last four rows pass it
        // while still being broken.
        EXPECT_EQ(packedtext::isWellFormed(row.bytes), row.isWellFormed);
        // Every row, whether refused early or late, must fail to unpack.
        EXPECT_FALSE(packedtext::unpack(row.bytes));
    }
}
