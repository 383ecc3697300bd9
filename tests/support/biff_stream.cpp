/*
 * Builds legacy workbook files byte by byte for tests. biffWords lays out little-endian integers,
 * and biffRecord puts a 4-byte header made with it in front of each record's data.
 * nestedSheetsStream assembles a whole workbook stream from such records. compoundFileOf wraps any
 * stream in a compound file laid out as header, allocation table sectors, one directory sector and
 * then the stream's sectors. The functions keep no state, and each call returns a new byte array.
 */
#include "biff_stream.h"

#include <QList>
#include <QtEndian>

namespace pxu::test {

namespace {

constexpr int kSector = 512;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;

// A directory entry: name, kind (5 the root, 2 a stream), child, first sector, size.
QByteArray directoryEntry(const QString& name, quint8 kind, quint32 child, quint32 start,
                          quint32 size) {
    // Each entry takes 128 bytes: the name as UTF-16 code units from offset 0, and at 64 its byte
    // length with the terminator included, so "Workbook" gives 18 and an empty name gives 0.
    QByteArray entry(128, '\0');
    for (qsizetype i = 0; i < name.size(); ++i)
        qToLittleEndian(name.at(i).unicode(), entry.data() + 2 * i);
    qToLittleEndian(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2), entry.data() + 64);
    entry[66] = char(kind);
    entry[67] = 1; // black
    qToLittleEndian(kFree, entry.data() + 68);
    qToLittleEndian(kFree, entry.data() + 72);
    qToLittleEndian(child, entry.data() + 76);
    qToLittleEndian(start, entry.data() + 116);
    qToLittleEndian(size, entry.data() + 120);
    return entry;
}

} // namespace

QByteArray biffRecord(quint16 type, const QByteArray& data) {
    return biffWords({type, quint32(data.size())}, 2) + data;
}

QByteArray biffWords(std::initializer_list<quint32> values, int width) {
    QByteArray bytes;
    for (const quint32 value : values) {
        QByteArray word(width, '\0');
        // Width 2 keeps only the low 16 bits of each value; otherwise the full 32-bit value is
        // written.
        width == 2 ? qToLittleEndian(quint16(value), word.data())
                   : qToLittleEndian(value, word.data());
        bytes += word;
    }
    return bytes;
}

QByteArray compoundFileOf(QByteArray stream) {
    const qsizetype size = std::max<qsizetype>(stream.size(), 4096);
    // The stream is padded with zeros to at least 4096 bytes and then up to whole sectors, while
    // size keeps the larger of the unpadded size and 4096 for the directory entry.
    stream.append(QByteArray((size + kSector - 1) / kSector * kSector - stream.size(), '\0'));
    const quint32 dataSectors = quint32(stream.size() / kSector);
    // The allocation table's own sectors first, then the directory's, then the stream's.
    quint32 fatSectors = 1;
    // Each table sector holds 128 entries, which must cover the table's own sectors, the directory
    // sector and the data sectors: a 4096-byte stream has 8 data sectors, and one table sector
    // already covers 1 + 1 + 8.
    while (fatSectors * (kSector / 4) < fatSectors + 1 + dataSectors)
        ++fatSectors;
    Q_ASSERT(fatSectors <= 109);
    QList<quint32> fat(fatSectors, kFatSector);
    fat.append(kEndOfChain);
    const quint32 firstData = fatSectors + 1;
    // Each data sector but the last points to the next: with 8 data sectors starting at sector 2,
    // the entries read 3 to 9 and then end-of-chain.
    for (quint32 i = 1; i < dataSectors; ++i)
        fat.append(firstData + i);
    fat.append(kEndOfChain);
    fat.resize(fatSectors * (kSector / 4), kFree);

    // The header comes to 8 + 16 + 16 + 36 + 109 × 4 = 512 bytes, exactly one sector, so sector 0
    // follows it directly.
    QByteArray header =
        QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0') +
        biffWords({0x3E, 3, 0xFFFE, 9, 6, 0, 0, 0}, 2) +
        biffWords({0, fatSectors, fatSectors, 0, 4096, kEndOfChain, 0, kEndOfChain, 0}, 4);
    for (quint32 i = 0; i < 109; ++i)
        header += biffWords({i < fatSectors ? i : kFree}, 4);
    QByteArray table;
    for (const quint32 entry : fat)
        table += biffWords({entry}, 4);
    // Four entries fill the single directory sector; the root's child 1 is the Workbook entry, and
    // the two empty entries only pad.
    const QByteArray directory =
        directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0) +
        directoryEntry(QStringLiteral("Workbook"), 2, kFree, firstData, quint32(size)) +
        directoryEntry({}, 0, kFree, kEndOfChain, 0).repeated(2);
    return header + table + directory + stream;
}

QByteArray nestedSheetsStream(int sheets, int cells, SheetOrder order) {
    const QByteArray bofData = biffWords({0x0600, 0x0010}, 2) + QByteArray(12, '\0');
    QByteArray globals = biffRecord(0x0809, biffWords({0x0600, 0x0005}, 2) + QByteArray(12, '\0'));
    QList<qsizetype> entries;
    for (int n = 0; n < sheets; ++n) {
        // Records where this entry's first 4 data bytes lie; they stay zero until the sheet's
        // position is known.
        entries << globals.size() + 4;
        const QByteArray name = QByteArray::number(n + 1);
        globals += biffRecord(0x0085, QByteArray(4, '\0') + QByteArray("\0\0", 2) +
                                          char(name.size()) + '\0' + name);
    }
    globals += biffRecord(0x000A, {});

    // The BOF record of sheet n is 4 bytes after that of sheet n - 1: its data begin with them.
    QByteArray firstRecords;
    for (int n = 0; n < sheets; ++n) {
        const int inner = sheets - 1 - n;
        // Sheet n declares room for the headers of the inner sheets plus bofData, so all sheets
        // end together: with 3 sheets at P, P + 4 and P + 8, sizes 24, 20 and 16 each end at P +
        // 28.
        firstRecords += biffWords({0x0809, quint32(inner * 4 + bofData.size())}, 2);
        const qsizetype place = globals.size() + 4 * n;
        const int entry = order == SheetOrder::OutermostFirst ? n : inner;
        qToLittleEndian(quint32(place), globals.data() + entries[entry]);
    }
    firstRecords += bofData;

    QByteArray rows;
    // Cells fill rows of up to 256, so 600 cells give rows of 256, 256 and 88; zero cells give no
    // row record.
    for (int row = 0, done = 0; done < cells; ++row) {
        const int count = std::min(256, cells - done);
        QByteArray run = biffWords({quint32(row), 0}, 2);
        for (int c = 0; c < count; ++c)
            run += biffWords({0}, 2) + biffWords({quint32(done + c) << 2 | 2}, 4);
        rows += biffRecord(0x00BD, run + biffWords({quint32(count - 1)}, 2));
        done += count;
    }
    return globals + firstRecords + rows + biffRecord(0x000A, {});
}

} // namespace pxu::test
