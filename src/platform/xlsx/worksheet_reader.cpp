/*
 * Streams a worksheet part's XML into a Worksheet, entering only sheetData, its rows and their
 * cells. The reader keeps the current row and column between calls, so rows and cells without an
 * address follow the one before. Each cell's value is turned into text by its type, with the
 * SheetContext's shared strings and date system, and stored. Any failure raises an error on the
 * XML reader, which ends every loop, and run() reports it through partResult.
 */
#include "worksheet_reader.h"

#include "cell_reference.h"
#include "platform/text/number_text.h"
#include "string_item.h"
#include "xml_part.h"

#include <QXmlStreamReader>
#include <optional>

namespace pxu::xlsx {

namespace {

class SheetReader {
public:
    // Holds references only: the XML's reader, the context and its shared strings, and the sheet
    // must outlive the SheetReader.
    SheetReader(const QByteArray& xml, const SheetContext& context, Worksheet& sheet)
        : m_reader(xml)
        , m_context(context)
        , m_sheet(sheet) {}

    bool run(QString* error) {
        if (enterRoot(m_reader, QLatin1StringView("worksheet")))
            worksheet();
        // The value true only carries success; what counts is whether partResult gives it back for
        // the reader's state.
        return partResult(m_reader, true, error).has_value();
    }

private:
    void worksheet() {
        while (m_reader.readNextStartElement()) {
            if (m_reader.name() != QLatin1String("sheetData")) {
                m_reader.skipCurrentElement();
                continue;
            }
            while (m_reader.readNextStartElement()) {
                if (m_reader.name() == QLatin1String("row"))
                    row();
                else
                    m_reader.skipCurrentElement();
            }
        }
    }

    // Rows and cells may leave out their address; they then follow the one before.
    void row() {
        const QString number = m_reader.attributes().value(QLatin1String("r")).toString();
        // toInt gives 0 for a non-numeric r, which the range check then refuses; after r="5", a
        // row without r becomes 6.
        m_row = number.isEmpty() ? m_row + 1 : number.toInt();
        if (m_row < 1 || m_row > kMaxRow) {
            fail(QStringLiteral("row \"%1\" lies outside a sheet").arg(number));
            return;
        }
        // Reset so that a row's first cell without an address lands in column 1.
        m_column = 0;
        while (m_reader.readNextStartElement()) {
            if (m_reader.name() == QLatin1String("c"))
                cell();
            else
                m_reader.skipCurrentElement();
        }
    }

    void cell() {
        const QXmlStreamAttributes attributes = m_reader.attributes();
        const QString reference = attributes.value(QLatin1String("r")).toString();
        const QString type = attributes.value(QLatin1String("t")).toString();
        if (reference.isEmpty()) {
            if (++m_column > kMaxColumn) {
                fail(QStringLiteral("a cell lies beyond the last column"));
                return;
            }
        } else {
            const std::optional<CellPosition> position = parseCellReference(reference);
            if (!position) {
                fail(QStringLiteral("cell \"%1\" lies outside a sheet").arg(reference));
                return;
            }
            // An addressed cell moves the row too, and the cells without an address after it count
            // on from its column.
            m_row = position->row;
            m_column = position->column;
        }

        std::optional<QString> value;
        std::optional<QString> inlineText;
        while (m_reader.readNextStartElement()) {
            if (m_reader.name() == QLatin1String("v"))
                value = m_reader.readElementText();
            else if (m_reader.name() == QLatin1String("is"))
                inlineText = readStringItem(m_reader);
            else
                m_reader.skipCurrentElement(); // the formula: its value is the last calculated
        }
        // Cells without a value (only formatted, or a formula never calculated) are left out;
        // so are number cells whose value is empty, as formulas saved uncalculated have it.
        const bool isInline = type == QLatin1String("inlineStr");
        const bool isNumber = type.isEmpty() || type == QLatin1String("n");
        // An inline string needs its is element and any other type its v element; a number whose v
        // is blank is skipped as well.
        if (isInline ? !inlineText : (!value || (isNumber && value->trimmed().isEmpty())))
            return;
        const QString text = isInline ? *inlineText : valueText(type, *value);
        // valueText or readStringItem may have raised an error and given an empty text; nothing is
        // stored then.
        if (m_reader.hasError())
            return;
        m_sheet.setCell(m_row, m_column, text);
        // cellCount counts only stored, non-empty texts and is checked after storing, so reading
        // ends on the first cell beyond maxCells.
        if (m_sheet.cellCount() > m_context.maxCells)
            fail(QStringLiteral("the workbook's sheets hold more than %1 cells")
                     .arg(kMaxWorkbookCells));
    }

    QString valueText(const QString& type, const QString& value) {
        const QString here = cellReference(m_row, m_column);
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // The index must fall inside the list: with three shared strings, "0" to "2" are valid
            // and "3" fails.
            if (!ok || index < 0 || index >= m_context.sharedStrings.size())
                return fail(
                    QStringLiteral("cell %1 names shared string \"%2\", which does not exist")
                        .arg(here, value));
            return m_context.sharedStrings[index];
        }
        if (type == QLatin1String("b")) {
            if (value == QLatin1String("1") || value == QLatin1String("true"))
                return QStringLiteral("True");
            if (value == QLatin1String("0") || value == QLatin1String("false"))
                return QStringLiteral("False");
            return fail(
                QStringLiteral("cell %1 holds \"%2\", which is no Boolean").arg(here, value));
        }
        // Error cells read as empty, which setCell does not store but counts in the used range.
        if (type == QLatin1String("e"))
            return {};
        if (type == QLatin1String("str"))
            return decodeEscapes(value);
        if (type == QLatin1String("d")) {
            // The number a date cell of any other writer holds; a date before the first
            // day of the workbook's dates has none and reads as written.
            const std::optional<IsoDate> date = parseIsoDate(QStringView(value).trimmed());
            if (!date)
                return fail(
                    QStringLiteral("cell %1 holds \"%2\", which is no date").arg(here, value));
            const std::optional<double> serial = serialNumber(*date, m_context.dates);
            // With the 1900 system, "2024-03-15T10:30" gives 45366.4375; a date before the first
            // day keeps its text unchanged.
            return serial ? numberText(*serial) : value;
        }
        if (!type.isEmpty() && type != QLatin1String("n"))
            return fail(QStringLiteral("cell %1 has the unknown type \"%2\"").arg(here, type));
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok)
            return fail(
                QStringLiteral("cell %1 holds \"%2\", which is no number").arg(here, value));
        return numberText(number);
    }

    // Ends the reading: the reader then tells where.
    QString fail(const QString& what) {
        // Once raised, readNextStartElement gives false at every level, so the nested loops unwind
        // without reading further.
        m_reader.raiseError(what);
        return {};
    }

    QXmlStreamReader m_reader;
    const SheetContext& m_context;
    Worksheet& m_sheet;
    int m_row = 0;
    int m_column = 0;
};

} // namespace

bool readWorksheet(const QByteArray& xml, const SheetContext& context, Worksheet& sheet,
                   QString* error) {
    return SheetReader(xml, context, sheet).run(error);
}

} // namespace pxu::xlsx
