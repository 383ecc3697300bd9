// What a download leaves in the modules: "Restart application?" Yes gives every module it
// switched its application back; after No, an abort or a failure the last line names every
// module left in its bootloader, and so does Exit's question. A download that ends early
// gives the modules it took out of their application and sent nothing their application
// back; a module that took part of its download stays in its bootloader. And the M-Bus
// spare's phase when it brings bootloader 2.
#include "download_rig.h"

#include <QtTest>
#include <functional>

using namespace pxu;
using namespace pxu::test;

namespace {

constexpr quint16 kDownloadApplication = 0x0040;

// Collects the simulated modules' modes for modules 0 to last inclusive, so the list has last + 1
// entries: modes(r, 6) gives seven, in module order, ready to compare against a QList of expected
// modes.
QList<sim::Mode> modes(const DownloadRig& r, int last) {
    QList<sim::Mode> out;
    for (int m = 0; m <= last; ++m)
        out << r.rig.modules.module(m).mode();
    return out;
}

// A download's ending: the bus and its modules 0 to lastModule, the rows ticked, what is
// done before it starts.
struct Ending {
    // Defaults describe three S-Bus modules, 0 to 2, with all three rows ticked; each data row
    // overrides only what it needs.
    sim::BusKind kind = sim::BusKind::SBus;
    int lastModule = 2;
    int first = 0;
    int last = 2;
    // Runs after ready() and before Download, so it can set answers, faults or listeners on a
    // connected rig; an empty function is skipped by the test.
    std::function<void(DownloadRig&)> setup;
};

// Bootloader 2 of the module at version major.minor.
void setBootloader2(DownloadRig& r, int module, int major, int minor) {
    // The image is fixed by its seed, so every call writes the same 2048 bytes; only the version
    // word differs between modules.
    const QByteArray image = newImage(2048, 9);
    // Section 3 gets an info block whose version word packs major into bits 24 and up and minor
    // into bits 16 to 23: major 3, minor 11 gives 0x030B0000. The address 0x10100 is the one the
    // PXU_BL2.S19 files in these tests are written at.
    r.rig.modules.module(module).setSection(
        3,
        sim::makeInfoBlock(
            3, {"BL2_V031", quint32(major << 24 | minor << 16), "Jan 05 2026", 0x10100}, image),
        image);
}

} // namespace

// Declared as metatypes so QTest::addColumn and QFETCH can carry an Ending, a setup function and a
// dialog answer in data rows.
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(std::function<void(DownloadRig&)>)
Q_DECLARE_METATYPE(BoxAnswer)

class DownloadRestartTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init and cleanup around each test function and each data row, so
    // resetProgramState runs before and after every row.
    void init() { resetProgramState(); }
    void cleanup() { resetProgramState(); }
    void failedBootloaderStartGivesTheOthersTheirApplicationBack();
    void abortThroughTheSpareGivesTheWaitingCylindersTheirApplicationBack();
    void mBusSpareTakingBootloader2IsNoFailure();
    void bootloader2GivesTheUntouchedTheirApplicationBackAndNamesTheLoaded();
    void exitPressedWhileModulesAreSwitchedAsksOnceTheyAre_data();
    void exitPressedWhileModulesAreSwitchedAsksOnceTheyAre();
    void exitNamesAModuleFoundInItsBootloader_data();
    void exitNamesAModuleFoundInItsBootloader();
    void mBusSpareAndOneCylinderRestartEveryModuleSwitched();
    void everyEndingNamesTheModulesLeftInTheirBootloader_data();
    void everyEndingNamesTheModulesLeftInTheirBootloader();
    void refusalInTheSparesPhaseGivesEveryModuleItsApplicationBack_data();
    void refusalInTheSparesPhaseGivesEveryModuleItsApplicationBack();
    void startApplicationNamesTheModulesItLeavesInTheirBootloader();
};

