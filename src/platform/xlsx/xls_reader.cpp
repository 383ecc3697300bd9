/*
 * Turns a legacy binary workbook held in memory into worksheets. The bytes are first tested for a
 * pre-1997 workbook, then opened as a compound file, whose streams tell apart encrypted, older,
 * foreign and readable files; BiffCellScan then reads the Workbook stream. Sheets are appended to
 * the caller's vector only after the whole scan succeeds, so a failed read leaves the vector
 * unchanged. Every failure goes through fail, which puts the quoted file name in front.
 */
#include "xls_reader.h"

#include "biff_cells.h"
#include "biff_records.h"
#include "compound_file.h"

#include <QDir>

namespace pxu::xlsx {

namespace {

const QString kEncrypted = QStringLiteral("is encrypted: save it without a password.");
const QString kOlderFormat = QStringLiteral("is a workbook of the binary format before 1997 (BIFF5 "
                                            "or older), which cannot be read: save it as .xlsx.");

} // namespace

bool XlsReader::read(const QString& path, const QByteArray& bytes, std::vector<Worksheet>& sheets) {
    // Set before any check, as fail quotes it in every message.
    m_name = QDir::toNativeSeparators(path);
    if (beginsAsOlderWorkbook(bytes))
        return fail(kOlderFormat);
    CompoundFile file;
    if (!file.open(bytes))
        return fail(QStringLiteral("is damaged: ") + file.error());
    // An encrypted .xlsx is a compound file around the encrypted package.
    if (file.contains(QStringLiteral("EncryptedPackage")))
        return fail(kEncrypted);
    // A compound file with only a Book stream is taken as an older-format workbook; one with
    // neither stream is no workbook at all.
    if (!file.contains(QStringLiteral("Workbook"))) {
        if (file.contains(QStringLiteral("Book")))
            return fail(kOlderFormat);
        return fail(QStringLiteral("is not an .xls workbook: it holds no workbook."));
    }
    const std::optional<QByteArray> stream = file.stream(QStringLiteral("Workbook"));
    if (!stream)
        return fail(QStringLiteral("is damaged: ") + file.error());

    BiffCellScan values;
    switch (values.read(*stream)) {
    case BiffCellScan::Result::Read:
        break;
    case BiffCellScan::Result::Encrypted:
        return fail(kEncrypted);
    case BiffCellScan::Result::OlderFormat:
        return fail(kOlderFormat);
    case BiffCellScan::Result::Damaged:
        return fail(QStringLiteral("is damaged: ") + values.problem());
    }
    // Each sheet's cells let go as soon as they are in the sheet, so that they are not held
    // twice over.
    QList<BiffSheet> scanned = values.takeSheets();
    for (BiffSheet& from : scanned) {
        Worksheet sheet(from.name);
        for (const BiffCell& cell : std::exchange(from.cells, {}))
            sheet.setCell(cell.row, cell.column, cell.text);
        sheets.push_back(std::move(sheet));
    }
    return true;
}

bool XlsReader::fail(const QString& why) {
    // Example: m_name C:\book.xls with kEncrypted gives "C:\book.xls" is encrypted: save it
    // without a password.
    m_error = QStringLiteral("\"%1\" ").arg(m_name) + why;
    return false;
}

} // namespace pxu::xlsx
