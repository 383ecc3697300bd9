/*
 * Tests the rules Selection keeps between the module program boxes, the section boxes and their
 * two summary boxes. Most rows run a Step lambda on a new Selection, then compare every box as a
 * string with one character per box. In the rows the summary values are 0, 1 and 2, and the row
 * names call 2 grey. Section rows set the global g_forceFpgaDownload first, and cleanup puts it
 * back to true afterwards.
 */
#include "core/globals.h"
#include "mainwindow/module_type_tables.h"
#include "mainwindow/selection.h"

#include <QtTest>
#include <functional>

using namespace pxu;

using Step = std::function<void(Selection&)>;
// Needed so a QTest data column can hold a std::function and QFETCH can read it back.
Q_DECLARE_METATYPE(Step)

namespace {

// One digit per box: a value, or 1/0 for enabled.
QString values(const Selection& s) {
    // The module rows use 15-character strings, so they only compare equal when kModuleCount is
    // 15.
    QString text;
    for (int m = 0; m < kModuleCount; ++m)
        text += QString::number(s.program(m).value);
    return text;
}
QString enabled(const Selection& s) {
    QString text;
    for (int m = 0; m < kModuleCount; ++m)
        text += s.program(m).enabled ? u'1' : u'0';
    return text;
}
QString sectionValues(const Selection& s) {
    QString text;
    for (int i = 0; i < kSectionBoxCount; ++i)
        text += QString::number(s.section(i).value);
    return text;
}
QString sectionsEnabled(const Selection& s) {
    QString text;
    for (int i = 0; i < kSectionBoxCount; ++i)
        text += s.section(i).enabled ? u'1' : u'0';
    return text;
}

// Section boxes as start-up leaves them: tags of the module type, -1 boxes hidden.
void layOut(Selection& s, const QString& moduleType) {
    // A tag of -1 marks a box that the module type lacks, and that box is hidden.
    const SectionTags tags = sectionTags(moduleType);
    for (int i = 0; i < kSectionBoxCount; ++i) {
        s.setSectionTag(i, tags[i]);
        s.setSectionVisible(i, tags[i] != -1);
    }
}

// Marks modules as connected with their application running, which clickAllModules needs before it
// will tick them.
void runApplication(Selection& s, std::initializer_list<int> modules) {
    for (int m : modules)
        s.setApplicationRunning(m, 1);
}

} // namespace

class SelectionTest : public QObject {
    Q_OBJECT
private slots:
    // Restores the global that the section rows change, so a row that cleared it cannot affect
    // later tests.
    void cleanup() { g_forceFpgaDownload = true; }
    void moduleRulesKeepTheAllBoxInStep_data();
    void moduleRulesKeepTheAllBoxInStep();
    void sectionRulesFollowApplicationAndBl2_data();
    void sectionRulesFollowApplicationAndBl2();
    void valueFromCodeRunsTheHandlerOnlyWhenItChanges();
};

