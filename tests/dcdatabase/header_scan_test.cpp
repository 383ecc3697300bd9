/*
 * Tests the header-scan job on a fixture database: one full scan and its results, a table of
 * failures that must each leave the database and the header folder exactly as they were, and the
 * sample plant's headers scanned twice. scanAndRebuild runs the whole job inside one DcJob::run
 * and gathers what it reports: the failure text, the count of unresolved references, the
 * software-information outcome, the sink's progress lines and the dialog texts. Results are
 * checked through SQL queries on the database and through text dumps of it, which are compared
 * whole or sorted and filtered by table.
 */
#include "dc_fixture.h"
#include "dcdatabase/header_scan.h"
#include "dcdatabase/special_symbols.h"
#include "scan_fixture.h"
#include "support/scripted_dialogs.h"

#include <QtTest>

using namespace pxu;
using namespace pxu::dc;
using namespace pxu::test;

namespace {

// What one run of scanAndRebuild leaves behind. failure holds what DcJob::run returned. lines and
// boxes are copied after the run has ended, so on a failure they also hold what the job wrote
// before it stopped.
struct Job {
    std::optional<QString> failure;
    int unresolved = 0;
    SwInfoOutcome swInfos;
    QStringList lines;
    QStringList boxes;
};

// The job of "Scan Header-Files": the scan with its rebuilds, then the software information
// and the data-container version.
Job scanAndRebuild(const QString& database) {
    // These live across the whole run. After the run, the sink's lines become job.lines and the
    // dialogs' texts() become job.boxes.
    ScriptedDialogs dialogs;
    RecordingSink sink;
    Job job;
    // The steps run in this order inside one DcJob: the scan with its rebuilds, then the software
    // information read from the folder that holds the database file, then the version. When a step
    // fails, run returns the failure text, and anyFailureRollsTheWholeJobBack expects the database
    // to be untouched.
    job.failure = DcJob::run(database, [&](DcJob& dcJob) {
        job.unresolved = scanHeadersAndRebuild(dcJob, sink);
        SpecialSymbols symbols(dcJob, sink);
        job.swInfos = symbols.setSwInfos(QFileInfo(database).path());
        symbols.setDcVersion();
    });
    job.lines = sink.lines;
    job.boxes = dialogs.texts();
    return job;
}

// Sorting makes a comparison ignore row order. Each dump line begins with its table name, such as
// "dcEnums:", so a ^-anchored filter can pick out one table.
QStringList sortedDump(const QString& database) {
    QStringList lines = dumpDatabase(database).split(u'\n');
    lines.sort();
    return lines;
}

} // namespace

class HeaderScanTest : public QObject {
    Q_OBJECT
private slots:
    void scanRebuildsTheTablesAndTheVersion();
    void anyFailureRollsTheWholeJobBack_data();
    void anyFailureRollsTheWholeJobBack();
    void samplePlantHeadersGiveItsSymbolsUnchanged();
};

// Scans the headers from writeHeaders once. It then checks the dcEnums and alarmEnums rows the
// scan made, that all scanned dcEnums rows share one introduced value, and that dcVersion is 9,
// the value of DAT_DC_VERSION in dataContainer.h.
void HeaderScanTest::scanRebuildsTheTablesAndTheVersion() {
    DcFixture fixture;
    const QString db = fixture.database(QStringLiteral("dc.mdb"), scanSchema());
    writeHeaders(fixture.folder());
    const Job job = scanAndRebuild(db);
    QCOMPARE(job.failure, std::nullopt);
    QCOMPARE(queryValue(db, "SELECT count(*) FROM dcEnums WHERE id >= 0").toInt(), 22 + 17);
    QCOMPARE(queryColumn(db, "SELECT name FROM alarmEnums WHERE id >= 0 ORDER BY id"),
             (QVariantList{"ALM_OVERSPEED", "ALM_OIL_LOW", "ALM_CYL_TEMP"}));
    QCOMPARE(queryColumn(db, "SELECT DISTINCT introduced FROM dcEnums WHERE id >= 0"),
             QVariantList{412});
    QCOMPARE(queryValue(db, "SELECT value FROM dcBinFile WHERE content = 'dcVersion'"),
             QVariant("9"));
    QCOMPARE(job.unresolved, 0);
    QVERIFY(job.swInfos.swVersionFound && job.swInfos.developerNoFound);
    QVERIFY(job.lines.contains(QStringLiteral("   Update id's in alarmEnums-table")));
    QVERIFY(job.lines.contains(QStringLiteral("   Write DC-version 9 into DC")));
}

