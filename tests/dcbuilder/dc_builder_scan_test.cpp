/*
 * Tests the DC builder's header scan end to end. Each test lays down a plant folder with
 * samplePlant, optionally alters the data-container header's text, opens a DcBuilder on the folder
 * with g_show and calls cmdScanHeader_Click. It then checks the message list, the texts
 * ScriptedDialogs recorded, the folder's files and rows queried from the saved versions. report()
 * cuts out the lines between the comparison heading and the rebuild heading so a scan's findings
 * can be compared line by line. CreepingTime lets the clock advance on every reading, so a job
 * that hands turns to the window's events shows up in a timer. Each test ends with unload.
 */
#include "core/event_turns.h"
#include "core/globals.h"
#include "dc_fixture.h"
#include "dcbuilder/dc_builder.h"
#include "dcbuilder/info_boxes.h"
#include "sample_versions.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_time.h"

#include <QDir>
#include <QTimer>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

// Version 001 of the sample plant on the program's schema, and the headers it was scanned
// from, "dataContainer.h" written in small letters; each change replaces a text of it.
void samplePlant(DcFixture& fixture, ScriptedDialogs& dialogs,
                 const QList<std::pair<QString, QString>>& changes = {}) {
    // The versions go down first; the headers are then laid beside them in the same folder.
    currentSampleVersions(fixture, dialogs);
    // Only these two headers are copied byte for byte; the data-container header is written below
    // under its lower-case name, with the changes applied.
    for (const char* name : {"global.h", "library.h"})
        QVERIFY(QFile::copy(QStringLiteral(PXU_SAMPLE_HEADERS "/") + QLatin1String(name),
                            fixture.path(QLatin1String(name))));
    // The sample header is read whole into memory so the replacements work on its bytes before
    // anything reaches the fixture's folder.
    QFile in(QStringLiteral(PXU_SAMPLE_HEADERS "/dataContainer.h"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    for (const auto& [from, to] : changes) {
        // A change whose text is not in the sample header fails here and names that text, so the
        // scan never runs on a header that silently stayed as it was.
        QVERIFY2(text.contains(from.toLatin1()), qPrintable(from));
        // QByteArray::replace replaces every occurrence of the text, not just the first.
        text.replace(from.toLatin1(), to.toLatin1());
    }
    QFile out(fixture.path(QStringLiteral("datacontainer.h")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
}

// The list's lines from the comparison to the first line of the rebuild.
QStringList report(const QStringList& lines) {
    // indexOf gives -1 when a heading is missing.
    const qsizetype from =
        lines.indexOf(QStringLiteral("   Compare scan with previous scanned symbols"));
    const qsizetype to =
        lines.indexOf(QStringLiteral("   Update attributes of scanned symbols in dcEnums"));
    return from < 0 || to < from ? QStringList{QStringLiteral("<no report>")}
                                 : lines.mid(from + 1, to - from - 1);
}

// Virtual time in which every reading of the clock finds it a millisecond later: a job that
// reads it as it goes takes its time.
class CreepingTime : public VirtualTime {
public:
    // Post-increment: the first reading adds nothing, the second 1000 µs, the third 2000 µs, so
    // each reading finds the clock a millisecond later than the one before.
    qint64 nowUs() const override { return VirtualTime::nowUs() + (m_readings++) * 1000; }

private:
    // mutable because nowUs is const yet must count its readings.
    mutable qint64 m_readings = 0;
};

} // namespace

// QtTest runs the private slots as test functions in declaration order and calls init before each
// one, and before each data row.
class DcBuilderScanTest : public QObject {
    Q_OBJECT
private slots:
    // The flag is global, so it is reset before every test; debug mode adds lines to the message
    // list that the exact comparisons here do not expect.
    void init() { g_debugMode = false; }
    void scanOfTheSampleSavesANewVersionWithoutChanges();
    void windowEventsRunWhileTheScanWorks();
    void changedHeadersAreReportedAndSaved();
    void failedScanIsToldOnceAndSavesNothing();
    void headerWithoutScanSectionIsRefusedAndSavesNothing_data();
    void headerWithoutScanSectionIsRefusedAndSavesNothing();
    void failedScanLeavesTheChangedMarkAsFound_data();
    void failedScanLeavesTheChangedMarkAsFound();
    void indexStepEndsBeforeTheSoftwareInformation_data();
    void indexStepEndsBeforeTheSoftwareInformation();
};

// An unchanged sample still produces a saved version, yet the working copy afterwards counts as
// unchanged.
void DcBuilderScanTest::scanOfTheSampleSavesANewVersionWithoutChanges() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    samplePlant(fixture, dialogs);
    DcBuilder builder;
    builder.g_show(fixture.folder());
    // The button is enabled because samplePlant put the headers into the folder.
    QVERIFY(builder.view().scanHeaderEnabled);
    QVERIFY(!builder.dcChanged());

    builder.cmdScanHeader_Click();
    // A scan that finds nothing to report shows no dialog at all.
    QCOMPARE(dialogs.texts(), QStringList());
    const QStringList lines = builder.messages().lines();
    QVERIFY(
        lines.first().startsWith(QStringLiteral("SCAN HEADER FILES ") + QString(64, u'-') + u' '));
    // An empty report means the comparison listed no new, renamed or other items between its
    // heading and the rebuild.
    QCOMPARE(report(lines), QStringList());
    QVERIFY(lines.contains(QStringLiteral("   Update id's in alarmEnums-table")));
    QVERIFY(lines.contains(QStringLiteral("   Write DC-version 7 into DC")));
    // The scan saves its result itself: version 002 exists before unload is called.
    QVERIFY(lines.contains(QStringLiteral("Result saved in new DC-Version ") +
                           DcFixture::versionName(2)));
    QVERIFY(lines.last().startsWith(QString(82, u'-') + u' '));
    QVERIFY(QFile::exists(fixture.path(DcFixture::versionName(2))));
    // After the save, the newest version is 002 and the next number moves on to 003.
    QCOMPARE(builder.newestDcFile(), fixture.path(DcFixture::versionName(2)));
    QCOMPARE(builder.nextDcFile(), fixture.path(DcFixture::versionName(3)));
    // The working copy stays after the save, so the window can go on working.
    QVERIFY(builder.tempDcExists());
    QVERIFY(!builder.dcChanged());
    QVERIFY(builder.view().scanHeaderEnabled && builder.view().exitEnabled &&
            builder.view().tabEnabled && !builder.view().busy);
    // Every scanned parameter, variable and alarm row carries upDate = 1 in the saved version.
    QCOMPARE(queryValue(fixture.path(DcFixture::versionName(2)),
                        "SELECT count(*) FROM sourceScan WHERE \"upDate\" <> 1 AND class IN "
                        "('PARAMETER', 'VARIABLE', 'ALARM')")
                 .toInt(),
             0);
    builder.unload();
}

void DcBuilderScanTest::windowEventsRunWhileTheScanWorks() {
    // Declared first so that it is destroyed last, after the builder that reads it.
    CreepingTime time;
    ScriptedDialogs dialogs;
    DcFixture fixture;
    samplePlant(fixture, dialogs);
    DcBuilder builder;
    builder.g_show(fixture.folder());
    // A timer that runs at every pass of the window's events: where the job was each time.
    QStringList whileBusy;
    // A zero-interval timer fires on each pass of the event loop. Because cmdScanHeader_Click runs
    // synchronously, the timer can only fire while the scan itself lets events run, and each
    // firing records the last line logged at that moment.
    QTimer pass;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        if (builder.view().busy)
            whileBusy << builder.messages().lines().last();
    });
    pass.start(0);
    builder.cmdScanHeader_Click();
    // Stopped at once so no later pass adds to whileBusy.
    pass.stop();
    // The steps that log nothing for long let the events run too: the comparison and the
    // writing of the scan, the two rebuilds, the alarms' references.
    for (const QString& step :
         {QStringLiteral("   Compare scan with previous scanned symbols"),
          QStringLiteral("      Update attribute 'fupId', 'comment', 'class' and 'varGroup' "
                         "from datacontainer.h"),
          QStringLiteral("   Update id's in alarmEnums-table")})
        QVERIFY2(whileBusy.contains(step), qPrintable(step + u'\n' + whileBusy.join(u'\n')));
    // Not only the comparison: reading the last scan and writing this one take their turns
    // too, each row of theirs a millisecond of this time.
    const int scanned =
        queryValue(fixture.path(DcFixture::versionName(2)), "SELECT count(*) FROM sourceScan")
            .toInt();
    // Every turn recorded under the comparison heading counts.
    const auto compare = whileBusy.count(QStringLiteral("   Compare scan with previous scanned "
                                                        "symbols"));
    // Reading the last scan, comparing, and writing this one each take a millisecond per row, so
    // at least 3 × scanned ms pass under the comparison heading, with one turn every kIntervalMs.
    // For example, 400 symbols with an interval of 100 ms must show at least 12 turns; the integer
    // division rounds the bound down.
    QVERIFY2(compare >= 3 * scanned / EventTurns::kIntervalMs,
             qPrintable(QStringLiteral("%1 turns, %2 symbols").arg(compare).arg(scanned)));
    builder.unload();
}