void SelectionTest::moduleRulesKeepTheAllBoxInStep_data() {
    QTest::addColumn<Step>("steps");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("programEnabled");
    QTest::addColumn<int>("all");

    // Clicking module 5 ticks only that box, and every box stays enabled. Module 0 is unticked, so
    // the summary is 2.
    QTest::newRow("module 5 ticked, 0 not: grey")
        << Step([](Selection& s) { s.clickProgram(5); }) << "000001000000000"
        << "111111111111111" << 2;
    // The value is set from code on a disabled box, and the summary still reads 0.
    QTest::newRow("module 5 ticked but disabled: unticked") << Step([](Selection& s) {
        s.setProgramEnabled(5, false);
        s.setProgram(5, 1);
    }) << "000001000000000"
                                                            << "111110111111111" << 0;
    // Even while disabled, module 0 makes the summary grey once it is ticked.
    QTest::newRow("box 0 is the reference even disabled") << Step([](Selection& s) {
        s.setProgramEnabled(0, false);
        s.setProgram(0, 1);
    }) << "100000000000000"
                                                          << "011111111111111" << 2;
    // Only modules 0 and 3 are connected, so they are the only ones enabled and ticked, and the
    // summary is 1.
    QTest::newRow("all ticks only connected modules") << Step([](Selection& s) {
        runApplication(s, {0});
        s.setBootLoaderRunning(3, 1);
        s.clickAllModules();
    }) << "100100000000000"
                                                      << "100100000000000" << 1;
    // Module 3 is enabled and ticked, then setAllModules(0) leaves every value and the summary at
    // 0.
    QTest::newRow("all with spare not connected: summary not recomputed") << Step([](Selection& s) {
        runApplication(s, {3});
        s.setProgram(3, 1); // grey now
        s.setAllModules(0);
    }) << "000000000000000"
                                                                          << "000100000000000" << 0;
    // The QCOMPARE inside the step checks the grey state before the summary is clicked.
    QTest::newRow("grey all box clicked becomes ticked") << Step([](Selection& s) {
        runApplication(s, {0, 1, 2});
        s.clickProgram(1);
        QCOMPARE(s.allModules().value, 2);
        s.clickAllModules();
    }) << "111000000000000"
                                                         << "111000000000000" << 1;
    // The summary goes from 1 to 2 with no click, only because unticked modules 1 and 2 become
    // enabled.
    QTest::newRow("spare ticked alone, then the cylinders come: grey") << Step([](Selection& s) {
        for (int m = 1; m < kModuleCount; ++m)
            s.setProgramEnabled(m, false);
        s.clickProgram(0);
        QCOMPARE(s.allModules().value, 1);
        s.setProgramEnabled(1, true);
        s.setProgramEnabled(2, true);
    }) << "100000000000000"
                                                                       << "111000000000000" << 2;
    // This is the reverse case: the summary goes from 2 to 1 as every other module is disabled.
    QTest::newRow("spare ticked, the cylinders go: ticked") << Step([](Selection& s) {
        s.clickProgram(0);
        QCOMPARE(s.allModules().value, 2);
        for (int m = 1; m < kModuleCount; ++m)
            s.setProgramEnabled(m, false);
    }) << "100000000000000"
                                                            << "100000000000000" << 1;
    // The first click ticks modules 0 and 1 and the second unticks them. The enabled flags stay
    // unchanged.
    QTest::newRow("all unticks connected modules") << Step([](Selection& s) {
        runApplication(s, {0, 1});
        s.clickAllModules();
        s.clickAllModules();
    }) << "000000000000000"
                                                   << "110000000000000" << 0;
}

void SelectionTest::moduleRulesKeepTheAllBoxInStep() {
    QFETCH(Step, steps);
    QFETCH(QString, program);
    QFETCH(QString, programEnabled);
    QFETCH(int, all);
    // Each row starts from a new Selection, so no state carries over from earlier rows.
    Selection s;
    steps(s);
    QCOMPARE(values(s), program);
    QCOMPARE(enabled(s), programEnabled);
    QCOMPARE(s.allModules().value, all);
}

