/*
 * Reads the workbook part's XML into a SheetList: the date system from workbookPr and, in document
 * order, each sheet's name and relation id. Elements it does not know are skipped whole. One
 * raised error, for too many sheets, ends the reading, and partResult turns the reader's state
 * into the result or *error.
 */
#include "sheet_list.h"

#include "worksheet.h"
#include "xml_part.h"

#include <QXmlStreamReader>

namespace pxu::xlsx {

namespace {

// The relation id is the "id" attribute in the relationships namespace, whatever its
// prefix and whichever of the two namespace names the file uses.
QString relationIdOf(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == QLatin1String("id") &&
            attribute.namespaceUri().endsWith(QLatin1String("relationships")))
            return attribute.value().toString();
    }
    // Empty when no attribute matches, so the entry is still listed without a relation id.
    return {};
}

} // namespace

std::optional<SheetList> parseSheetList(const QByteArray& xml, QString* error) {
    SheetList list;
    QXmlStreamReader reader(xml);
    if (enterRoot(reader, QLatin1StringView("workbook"))) {
        while (reader.readNextStartElement()) {
            // workbookPr is not "sheets", so after its attribute is read it falls through to be
            // skipped below.
            if (reader.name() == QLatin1String("workbookPr")) {
                const QStringView date1904 = reader.attributes().value(QLatin1String("date1904"));
                // Only "1" or "true" select 1904; a missing or other value keeps dates counting
                // from 1900.
                list.date1904 = date1904 == u"1" || date1904 == u"true";
            }
            if (reader.name() != QLatin1String("sheets")) {
                reader.skipCurrentElement();
                continue;
            }
            while (reader.readNextStartElement()) {
                const bool sheet = reader.name() == QLatin1String("sheet");
                // Checked before appending, so the limit is an exact maximum; the raised error
                // also stops the outer loop, since the reader reads no further.
                if (sheet && list.sheets.size() == kMaxWorkbookSheets) {
                    reader.raiseError(QStringLiteral("the workbook lists more than %1 sheets")
                                          .arg(kMaxWorkbookSheets));
                    break;
                }
                if (sheet)
                    list.sheets.append({reader.attributes().value(QLatin1String("name")).toString(),
                                        relationIdOf(reader.attributes())});
                reader.skipCurrentElement();
            }
        }
    }
    return partResult(reader, std::move(list), error);
}

} // namespace pxu::xlsx
