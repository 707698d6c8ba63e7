#include "model/validatorsfile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <zlib.h>

namespace {

const QString entityTagKey = QStringLiteral("ETag");
const QString lastModifiedKey = QStringLiteral("Last-Modified");
const QString sizeKey = QStringLiteral("textSize");
const QString checksumKey = QStringLiteral("textCRC32");

} // namespace

validatorsfile::TextStamp validatorsfile::TextStamp::of(QByteArrayView text) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB at a time.
    constexpr qsizetype step = qsizetype(1) << 30;
    for (qsizetype at = 0; at < text.size(); at += step) {
        const QByteArrayView part = text.sliced(at, std::min(step, text.size() - at));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(part.data()), uInt(part.size()));
    }
    return {text.size(), qint64(crc)};
}

QByteArray validatorsfile::encode(const VellumValidators& validators, const TextStamp& feedText) {
    // Header values are bytes; Latin 1 carries each one through JSON unchanged.
    const QJsonObject object{{entityTagKey, QString::fromLatin1(validators.entityTag)},
                             {lastModifiedKey, QString::fromLatin1(validators.lastModified)},
                             {sizeKey, feedText.size},
                             {checksumKey, feedText.checksum}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<VellumValidators> validatorsfile::decode(QByteArrayView bytes, QByteArrayView feedText) {
    if (feedText.isEmpty())
        return std::nullopt;
    return decode(bytes, TextStamp::of(feedText));
}

std::optional<VellumValidators> validatorsfile::decode(QByteArrayView bytes, const TextStamp& feedText) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (feedText.size <= 0 || object.value(sizeKey).toInteger(-1) != feedText.size ||
        object.value(checksumKey).toInteger(-1) != feedText.checksum)
        return std::nullopt;
    VellumValidators validators{object.value(entityTagKey).toString().toLatin1(),
                                object.value(lastModifiedKey).toString().toLatin1()};
    if (validators.isEmpty())
        return std::nullopt;
    return validators;
}
