/*
 * Converts between values and the bytes of image fields in both directions. Numbers go to and from
 * big-endian fields of 1, 2 or 4 bytes, decimal digits to and from packed BCD, and texts to
 * one-byte characters. numberField, fitsField, packedBcd and textField serve writing.
 * fieldReadings and fieldText interpret bytes taken from an image. No function keeps state.
 */
#include "image_fields.h"

#include "dcdatabase/number_text.h"

#include <QRegularExpression>

namespace pxu::dc {

QByteArray numberField(qint32 value, int width) {
    QByteArray bytes(width, '\0');
    const quint32 bits = quint32(value);
    // Each byte is shifted down from its place counted from the far end, so only the low width
    // bytes remain: -1 in width 2 gives FF FF.
    for (int k = 0; k < width; ++k)
        bytes[k] = char((bits >> (8 * (width - 1 - k))) & 0xFF);
    return bytes;
}

std::optional<qint64> wholeNumber(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    const int type = value.typeId();
    // Integer variants pass through with no 32-bit check here; other types go through their text
    // and longFromText.
    if (type == QMetaType::LongLong || type == QMetaType::Int)
        return value.toLongLong();
    const auto rounded = longFromText(value.toString());
    return rounded ? std::optional<qint64>(*rounded) : std::nullopt;
}

bool fitsField(qint32 value, int width) {
    switch (width) {
    case 1:
        return value >= -256 && value <= 255;
    case 2:
        return value >= -32768 && value <= 65535;
    default:
        return true;
    }
}

std::optional<QByteArray> packedBcd(const QString& digits, int width) {
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    if (!decimal.match(digits).hasMatch())
        return std::nullopt;
    QString significant = digits;
    // Leading zeros are dropped before the length check, so 0007 still fits one byte; a lone 0
    // stays. The digits are padded to two per byte and read as hex: 123 in width 2 becomes 0123,
    // bytes 01 23.
    while (significant.size() > 1 && significant.front() == u'0')
        significant.remove(0, 1);
    if (significant.size() > 2 * width)
        return std::nullopt;
    const QString padded = significant.rightJustified(2 * width, u'0');
    return QByteArray::fromHex(padded.toLatin1());
}

std::optional<qint64> numberFromPackedBcd(const QByteArray& field) {
    qint64 number = 0;
    // A nibble of A to F shows as a letter in toHex and fails the check. Bytes 01 23 build 0, 1,
    // 12, 123.
    for (const char digit : field.toHex()) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    return number;
}

std::optional<QByteArray> textField(const QString& text, int width) {
    // Only the first width characters are used; a longer text is cut here, and the caller reports
    // it.
    if (text.size() < width)
        return std::nullopt;
    QByteArray bytes(width, '\0');
    for (int k = 0; k < width; ++k) {
        const char16_t c = text[k].unicode();
        if (c > 0xFF)
            return std::nullopt;
        bytes[k] = char(c);
    }
    return bytes;
}

FieldReadings fieldReadings(const QByteArray& field) {
    const int width = int(field.size());
    quint32 bits = 0;
    for (const char byte : field)
        bits = bits << 8 | quint8(byte);
    const qint64 unsignedValue = bits;
    const qint64 signedBit = qint64(1) << (8 * width - 1);
    // The field's top bit decides the second reading. FF gives {255, -1}, one byte unsigned first.
    // 80 00 gives {-32768, 32768}, signed first. FF FF FF FF gives only -1.
    if (unsignedValue < signedBit)
        return {unsignedValue};
    const qint64 signedValue = unsignedValue - 2 * signedBit;
    if (width == 4)
        return {signedValue};
    if (width == 1)
        return {unsignedValue, signedValue};
    return {signedValue, unsignedValue};
}

QString fieldText(const QByteArray& field) {
    if (!isNumberWidth(int(field.size())))
        return QString::fromLatin1(field);
    QString digits = QString::fromLatin1(field.toHex().toUpper());
    // A field of all zero bytes keeps one digit and shows as &H0.
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    return QStringLiteral("&H") + digits;
}

} // namespace pxu::dc
