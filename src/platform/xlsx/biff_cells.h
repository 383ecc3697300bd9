#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

namespace pxu::xlsx {

// A cell of a legacy workbook as the spreadsheet's automation gave it: a text as written, a
// number, "True" or "False", an error (empty), a formula's last value (empty where the file
// holds none). Rows and columns count from 1.
struct BiffCell {
    int row = 0;
    int column = 0;
    QString text;
};

struct BiffSheet {
    QString name;
    QList<BiffCell> cells;
};

// The sheets of a workbook stream of the binary format of 1997 on (BIFF8) and the cells of its
// worksheets, read from its records: only the cells the file holds, whatever the sheet's extent.
// No part of the stream is read as records twice, so that what a file makes the scan hold
// grows with the file, and no file holds more cells than a workbook may (kMaxWorkbookCells).
class BiffCellScan {
public:
    enum class Result { Read, Encrypted, OlderFormat, Damaged };

    Result read(const QByteArray& stream);
    // What is damaged, after Result::Damaged.
    QString problem() const { return m_problem; }
    // In the workbook's order; chart and macro sheets hold no cells.
    const QList<BiffSheet>& sheets() const { return m_sheets; }
    QList<BiffSheet> takeSheets() { return std::exchange(m_sheets, {}); }
    // What the last read() took from the stream: records, and cells of the worksheets.
    qsizetype recordsRead() const { return m_recordsRead; }
    qsizetype cellsRead() const { return m_cellsRead; }

private:
    struct SheetEntry {
        QString name;
        quint32 position = 0;
        bool worksheet = false;
    };

    Result readGlobals(const QByteArray& stream, QList<SheetEntry>& entries);
    bool readSheet(const QByteArray& stream, const SheetEntry& entry);
    Result damaged(const QString& why);

    // The parts of the stream read as records so far, by where each begins: where it ends and
    // the sheet it belongs to (none for the workbook's own records).
    struct ReadPart {
        qsizetype end = 0;
        QString sheet;
    };
    std::map<qsizetype, ReadPart> m_readParts;
    qsizetype m_recordsRead = 0;
    qsizetype m_cellsRead = 0;
    QList<BiffSheet> m_sheets;
    QStringList m_sharedStrings;
    QString m_problem;
};

} // namespace pxu::xlsx