// Each row makes one failure on a database that a first scan has already filled. changes are text
// replacements in the headers, and the expected failure is compared character for character after
// "<folder>" is replaced.
void HeaderScanTest::anyFailureRollsTheWholeJobBack_data() {
    QTest::addColumn<QList<HeaderChange>>("changes");
    QTest::addColumn<QString>("removed"); // a header file that is missing
    QTest::addColumn<QString>("sql");     // run on the database before the scan
    QTest::addColumn<QString>("failure"); // the folder written "<folder>"
    QTest::addColumn<QStringList>("boxes");

    const QString dc = QStringLiteral("dataContainer.h");
    QTest::newRow("missing library.h") << QList<HeaderChange>() << "library.h"
                                       << ""
                                       << "<folder>/library.h not found" << QStringList();
    QTest::newRow("expression C cannot evaluate")
        << QList<HeaderChange>{{"global.h", "#define MAX_CYL 0x0E", "#define MAX_CYL (0x0E % 0)"}}
        << ""
        << ""
        << "global.h, line 7: '(0x0E % 0)' cannot be evaluated: 14 % 0 divides by zero"
        << QStringList();
    // This is the only row that expects a dialog box. Every other row expects none.
    QTest::newRow("name not scanned before")
        << QList<HeaderChange>{{dc, "ENG_GAIN_P + 10", "ENG_GAIN_X + 10"}} << ""
        << ""
        << "dataContainer.h, line 28: the value of ENG_LIMIT cannot be evaluated: ENG_GAIN_X "
           "is not defined before it"
        << QStringList{"ENG_GAIN_X is not found in DB"};
    QTest::newRow("define without value")
        << QList<HeaderChange>{{dc, "#define DAT_DC_VERSION 9", "#define DAT_DC_VERSION"}} << ""
        << ""
        << "dataContainer.h, line 6: \"#define DAT_DC_VERSION\" defines no value" << QStringList();
    QTest::newRow("enumeration open at the end of a file")
        << QList<HeaderChange>{{"library.h", "} mode_t;\n", ""}} << ""
        << ""
        << "library.h, line 13: the enumeration that begins here is not closed at the end of the "
           "file"
        << QStringList();
    // The replacement removes the file's last scanEnd, the define after it and the closing #endif.
    // This leaves a #define ending in a backslash as the file's last line.
    QTest::newRow("continuation open at the end of a file")
        << QList<HeaderChange>{{"global.h", "// scanEnd\n\n#define NOT_SCANNED (1 & 2)\n#endif\n",
                                "#define OPEN 1 + \\\n"}}
        << ""
        << ""
        << "global.h, line 22: the #define continued here with \"\\\" is not complete at the "
           "end of the file"
        << QStringList();
    QTest::newRow("broken marker pair")
        << QList<HeaderChange>{{dc, "LAST_CYL_PARAMETER", "LAST_CYLINDER_PARAMETER"}} << ""
        << ""
        << "Error in grouping dc-nums \r\nFIRST_CYL_PARAMETER / LAST_CYLINDER_PARAMETER "
           "(dataContainer.h, line 37 / dataContainer.h, line 41)"
        << QStringList();
    QTest::newRow("marker without partner")
        << QList<HeaderChange>{{dc, "   LAST_GLB_DBG_VARIABLE\n", ""}} << ""
        << ""
        << "FIRST_GLB_DBG_VARIABLE (dataContainer.h, line 58): the marker has no partner"
        << QStringList();
    QTest::newRow("array mark on the last symbol")
        << QList<HeaderChange>{{dc, "   LAST_GLB_DBG_VARIABLE\n",
                                "   LAST_GLB_DBG_VARIABLE // 11.2; end * n\n"}}
        << ""
        << ""
        << "LAST_GLB_DBG_VARIABLE (dataContainer.h, line 61): the array is the last symbol, so "
           "its length is not known"
        << QStringList();
    QTest::newRow("a plain enumeration grouped among the alarms")
        << QList<HeaderChange>{{"library.h", "   MODE_INVALID = -1,\n   NUM_MODES = 3",
                                "   MODE_OFF,\n   MODE_ON,\n   MODE_AUTO"}}
        << ""
        << ""
        << "MODE_ON (library.h, line 16) and ALM_OVERSPEED (dataContainer.h, line 68) are both "
           "ALARM with the id 1: the modules could not tell them apart"
        << QStringList();
    QTest::newRow("#error in a branch C takes")
        << QList<HeaderChange>{{dc, "   ENG_NO_FUP,",
                                "#ifndef SIM\n#error not built for the simulator\n#endif\n"
                                "   ENG_NO_FUP,"}}
        << ""
        << ""
        << "dataContainer.h, line 32: \"#error not built for the simulator\" stops the C compiler"
        << QStringList();
    QTest::newRow("a header file that holds no section of the scan")
        << QList<HeaderChange>{{dc, "// scanStart", "// scan start"}} << ""
        << ""
        << "dataContainer.h holds no section of the scan: no line that C reads begins in its "
           "first column with \"// scanStart\""
        << QStringList();
    // The headers alone would scan here. The failure comes from the 'x' that sql writes into
    // dcVersion, so rolling back must also undo both rebuilds that ran before it.
    QTest::newRow("failure after both rebuilds")
        << QList<HeaderChange>{{dc, "ENG_GAIN_I,", "ENG_GAIN_INT,"}} << ""
        << "UPDATE dcBinFile SET value = 'x' WHERE content = 'dcVersion';"
        << "dcBinFile, step 1: the value 'x' of dcVersion is no number." << QStringList();
}