// Seven M-Bus modules, the spare 0 and cylinders 1 to 6, with only rows 0 and 1 ticked for the
// Application box.
void DownloadRestartTest::mBusSpareAndOneCylinderRestartEveryModuleSwitched() {
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 6);
    r.forceFpga(false);
    const QByteArray application = newImage(10000, 23);
    // Module 2 is not ticked, so its section 6 must come out of the download unchanged; this is
    // the reference.
    const QByteArray before = r.rig.modules.module(2).section(6).image;
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), application, 0x30000);
    QVERIFY(r.ready(6, 0, 1, {sectionBoxAppl}));

    r.window.cmdDownload_Click();

    // The spare's bootloader start took every cylinder out of its application: "Restart
    // application?" Yes gives all seven their application back.
    QCOMPARE(r.rig.dialogs.texts(), QStringList{"Restart application?"});
    QCOMPARE(modes(r, 6), QList<sim::Mode>(7, sim::Mode::Application));
    for (int m = 0; m <= 1; ++m)
        QCOMPARE(r.rig.modules.module(m).section(6).image, application);
    QCOMPARE(r.rig.modules.module(2).section(6).image, before);
    const QStringList log = r.log();
    // lastIndexOf finds the final restart block; the six lines after it must be cylinders 1 to 6
    // in order, each ok.
    const qsizetype start = log.lastIndexOf(QStringLiteral("   Start application"));
    QCOMPARE(log.mid(start + 1, 6),
             (QStringList{"      PXU 1: ok", "      PXU 2: ok", "      PXU 3: ok",
                          "      PXU 4: ok", "      PXU 5: ok", "      PXU 6: ok"}));
    // A line of 82 dashes is the closing line a download ends with when it leaves no module in its
    // bootloader.
    QVERIFY(log.last().startsWith(QString(82, u'-')));

    // Nothing stays in its bootloader: Exit asks nothing.
    r.rig.dialogs.clear();
    r.window.mnuExit_Click();
    QVERIFY(r.window.programEnded());
    QVERIFY2(r.rig.dialogs.texts().filter(QStringLiteral("bootloader")).isEmpty(),
             qPrintable(r.rig.dialogs.texts().join(u'|')));
}

void DownloadRestartTest::everyEndingNamesTheModulesLeftInTheirBootloader_data() {
    QTest::addColumn<Ending>("ending");
    // An empty string in this column stands for "no module left", which the test checks as the
    // dashed closing line instead of a leftLine.
    QTest::addColumn<QString>("left"); // the last line's modules; none: the closing line
    // Answers the "Restart application?" question No, so every switched module stays in its
    // bootloader.
    const auto no = [](DownloadRig& r) { r.rig.dialogs.answer(BoxAnswer::No); };
    const auto sBus = sim::BusKind::SBus;
    const auto mBus = sim::BusKind::MBus;
    QTest::newRow("S-Bus: restart, Yes") << Ending{sBus, 2, 0, 2, {}} << QString();
    QTest::newRow("S-Bus: restart, No")
        << Ending{sBus, 2, 0, 2, no} << "PXU 0, PXU 1, PXU 2 (loaded, application not started)";
    // Module 1 aborts on block 2, so it is the only one named; it took part of its download and
    // stays in its bootloader while 0 and 2 are restarted.
    QTest::newRow("S-Bus: a module that refuses the data")
        << Ending{sBus, 2, 0, 2,
                  [](DownloadRig& r) { r.rig.modules.module(1).faults().abortOnBlock = 2; }}
        << "PXU 1 (not loaded)";
    // The modules running their application were switched as well.
    QTest::newRow("S-Bus: the ticked one of three, No")
        << Ending{sBus, 2, 1, 1, no}
        << "PXU 1 (loaded, application not started); PXU 0, PXU 2 (not loaded)";
    // A first download left all three in their bootloader; the second loads one and
    // restarts it: the two it did not touch are still there.
    QTest::newRow("S-Bus: a second download into one of three the first left, Yes")
        << Ending{sBus, 2, 0, 2,
                  [](DownloadRig& r) {
                      // The first download, answered No, leaves all three in their bootloader; the
                      // dialogs and messages are then cleared so the second download's log and
                      // boxes are checked on their own.
                      r.rig.dialogs.answer(BoxAnswer::No);
                      r.window.cmdDownload_Click();
                      r.rig.dialogs.clear();
                      r.window.messages().clear();
                      // Rows 0 and 2 are unticked so the second download loads only module 1; the
                      // Application box is ticked again before Download is pressed.
                      for (const int m : {0, 2})
                          r.window.selection().setProgram(m, unticked);
                      r.tickSection(sectionBoxAppl);
                  }}
        << "PXU 0, PXU 2 (there before this download)";
    // Spare and cylinder 1 are ticked among seven modules; after No, cylinder 1 is named as loaded
    // and cylinders 2 to 6 as not loaded.
    QTest::newRow("M-Bus: spare and one cylinder of six, No")
        << Ending{mBus, 6, 0, 1, no}
        << "PXU 1 (loaded, application not started); PXU 2, PXU 3, PXU 4, PXU 5, PXU 6 (not "
           "loaded)";
    QTest::newRow("M-Bus: a cylinder alone, No")
        << Ending{mBus, 2, 1, 1, no}
        << "PXU 1 (loaded, application not started); PXU 2 (not loaded)";
    QTest::newRow("M-Bus: a cylinder the spare cannot reach")
        << Ending{mBus, 2, 0, 2,
                  [](DownloadRig& r) {
                      // When the spare (module 0) is written its state with kDownloadApplication
                      // in the upper 16 bits and bit 2 set, 0x00400004, the download is cylinder
                      // 2's turn; switching that cylinder Off at that moment leaves it unreachable
                      // and in no application.
                      r.rig.service.addSymbolListener([&r](int module, quint16 id, quint32 v) {
                          // The spare takes the download of cylinder 2: the cylinder is gone.
                          if (module == 0 && id == r.spare->ids().moduleStateRw &&
                              v == (quint32(kDownloadApplication) << 16 | 1u << 2))
                              r.rig.modules.module(2).setMode(sim::Mode::Off);
                      });
                  }}
        << "PXU 2 (not loaded)";
}

