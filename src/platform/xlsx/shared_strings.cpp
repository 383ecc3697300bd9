#include "shared_strings.h"

#include "string_item.h"
#include "worksheet.h"
#include "xml_part.h"

#include <QXmlStreamReader>

namespace pxu::xlsx {

std::optional<QStringList> parseSharedStrings(const QByteArray& xml, QString* error) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    if (enterRoot(reader, QLatin1StringView("sst"))) {
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("si")) {
                reader.skipCurrentElement();
                continue;
            }
            // A text no cell names is held for nothing; more than cells can name, for no
            // workbook.
            if (strings.size() == kMaxWorkbookCells) {
                reader.raiseError(QStringLiteral("the workbook holds more than %1 shared strings")
                                      .arg(kMaxWorkbookCells));
                break;
            }
            strings.append(readStringItem(reader));
        }
    }
    return partResult(reader, std::move(strings), error);
}

} // namespace pxu::xlsx
