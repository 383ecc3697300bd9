#pragma once

#include "iso_date.h"
#include "worksheet.h"

#include <QByteArray>
#include <QStringList>

namespace pxu::xlsx {

// What a worksheet part is read with: the workbook's shared strings and date system, and how
// many cells the sheet may hold.
struct SheetContext {
    const QStringList& sharedStrings;
    DateSystem dates = DateSystem::From1900;
    qsizetype maxCells = kMaxWorkbookCells;
};

// Fills sheet from its worksheet part; false with *error set when the XML is broken, the
// sheet holds more cells than it may, or a cell holds what no workbook can (a reference
// beyond the sheet, a shared string that does not exist, a number or date that is none).
bool readWorksheet(const QByteArray& xml, const SheetContext& context, Worksheet& sheet,
                   QString* error);

} // namespace pxu::xlsx