void DownloadRestartTest::everyEndingNamesTheModulesLeftInTheirBootloader() {
    // Each row sets up, downloads, checks the last log line and then checks Exit's question
    // against the same modules.
    QFETCH(Ending, ending);
    QFETCH(QString, left);
    DownloadRig r(ending.kind, QStringLiteral("PXU"), ending.lastModule);
    r.forceFpga(false);
    // The application file is written before ready() because writeLoadFile also re-checks which
    // load files exist.
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(10000, 24), 0x30000);
    QVERIFY(r.ready(ending.lastModule, ending.first, ending.last, {sectionBoxAppl}));
    if (ending.setup)
        ending.setup(r);

    r.window.cmdDownload_Click();

    const QStringList log = r.log();
    if (left.isEmpty())
        QVERIFY2(log.last().startsWith(QString(82, u'-')), qPrintable(log.last()));
    else
        QCOMPARE(log.last(), leftLine(left));
    // Every module 0 to lastModule that is not in its application must appear in the last line; an
    // empty list means none was left out.
    QCOMPARE(r.leftUnnamed(ending.lastModule), QList<int>{});

    // Exit names them again and ends only when told so.
    r.rig.dialogs.clear();
    // Cancel is set before Exit so a question keeps the program running; when nothing is left Exit
    // asks nothing and ends despite that answer.
    r.rig.dialogs.answer(BoxAnswer::Cancel);
    r.window.mnuExit_Click();
    if (left.isEmpty()) {
        QVERIFY(r.window.programEnded());
        return;
    }
    QVERIFY(!r.window.programEnded());
    const QList<BoxRequest> asked = r.rig.dialogs.shown();
    // Exactly one box: Exit asks once, with Ok and Cancel and default button 1, and its text must
    // start with the bootloader notice.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Exit"));
    QCOMPARE(asked.first().buttons, BoxButtons::OkCancel);
    QCOMPARE(asked.first().defaultButton, 1);
    QVERIFY2(asked.first().text.startsWith(QStringLiteral("Still in their bootloader: ")),
             qPrintable(asked.first().text));
    // The question text, like the log line, must name every module still outside its application.
    QCOMPARE(r.unnamedIn(asked.first().text, ending.lastModule), QList<int>{});
    // Answering Ok and pressing Exit again is the one way this row lets the program end.
    r.rig.dialogs.answer(BoxAnswer::Ok);
    r.window.mnuExit_Click();
    QVERIFY(r.window.programEnded());
}

