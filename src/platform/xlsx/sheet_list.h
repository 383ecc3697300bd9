#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace pxu::xlsx {

// A sheet as the workbook part lists it: its name and the id of the relation that leads
// to its part.
struct SheetEntry {
    QString name;
    QString relationId;
};

// The sheets of a workbook part in their order, and whether its dates count from 1904.
struct SheetList {
    QList<SheetEntry> sheets;
    bool date1904 = false;
};

// Nothing with *error set when the XML is broken.
std::optional<SheetList> parseSheetList(const QByteArray& xml, QString* error);

} // namespace pxu::xlsx