// Renames one symbol, inserts a new one after ENG_GOV_DEADBAND with a comment, and gives
// LAST_ENG_PARAMETER an explicit value.
void DcBuilderScanTest::changedHeadersAreReportedAndSaved() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    samplePlant(fixture, dialogs,
                {{"ENG_KNOCK_LIMIT,", "ENG_KNOCK_LIMIT_NEW,"},
                 {"   ENG_GOV_DEADBAND,", "   ENG_GOV_DEADBAND,\n   ENG_NEW_ONE, // 1125; New"},
                 {"LAST_ENG_PARAMETER,", "LAST_ENG_PARAMETER = 1126,"}});
    DcBuilder builder;
    builder.g_show(fixture.folder());
    builder.cmdScanHeader_Click();
    // The report must hold exactly these lines in this order: the one new item with its attribute
    // warning, then the one rename.
    QCOMPARE(report(builder.messages().lines()),
             (QStringList{"      1 new items scanned", "         PAR: ENG_NEW_ONE (1125) {1125}",
                          "      !!!!!! Please fill in attributes !!!!!!", "      1 items renamed",
                          "         PAR: ENG_KNOCK_LIMIT_NEW (1121) {1121}"}));
    const QString saved = fixture.path(DcFixture::versionName(2));
    QVERIFY(QFile::exists(saved));
    // The renamed symbol keeps what users entered, the new one takes the parameters' defaults.
    QCOMPARE(queryValue(saved, "SELECT value FROM dcEnums WHERE name = 'ENG_KNOCK_LIMIT_NEW'"),
             queryValue(fixture.path(DcFixture::versionName(1)),
                        "SELECT value FROM dcEnums WHERE name = 'ENG_KNOCK_LIMIT'"));
    // The new symbol's syncCmd matches the PAR_DEFAULT row of the same saved version.
    QCOMPARE(queryValue(saved, "SELECT syncCmd FROM dcEnums WHERE name = 'ENG_NEW_ONE'"),
             queryValue(saved, "SELECT syncCmd FROM dcEnums WHERE name = 'PAR_DEFAULT'"));
    builder.unload();
}