// The snapshots are taken after the user edit, the sql and the header changes. The final
// comparisons therefore cover only what the failing scan did.
void HeaderScanTest::anyFailureRollsTheWholeJobBack() {
    QFETCH(QList<HeaderChange>, changes);
    QFETCH(QString, removed);
    QFETCH(QString, sql);
    QFETCH(QString, failure);
    QFETCH(QStringList, boxes);
    DcFixture fixture;
    const QString db = fixture.database(QStringLiteral("dc.mdb"), scanSchema());
    writeHeaders(fixture.folder());
    // The first scan must succeed, because it fills the tables that the failing scan must then
    // leave as they are.
    QCOMPARE(scanAndRebuild(db).failure, std::nullopt);
    // What the users entered since, and what a failing scan must not lose.
    execute(db, "UPDATE dcEnums SET value = 42, condition = 'kept' WHERE name = 'ENG_GAIN_P'");
    if (!sql.isEmpty())
        execute(db, sql);
    writeHeaders(fixture.folder(), changes);
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(QDir(fixture.folder()).filePath(removed)));
    const QString before = dumpDatabase(db);
    const auto files = folderState(fixture.folder());

    const Job job = scanAndRebuild(db);
    // value_or turns an unexpected success into a text that no row expects, so the comparison
    // fails instead of reading an empty optional. replace changes failure in place.
    QCOMPARE(job.failure.value_or(QStringLiteral("<no failure>")),
             failure.replace(QLatin1String("<folder>"), fixture.folder()));
    QCOMPARE(job.boxes, boxes);
    // Equal dumps show that the edit to ENG_GAIN_P and every row of the first scan survived the
    // failed job.
    QCOMPARE(dumpDatabase(db), before);
    QCOMPARE(folderState(fixture.folder()), files);
}

// Scanning the sample plant's own headers must leave its sourceScan and dcEnums rows as they are.
// Other tables may change on the first scan, but a second scan must change nothing at all.
void HeaderScanTest::samplePlantHeadersGiveItsSymbolsUnchanged() {
    DcFixture fixture;
    const QString db = fixture.samplePlant(DcFixture::versionName(1));
    for (const char* name : {"global.h", "library.h", "dataContainer.h"})
        QVERIFY(QFile::copy(QStringLiteral(PXU_SAMPLE_HEADERS "/") + QLatin1String(name),
                            fixture.path(QLatin1String(name))));
    const QStringList sourceScan = sortedDump(db).filter(QRegularExpression("^sourceScan:"));
    const QStringList symbols = sortedDump(db).filter(QRegularExpression("^dcEnums:"));

    const Job first = scanAndRebuild(db);
    QCOMPARE(first.failure, std::nullopt);
    QCOMPARE(first.boxes, QStringList());
    // indexOf finds the comparison message, and the next line must be the attribute update, with
    // no other step between the two.
    const qsizetype compare =
        first.lines.indexOf(QStringLiteral("   Compare scan with previous scanned symbols"));
    QCOMPARE(first.lines.at(compare + 1),
             QStringLiteral("   Update attributes of scanned symbols in dcEnums"));
    QCOMPARE(first.unresolved, 0);
    QCOMPARE(sortedDump(db).filter(QRegularExpression("^sourceScan:")), sourceScan);
    QCOMPARE(sortedDump(db).filter(QRegularExpression("^dcEnums:")), symbols);

    // The alarm-list indexes filled in the names of the references given by id alone; from
    // then on a scan changes nothing at all.
    const QStringList afterFirst = sortedDump(db);
    QCOMPARE(scanAndRebuild(db).failure, std::nullopt);
    QCOMPARE(sortedDump(db), afterFirst);
}

QTEST_GUILESS_MAIN(HeaderScanTest)
#include "header_scan_test.moc"
