// Opens a signal list whose sheet reaches the last cell of its format (two texts, the second
// at IV65536 in .xls, at XFD1048576 in .xlsx) beside one whose two texts lie side by side.
// Time and memory follow the cells a file holds, not the sheet's extent, when each pair's
// ratio is near 1. So with an .xls of 1000 sheets that lie one inside the other, all going on
// into one set of 10952 cells, which is refused, beside an .xls of one sheet of those cells:
// the refused file costs what reading the one sheet does, not a thousand times that. And with
// .xlsx files of 1000 and 16000 sheets. Memory is
// the peak above the program's own of one more open in a child process (this program with
// --child).
#include "child_peak_memory.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/workbook_writer.h"
#include "platform/xlsx/zip_writer.h"
#include "ratio_reporter.h"
#include "support/biff_stream.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <tuple>

#include <benchmark/benchmark.h>

using namespace pxu;

namespace {

constexpr char kPeak[] = "peak_KiB";

QString xlsFile(const char* name) {
    return QStringLiteral(PXU_XLS_FIXTURES "/") + QLatin1String(name);
}

// The .xlsx twins, written once.
QString xlsxFile(int row, int column) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("%1-%2.xlsx").arg(row).arg(column));
    if (!QFile::exists(path)) {
        xlsx::WorkbookWriter writer;
        writer.addSheet(QStringLiteral("dcEnums"))
            .text(1, 1, QStringLiteral("name"))
            .text(row, column, QStringLiteral("last cell"));
        if (!writer.save(path))
            qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

// Written once: sheets in one another (one sheet: an .xls as any other).
QString nestedSheetsFile(int sheets, int cells) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("%1-%2.xls").arg(sheets).arg(cells));
    QFile file(path);
    if (!file.exists() && (!file.open(QIODevice::WriteOnly) ||
                           file.write(test::compoundFileOf(test::nestedSheetsStream(
                               sheets, cells, test::SheetOrder::OutermostFirst))) < 0))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Written once: sheets each in a part of its own, their relations listed last first; time
// follows the number of sheets when the pair's ratio is near 16.
QString manySheetsFile(int sheets) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("%1-sheets.xlsx").arg(sheets));
    if (QFile::exists(path))
        return path;
    QByteArray book = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships\"><sheets>";
    QByteArray relations = "<Relationships>";
    QList<QPair<QString, QByteArray>> parts;
    for (int n = 1; n <= sheets; ++n) {
        const QByteArray number = QByteArray::number(n);
        relations += "<Relationship Id=\"rId" + QByteArray::number(sheets + 1 - n) +
                     "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/worksheet\" Target=\"worksheets/sheet" +
                     QByteArray::number(sheets + 1 - n) + ".xml\"/>";
        book += "<sheet name=\"s" + number + "\" r:id=\"rId" + number + "\"/>";
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), "<worksheet/>"});
    }
    parts.append({QStringLiteral("xl/workbook.xml"), book + "</sheets></workbook>"});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), relations + "</Relationships>"});
    if (!xlsx::writeZip(path, parts, nullptr))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The workbook read, its first sheet holding that many cells; refused for none (-1).
void openWorkbook(benchmark::State& state, const QString& path, int cells) {
    if (!QFile::exists(path)) {
        state.SkipWithError("no such workbook: the build's python3 lacks xlwt");
        return;
    }
    for (auto _ : state) {
        xlsx::Workbook workbook;
        const bool read = workbook.open(path);
        if (read != (cells >= 0) ||
            (read && workbook.sheet(workbook.sheetNames().front())->cellCount() != cells))
            state.SkipWithError(read ? "the workbook was not read as it should"
                                     : "the workbook was not refused");
    }
    if (const auto bytes = bench::childPeakAboveOwn(QCoreApplication::applicationFilePath(),
                                                    {QStringLiteral("--child"), path}, path))
        state.counters[kPeak] = double(*bytes) / 1024;
    else
        state.SkipWithError("the child process failed");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        // Read or refused: the timed runs tell which it should be.
        xlsx::Workbook workbook;
        workbook.open(QFile::decodeName(argv[2]));
        return 0;
    }
    QCoreApplication app(argc, argv);
    const std::vector<std::tuple<const char*, QString, int>> files{
        {"open/xls/next cell", xlsFile("next_cell.xls"), 2},
        {"open/xls/last cell", xlsFile("last_cell.xls"), 2},
        {"open/xlsx/next cell", xlsxFile(1, 2), 2},
        {"open/xlsx/last cell", xlsxFile(1048576, 16384), 2},
        {"open/xls/one sheet", nestedSheetsFile(1, 10952), 10952},
        {"open/xls/nested sheets", nestedSheetsFile(1000, 10952), -1},
        {"open/xlsx/1000 sheets", manySheetsFile(1000), 0},
        {"open/xlsx/16000 sheets", manySheetsFile(16000), 0},
    };
    for (const auto& [name, path, cells] : files)
        benchmark::RegisterBenchmark(name, openWorkbook, path, cells)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    bench::RatioReporter reporter({{"open/xls/next cell", "open/xls/last cell"},
                                   {"open/xlsx/next cell", "open/xlsx/last cell"},
                                   {"open/xls/one sheet", "open/xls/nested sheets"},
                                   {"open/xlsx/1000 sheets", "open/xlsx/16000 sheets"}});
    reporter.addCounter(kPeak, "peak memory above the program's own, KiB");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