void DownloadRestartTest::refusalInTheSparesPhaseGivesEveryModuleItsApplicationBack_data() {
    QTest::addColumn<std::function<void(DownloadRig&)>>("setup");
    QTest::addColumn<QString>("refusal");
    // Writes a hardware block with version 6 into the spare's section 1; the row expects the
    // spare's phase to refuse it by naming that version.
    QTest::newRow("the spare's hardware below version 7")
        << std::function<void(DownloadRig&)>([](DownloadRig& r) {
               sim::HardwareInfo hardware;
               hardware.hardwareVersion = 6;
               r.rig.modules.module(0).setSection(1, sim::makeHardwareInfoBlock(hardware), {});
           })
        << "      PXU#00 is version 6";
    // The spare reports bootloader 2 at 3.11 and the test writes no PXU_BL2.S19, so the log must
    // report that no bootloader 2 is available.
    QTest::newRow("the spare's bootloader 2 too old, no file for it")
        << std::function<void(DownloadRig&)>([](DownloadRig& r) { setBootloader2(r, 0, 3, 11); })
        << "      There is no bootloader 2 available --> Download aborted!";
    QTest::newRow("the data container's file older than its database")
        << std::function<void(DownloadRig&)>([](DownloadRig& r) {
               // The project name is set to the tool name so the database file name below is the
               // one the data container check looks for.
               g_projectName = g_toolName;
               // The .mdb file is dated one day ahead, so the DC S19 file is older than its
               // database; the DC box is ticked so the check applies, and the box that comes up is
               // answered No.
               r.workspace.writeFile(g_projectName + QStringLiteral("-PXU-DC-003.mdb"), "x",
                                     QDateTime::currentDateTime().addDays(1));
               r.tickSection(sectionBoxDC);
               r.rig.dialogs.answer(BoxAnswer::No);
           })
        << "   DC-S19-File not up to date --> Download aborted!";
    QTest::newRow("Abort before the spare is served")
        << std::function<void(DownloadRig&)>([](DownloadRig& r) {
               // When the tool sends the spare's switch to its bootloader, Abort is pressed inside
               // the bus callback; Yes is set as the answer to the box that comes up.
               r.rig.bus.attach([&r](const can::CanFrame& f) {
                   // The spare's switch to its bootloader.
                   if (f.id == 0x611 && f.data[0] == 0x2F && f.data[1] == 0x51)
                       r.window.cmdAbort_Click();
               });
               r.rig.dialogs.answer(BoxAnswer::Yes);
           })
        << "Abort of the download!";
}

void DownloadRestartTest::refusalInTheSparesPhaseGivesEveryModuleItsApplicationBack() {
    QFETCH(std::function<void(DownloadRig&)>, setup);
    QFETCH(QString, refusal);
    // Three M-Bus modules with big-memory base addresses; all three report bootloader 2 at 4.0, so
    // only the row's setup makes the spare's phase refuse.
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 2);
    r.forceFpga(false);
    DownloadRig::useBaseAddresses(true);
    const QByteArray before = r.rig.modules.module(0).section(6).image;
    // Every section's file, so that sections ticked for a wrong address can go too.
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(12000, 10), g_baseAdrAppl);
    r.writeLoadFile(QStringLiteral("PXU_FPGA.S19"), newImage(3000, 11), g_baseAdrFPGA);
    r.writeLoadFile(QStringLiteral("PXU_DATA.S19"), newImage(4000, 12), g_baseAdrDC);
    for (int m = 0; m <= 2; ++m)
        setBootloader2(r, m, 4, 0);
    QVERIFY(r.ready(2, 0, 1, {sectionBoxAppl}));
    setup(r);

    r.window.cmdDownload_Click();

    // Nothing was sent: the cylinders the spare's switch took along come back through it.
    const QStringList log = r.log();
    // The refusal must show in the log, every module must be back in its application, no line may
    // report modules left, and the spare's section 6 must be untouched.
    QVERIFY2(log.contains(refusal), qPrintable(log.join(u'\n')));
    QCOMPARE(modes(r, 2), QList<sim::Mode>(3, sim::Mode::Application));
    QVERIFY(log.filter(QStringLiteral("Left in bootloader")).isEmpty());
    QCOMPARE(r.rig.modules.module(0).section(6).image, before);
    // The window's lock must be out of operation mode after the refusal, as after any ended
    // download.
    QVERIFY(!r.window.lock().operationMode());
}