void SelectionTest::sectionRulesFollowApplicationAndBl2_data() {
    QTest::addColumn<QString>("moduleType");
    QTest::addColumn<bool>("forceFpga");
    QTest::addColumn<Step>("steps");
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("sectionsEnabled");
    QTest::addColumn<int>("all");

    // The FPGA box is disabled beforehand, position 2 of "11011". Ticking Application still ticks
    // it, which gives "10100".
    QTest::newRow("forced FPGA follows Application")
        << "PXU" << true << Step([](Selection& s) { s.clickSection(sectionBoxAppl); }) << "10100"
        << "11011" << 2;
    // g_applUpdate is set only around the click, so the rows after this one see it false again.
    QTest::newRow("forced FPGA does not follow in the guided update, which has no FPGA file")
        << "PXU" << true << Step([](Selection& s) {
               g_applUpdate = true;
               s.clickSection(sectionBoxAppl);
               g_applUpdate = false;
           })
        << "10000"
        << "11011" << 2;
    QTest::newRow("FPGA free without forcing")
        << "PXU" << false << Step([](Selection& s) { s.clickSection(sectionBoxAppl); }) << "10000"
        << "11111" << 2;
    // The summary shows the boxes as the user left them, before the rules changed them.
    QTest::newRow("BL2 clears and locks the others") << "PXU" << true << Step([](Selection& s) {
        // After BL2 is ticked only BL2 is set, and the first three boxes are disabled ("00011").
        s.clickSection(sectionBoxAppl);
        s.clickSection(sectionBoxDC);
        s.clickSection(sectionBoxBL2);
    }) << "00010"
                                                     << "00011" << 1;
    QTest::newRow("BL2 unticked frees them, forced FPGA stays locked")
        << "PXU" << true << Step([](Selection& s) {
               // Here setSection is used instead of clicks. BL2 is ticked and unticked, and the
               // forced FPGA box stays disabled.
               s.setSection(sectionBoxBL2, 1);
               s.setSection(sectionBoxBL2, 0);
           })
        << "00000"
        << "11011" << 0;
    QTest::newRow("BL2 unticked frees FPGA without forcing")
        << "PXU" << false << Step([](Selection& s) {
               s.setSection(sectionBoxBL2, 1);
               s.setSection(sectionBoxBL2, 0);
           })
        << "00000"
        << "11111" << 0;
    // The fifth box stays unticked while the other four are ticked, and the summary is 1.
    QTest::newRow("all ticks BL2 with the others, not the missing section")
        << "PXU" << false << Step([](Selection& s) { s.clickAllSections(); }) << "11110"
        << "11111" << 1;
    QTest::newRow("all leaves disabled boxes")
        << "PXU" << true << Step([](Selection& s) { s.clickAllSections(); }) << "11010"
        << "11011" << 1;
    // On KEV only positions 0 and 3 are ticked. The summary still reads 1, because the other boxes
    // do not count.
    QTest::newRow("all on KEV ticks only Application and BL2")
        << "KEV" << true << Step([](Selection& s) { s.clickAllSections(); }) << "10010"
        << "11011" << 1;
    QTest::newRow("forced FPGA does not follow on KEV, which has none")
        << "KEV" << true << Step([](Selection& s) { s.clickSection(sectionBoxAppl); }) << "10000"
        << "11011" << 2;
    QTest::newRow("hidden boxes never make the summary grey")
        << "KEV" << true << Step([](Selection& s) {
               s.clickSection(sectionBoxAppl);
               s.clickSection(sectionBoxBL2);
           })
        << "00010"
        << "00011" << 1;
}

void SelectionTest::sectionRulesFollowApplicationAndBl2() {
    QFETCH(QString, moduleType);
    QFETCH(bool, forceFpga);
    QFETCH(Step, steps);
    QFETCH(QString, sections);
    QFETCH(QString, sectionsEnabled);
    QFETCH(int, all);
    // This must be set before the steps run, because the click rules read it.
    g_forceFpgaDownload = forceFpga;
    Selection s;
    layOut(s, moduleType);
    // Disables the FPGA box here the way start-up would when the download is forced.
    if (forceFpga)
        s.setSectionEnabled(sectionBoxFPGA, false);
    steps(s);
    QCOMPARE(sectionValues(s), sections);
    // The :: is needed because the fetched local sectionsEnabled hides the helper of the same
    // name.
    QCOMPARE(::sectionsEnabled(s), sectionsEnabled);
    QCOMPARE(s.allSections().value, all);
}

void SelectionTest::valueFromCodeRunsTheHandlerOnlyWhenItChanges() {
    Selection s;
    layOut(s, QStringLiteral("PXU"));
    // Ticking BL2 disables Application, as in the section rows.
    s.setSection(sectionBoxBL2, 1);
    QVERIFY(!s.section(sectionBoxAppl).enabled);
    // The same value again: no handler, so a box changed meanwhile stays as it is.
    s.setSectionEnabled(sectionBoxAppl, true);
    // The value is unchanged, so Application keeps the enabled state set by hand.
    s.setSection(sectionBoxBL2, 1);
    QVERIFY(s.section(sectionBoxAppl).enabled);
    int changes = 0;
    // Connected only after the setup, so it counts just the signals from the next call.
    QObject::connect(&s, &Selection::changed, [&] { ++changes; });
    // A value set from code still emits changed. Module 0 is unticked, so the summary becomes 2.
    s.setProgram(4, 1);
    QVERIFY(changes > 0);
    QCOMPARE(s.allModules().value, 2);
}

QTEST_MAIN(SelectionTest)
#include "selection_test.moc"
