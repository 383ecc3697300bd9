/*
 * Reads the cell values of a BIFF8 workbook stream as texts, sheet by sheet. read first walks the
 * globals substream for the shared string table and each sheet's entry (name, offset, whether it
 * is a worksheet), then reads each worksheet from its offset, keeping other sheets with no cells.
 * m_readParts maps the start of each span already read to its end and sheet name, so a sheet that
 * begins inside one or runs into one is refused as overlapping. Records and cells are counted as
 * they are read, and the cell count is capped.
 */
#include "biff_cells.h"

#include "biff_records.h"
#include "biff_shared_strings.h"
#include "biff_text.h"
#include "cell_reference.h"
#include "platform/text/number_text.h"
#include "worksheet.h"

#include <QScopeGuard>
#include <cstring>
#include <optional>

namespace pxu::xlsx {

namespace {

// The BIFF8 record types the scan acts on; every other type is passed over.
enum RecordType : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRichText = 0x00D6,
    kSharedStrings = 0x00FC,
    kSharedText = 0x00FD,
    kNumber = 0x0203,
    kText = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kBof = 0x0809,
};
// The BOF's version word for BIFF8 and its kind word for the globals substream; a sheet entry's
// kind byte of 0 marks a worksheet.
constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kGlobals = 0x0005;
constexpr quint8 kWorksheet = 0x00;

// A number packed into 30 bits: an integer or the upper half of a double, either of them
// possibly a hundredth of what it holds.
double rkValue(quint32 rk) {
    double value = 0;
    // Bit 1 set: the upper 30 bits are a signed integer, taken with an arithmetic shift, e.g. rk
    // 0x0A gives 10 >> 2 = 2.
    if (rk & 2) {
        value = qint32(rk) >> 2;
    } else {
        // Otherwise the 30 bits, with the two flag bits cleared, are the top 32 bits of an IEEE
        // double whose low 32 bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    // Bit 0 set divides by 100: rk 0x0B is the integer 2, read as 0.02.
    return (rk & 1) ? value / 100 : value;
}

// A record's data and that of the CONTINUE records right after it, which are taken.
QList<QByteArrayView> continued(BiffRecordReader& records, QByteArrayView first) {
    QList<QByteArrayView> data{first};
    // Stops before the first record that is not CONTINUE, leaving it to the caller's next().
    while (records.peekType() == kContinue) {
        const std::optional<BiffRecord> more = records.next();
        if (!more)
            break;
        data.append(more->data);
    }
    return data;
}

} // namespace

BiffCellScan::Result BiffCellScan::read(const QByteArray& stream) {
    // Everything of a previous read is cleared, so one object can read several streams in turn.
    m_sheets.clear();
    m_sharedStrings.clear();
    m_problem.clear();
    m_readParts.clear();
    m_recordsRead = 0;
    m_cellsRead = 0;
    QList<SheetEntry> entries;
    const Result globals = readGlobals(stream, entries);
    // Older format, encrypted or damaged ends the read with no sheets.
    if (globals != Result::Read)
        return globals;
    for (const SheetEntry& entry : entries) {
        // A chart or other sheet that is no worksheet keeps its place in the list, with no cells.
        if (!entry.worksheet) {
            m_sheets.append({entry.name, {}});
            continue;
        }
        // The first damaged sheet ends the whole read; the sheets read before it stay in m_sheets.
        if (!readSheet(stream, entry))
            return Result::Damaged;
    }
    return Result::Read;
}

BiffCellScan::Result BiffCellScan::readGlobals(const QByteArray& stream,
                                               QList<SheetEntry>& entries) {
    BiffRecordReader records(stream, 0);
    // Runs on every return: counts the records and records the globals span from 0 to where
    // reading stopped, with an empty sheet name, which readSheet's overlap text takes to mean the
    // list of sheets.
    const auto counted = qScopeGuard([&] {
        m_recordsRead += records.count();
        m_readParts[0] = {records.offset(), {}};
    });
    const std::optional<BiffRecord> bof = records.next();
    // The first record of the stream tells the format's version; older ones have other
    // records of that kind.
    if (bof && (bof->type == 0x0009 || bof->type == 0x0209 || bof->type == 0x0409))
        return Result::OlderFormat;
    // Besides the type, the BOF needs at least its version and kind words, 4 bytes.
    if (!bof || bof->type != kBof || bof->data.size() < 4)
        return damaged(QStringLiteral("its workbook stream does not begin as a workbook"));
    // A BOF record of the BIFF8 type with another version word is taken as older too.
    if (bof->u16(0) != kBiff8)
        return Result::OlderFormat;
    if (bof->u16(2) != kGlobals)
        return damaged(QStringLiteral("its workbook stream does not begin as a workbook"));

    // The globals' EOF ends the walk; running out of records first is damage.
    while (const std::optional<BiffRecord> record = records.next()) {
        if (record->type == kEof)
            return Result::Read;
        if (record->type == kFilePass)
            return Result::Encrypted;
        // The table may run on over CONTINUE records, which continued takes, so this loop never
        // sees them.
        if (record->type == kSharedStrings) {
            QString problem;
            std::optional<QStringList> texts =
                readSharedStrings(BiffContinuedData(continued(records, record->data)), problem);
            if (!texts)
                return damaged(problem);
            m_sharedStrings = std::move(*texts);
            continue;
        }
        if (record->type != kBoundSheet)
            continue;
        // The entry's stream offset is the word pair at 0, its kind the byte at 5, and its name,
        // with a one-byte length, begins at 6.
        if (record->data.size() < 8)
            return damaged(QStringLiteral("a sheet's entry is cut short"));
        // Checked before appending, so at most kMaxWorkbookSheets entries are kept.
        if (entries.size() == kMaxWorkbookSheets)
            return damaged(QStringLiteral("it lists more than %1 sheets").arg(kMaxWorkbookSheets));
        const std::optional<QString> name =
            BiffContinuedData({record->data}, 6).text(BiffContinuedData::Length::Byte);
        if (!name)
            return damaged(QStringLiteral("a sheet's name is cut short"));
        entries.append({*name, record->u32(0), quint8(record->data[5]) == kWorksheet});
    }
    return damaged(QStringLiteral("its workbook stream ends before the list of its sheets does"));
}

bool BiffCellScan::readSheet(const QByteArray& stream, const SheetEntry& entry) {
    // A sheet that begins within records read before, or runs on into them, would read their
    // cells again: a small file could so hold its cells many times over.
    const qsizetype start = qsizetype(entry.position);
    // after is the first span that starts past start; the one before it starts at or before start
    // and overlaps when it ends past start, e.g. globals read as 0 to 500 and a sheet at 300.
    const auto after = m_readParts.upper_bound(start);
    auto overlap = [&](const QString& other) {
        damaged(other.isEmpty()
                    ? QStringLiteral("sheet \"%1\" overlaps the workbook's list of sheets")
                          .arg(entry.name)
                    : QStringLiteral("sheets \"%1\" and \"%2\" overlap").arg(other, entry.name));
        return false;
    };
    if (after != m_readParts.begin() && std::prev(after)->second.end > start)
        return overlap(std::prev(after)->second.sheet);

    BiffSheet sheet{entry.name, {}};
    // Reading stops at the start of the next span already read, so a sheet that would run into it
    // meets the limit.
    BiffRecordReader records(stream, start,
                             after == m_readParts.end() ? stream.size() : after->first);
    const auto counted = qScopeGuard([&] { m_recordsRead += records.count(); });
    const std::optional<BiffRecord> bof = records.next();
    if (!bof && records.reachedLimit())
        return overlap(after->second.sheet);
    if (!bof || bof->type != kBof) {
        damaged(QStringLiteral("sheet \"%1\" is not where the workbook says").arg(entry.name));
        return false;
    }
    auto cutShort = [&](int row, int column) {
        damaged(QStringLiteral("sheet \"%1\", cell %2 is cut short")
                    .arg(entry.name, cellReference(row + 1, column + 1)));
        return false;
    };
    auto add = [&](int row, int column, const QString& text) {
        sheet.cells.append({row + 1, column + 1, text});
        ++m_cellsRead;
    };

    // Charts embedded in the sheet are streams of their own within it.
    int depth = 1;
    // A formula whose result is a text: the text follows in a record of its own.
    std::optional<BiffCell> textFormula;
    while (depth > 0) {
        // Checked before each record, so one record that adds many cells, a MULRK, can pass the
        // cap before the read stops.
        if (m_cellsRead > kMaxWorkbookCells) {
            damaged(QStringLiteral("its sheets hold more than %1 cells").arg(kMaxWorkbookCells));
            return false;
        }
        const std::optional<BiffRecord> record = records.next();
        if (!record && records.reachedLimit())
            return overlap(after->second.sheet);
        if (!record) {
            damaged(QStringLiteral("sheet \"%1\" is cut short").arg(entry.name));
            return false;
        }
        const BiffRecord& r = *record;
        // BOF and EOF pairs of embedded substreams are counted; the sheet ends at the EOF that
        // brings depth to 0.
        if (r.type == kBof || r.type == kEof) {
            depth += r.type == kBof ? 1 : -1;
            continue;
        }
        // Records within an embedded substream are passed over.
        if (depth > 1)
            continue;
        const qsizetype size = r.data.size();
        // Cell records begin with zero-based row and column words; a shorter record gets 0,0 only
        // to be named in a cut-short text.
        const int row = size >= 4 ? r.u16(0) : 0;
        const int column = size >= 4 ? r.u16(2) : 0;
        switch (r.type) {
        case kNumber:
            // Row, column and format, then the double at 6: 14 bytes.
            if (size < 14)
                return cutShort(row, column);
            add(row, column, numberText(r.f64(6)));
            break;
        case kRk:
            // The packed number sits at 6: 10 bytes.
            if (size < 10)
                return cutShort(row, column);
            add(row, column, numberText(rkValue(r.u32(6))));
            break;
        case kMulRk:
            // Row, first column, then the format and number of each column, last column.
            if (size < 12)
                return cutShort(row, column);
            // Each column takes 6 bytes (format, RK) from offset 4, and 2 bytes stay for the
            // last-column word: size 18 gives cells at 4 and 10, two in all.
            for (qsizetype at = 4, c = column; at + 6 + 2 <= size; at += 6, ++c)
                add(row, int(c), numberText(rkValue(r.u32(at + 2))));
            break;
        case kBoolErr:
            if (size < 8)
                return cutShort(row, column);
            // Byte 7 non-zero marks an error code, kept as an empty text; otherwise byte 6 is the
            // Boolean.
            if (r.data[7] != 0)
                add(row, column, QString()); // an error
            else
                add(row, column, r.data[6] ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        case kFormula:
            // Row, column and format, the 8-byte result at 6, and the bytes up to 20 must be
            // there.
            if (size < 20)
                return cutShort(row, column);
            // The last value: a double, or with its top two bytes all ones the kind of a value
            // that is no number (0 a text, 1 a Boolean, 2 an error, 3 an empty text).
            if (r.u16(12) != 0xFFFF)
                add(row, column, numberText(r.f64(6)));
            else if (r.data[6] == 0)
                textFormula = BiffCell{row, column, {}};
            else if (r.data[6] == 1)
                add(row, column, r.data[8] ? QStringLiteral("True") : QStringLiteral("False"));
            else
                add(row, column, QString());
            break;
        case kSharedText: {
            if (size < 10)
                return cutShort(row, column);
            // The cell's text is its index into the shared string table the globals held.
            const quint32 index = r.u32(6);
            // An index past the table's end is damage, not an empty cell.
            if (index >= quint32(m_sharedStrings.size())) {
                damaged(QStringLiteral("sheet \"%1\", cell %2 names a text that its list of "
                                       "texts does not hold")
                            .arg(entry.name, cellReference(row + 1, column + 1)));
                return false;
            }
            add(row, column, m_sharedStrings[qsizetype(index)]);
            break;
        }
        case kText:
        case kRichText: {
            // Row, column and format, then the text; a rich text's formatting runs follow it.
            const std::optional<QString> text =
                size >= 6 ? BiffContinuedData({r.data}, 6).text(BiffContinuedData::Length::Word)
                          : std::nullopt;
            if (!text)
                return cutShort(row, column);
            add(row, column, *text);
            break;
        }
        case kString: {
            // A STRING with no text formula waiting is passed over; a waiting one is filled once
            // and then cleared.
            if (!textFormula)
                break;
            const std::optional<QString> text =
                BiffContinuedData(continued(records, r.data)).text(BiffContinuedData::Length::Word);
            if (!text)
                return cutShort(textFormula->row, textFormula->column);
            add(textFormula->row, textFormula->column, *text);
            textFormula.reset();
            break;
        }
        default:
            break;
        }
    }
    // The span runs from start to where the sheet's last EOF left the reader, for later sheets'
    // overlap checks.
    m_readParts[start] = {records.offset(), entry.name};
    m_sheets.append(std::move(sheet));
    return true;
}

// Keeps the reason in m_problem and gives the Result, so a caller can return it directly.
BiffCellScan::Result BiffCellScan::damaged(const QString& why) {
    m_problem = why;
    return Result::Damaged;
}

} // namespace pxu::xlsx