// The engineer follows the download's advice with the rows still ticked as for the download:
// Start Application starts only those, and Exit's question says to tick the others first.
void DownloadRestartTest::startApplicationNamesTheModulesItLeavesInTheirBootloader() {
    // Four M-Bus modules with rows 0 and 1 ticked; answering No leaves cylinder 1 loaded and
    // cylinders 2 and 3 switched but not loaded.
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 3);
    r.forceFpga(false);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(10000, 25), 0x30000);
    QVERIFY(r.ready(3, 0, 1, {sectionBoxAppl}));
    r.rig.dialogs.answer(BoxAnswer::No);
    r.window.cmdDownload_Click();
    QCOMPARE(r.log().last(),
             leftLine("PXU 1 (loaded, application not started); PXU 2, PXU 3 (not loaded)"));

    // Start Application with the download's ticks still set restarts module 1 only; 2 and 3 stay
    // in their bootloader and the last line names them.
    r.window.mnuStartApplication_Click();

    QCOMPARE(r.rig.modules.module(1).mode(), sim::Mode::Application);
    QCOMPARE(modes(r, 3).mid(2), QList<sim::Mode>(2, sim::Mode::Bootloader));
    QCOMPARE(r.log().last(), leftLine("PXU 2, PXU 3"));
    r.rig.dialogs.clear();
    r.rig.dialogs.answer(BoxAnswer::Cancel);
    r.window.mnuExit_Click();
    // Exit asks one question, and it tells the engineer to tick the named modules and use Start
    // Application.
    QCOMPARE(r.rig.dialogs.texts().size(), 1);
    QVERIFY2(r.rig.dialogs.texts().first().contains(
                 QStringLiteral("(tick them, then Module Control, Start Application)")),
             qPrintable(r.rig.dialogs.texts().first()));

    // Ticked (which takes the engineer a moment), they start, and nothing is left.
    r.rig.time.runFor(2000);
    for (int m = 2; m <= 3; ++m)
        r.window.selection().setProgram(m, ticked);
    r.window.mnuStartApplication_Click();
    QCOMPARE(modes(r, 3), QList<sim::Mode>(4, sim::Mode::Application));
    QVERIFY(r.log().last().startsWith(QString(82, u'-')));
    r.rig.dialogs.clear();
    // Dialogs are cleared and no answer is set: Exit must end the program without asking.
    r.window.mnuExit_Click();
    QVERIFY(r.window.programEnded());
}

void DownloadRestartTest::failedBootloaderStartGivesTheOthersTheirApplicationBack() {
    // Four S-Bus modules, rows 0 and 1 ticked; module 3 is unticked but running, so the first pass
    // switches it as well.
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 3);
    r.forceFpga(false);
    const QByteArray before = r.rig.modules.module(0).section(6).image;
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(8000, 3), 0x30000);
    QVERIFY(r.ready(3, 0, 1, {sectionBoxAppl}));
    // Module 1 falls silent: the main pass stops there, after module 0 and after the first
    // pass switched modules 2 and 3 (3 unticked, but running).
    r.rig.modules.module(1).faults().silent = true;

    r.window.cmdDownload_Click();

    const QStringList log = r.log();
    // The lines after "   Download aborted!" must be exactly the restart block for 0, 2 and 3
    // followed by the line naming module 1.
    const qsizetype aborted = log.indexOf(QStringLiteral("   Download aborted!"));
    QVERIFY2(aborted > 0, qPrintable(log.join('\n')));
    QCOMPARE(log.mid(aborted + 1),
             (QStringList{"   Start application", "      PXU 0: ok", "      PXU 2: ok",
                          "      PXU 3: ok", leftLine("PXU 1 (not loaded)")}));
    QCOMPARE(modes(r, 3), QList<sim::Mode>(4, sim::Mode::Application));
    // Module 0's section 6 is compared with its image from before the download.
    QCOMPARE(r.rig.modules.module(0).section(6).image, before);
    // Module 1's download status must be not ok after it fell silent.
    QVERIFY(!r.window.g_downloadStatusOk(1));
    QVERIFY(!r.window.lock().operationMode());
}

