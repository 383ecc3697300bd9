/*
 * Reads the worksheets of an .xlsx package opened from a path. The workbook part is found through
 * the package's root relations. Then its sheet list and relations are parsed, the shared strings
 * too if a relation names them, and each worksheet part in sheet-list order. Every part goes
 * through readPart, which leaves in problem either the zip error or the part's name with the
 * parser's reason; read turns any such failure into one "is damaged" message. Sheets are appended
 * as they are read, so those read before a failure stay in the caller's vector.
 */
#include "xlsx_reader.h"

#include "package_relations.h"
#include "shared_strings.h"
#include "sheet_list.h"
#include "worksheet_reader.h"
#include "zip_archive.h"

#include <QDir>
#include <QHash>

namespace pxu::xlsx {

namespace {

// A part read and parsed; on failure problem says which part and why.
template <typename Parse>
auto readPart(ZipArchive& zip, const QString& part, QString& problem, Parse parse)
    -> decltype(parse(QByteArray(), &problem)) {
    // The return type is whatever parse returns, so parse must yield an optional; a missing or
    // unreadable entry gives nullopt with the zip's own error.
    const std::optional<QByteArray> xml = zip.read(part);
    if (!xml) {
        problem = zip.lastError();
        return std::nullopt;
    }
    QString why;
    auto parsed = parse(*xml, &why);
    if (!parsed)
        problem = part + QStringLiteral(", ") + why;
    return parsed;
}

// The package's relations name the workbook part; packages without them keep it in the
// usual place.
QString workbookPartOf(ZipArchive& zip, QString& problem) {
    const QString rootRelations = relationsPartOf(QString());
    if (!zip.contains(rootRelations))
        return QStringLiteral("xl/workbook.xml");
    const auto relations =
        readPart(zip, rootRelations, problem, [](const QByteArray& xml, QString* error) {
            return parseRelations(xml, QString(), error);
        });
    // An empty name is the failure signal that read() tests, with problem already set by readPart.
    if (!relations)
        return {};
    const Relation* document = findRelation(*relations, QStringLiteral("officeDocument"));
    return document ? document->target : QStringLiteral("xl/workbook.xml");
}

} // namespace

bool XlsxReader::read(const QString& path, std::vector<Worksheet>& sheets) {
    const QString name = QDir::toNativeSeparators(path);
    auto damaged = [&](const QString& why) {
        // Both values go into one arg call, so a %2 inside the path is not replaced by the reason.
        m_error = QStringLiteral("\"%1\" is damaged: %2").arg(name, why);
        return false;
    };
    ZipArchive zip;
    if (!zip.open(path))
        return damaged(zip.lastError());
    QString problem;
    const QString workbookPart = workbookPartOf(zip, problem);
    if (workbookPart.isEmpty())
        return damaged(problem);
    if (!zip.contains(workbookPart)) {
        m_error =
            QStringLiteral("\"%1\" is not an .xlsx workbook: it holds no workbook.").arg(name);
        return false;
    }
    if (!readSheets(zip, workbookPart, sheets, problem))
        return damaged(problem);
    return true;
}

bool XlsxReader::readSheets(ZipArchive& zip, const QString& workbookPart,
                            std::vector<Worksheet>& sheets, QString& problem) {
    // Relations are read only when the sheet list was, so the one check below covers both, with
    // problem set by whichever failed.
    const auto list = readPart(zip, workbookPart, problem, parseSheetList);
    const auto relations = list ? readPart(zip, relationsPartOf(workbookPart), problem,
                                           [&](const QByteArray& xml, QString* error) {
                                               return parseRelations(xml, workbookPart, error);
                                           })
                                : std::nullopt;
    if (!relations)
        return false;

    QStringList sharedStrings;
    if (const Relation* strings = findRelation(*relations, QStringLiteral("sharedStrings"))) {
        const auto parsed = readPart(zip, strings->target, problem, parseSharedStrings);
        if (!parsed)
            return false;
        sharedStrings = *parsed;
    }

    const DateSystem dates = list->date1904 ? DateSystem::From1904 : DateSystem::From1900;
    // The first relation of each id.
    QHash<QString, const Relation*> byId;
    // Walked from the back, later inserts overwrite earlier ones: with rId2 at positions 1 and 4,
    // position 4 goes in first and position 1 replaces it.
    for (auto r = relations->crbegin(); r != relations->crend(); ++r)
        byId.insert(r->id, &*r);
    // Cells already read, so each worksheet gets only what remains of kMaxWorkbookCells: after
    // sheets of 300 and 200 cells, the third may hold kMaxWorkbookCells - 500.
    qsizetype cells = 0;
    for (const SheetEntry& entry : list->sheets) {
        Worksheet sheet(entry.name);
        const Relation* relation = byId.value(entry.relationId);
        if (!relation) {
            problem = QStringLiteral("sheet \"%1\" has no part").arg(entry.name);
            return false;
        }
        // Chart and dialog sheets hold no cells.
        const bool read =
            !relation->type.endsWith(QLatin1String("/worksheet")) ||
            readPart(zip, relation->target, problem, [&](const QByteArray& xml, QString* error) {
                return readWorksheet(xml, {sharedStrings, dates, kMaxWorkbookCells - cells}, sheet,
                                     error)
                           ? std::optional(true)
                           : std::nullopt;
            });
        if (!read)
            return false;
        cells += sheet.cellCount();
        sheets.push_back(std::move(sheet));
    }
    return true;
}

} // namespace pxu::xlsx