void DcBuilderScanTest::failedScanIsToldOnceAndSavesNothing() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    // The define's expression then divides by zero, which makes the scan fail.
    samplePlant(fixture, dialogs, {{"#define NO_OF_PAR_LUB 12", "#define NO_OF_PAR_LUB 12 % 0"}});
    DcBuilder builder;
    builder.g_show(fixture.folder());
    // The folder's state is taken after opening, so it includes the working copy; the failed scan
    // must leave even that untouched.
    const auto before = folderState(fixture.folder());
    builder.cmdScanHeader_Click();
    const QString failure = QStringLiteral(
        "Scan failed, nothing written to the working copy: datacontainer.h, line 22: '12 % 0' "
        "cannot be evaluated: 12 % 0 divides by zero");
    // Exactly one dialog, and the same text also appears in the message list, indented by three
    // spaces.
    QCOMPARE(dialogs.texts(), QStringList{failure});
    QVERIFY(builder.messages().lines().contains(QStringLiteral("   ") + failure));
    QCOMPARE(folderState(fixture.folder()), before);
    QVERIFY(!builder.dcChanged());
    // After the failure the progress bar is back at 0 and the buttons are enabled again.
    QCOMPARE(builder.view().progress, 0.0);
    QVERIFY(builder.view().scanHeaderEnabled && builder.view().exitEnabled &&
            builder.view().tabEnabled && !builder.view().busy);
    builder.unload();
    // The working copy never counted as changed, so unload saves no version.
    QVERIFY(!QFile::exists(fixture.path(DcFixture::versionName(2))));
}

