/*
 * Tests of the builder's signal-list import. Each test makes an OpenBuilder, which brings a copy
 * of the sample plant to the program's schema and shows the builder on its folder. The test then
 * answers the file dialog, clicks the scan, and checks the logged message lines, the boxes and
 * file requests the scripted dialogs recorded, and the saved version or the working copy, dumped
 * or queried. init resets two globals before each test. The memory test lowers the address-space
 * limit around the click only.
 */
#include "core/globals.h"
#include "dc_fixture.h"
#include "dcbuilder/dc_builder.h"
#include "dcbuilder/dc_builder_form.h"
#include "platform/xlsx/workbook_writer.h"
#include "sample_versions.h"
#include "support/biff_stream.h"
#include "support/screenshot.h"
#include "support/scripted_dialogs.h"
#include "support/xlwt_workbooks.h"

#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QtTest>

#include <sys/resource.h>

using namespace pxu;
using namespace pxu::test;

namespace {

// Paths of the sample list as .xlsx and as .xls, fixed when the test is built.
const QString kSampleList = QStringLiteral(PXU_SAMPLE_SIGNAL_LIST);
const QString kSampleListXls = QStringLiteral(PXU_SAMPLE_SIGNAL_LIST_XLS);

// Empty without xlwt; the rows that use one are skipped then.
QByteArray xlsFixture(const char* name) {
    // Without xlwt no file is read, so a missing fixture does not stop the data function; the test
    // skips the row instead.
    if (!PXU_HAVE_XLWT)
        return {};
    QFile file(QStringLiteral(PXU_XLS_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// The lines from the first one that is the text up to the next " ".
QStringList section(const QStringList& lines, const QString& first, qsizetype from = 0) {
    // indexOf compares whole lines, so first must equal a line exactly: lines {"a", "b", " ", "c"}
    // with first "a" give {"a", "b"}.
    const qsizetype start = lines.indexOf(first, from);
    if (start < 0)
        return {};
    const qsizetype end = lines.indexOf(QStringLiteral(" "), start);
    return lines.mid(start, end - start);
}

// The address space of this process limited to what it takes now and some more, for as long as
// the limit lives: allocations beyond it fail as on a machine whose memory has run out.
class MemoryLimit {
public:
    explicit MemoryLimit(rlim_t more) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(status.fileName()));
        rlim_t size = 0;
        // VmSize is given in kB: "VmSize:  123456 kB" gives 123456 * 1024 bytes.
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                size = rlim_t(line.mid(7).trimmed().split(' ').front().toULongLong()) * 1024;
        }
        // The old soft and hard limits are kept for the destructor; the new limit lowers the soft
        // one only and keeps the hard one.
        getrlimit(RLIMIT_AS, &m_before);
        const rlimit limit{size + more, m_before.rlim_max};
        // A size of 0 means no VmSize line was read, and a limit of just more would be below what
        // the process already maps, so the test stops.
        if (size == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            qFatal("cannot limit the address space");
    }
    // Puts the old limits back when the scope ends, so what follows runs without the cap.
    ~MemoryLimit() { setrlimit(RLIMIT_AS, &m_before); }
    // Copying is deleted so that one object alone puts the old limits back.
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

private:
    rlimit m_before{};
};

// A builder open on a copy of the sample plant, already on the program's schema: an
// unchanged working copy.
struct OpenBuilder {
    // Members are made in this order and destroyed in reverse, so the dialogs that record the
    // builder's boxes exist for the builder's whole life.
    ScriptedDialogs dialogs;
    DcFixture fixture;
    DcBuilder builder;

    OpenBuilder() {
        // The schema update runs first and its dialogs are cleared, so the checks of boxes and
        // file requests count only the builder's own.
        currentSampleVersions(fixture, dialogs);
        builder.g_show(fixture.folder());
    }
    // Unloaded in the body, while the fixture and its folder still exist; the members go only
    // after it.
    ~OpenBuilder() { builder.unload(); }
    QString version(int n) const { return fixture.path(DcFixture::versionName(n)); }
    // A file of that content in the plant's folder.
    QString file(const QString& name, const QByteArray& content) {
        // Overwrites a file of that name; a failed open or write stops the test.
        const QString path = fixture.path(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0)
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The file chosen in the file dialog, imported.
    void import(const std::optional<QString>& file) {
        // std::nullopt answers the file dialog as cancelled.
        dialogs.answerFile(file);
        builder.cmdScanSignalList_Click();
    }
};

} // namespace

class ScanSignalListTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void sampleSignalListIsImportedAsANewVersion();
    void sampleSignalListSavedAsXlsImportsToTheSameDatabase();
    void cancelledFileDialogDoesNothing();
    void nothingImportedSavesNoVersion_data();
    void nothingImportedSavesNoVersion();
    void missingAlarmSheetLeavesTheAlarmsAsTheyWere();
    void memoryRunningOutWhileReadingRefusesTheList_data();
    void memoryRunningOutWhileReadingRefusesTheList();
};

// Runs before each test function, so no test sees the values another one set in these globals.
void ScanSignalListTest::init() {
    g_baseAdrDC = 0xC0000;
    g_debugMode = g_developMode = false;
}

void ScanSignalListTest::sampleSignalListIsImportedAsANewVersion() {
    OpenBuilder open;
    DcBuilder& builder = open.builder;
    // The scan page is chosen first; the frame shown is checked below.
    builder.tabAction_Click(tabScan);
    open.import(kSampleList);

    QCOMPARE(open.dialogs.fileRequests().size(), 1);
    const FileRequest& request = open.dialogs.fileRequests()[0];
    QCOMPARE(request.caption, QStringLiteral("Choose Signal-List"));
    QCOMPARE(request.filter, QStringLiteral("*.xls* (*.xls*)"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("xlsx"));
    QCOMPARE(request.startDir, open.fixture.folder());
    QVERIFY(open.dialogs.shown().isEmpty()); // every alarm reference resolves
    QVERIFY(open.dialogs.errorReports().isEmpty());

    const QStringList lines = builder.messages().lines();
    // The header line: the title, 65 dashes and a space; the rest of it is not checked.
    QVERIFY(lines[0].startsWith("SCAN SIGNAL LIST " + QString(65, u'-') + ' '));
    QCOMPARE(lines[1], "Scan Signal-List " + kSampleList);
    QCOMPARE(lines[2], "   Open Excel " + kSampleList);
    QCOMPARE(lines[3], QStringLiteral("   Scan Sheet dcEnums"));
    QVERIFY(lines.contains("         unit is not in datacontainer."));
    // Each block runs from its count line to the next " " line, so an extra or missing name in
    // either direction fails the comparison.
    QCOMPARE(section(lines, "      Number of scanned signals: 206"),
             (QStringList{"      Number of scanned signals: 206",
                          "      Check for signals in datacontainer that are not in signal-list",
                          "         GLB_ALARM_COUNT is not in signal-list",
                          "         GLB_DEFAULT is not in signal-list",
                          "         PAR_DEFAULT is not in signal-list",
                          "         PAR_TIME_ZONE is not in signal-list",
                          "      Check for signals in signal-list that are not in datacontainer",
                          "         ENG_OIL_MIST_LIMIT is not in DC",
                          "         GLB_BEARING_TEMP_MAX is not in DC"}));
    QCOMPARE(section(lines, "      Number of scanned signals: 39"),
             (QStringList{"      Number of scanned signals: 39",
                          "      Check for signals in datacontainer that are not in signal-list",
                          "         ALM_DEFAULT is not in signal-list",
                          "         ALM_HORN is not in signal-list",
                          "      Check for signals in signal-list that are not in datacontainer",
                          "         ALM_OIL_MIST_HIGH is not in DC"}));
    QVERIFY(lines.filter("Update-Error").isEmpty());
    QVERIFY(lines.contains("   Update id's in alarmEnums-table"));
    // The line before the last names the saved version, 002, as only 001 existed; the last line
    // starts with 82 dashes.
    QCOMPARE(lines[lines.size() - 2],
             QStringLiteral("Result saved in new DC-Version DORN Update Tool-PXU-DC-002.mdb"));
    QVERIFY(lines.constLast().startsWith(QString(82, u'-') + ' '));

    // Saved at once; the work goes on in a fresh working copy of the new version.
    const QString saved = open.version(2);
    QCOMPARE(builder.newestDcFile(), saved);
    QVERIFY(builder.tempDcExists());
    QVERIFY(!builder.dcChanged());
    // Columns joined with spaces, so one query compares the value, write access level and change
    // code of three names; ORDER BY fixes the order.
    QCOMPARE(queryColumn(saved, "SELECT name || ' ' || value || ' ' || writeAccessLevel || ' ' || "
                                "\"upDate\" FROM dcEnums WHERE name IN ('PAR_RATED_SPEED', "
                                "'ENG_SPEED_GAIN_P', 'PAR_TIME_ZONE') ORDER BY name"),
             (QVariantList{"ENG_SPEED_GAIN_P 737 9 1", "PAR_RATED_SPEED 750 7 1",
                           "PAR_TIME_ZONE 294 7 2"}));
    // The list names the delay that the database held by id only; the index step finds
    // the id again.
    QCOMPARE(queryColumn(saved, "SELECT maxValue || ' ' || onOffDelayId || ' ' || "
                                "onOffDelayIdName || ' ' || signalIndexName FROM alarmEnums "
                                "WHERE name IN ('ALM_LUB_OIL_TEMP_HIGH', "
                                "'ALM_CYL_EXH_TEMP_HIGH_01') ORDER BY name"),
             (QVariantList{"480 4 ALM_DLY_10S GLB_CYL_EXH_TEMP_01",
                           "70 4 ALM_DLY_10S GLB_LUB_OIL_TEMP"}));

    DcBuilderForm* form = builder.form();
    QVERIFY(form);
    // The frame shown after the import is still the scan page chosen above, at index tabScan - 1.
    QCOMPARE(form->frames->currentIndex(), tabScan - 1);
    QVERIFY(form->cmdScanSignalList->isEnabled());
    // Saves a picture of the form; only a non-empty path is checked.
    QVERIFY(!saveScreenshot(*form, QStringLiteral("dc_builder_signal_list")).isEmpty());
}

void ScanSignalListTest::sampleSignalListSavedAsXlsImportsToTheSameDatabase() {
    PXU_SKIP_WITHOUT_XLWT();
    // The rows of the two tables an import saved, and what it logged but the file's name.
    auto imported = [](const QString& list) {
        // Each import opens its own builder and fixture, so both lists start from the same 001.
        OpenBuilder open;
        open.import(list);
        const QStringList lines = open.builder.messages().lines();
        // Only the dcEnums and alarmEnums rows of the dump are kept; the log drops its first and
        // last lines and the list's path becomes <list>, so the two runs compare line for line.
        return std::pair(dumpDatabase(open.version(2))
                             .split(u'\n')
                             .filter(QRegularExpression(QStringLiteral("^(dc|alarm)Enums:"))),
                         lines.mid(1, lines.size() - 2).replaceInStrings(list, "<list>"));
    };
    const auto [xlsxRows, xlsxLog] = imported(kSampleList);
    const auto [xlsRows, xlsLog] = imported(kSampleListXls);
    // Exactly one version saved in the .xls run, so two logs of failed imports cannot pass as
    // equal.
    QCOMPARE(xlsLog.filter("Result saved in new DC-Version").size(), 1);
    QCOMPARE(xlsLog, xlsxLog);
    // Not empty, so two empty dumps cannot compare equal.
    QVERIFY(!xlsRows.isEmpty());
    QCOMPARE(xlsRows, xlsxRows);
}

void ScanSignalListTest::cancelledFileDialogDoesNothing() {
    OpenBuilder open;
    // Dumped before and after to show the working copy untouched, not just that no 002 appears.
    const QString before = dumpDatabase(open.builder.tempDcFile());
    open.import(std::nullopt);
    QCOMPARE(open.dialogs.fileRequests().size(), 1);
    QVERIFY(open.builder.messages().lines().isEmpty());
    QCOMPARE(dumpDatabase(open.builder.tempDcFile()), before);
    QVERIFY(!QFile::exists(open.version(2)));
}

void ScanSignalListTest::nothingImportedSavesNoVersion_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // box is the start of the error box's text, with %1 for the file's native path; empty means no
    // box is expected and told holds the log lines instead.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("told");
    xlsx::WorkbookWriter neither;
    neither.addSheet("Revisions").text(1, 1, "Revision");
    // DcEnums differs from dcEnums only in case, and the row below expects that sheet not to open.
    neither.addSheet("DcEnums").text(1, 1, "name");
    // Saved to a temporary folder and read back, so the rows get the bytes of a real .xlsx.
    QTemporaryDir dir;
    QVERIFY(neither.save(dir.filePath("neither.xlsx")));
    QFile file(dir.filePath("neither.xlsx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray workbook = file.readAll();

    QTest::newRow("encrypted .xls workbook")
        << "list.xls" << xlsFixture("encrypted.xls")
        << "\"%1\" is encrypted: save it without a password." << QStringList{};
    const QByteArray legacy = xlsFixture("plain.xls");
    // Half of each file: the workbook is cut in the middle, so the reader finds it broken.
    QTest::newRow("damaged .xls workbook")
        << "list.xls" << legacy.left(legacy.size() / 2) << "\"%1\" is damaged: " << QStringList{};
    QTest::newRow("damaged workbook") << "list.xlsx" << workbook.left(workbook.size() / 2)
                                      << "\"%1\" is damaged: " << QStringList{};
    QTest::newRow("no sheet of either table")
        << "list.xlsx" << workbook << ""
        << QStringList{"   Scan Sheet dcEnums",
                       "   Sheet dcEnums could not be opened",
                       "      Table dcEnums left as it was",
                       "   Scan Sheet alarmEnums",
                       "   Sheet alarmEnums could not be opened",
                       "      Table alarmEnums left as it was"};
}

void ScanSignalListTest::nothingImportedSavesNoVersion() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, box);
    QFETCH(QStringList, told);
    // Only the .xls rows need the xlwt fixtures; the .xlsx rows use the workbook made above.
    if (name.endsWith(QLatin1String(".xls")))
        PXU_SKIP_WITHOUT_XLWT();
    OpenBuilder open;
    const QString list = open.file(name, content);
    const QString before = dumpDatabase(open.builder.tempDcFile());
    open.import(list);

    const QStringList lines = open.builder.messages().lines();
    QCOMPARE(lines.mid(1, 2), (QStringList{"Scan Signal-List " + list, "   Open Excel " + list}));
    if (box.isEmpty()) {
        QVERIFY(open.dialogs.shown().isEmpty());
    } else {
        // The workbook is refused with a box that names the file, and the same line.
        QCOMPARE(open.dialogs.shown().size(), 1);
        const BoxRequest& shown = open.dialogs.shown()[0];
        QCOMPARE(shown.title, QStringLiteral("ERROR"));
        QVERIFY2(shown.text.startsWith(box.arg(QDir::toNativeSeparators(list))),
                 qPrintable(shown.text));
        // With a box, the log must hold exactly the box's text, indented by three spaces.
        told = QStringList{"   " + shown.text};
    }
    QCOMPARE(lines.mid(3, lines.size() - 5), told);
    QCOMPARE(lines[lines.size() - 2], QStringLiteral("   Nothing imported: no new DC-Version"));
    QVERIFY(!QFile::exists(open.version(2)));
    QCOMPARE(dumpDatabase(open.builder.tempDcFile()), before);
    // The view still lets the user exit after the refused import.
    QVERIFY(open.builder.view().exitEnabled);
}

void ScanSignalListTest::missingAlarmSheetLeavesTheAlarmsAsTheyWere() {
    OpenBuilder open;
    xlsx::WorkbookWriter writer;
    // One dcEnums sheet with one row, PAR_RATED_SPEED set to 760, and no alarmEnums sheet.
    writer.addSheet("dcEnums")
        .text(1, 1, "name")
        .text(1, 2, "value")
        .text(2, 1, "PAR_RATED_SPEED")
        .number(2, 2, 760);
    const QString list = open.fixture.path("dc only.xlsx");
    QVERIFY(writer.save(list));
    open.import(list);

    const QStringList lines = open.builder.messages().lines();
    // The alarm block ends with the id update, which still runs though the sheet could not be
    // opened.
    QCOMPARE(section(lines, "   Scan Sheet alarmEnums"),
             (QStringList{"   Scan Sheet alarmEnums", "   Sheet alarmEnums could not be opened",
                          "      Table alarmEnums left as it was",
                          "   Update id's in alarmEnums-table"}));
    const QString saved = open.version(2);
    QCOMPARE(open.builder.newestDcFile(), saved);
    QCOMPARE(queryValue(saved, "SELECT value FROM dcEnums WHERE name = 'PAR_RATED_SPEED'").toInt(),
             760);
    // The alarms keep the change codes of the scan: none is left at 2.
    QCOMPARE(queryColumn(saved, "SELECT DISTINCT \"upDate\" FROM alarmEnums"), QVariantList{1});
    // The count of dcEnums rows left at change code 2 follows from the sample plant and this
    // one-row sheet.
    QCOMPARE(queryValue(saved, "SELECT count(*) FROM dcEnums WHERE \"upDate\" = 2").toInt(), 209);
}

void ScanSignalListTest::memoryRunningOutWhileReadingRefusesTheList_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    // Made by the support helpers as a compound file, so this row needs no xlwt and is never
    // skipped.
    QTest::newRow(".xls") << "large.xls"
                          << compoundFileOf(
                                 nestedSheetsStream(1, 1'000'000, SheetOrder::OutermostFirst));
    QByteArray rows;
    // 4000 rows of 250 cells: 250 * 4000 = 1,000,000 cells.
    const QByteArray row = "<row>" + QByteArray("<c><v>1</v></c>").repeated(250) + "</row>";
    for (int n = 0; n < 4000; ++n)
        rows += row;
    xlsx::WorkbookWriter writer;
    writer.addSheet("dcEnums");
    // setPart puts the raw XML in as the sheet's part, in place of the empty sheet addSheet made.
    writer.setPart("xl/worksheets/sheet1.xml",
                   "<worksheet><sheetData>" + rows + "</sheetData></worksheet>");
    QTemporaryDir dir;
    QVERIFY(writer.save(dir.filePath("large.xlsx")));
    QFile file(dir.filePath("large.xlsx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTest::newRow(".xlsx") << "large.xlsx" << file.readAll();
}

// A list that takes some hundred megabytes to read (a million cells of one sheet) where a few
// dozen are free: the list is refused as it would be on a machine without that memory, and
// the builder goes on.
void ScanSignalListTest::memoryRunningOutWhileReadingRefusesTheList() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    OpenBuilder open;
    const QString list = open.file(name, content);
    const QString before = dumpDatabase(open.builder.tempDcFile());
    open.dialogs.answerFile(list);
    // Hidden while memory is short: painting would wait for threads that cannot be started.
    open.builder.form()->hide();
    {
        // 32 << 20 is 32 MiB above the present address space; the limit lasts only for this block,
        // so only the click runs under it.
        MemoryLimit limit(32 << 20);
        open.builder.cmdScanSignalList_Click();
    }
    // Shown again once the old limit is back.
    open.builder.form()->show();

    // One box with the whole text, and the same text in the log after three spaces.
    QCOMPARE(open.dialogs.shown().size(), 1);
    const QString told = QStringLiteral("Import failed, nothing written to the working copy: "
                                        "\"%1\" is too large or damaged: the memory ran out "
                                        "while it was read")
                             .arg(QDir::toNativeSeparators(list));
    QCOMPARE(open.dialogs.shown()[0].text, told);
    QVERIFY(open.builder.messages().lines().contains(QStringLiteral("   ") + told));
    QVERIFY(!QFile::exists(open.version(2)));
    QCOMPARE(dumpDatabase(open.builder.tempDcFile()), before);

    // The builder goes on: the next list is imported.
    open.import(kSampleList);
    // 002 exists now only through this import, since the refused one saved none.
    QVERIFY(QFile::exists(open.version(2)));
}

QTEST_MAIN(ScanSignalListTest)
#include "scan_signal_list_test.moc"