void DownloadRestartTest::abortThroughTheSpareGivesTheWaitingCylindersTheirApplicationBack() {
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 3);
    r.forceFpga(false);
    const QByteArray application = newImage(10000, 4);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), application, 0x30000);
    QVERIFY(r.ready(3, 0, 3, {sectionBoxAppl}));
    // Abort while the spare loads cylinder 1.
    r.rig.service.addSymbolListener([&](int module, quint16 id, quint32 value) {
        if (module == 0 && id == r.spare->ids().moduleStateRw &&
            value == (quint32(kDownloadApplication) << 16 | 1u << 1))
            r.rig.time.callAfter(300'000, [&] { r.window.cmdAbort_Click(); });
    });
    // Yes answers the box the abort brings, so the download is ended.
    r.rig.dialogs.answer(BoxAnswer::Yes);

    r.window.cmdDownload_Click();

    const QStringList log = r.log();
    const qsizetype aborted = log.indexOf(QStringLiteral("Abort of the download!"));
    QVERIFY2(aborted > 0, qPrintable(log.join('\n')));
    QCOMPARE(log.mid(aborted + 1),
             (QStringList{"   Start application", "      PXU 2: ok", "      PXU 3: ok",
                          leftLine("PXU 1 (not loaded)")}));
    // The spare keeps the new application and runs it, cylinder 1 stays in its bootloader
    // unloaded, and cylinders 2 and 3, still waiting, are restarted.
    QCOMPARE(modes(r, 3), (QList<sim::Mode>{sim::Mode::Application, sim::Mode::Bootloader,
                                            sim::Mode::Application, sim::Mode::Application}));
    QCOMPARE(r.rig.modules.module(0).section(6).image, application);
    QVERIFY(!r.window.g_downloadStatusOk(1));
    QVERIFY(!r.window.lock().operationMode());
}