void DcBuilderScanTest::headerWithoutScanSectionIsRefusedAndSavesNothing_data() {
    QTest::addColumn<QByteArray>("text"); // of datacontainer.h
    // An empty header has no scan section.
    QTest::newRow("empty") << QByteArray();
    QByteArray bytes;
    // The bytes are generated from seed 7, so the row is the same on every run. Each byte has its
    // top bit set, except for newlines, which appear when the state's top byte is divisible by 61;
    // the file therefore has lines but no ASCII text. The loop stops at 4096 bytes.
    for (quint32 x = 7; bytes.size() < 4096;) {
        x = x * 1103515245u + 12345u;
        bytes += (x >> 24) % 61 == 0 ? '\n' : char(0x80 | (x >> 16));
    }
    QTest::newRow("damaged into bytes of no text") << bytes;
    // A well-formed C header that has no "// scanStart" line.
    QTest::newRow("another project's header")
        << QByteArray("/* motor.h - the drive's states */\n#ifndef MOTOR_H\n#define MOTOR_H\n"
                      "#define MOTOR_MAX_RPM 3000\ntypedef enum {\n    MOTOR_OFF, // stopped\n"
                      "    MOTOR_ON\n} motor_t;\n#endif\n");
}

void DcBuilderScanTest::headerWithoutScanSectionIsRefusedAndSavesNothing() {
    QFETCH(QByteArray, text);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    // The sample plant is laid down first, then its data-container header is overwritten with the
    // row's text.
    samplePlant(fixture, dialogs);
    QFile header(fixture.path(QStringLiteral("datacontainer.h")));
    QVERIFY(header.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Comparing with the size makes sure every byte reached the file; the empty row writes 0 of 0.
    QCOMPARE(header.write(text), text.size());
    header.close();
    DcBuilder builder;
    builder.g_show(fixture.folder());
    const auto before = folderState(fixture.folder());
    builder.cmdScanHeader_Click();
    // All three rows get the same refusal, shown once.
    QCOMPARE(dialogs.texts(),
             QStringList{QStringLiteral(
                 "Scan failed, nothing written to the working copy: datacontainer.h holds no "
                 "section of the scan: no line that C reads begins in its first column with "
                 "\"// scanStart\"")});
    QCOMPARE(folderState(fixture.folder()), before);
    QVERIFY(!builder.dcChanged());
    builder.unload();
    QVERIFY(!QFile::exists(fixture.path(DcFixture::versionName(2))));
}

void DcBuilderScanTest::failedScanLeavesTheChangedMarkAsFound_data() {
    // Whether the working copy was already changed before the failing scan.
    QTest::addColumn<bool>("editedBefore");
    QTest::newRow("unchanged working copy") << false;
    QTest::newRow("working copy edited before") << true;
}

void DcBuilderScanTest::failedScanLeavesTheChangedMarkAsFound() {
    QFETCH(bool, editedBefore);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    // The software version differs, so the scan writes it, and the layout's data-container
    // version is no number, so the scan fails after that.
    samplePlant(fixture, dialogs, {{"#define APPL_VERSION 3", "#define APPL_VERSION 4"}});
    // The version's dcVersion entry becomes text that is no number.
    execute(fixture.path(DcFixture::versionName(1)),
            "UPDATE dcBinFile SET value = 'seven' WHERE content = 'dcVersion'");
    DcBuilder builder;
    builder.g_show(fixture.folder());
    // Typing into the hull number box and then losing focus writes it to the working copy, which
    // marks it changed.
    if (editedBefore) {
        builder.setInfoText(InfoBox::txtHullNo, QStringLiteral("H-7"));
        builder.txtInfo_LostFocus(InfoBox::txtHullNo);
    }
    QCOMPARE(builder.dcChanged(), editedBefore);

    builder.cmdScanHeader_Click();
    // The software version is written and logged before the failure.
    QVERIFY(builder.messages().lines().contains(QStringLiteral("      PAR_SWINFO_SW_VERSION = 4")));
    QCOMPARE(dialogs.texts().size(), 1);
    QVERIFY(dialogs.texts()[0].startsWith(QStringLiteral("Scan failed")));
    // The failure restores the change mark: a write made during the failed scan does not count as
    // a change.
    QCOMPARE(builder.dcChanged(), editedBefore);
    builder.unload();
    // So unload saves 002 only when the working copy was edited before the scan.
    QCOMPARE(QFile::exists(fixture.path(DcFixture::versionName(2))), editedBefore);
}

void DcBuilderScanTest::indexStepEndsBeforeTheSoftwareInformation_data() {
    QTest::addColumn<QString>("signalName");
    QTest::addColumn<QStringList>("beforeBox"); // the index step's lines when the box shows
    QTest::addColumn<QStringList>("lines");     // from the index step's heading on
    // With every reference found, no box is shown, and the step ends with a blank line before
    // "Write SW-Infos".
    QTest::newRow("all references found")
        << "GLB_HORN_ACTIVE" << QStringList()
        << QStringList{"   Update id's in alarmEnums-table", " ", "   Write SW-Infos"};
    // A signal name that matches nothing is logged under the alarm it belongs to, and the box
    // appears after that line but before the blank line that ends the step.
    QTest::newRow("a signal not found")
        << "GLB_NOWHERE"
        << QStringList{"   Update id's in alarmEnums-table",
                       "      Variable GLB_NOWHERE not found (see ALM_HORN)!"}
        << QStringList{"   Update id's in alarmEnums-table",
                       "      Variable GLB_NOWHERE not found (see ALM_HORN)!", " ",
                       "   Write SW-Infos"};
}

void DcBuilderScanTest::indexStepEndsBeforeTheSoftwareInformation() {
    QFETCH(QString, signalName);
    QFETCH(QStringList, beforeBox);
    QFETCH(QStringList, lines);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    samplePlant(fixture, dialogs);
    // Points ALM_HORN's signal reference at the row's name in 001, which the working copy is made
    // from.
    execute(fixture.path(DcFixture::versionName(1)),
            "UPDATE alarmEnums SET signalIndexName = ? WHERE name = 'ALM_HORN'", {signalName});
    DcBuilder builder;
    builder.g_show(fixture.folder());
    QStringList atBox;
    // Runs while a dialog is shown and keeps the message lines from the index step's heading on,
    // as they stood at that moment.
    dialogs.whileShown([&] {
        const QStringList shown = builder.messages().lines();
        atBox = shown.mid(shown.indexOf(QStringLiteral("   Update id's in alarmEnums-table")));
    });

    builder.cmdScanHeader_Click();
    QCOMPARE(atBox, beforeBox);
    // A box appears only when a reference is missing.
    QCOMPARE(dialogs.texts().size(), beforeBox.isEmpty() ? 0 : 1);
    const QStringList shown = builder.messages().lines();
    // The expected block is compared from its first line on, wherever it falls in the list.
    const qsizetype from = shown.indexOf(lines.first());
    QCOMPARE(shown.mid(from, lines.size()), lines);
    builder.unload();
}

QTEST_MAIN(DcBuilderScanTest)
#include "dc_builder_scan_test.moc"