void DownloadRestartTest::mBusSpareTakingBootloader2IsNoFailure() {
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 2);
    r.forceFpga(false);
    // Big-memory base addresses: the application file goes to g_baseAdrAppl and bootloader 2 to
    // 0x10100.
    DownloadRig::useBaseAddresses(true);
    const QByteArray application = newImage(12000, 10);
    const QByteArray bootloader2 = newImage(3000, 13);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), application, g_baseAdrAppl);
    r.writeLoadFile(QStringLiteral("PXU_BL2.S19"), bootloader2, 0x10100);
    // Local helper shadowing setBootloader2 above; it takes the image too, so the spare can later
    // report the written bootloader 2 image with a new version.
    const auto setBootloader2 = [&](int module, int major, int minor, const QByteArray& image) {
        r.rig.modules.module(module).setSection(
            3,
            sim::makeInfoBlock(
                3, {"BL2_V031", quint32(major << 24 | minor << 16), "Jan 05 2026", 0x10100}, image),
            image);
    };
    // The spare's bootloader 2 is too old, the cylinders' are not: the spare's phase brings
    // the spare bootloader 2 alone.
    setBootloader2(0, 3, 11, newImage(2048, 9));
    for (int m = 1; m <= 2; ++m)
        setBootloader2(m, 3, 12, newImage(2048, 9));
    // Cylinder 1's bootloader 2 image is kept so the test can show the spare's phase sent the
    // cylinders nothing.
    const QByteArray cylinderBootloader2 = r.rig.modules.module(1).section(3).image;
    QVERIFY(r.ready(2, 0, 2, {sectionBoxAppl}));

    r.window.cmdDownload_Click();

    QStringList log = r.log();
    QVERIFY(!log.contains(
        QStringLiteral("M-Bus Download aborted because download to spare has failed.")));
    // The spare's phase must report loading bootloader 2 to PXU 0 and not the M-Bus failure line.
    const qsizetype spare = log.indexOf(QStringLiteral("   Download BL2"));
    QVERIFY2(spare > 0, qPrintable(log.join('\n')));
    QCOMPARE(log.at(spare + 1), QStringLiteral("      PXU 0: ok"));
    // The last two lines: no download to cylinders while the spare runs its bootloader, then the
    // left line naming the spare with bootloader 2 and the cylinders as not loaded.
    QCOMPARE(log.mid(log.size() - 2),
             (QStringList{"M-Bus download: no download to cylinders while the spare runs its "
                          "bootloader.",
                          leftInBootloaderLine("PXU 0 (bootloader 2 loaded); PXU 1, PXU 2 (not "
                                               "loaded)",
                                               "Download the application to them next.")}));
    QCOMPARE(r.rig.dialogs.texts(),
             QStringList{"Download of Bootloader finished.\r\nAs next you need to download the "
                         "application."});
    QCOMPARE(r.rig.modules.module(0).section(3).image, bootloader2);
    QCOMPARE(r.rig.modules.module(1).section(3).image, cylinderBootloader2);
    // Rows stay ticked and every status stays ok, so loading bootloader 2 alone counts as no
    // failure.
    for (int m = 0; m <= 2; ++m) {
        QCOMPARE(r.window.selection().program(m).value, int(ticked));
        QVERIFY(r.window.g_downloadStatusOk(m));
    }
    QVERIFY(!r.window.lock().operationMode());

    // The application that the box asks for next goes to the spare and through it to the
    // cylinders (the new bootloader 2 tells its own version).
    setBootloader2(0, 4, 0, bootloader2);
    r.writeLoadFile(QStringLiteral("PXU_DATA.S19"), newImage(4000, 12), g_baseAdrDC);
    r.writeLoadFile(QStringLiteral("PXU_FPGA.S19"), newImage(3000, 14), g_baseAdrFPGA);
    // DC and FPGA files are written and rows and boxes ticked again before the second Download;
    // messages are cleared so its log is checked alone.
    r.tickModules(0, 2);
    r.tickSection(sectionBoxAppl);
    r.tickSection(sectionBoxDC);
    r.window.messages().clear();

    r.window.cmdDownload_Click();

    log = r.log();
    QVERIFY(log.contains(QStringLiteral("M-Bus download: starting download to cylinders.")));
    for (int m = 0; m <= 2; ++m) {
        // All three modules receive the application and run it, and each status is ok.
        QCOMPARE(r.rig.modules.module(m).section(6).image, application);
        QCOMPARE(r.rig.modules.module(m).mode(), sim::Mode::Application);
        QVERIFY(r.window.g_downloadStatusOk(m));
    }
}

void DownloadRestartTest::bootloader2GivesTheUntouchedTheirApplicationBackAndNamesTheLoaded() {
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 2);
    r.forceFpga(false);
    DownloadRig::useBaseAddresses(true);
    const QByteArray bootloader2 = newImage(3000, 13);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(12000, 10), g_baseAdrAppl);
    r.writeLoadFile(QStringLiteral("PXU_BL2.S19"), bootloader2, 0x10100);
    // Module 1 reports bootloader 2 at 3.11, the others 3.12; only row 1 is ticked, so only module
    // 1 takes bootloader 2.
    for (int m = 0; m <= 2; ++m)
        setBootloader2(r, m, 3, m == 1 ? 11 : 12);
    QVERIFY(r.ready(2, 1, 1, {sectionBoxAppl}));

    r.window.cmdDownload_Click();

    // Only module 1 took bootloader 2 and waits for its application; the two the switch
    // took along were sent nothing.
    QCOMPARE(r.rig.modules.module(1).section(3).image, bootloader2);
    QCOMPARE(modes(r, 2), (QList<sim::Mode>{sim::Mode::Application, sim::Mode::Bootloader,
                                            sim::Mode::Application}));
    // The last line names only module 1, with bootloader 2 loaded, and tells the engineer to
    // download the application next.
    QCOMPARE(r.log().last(), leftInBootloaderLine(QStringLiteral("PXU 1 (bootloader 2 loaded)"),
                                                  "Download the application to them next."));
    QCOMPARE(r.rig.dialogs.texts(),
             QStringList{"Download of Bootloader finished.\r\nAs next you need to download the "
                         "application."});
}

void DownloadRestartTest::exitPressedWhileModulesAreSwitchedAsksOnceTheyAre_data() {
    QTest::addColumn<BoxAnswer>("answer");
    QTest::newRow("Cancel") << BoxAnswer::Cancel;
    QTest::newRow("OK") << BoxAnswer::Ok;
}

void DownloadRestartTest::exitPressedWhileModulesAreSwitchedAsksOnceTheyAre() {
    QFETCH(BoxAnswer, answer);
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 2);
    QVERIFY(r.ready(2, 0, 2, {}));
    // Exit stays usable while modules are switched from the menu: pressed as the first
    // module is told to leave its application.
    bool pressed = false;
    // Watches the bus for the first frame with this id and first bytes, which the test takes as
    // the first module told to leave its application; the pressed flag keeps it to one press.
    r.rig.bus.attach([&](const can::CanFrame& f) {
        if (!pressed && f.id == 0x620 && f.data[0] == 0x2F && f.data[1] == 0x51) {
            pressed = true;
            // callAfter with 0 queues Exit on the virtual clock instead of calling it from inside
            // the bus callback.
            r.rig.time.callAfter(0, [&] { r.window.cmdExit_Click(); });
        }
    });
    r.rig.dialogs.answer(answer);

    r.window.mnuStartBootloader_Click();

    QVERIFY(pressed);
    // Exit's question comes only once all three modules are in their bootloader, and it names all
    // three.
    QCOMPARE(modes(r, 2), QList<sim::Mode>(3, sim::Mode::Bootloader));
    const QList<BoxRequest> asked = r.rig.dialogs.shown();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Exit"));
    QVERIFY2(asked.first().text.startsWith(
                 QStringLiteral("Still in their bootloader: PXU 0, PXU 1, PXU 2.")),
             qPrintable(asked.first().text));
    // Ok ends the program; Cancel keeps it running and goes on to the repeated press.
    QCOMPARE(r.window.programEnded(), answer == BoxAnswer::Ok);
    if (answer == BoxAnswer::Ok)
        return;
    // Exit pressed again while its question is up asks no second time.
    r.rig.dialogs.clear();
    // Exit is pressed again while its question is shown; shown().size() of 1 proves the second
    // press opened no second box.
    r.rig.dialogs.whileShown([&] { r.window.cmdExit_Click(); });
    r.rig.dialogs.answer(BoxAnswer::Cancel);
    r.window.cmdExit_Click();
    QCOMPARE(r.rig.dialogs.shown().size(), 1);
    QVERIFY(!r.window.programEnded());
}

void DownloadRestartTest::exitNamesAModuleFoundInItsBootloader_data() {
    QTest::addColumn<bool>("started"); // its application started before Exit
    QTest::newRow("left as found") << false;
    QTest::newRow("started by hand") << true;
}

// A module that ran its bootloader when the tool connected runs no engine control either,
// though the tool did not switch it.
void DownloadRestartTest::exitNamesAModuleFoundInItsBootloader() {
    QFETCH(bool, started);
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 2);
    // Module 1 is put in its bootloader before connecting, so the tool finds it there without
    // having switched it.
    r.rig.modules.module(1).setMode(sim::Mode::Bootloader);
    QVERIFY(r.ready(2, 0, 2, {}));
    if (started) {
        r.rig.modules.module(1).setMode(sim::Mode::Application);
        // After the module is started by hand, 3000 virtual ms pass so the tool can see it run its
        // application before Exit.
        r.rig.time.runFor(3000);
    }
    r.rig.dialogs.answer(BoxAnswer::Cancel);

    r.window.cmdExit_Click();

    const QList<BoxRequest> asked = r.rig.dialogs.shown();
    // A module found in its bootloader gets one question naming it; once started, Exit asks
    // nothing and ends.
    QCOMPARE(asked.size(), started ? 0 : 1);
    QCOMPARE(r.window.programEnded(), started);
    if (!started)
        QVERIFY2(asked.first().text.startsWith(QStringLiteral("Still in their bootloader: PXU 1.")),
                 qPrintable(asked.first().text));
}

// QTEST_MAIN builds the application and runs each private slot, with its data rows, in declaration
// order.
QTEST_MAIN(DownloadRestartTest)
#include "download_restart_test.moc"
