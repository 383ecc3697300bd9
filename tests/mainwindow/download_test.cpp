// The Download button end to end against simulated modules: directly into KEV and PXU
// modules, through the spare's auto download on the M-Bus, the refusals before anything is
// sent, attempts, failures and Abort.
#include "bus/info_block_date.h"
#include "core/sprintf.h"
#include "download_rig.h"
#include "mainwindow/form_widgets.h"
#include "mainwindow/loader_panel.h"
#include "mainwindow/main_window_form.h"
#include "sim/checksums.h"

#include <QLineEdit>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

// Returns a copy without its first line; an empty list comes back unchanged. Tests use it to drop
// the "DOWNLOAD ---" header before comparing the body of the log.
QStringList withoutFirst(QStringList lines) {
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

// The line module 0 logs when its data transfer breaks off. Each row of the "aborted every time"
// case repeats it once per attempt.
QString aborted() {
    return QStringLiteral("      PXU 0: failure in transmitting program/data!");
}

// The closing line is 82 dashes and a space. The header is "DOWNLOAD " (9 characters) plus 73
// dashes, which is also 82 characters before its space, so the header never matches this test.
bool isClosingLine(const QString& line) {
    return line.startsWith(QString(82, u'-') + u' ');
}

// Application and data container ticked for modules 0 to last, FPGA free.
bool readyForTwoSections(DownloadRig& r, int last, const QByteArray& application,
                         const QByteArray& container) {
    // Without this the FPGA section would be loaded too, and the tests using this helper expect
    // exactly the application and the data container in each module.
    r.forceFpga(false);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), application, 0x30000);
    r.writeLoadFile(QStringLiteral("PXU_DATA.S19"), container, 0xC0000);
    // Both files must be written before ready() is called, so that the application and data
    // container boxes can be ticked. The helper returns false if the rig could not reach that
    // state, and callers wrap it in QVERIFY.
    return r.ready(last, 0, last, {sectionBoxAppl, sectionBoxDC});
}

} // namespace

using Setup = std::function<void(DownloadRig&)>;
// Registering the std::function type lets it be a QTest data column and be read back with QFETCH.
// Each refusal row carries its own preparation as a Setup.
Q_DECLARE_METATYPE(Setup)
using Faults = std::function<void(pxu::sim::ModuleFaults&)>;
// Same for the per-row fault injectors that attemptsOfOneSection and the updater test apply to a
// simulated module's ModuleFaults.
Q_DECLARE_METATYPE(Faults)

class DownloadTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test function and every data row. Program state left by a
    // previous row, such as g_applUpdate or g_canInterfaceVersion set by some tests, is therefore
    // reset before the next one.
    void init() { resetProgramState(); }
    // Resetting again after each row keeps the last test's globals from reaching anything that
    // runs after the suite.
    void cleanup() { resetProgramState(); }
    void kevApplicationGoesIn8192ByteSegments();
    void refusalsSendNothing_data();
    void refusalsSendNothing();
    void spareOnlyAnsweredNoStopsAfterTheNetworkStart();
    void attemptsOfOneSection_data();
    void attemptsOfOneSection();
    void flashWaitBoxesOnlyTheFirstFailedRead();
    void updaterIsToldWhetherEachModuleTookItsSection_data();
    void updaterIsToldWhetherEachModuleTookItsSection();
    void moduleVanishingMidRunIsSkippedByLaterSections();
    void selectionTakesNoInputDuringTheDownload();
    void abortIsAskedBeforeTheNextModule_data();
    void abortIsAskedBeforeTheNextModule();
    void mBusSpareAloneTakesTheDirectPath();
    void oldInterfaceLeavesTheRestartToTheUser_data();
    void oldInterfaceLeavesTheRestartToTheUser();
    void mBusLoadsTheSpareFirstThenSixCylindersThroughIt_data();
    void mBusLoadsTheSpareFirstThenSixCylindersThroughIt();
};

// A KEV bus with one module: a 20000-byte application at 0x40000 must land in section 2 with a
// complete 44-byte info block. The data must go out in segmented transfers of at most 8192 bytes.
void DownloadTest::kevApplicationGoesIn8192ByteSegments() {
    DownloadRig r(sim::BusKind::Kev, QStringLiteral("KEV"), 1);
    const QByteArray image = newImage(20000);
    const QString file = r.writeLoadFile(QStringLiteral("KEV_APPL.S19"), image, 0x40000);
    QVERIFY(!file.isEmpty());
    QVERIFY(r.ready(1, 1, 1, {sectionBoxAppl}));
    // Only frames heard after this point belong to the download, so later filters start here and
    // skip what connecting and ticking produced.
    const qsizetype from = r.rig.heard.size();

    r.window.cmdDownload_Click();

    const sim::Module& kev = r.rig.modules.module(1);
    QCOMPARE(kev.section(2).image, image);
    const QByteArray block = kev.section(2).infoBlock;
    QCOMPARE(block.size(), 44);
    // The info block is checked field by field, all big-endian. Offset 0 holds the length 44,
    // offset 4 an 8-byte name, offset 12 the value 1, offset 16 the date text, offset 28 the load
    // address, offset 32 the image size and offset 36 the CRC-32 of the image.
    QCOMPARE(sim::readBe32(block, 0), 44u);
    QCOMPARE(block.mid(4, 8), QByteArray("KEV20APP"));
    QCOMPARE(sim::readBe32(block, 12), 1u);
    // mid(16, 12) yields 12 bytes, so the file date text must be exactly 11 characters for this
    // comparison to hold once the '\0' is appended.
    QCOMPARE(block.mid(16, 12), fileDateText(g_getFileDate(file)).toLatin1() + '\0');
    QCOMPARE(sim::readBe32(block, 28), 0x40000u);
    QCOMPARE(sim::readBe32(block, 32), 20000u);
    QCOMPARE(sim::readBe32(block, 36), sim::crc32(image));
    QVERIFY(sim::infoBlockChecksumValid(block));

    QList<DownloadRig::Initiate> data;
    // Other segmented writes also pass through; only transfers to index 0x1F50 carry the image
    // data.
    for (const auto& d : r.segmentedDownloads(0x41, from)) {
        if (d.index == 0x1F50)
            data << d;
    }
    // 20000 bytes split into 8192-byte segments gives 8192 + 8192 + 3616, so three transfers are
    // expected, the last one partial.
    QCOMPARE(data, (QList<DownloadRig::Initiate>{
                       {0x1F50, 2, 8192}, {0x1F50, 2, 8192}, {0x1F50, 2, 3616}}));
    QCOMPARE(kev.mode(), sim::Mode::Application);
    // Module 0 is connected but not ticked. It is only taken into and out of its bootloader, as
    // the log below shows, so it must not count as updated.
    QVERIFY(r.window.m_moduleUpdated[1]);
    QVERIFY(!r.window.m_moduleUpdated[0]);
    QVERIFY(r.window.row(1).lampVisible);
    QVERIFY(r.window.g_downloadStatusOk(1));

    const QStringList log = r.log();
    // The run's log opens with the header, whose dash count makes it the same width as the closing
    // line.
    QVERIFY(log.first().startsWith(QStringLiteral("DOWNLOAD ") + QString(73, u'-') + u' '));
    QVERIFY(isClosingLine(log.last()));
    // withoutFirst leaves size - 1 lines, and taking size - 2 of them also drops the closing line.
    // With the 12 lines here, 11 remain and the first 10 are compared.
    QCOMPARE(withoutFirst(log).mid(0, log.size() - 2),
             (QStringList{"Programming KEV's", "   Starting bootloader on all modules",
                          "   Start bootloader", "      KEV 0: ok", "      KEV 1: ok",
                          "   Download Application", "      KEV 1: ok", "   Start application",
                          "      KEV 0: ok", "      KEV 1: ok"}));
    // After the run the Download button is usable again and the window has left operation mode.
    QVERIFY(r.window.lock().enabled(Control::cmdDownload));
    QVERIFY(!r.window.lock().operationMode());
}

// The same M-Bus run is made once from the full loader and once through the updater's face. The
// two differ in how the FPGA section gets ticked and in how the end is reported.
void DownloadTest::mBusLoadsTheSpareFirstThenSixCylindersThroughIt_data() {
    QTest::addColumn<bool>("updaterFace");
    QTest::newRow("full loader") << false;
    QTest::newRow("updater face") << true;
}

void DownloadTest::mBusLoadsTheSpareFirstThenSixCylindersThroughIt() {
    QFETCH(bool, updaterFace);
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 6);
    // The face wraps the window for the whole test. With g_applUpdate false it must still receive
    // no messages, which is checked at the end.
    UpdaterFace face(r.window);
    g_applUpdate = updaterFace;
    // The updater presets the modules it does not load as updated.
    for (int m = 0; m < kModuleCount; ++m)
        r.window.m_moduleUpdated[m] = m > 6;
    // Makes the spare fail its first auto-download to each cylinder. The per-cylinder log below
    // therefore expects a failure line before each "ok".
    r.spare->faults().risingAttempts = true;
    const QByteArray application = newImage(30000, 2);
    const QByteArray fpga = newImage(5000, 3);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), application, 0x30000);
    r.writeLoadFile(QStringLiteral("PXU_FPGA.S19"), fpga, 0xD0000);
    QVERIFY(r.ready(6, 0, 6, {sectionBoxAppl}));
    // The forced FPGA follows in the full loader; the guided update brings no FPGA file of
    // its own, so here it is ticked by hand to load both sections through the spare.
    if (updaterFace)
        r.window.selection().setSection(sectionBoxFPGA, ticked);
    // Whichever face is used, FPGA must be ticked before the click, otherwise section 7 would not
    // be compared with the FPGA image below.
    QCOMPARE(r.window.selection().section(sectionBoxFPGA).value, int(ticked));
    QList<double> cylinderProgress;
    bool cylinderPhase = false;
    // Progress is sampled on every window change, but only once the cylinder phase has started.
    // Zero values and repeats of the last value are skipped, so the list holds distinct steps.
    QObject::connect(&r.window, &MainWindow::changed, [&] {
        cylinderPhase =
            cylinderPhase ||
            r.log().contains(QStringLiteral("M-Bus download: starting download to cylinders."));
        if (cylinderPhase && r.window.progress() > 0 &&
            (cylinderProgress.isEmpty() || cylinderProgress.last() != r.window.progress()))
            cylinderProgress << r.window.progress();
    });

    r.window.cmdDownload_Click();

    // The commands the spare was given, in order: mask and command word.
    QList<QPair<int, int>> commands;
    // Each write to the spare's module-state symbol packs the module mask in the low 16 bits and
    // the command word in the high 16 bits.
    for (const auto& written : r.rig.service.writtenSymbols()) {
        if (written.module == 0 && written.id == r.spare->ids().moduleStateRw)
            commands << qMakePair(int(written.value & 0xFFFF), int(written.value >> 16));
    }
    // The expected commands are 0x0001 for mask 0x7E (1<<1 to 1<<6, the six cylinders), then
    // 0x0002 with mask 0. Then, for word 0x0040 and then 0x0080, each cylinder m gets (0, 0x3000)
    // and (1<<m, word). A last (0x7E, 0x0002) closes the list: 2 + 2 × 6 × 2 + 1 = 27 entries.
    QList<QPair<int, int>> expected{{0x7E, 0x0001}, {0, 0x0002}};
    for (const int word : {0x0040, 0x0080}) {
        for (int m = 1; m <= 6; ++m)
            expected << qMakePair(0, 0x3000) << qMakePair(1 << m, word);
    }
    expected << qMakePair(0x7E, 0x0002);
    QCOMPARE(commands, expected);

    // The spare, module 0, is checked too. Both sections must be in every module, section 6
    // holding the application and section 7 the FPGA, and every module must be back in its
    // application.
    for (int m = 0; m <= 6; ++m) {
        const sim::Module& module = r.rig.modules.module(m);
        QCOMPARE(module.mode(), sim::Mode::Application);
        QCOMPARE(module.section(6).image, application);
        QCOMPARE(module.section(7).image, fpga);
        QVERIFY2(r.window.g_downloadStatusOk(m), qPrintable(QString::number(m)));
        QVERIFY(r.window.row(m).lampVisible);
        QVERIFY(r.window.m_moduleUpdated[m]);
        QCOMPARE(r.window.selection().program(m).value, int(ticked));
    }

    const QStringList log = r.log();
    // Both phase markers must appear after the header. The cylinder marker's position is also used
    // to find the cylinder-phase section headers.
    const qsizetype cylinders = log.indexOf("M-Bus download: starting download to cylinders.");
    QVERIFY(log.indexOf("M-Bus download: starting download to spare.") > 0);
    QVERIFY(cylinders > 0);
    // Each cylinder needed a second attempt of the spare.
    QStringList perCylinder;
    // Each cylinder logs two lines per section, the spare's failed first attempt and then "ok".
    // Six cylinders therefore give 12 lines per section.
    for (int m = 1; m <= 6; ++m)
        perCylinder
            << QStringLiteral("      PXU %1: failure in auto-download of program/data!").arg(m)
            << QStringLiteral("      PXU %1: ok").arg(m);
    // Searching from the cylinder marker skips the same header logged while the spare itself was
    // loaded.
    const qsizetype application6 = log.indexOf("   Download Application", cylinders);
    QCOMPARE(log.mid(application6 + 1, 12), perCylinder);
    const qsizetype fpga6 = log.indexOf("   Download FPGA", cylinders);
    QCOMPARE(log.mid(fpga6 + 1, 12), perCylinder);
    QVERIFY(isClosingLine(log.last()));
    // At least 10 distinct progress steps were seen during the cylinder phase, and each lies in
    // (0, 1].
    QVERIFY(cylinderProgress.size() >= 10);
    for (const double p : cylinderProgress)
        QVERIFY(p > 0 && p <= 1);
    QVERIFY(!r.window.lock().operationMode());

    if (!updaterFace) {
        // The full loader asks once whether to restart the application and sends nothing to the
        // updater's face.
        QCOMPARE(r.rig.dialogs.texts(), QStringList{"Restart application?"});
        QVERIFY(face.messages().lines().isEmpty());
        return;
    }
    // No question: the updater always restarts; it is told of every module and section.
    QVERIFY(r.rig.dialogs.texts().isEmpty());
    // No yes/no window appears either; the updater face runs to the end without asking.
    QVERIFY(r.rig.dialogs.windows().isEmpty());
    QStringList updated;
    // The spare is reported twice, once per section, and then cylinders 1 to 6 once per section.
    // The numbers are zero-padded to two digits, e.g. "PXU-#03".
    for (const int m : {0, 0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6})
        updated << QStringLiteral("   PXU-#%1 is updated").arg(m, 2, 10, QLatin1Char('0'));
    QCOMPARE(face.messages().lines(), updated);
    // The user information is message 83 formatted with the number of cylinders, 6.
    QCOMPARE(face.view().userInfo, sprintf(g_getUserMessage(83), 6));
}

// Each row prepares a state in which Download must refuse before sending anything. The columns
// give the expected log lines between "Programming PXU's" and the closing line, and the texts of
// the message boxes shown.
void DownloadTest::refusalsSendNothing_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("boxes");
    const auto application = [](DownloadRig& r) {
        r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(3000), 0x30000);
    };
    // Only the section is ticked and no module, so the module check refuses first.
    QTest::newRow("no module") << Setup([&](DownloadRig& r) {
        application(r);
        r.tickSection(sectionBoxAppl);
    }) << QStringList{"   no module selected!"}
                               << QStringList{};
    QTest::newRow("hardware not suitable") << Setup([&](DownloadRig& r) {
        application(r);
        r.tickModules(0, 2);
        r.tickSection(sectionBoxAppl);
        // A red hardware colour on module 1 makes the compatibility check refuse, although file,
        // modules and section are all in order.
        r.window.setHwBackColour(1, kColourRed);
    }) << QStringList{"   Not all modules are compatible with SW-version!"}
                                           << QStringList{};
    QTest::newRow("no section") << Setup([&](DownloadRig& r) {
        application(r);
        // Modules are ticked but no section is.
        r.tickModules(0, 2);
    }) << QStringList{"   no section selected!"}
                                << QStringList{};
    QTest::newRow("a file missing, the others there") << Setup([&](DownloadRig& r) {
        application(r);
        r.tickModules(0, 2);
        r.tickSection(sectionBoxAppl);
        // The data container is ticked but only the application file was written, so the file
        // check names the container section.
        r.tickSection(sectionBoxDC);
    }) << QStringList{"   S19 file for section DataCont. not found!"}
                                                      << QStringList{};
    QTest::newRow("a file without path") << Setup([&](DownloadRig& r) {
        application(r);
        r.tickModules(0, 2);
        r.tickSection(sectionBoxAppl);
        // Clearing the path of the application's file boxes makes the file count as missing
        // although it exists in the workspace.
        LoadFileBoxes boxes = r.window.loadFiles().boxes(sectionBoxAppl);
        boxes.emhPath.clear();
        r.window.loadFiles().setBoxes(sectionBoxAppl, boxes);
    }) << QStringList{"   S19 file for section Application not found!"}
                                         << QStringList{};
    // {folder}: the workspace.
    QTest::newRow("a file that is no S-record file")
        << Setup([&](DownloadRig& r) {
               // The file is written directly, not through writeLoadFile, so g_checkFileExist must
               // be called afterwards for the window to see it. The S19 conversion then fails on
               // its first line.
               r.workspace.writeFile(QStringLiteral("PXU_APPL.S19"), "no records\n");
               r.window.g_checkFileExist(g_moduleType, true);
               r.tickModules(0, 2);
               r.tickSection(sectionBoxAppl);
           })
        << QStringList{"Download aborted because conversion S19-to-binary failed.",
                       "   {folder}/PXU_APPL.S19: line 1: 'S' expected at column 1, found "
                       "character 0x6E"}
        << QStringList{"Download aborted because conversion "
                       "S19-to-binary failed.\r\n   "
                       "{folder}/PXU_APPL.S19: line 1: 'S' "
                       "expected at column 1, found "
                       "character 0x6E"};
    QTest::newRow("a file cut short")
        << Setup([&](DownloadRig& r) {
               // A valid file is written first and then truncated to 1000 bytes, so conversion
               // fails partway through. The parser reports the line and character counts shown
               // below.
               r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(3000), 0x30000);
               QFile file(r.workspace.path(QStringLiteral("PXU_APPL.S19")));
               QVERIFY(file.open(QIODevice::ReadWrite));
               QVERIFY(file.resize(1000));
               r.tickModules(0, 2);
               r.tickSection(sectionBoxAppl);
           })
        << QStringList{"Download aborted because conversion S19-to-binary failed.",
                       "   {folder}/PXU_APPL.S19: line 22: line of 44 characters expected for "
                       "count 20, found 34"}
        << QStringList{"Download aborted because conversion "
                       "S19-to-binary failed.\r\n   "
                       "{folder}/PXU_APPL.S19: line 22: line of 44 "
                       "characters expected for count 20, found 34"};
    QTest::newRow("a section in bootloader 1") << Setup([&](DownloadRig& r) {
        // Start address 0x100 lies in bootloader 1 memory. The log and the message box word that
        // refusal differently.
        r.writeLoadFile(QStringLiteral("PXU_BL2.S19"), newImage(3000), 0x100);
        r.tickModules(0, 2);
        r.tickSection(sectionBoxBL2);
    }) << QStringList{"Download aborted because start address in info block is invalid."}
                                               << QStringList{"Download cancelled because start "
                                                              "address is within Bootloader1 "
                                                              "memory."};
    QTest::newRow("bootloader 2 cancelled") << Setup([&](DownloadRig& r) {
        // 0x10100 passes the address check; the refusal comes from answering Cancel to the
        // bootloader warning box.
        r.writeLoadFile(QStringLiteral("PXU_BL2.S19"), newImage(3000), 0x10100);
        r.tickModules(0, 2);
        r.tickSection(sectionBoxBL2);
        r.rig.dialogs.answer(BoxAnswer::Cancel);
    }) << QStringList{"   BL-download canceled!"}
                                            << QStringList{"Downloading of the bootloader will "
                                                           "remove the application from the "
                                                           "PXU!\r\nAter bootloader-downloading "
                                                           "you must also download the "
                                                           "application."};
}

// Three S-Bus modules, 0 to 2, are connected before each row's setup runs. FPGA forcing is off, so
// only what the row ticks matters.
void DownloadTest::refusalsSendNothing() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, boxes);
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 2);
    r.forceFpga(false);
    QVERIFY(r.connect(2));
    setup(r);
    // {folder} in the expected texts stands for the workspace folder of this rig, which differs
    // each run.
    lines.replaceInStrings(QStringLiteral("{folder}"), r.workspace.folder());
    boxes.replaceInStrings(QStringLiteral("{folder}"), r.workspace.folder());
    // Clearing the messages makes the log hold only this click: header, "Programming PXU's", the
    // row's lines and the closing line.
    r.window.messages().clear();
    const qsizetype from = r.rig.heard.size();

    r.window.cmdDownload_Click();
    // Simulated time runs on for 100 ms so that a frame sent late would still be caught by the
    // check below.
    r.rig.time.runFor(100);

    QVERIFY(r.toolFrames(from).isEmpty());
    const QStringList log = r.log();
    // 2 + lines.size() + 1 counts the header, the programming line, the row's lines and the
    // closing line.
    QCOMPARE(log.size(), 2 + lines.size() + 1);
    QCOMPARE(log.at(1), QStringLiteral("Programming PXU's"));
    QCOMPARE(log.mid(2, lines.size()), lines);
    QVERIFY(isClosingLine(log.last()));
    QCOMPARE(r.rig.dialogs.texts(), boxes);
    QVERIFY(!r.window.lock().operationMode());
    QVERIFY(r.window.lock().enabled(Control::cmdDownload));
    // With nothing sent, every module is still running its application.
    for (int m = 0; m <= 2; ++m)
        QCOMPARE(r.rig.modules.module(m).mode(), sim::Mode::Application);
}

void DownloadTest::spareOnlyAnsweredNoStopsAfterTheNetworkStart() {
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 2);
    r.forceFpga(false);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(3000), 0x30000);
    // Only module 0, the spare, is ticked, which raises the question of message 4. Answering No
    // must end the run.
    QVERIFY(r.ready(2, 0, 0, {sectionBoxAppl}));
    r.rig.dialogs.answerWindow(WindowAnswer::No);
    const qsizetype from = r.rig.heard.size();

    r.window.cmdDownload_Click();
    r.rig.time.runFor(100);

    QCOMPARE(r.rig.dialogs.windows().size(), 1);
    QCOMPARE(r.rig.dialogs.windows().first().text, g_getUserMessage(4));
    const QList<can::CanFrame> sent = r.toolFrames(from);
    // Only one frame went out: the network start sent before the question was asked.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().id, 0u); // the network start of all nodes
    // The log has no closing line in this case; it ends at the "aborted" line.
    QCOMPARE(r.log().mid(1), (QStringList{"Programming PXU's", "Download to spare only aborted."}));
    QVERIFY(!r.window.lock().operationMode());
}

// Each row injects a fault into module 0. The columns give the log lines after "Download
// Application" and whether the module counts as updated.
void DownloadTest::attemptsOfOneSection_data() {
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("updated");
    const QString newAttempt = QStringLiteral("         new attempt");
    const QString ok = QStringLiteral("      PXU 0: ok");
    // Status 126 once: the first attempt fails and the second is accepted.
    QTest::newRow("status 126, then accepted") << Faults([](sim::ModuleFaults& f) {
        f.dataStatus = 126;
        f.dataStatusTimes = 1;
    }) << QStringList{"      PXU 0: downloading program/data failed!", newAttempt, ok}
                                               << true;
    QTest::newRow("a block aborted once") << Faults([](sim::ModuleFaults& f) {
        f.abortOnBlock = 2;
        f.abortTimes = 1;
    }) << QStringList{"      PXU 0: failure in transmitting program/data!", newAttempt, ok}
                                          << true;
    // An abort on block 3 every time gives three attempts and two "new attempt" lines, after which
    // the module is given up.
    QTest::newRow("a block aborted every time")
        << Faults([](sim::ModuleFaults& f) { f.abortOnBlock = 3; })
        << QStringList{aborted(), newAttempt, aborted(), newAttempt, aborted()} << false;
    // The data is accepted ("ok"), but the flash status never completes, so a timeout line follows
    // and no new attempt is made.
    QTest::newRow("flash programming never ends")
        << Faults([](sim::ModuleFaults& f) { f.statusStuck = true; })
        << QStringList{ok, "      PXU 0: failure in flash-programming (timeout)!"} << false;
}

void DownloadTest::attemptsOfOneSection() {
    QFETCH(Faults, faults);
    QFETCH(QStringList, lines);
    QFETCH(bool, updated);
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 0);
    r.forceFpga(false);
    const QByteArray image = newImage(20000);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), image, 0x30000);
    QVERIFY(r.ready(0, 0, 0, {sectionBoxAppl}));
    // Faults are applied after ready(), so connecting and ticking run without them.
    faults(r.rig.modules.module(0).faults());
    QList<qint64> attemptsAtMs;
    // A frame to id 0x670 whose first byte has 0x20 in its top three bits, with index bytes 0xFE,
    // 0x5F, marks the start of an attempt. Its simulated time is kept.
    r.rig.bus.attach([&](const can::CanFrame& f) {
        // The info block's write starts each attempt.
        if (f.id == 0x670 && (f.data[0] & 0xE0) == 0x20 && f.data[1] == 0xFE && f.data[2] == 0x5F)
            attemptsAtMs << r.rig.time.nowMs();
    });

    r.window.cmdDownload_Click();

    const QStringList log = r.log();
    const qsizetype first = log.indexOf("   Download Application") + 1;
    QCOMPARE(log.mid(first, lines.size()), lines);
    // However the section ended, the run goes on to start the application right after these lines.
    QCOMPARE(log.at(first + lines.size()), QStringLiteral("   Start application"));
    QCOMPARE(r.window.g_downloadStatusOk(0), updated);
    QVERIFY(r.window.row(0).lampVisible);
    QCOMPARE(r.window.m_moduleUpdated[0], updated);
    // The image is in section 6 exactly when an "ok" line was logged. In the stuck-flash row the
    // data is in, but the module is still not updated.
    QCOMPARE(r.rig.modules.module(0).section(6).image == image,
             lines.contains(QStringLiteral("      PXU 0: ok")));
    // A module that failed stays in its bootloader.
    QCOMPARE(r.rig.modules.module(0).mode(),
             updated ? sim::Mode::Application : sim::Mode::Bootloader);
    // Consecutive attempts start at least 2000 ms of simulated time apart.
    for (qsizetype i = 1; i < attemptsAtMs.size(); ++i)
        QVERIFY(attemptsAtMs[i] - attemptsAtMs[i - 1] >= 2000);
    // Every "new attempt" line adds one attempt to the first, so the number of timestamps equals
    // those lines plus one.
    QCOMPARE(attemptsAtMs.size(),
             qsizetype(lines.count(QStringLiteral("         new attempt")) + 1));
}

void DownloadTest::flashWaitBoxesOnlyTheFirstFailedRead() {
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 0);
    r.forceFpga(false);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(20000), 0x30000);
    QVERIFY(r.ready(0, 0, 0, {sectionBoxAppl}));
    // Once the data is accepted, the first two reads of the flash-programming wait fail.
    bool armed = false;
    // The fault is armed only once "PXU 0: ok" follows the application header. The data transfer
    // is then unaffected, and the two status-read aborts fall into the flash-programming wait.
    QObject::connect(&r.window, &MainWindow::changed, [&] {
        const QStringList log = r.log();
        const qsizetype section = log.indexOf(QStringLiteral("   Download Application"));
        if (!armed && section > 0 && log.indexOf(QStringLiteral("      PXU 0: ok"), section) > 0) {
            armed = true;
            r.rig.modules.module(0).faults().statusReadAborts = 2;
        }
    });

    r.window.cmdDownload_Click();

    QVERIFY(armed);
    // The counter reaching 0 shows both failing reads were actually consumed.
    QCOMPARE(r.rig.modules.module(0).faults().statusReadAborts, 0);
    const QStringList boxes = r.rig.dialogs.texts();
    // Two boxes in all, the last being the restart question. Two failed reads therefore produced
    // only one box.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last(), QStringLiteral("Restart application?"));
    const QStringList log = r.log();
    const qsizetype section = log.indexOf(QStringLiteral("   Download Application"));
    // The failed reads leave no line of their own in the log: "ok" is followed directly by the
    // application start.
    QCOMPARE(log.mid(section + 1, 2), (QStringList{"      PXU 0: ok", "   Start application"}));
    QVERIFY(r.window.g_downloadStatusOk(0));
    QVERIFY(r.window.m_moduleUpdated[0]);
}

// Both rows leave module 1 without the section: in the first the data never arrives, in the second
// the flash never finishes.
void DownloadTest::updaterIsToldWhetherEachModuleTookItsSection_data() {
    QTest::addColumn<Faults>("faults");
    QTest::newRow("data refused") << Faults([](sim::ModuleFaults& f) { f.abortOnBlock = 2; });
    // Accepted, but the flash is never programmed: the section is not in the module.
    QTest::newRow("flash programming never ends")
        << Faults([](sim::ModuleFaults& f) { f.statusStuck = true; });
}

void DownloadTest::updaterIsToldWhetherEachModuleTookItsSection() {
    QFETCH(Faults, faults);
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 1);
    UpdaterFace face(r.window);
    g_applUpdate = true;
    r.forceFpga(false);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(20000, 17), 0x30000);
    QVERIFY(r.ready(1, 0, 1, {sectionBoxAppl}));
    // Module 0 loads normally; only module 1 carries the fault.
    faults(r.rig.modules.module(1).faults());

    r.window.cmdDownload_Click();

    // The updater face gets one line per module and section, saying whether it was updated.
    QCOMPARE(face.messages().lines(),
             (QStringList{"   PXU-#00 is updated", "   PXU-#01 is not updated"}));
    QVERIFY(r.window.m_moduleUpdated[0]);
    QVERIFY(!r.window.m_moduleUpdated[1]);
    QVERIFY(!r.window.g_downloadStatusOk(1));
    // The updater's face has no menus: its user is told to run the update again.
    QCOMPARE(r.log().last(),
             leftInBootloaderLine(QStringLiteral("PXU 1 (not loaded)"),
                                  QStringLiteral("Press Finish, start the update tool again and "
                                                 "run the update once more.")));
    QCOMPARE(r.leftUnnamed(1), QList<int>{});
}

// Module 1 stops answering after one data block. The application section tries it three times, and
// the data container section must then leave it out entirely.
void DownloadTest::moduleVanishingMidRunIsSkippedByLaterSections() {
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 2);
    const QByteArray application = newImage(20000, 4);
    const QByteArray container = newImage(9000, 5);
    QVERIFY(readyForTwoSections(r, 2, application, container));
    r.rig.modules.module(1).faults().disappearAfterBlocks = 1;
    // dcStart records how many frames had been heard when the container header first appeared, so
    // frames of the second section can be told apart.
    qsizetype dcStart = -1;
    QObject::connect(&r.window, &MainWindow::changed, [&] {
        if (dcStart < 0 && r.log().contains(QStringLiteral("   Download DataCont.")))
            dcStart = r.rig.heard.size();
    });

    r.window.cmdDownload_Click();

    const QStringList log = r.log();
    const QString transmitData =
        QStringLiteral("      PXU 1: failure in transmitting program/data!");
    const QString transmitInfo = QStringLiteral("      PXU 1: failure in transmitting infoblock!");
    const QString newAttempt = QStringLiteral("         new attempt");
    const qsizetype application0 = log.indexOf("   Download Application");
    // The first attempt fails in the data, the later ones already at the info block. Module 2 then
    // loads normally.
    QCOMPARE(log.mid(application0 + 1, 7),
             (QStringList{"      PXU 0: ok", transmitData, newAttempt, transmitInfo, newAttempt,
                          transmitInfo, "      PXU 2: ok"}));
    const qsizetype container0 = log.indexOf("   Download DataCont.");
    QCOMPARE(log.mid(container0 + 1, 2), (QStringList{"      PXU 0: ok", "      PXU 2: ok"}));
    QVERIFY(dcStart > 0);
    // From the container section on, no frame with id 0x671 or 0x621 may be sent, which these
    // tests address only to module 1.
    for (const can::CanFrame& f : r.toolFrames(dcStart))
        QVERIFY(f.id != 0x671 && f.id != 0x621);
    QVERIFY(!r.window.g_downloadStatusOk(1));
    // The failed module's lamp is still shown, with a status that is not ok.
    QVERIFY(r.window.row(1).lampVisible);
    QVERIFY(r.window.m_moduleUpdated[0] && r.window.m_moduleUpdated[2]);
    QVERIFY(!r.window.m_moduleUpdated[1]);
    for (const int m : {0, 2}) {
        QCOMPARE(r.rig.modules.module(m).section(6).image, application);
        QCOMPARE(r.rig.modules.module(m).section(4).image, container);
        QCOMPARE(r.rig.modules.module(m).mode(), sim::Mode::Application);
    }
}

// Input made through the real form during the download must not reach the selection or the
// directory. Both sections still go into both modules.
void DownloadTest::selectionTakesNoInputDuringTheDownload() {
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 1);
    const QByteArray application = newImage(20000, 6);
    const QByteArray container = newImage(9000, 7);
    QVERIFY(readyForTwoSections(r, 1, application, container));
    MainWindowForm form(r.window);
    form.show();
    LoaderPanel& panel = *form.loader();
    const QString folder = r.window.loadFiles().directory();
    // While the first section goes in, the user edits the directory, unticks module 1 and
    // the data container, and ticks "New".
    bool tried = false;
    // The input is made once, at the first change after the application header is logged.
    QObject::connect(&r.window, &MainWindow::changed, [&] {
        if (tried || !r.log().contains(QStringLiteral("   Download Application")))
            return;
        tried = true;
        panel.txtFileDirectory->setFocus();
        QTest::keyClicks(panel.txtFileDirectory, QStringLiteral("/elsewhere"));
        QTest::keyClick(panel.txtFileDirectory, Qt::Key_Return);
        // These clicks would untick module 1 and the data container and tick New and the two "all"
        // boxes, if they were taken.
        for (ModelCheckBox* box :
             {panel.chkProgram[1], panel.chkLoadSection[sectionBoxDC], panel.chkSectionNew,
              panel.chkProgramAllModules, panel.chkProgramAllSections})
            QTest::mouseClick(box, Qt::LeftButton);
    });

    r.window.cmdDownload_Click();

    QVERIFY(tried);
    // The directory, New, both module ticks and the container tick are unchanged after the run,
    // and both sections are in both modules.
    QCOMPARE(r.window.loadFiles().directory(), folder);
    QCOMPARE(r.window.loadFiles().sectionNew(), int(unticked));
    for (const int m : {0, 1}) {
        QCOMPARE(r.window.selection().program(m).value, int(ticked));
        QCOMPARE(r.rig.modules.module(m).section(6).image, application);
        QCOMPARE(r.rig.modules.module(m).section(4).image, container);
    }
    QCOMPARE(r.window.selection().section(sectionBoxDC).value, int(ticked));
    // Unlocked again afterwards.
    QVERIFY(panel.txtFileDirectory->isEnabled());
    QVERIFY(panel.chkProgram[1]->isEnabled());
    QVERIFY(panel.chkLoadSection[sectionBoxDC]->isEnabled());
}

void DownloadTest::abortIsAskedBeforeTheNextModule_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// Abort is pressed during module 1's data. The question must come only once module 1 is done, and
// the answer decides whether module 2 is loaded.
void DownloadTest::abortIsAskedBeforeTheNextModule() {
    QFETCH(bool, yes);
    DownloadRig r(sim::BusKind::SBus, QStringLiteral("PXU"), 2);
    r.forceFpga(false);
    const QByteArray image = newImage(20000, 6);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), image, 0x30000);
    QVERIFY(r.ready(2, 0, 2, {sectionBoxAppl}));
    // Abort is pressed while module 1 takes its data.
    bool pressed = false;
    r.rig.bus.attach([&](const can::CanFrame& f) {
        // Bytes 1 and 2 are 0x50, 0x1F, the low byte first of index 0x1F50, the data index used in
        // the KEV test. pressed makes the click happen only once.
        if (!pressed && f.id == 0x671 && f.data[1] == 0x50 && f.data[2] == 0x1F) {
            pressed = true;
            r.window.cmdAbort_Click();
        }
    });
    // The same answer is given to the abort question and to any later box.
    r.rig.dialogs.answer(yes ? BoxAnswer::Yes : BoxAnswer::No);
    QString logWhenAsked;
    // whileShown callbacks run in order for successive boxes: the first does nothing, and the
    // second records the last log line while the abort question is shown.
    r.rig.dialogs.whileShown([] {}); // the question before the bootloader start
    r.rig.dialogs.whileShown([&] { logWhenAsked = r.log().last(); });

    r.window.cmdDownload_Click();

    QVERIFY(pressed);
    QCOMPARE(r.rig.dialogs.texts().first(), QStringLiteral("Do you want to abort the download?"));
    // "PXU 1: ok" being the last line when asked shows that module 1 finished its section before
    // the question came.
    QCOMPARE(logWhenAsked, QStringLiteral("      PXU 1: ok"));
    QCOMPARE(r.rig.modules.module(1).section(6).image, image);
    QCOMPARE(r.rig.modules.module(2).section(6).image == image, !yes);
    const QStringList log = r.log();
    if (yes) {
        // Module 2, sent nothing, gets its application back; the loaded ones stay in their
        // bootloader.
        QCOMPARE(log.mid(log.size() - 4),
                 (QStringList{"Abort of the download!", "   Start application", "      PXU 2: ok",
                              leftLine("PXU 0, PXU 1 (loaded, application not started)")}));
        // Progress is back to zero after the abort.
        QCOMPARE(r.window.progress(), 0.0);
        QCOMPARE(r.rig.modules.module(0).mode(), sim::Mode::Bootloader);
        QCOMPARE(r.rig.modules.module(1).mode(), sim::Mode::Bootloader);
        QCOMPARE(r.rig.modules.module(2).mode(), sim::Mode::Application);
        // The abort question is the only box text: no restart question follows an abort.
        QCOMPARE(r.rig.dialogs.texts().size(), 1);
    } else {
        QVERIFY(log.contains(QStringLiteral("      PXU 2: ok")));
        QVERIFY(isClosingLine(log.last()));
        // Answered No, the run completes normally.
        QCOMPARE(r.leftUnnamed(2), QList<int>{});
        QCOMPARE(r.rig.modules.module(2).mode(), sim::Mode::Application);
    }
    QVERIFY(!r.window.lock().operationMode());
    // The abort request is cleared at the end, so the next download does not start aborted.
    QVERIFY(!r.window.g_abortRequested());
}

void DownloadTest::mBusSpareAloneTakesTheDirectPath() {
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 2);
    r.forceFpga(false);
    const QByteArray application = newImage(10000, 7);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), application, 0x30000);
    // On the M-Bus, a download ticked only for the spare must not take the spare-to-cylinder path.
    // No "M-Bus download:" line is logged, and module 1 is not loaded.
    QVERIFY(r.ready(2, 0, 0, {sectionBoxAppl}));

    r.window.cmdDownload_Click();

    // The question about the cylinders left out, answered Yes.
    QCOMPARE(r.rig.dialogs.windows().first().text, g_getUserMessage(4));
    const QStringList log = r.log();
    for (const QString& line : log)
        QVERIFY2(!line.startsWith(QStringLiteral("M-Bus download:")), qPrintable(line));
    QCOMPARE(r.rig.modules.module(0).section(6).image, application);
    QVERIFY(r.rig.modules.module(1).section(6).image != application);
    for (int m = 0; m <= 2; ++m)
        QCOMPARE(r.rig.modules.module(m).mode(), sim::Mode::Application);
    QVERIFY(r.window.m_moduleUpdated[0]);
    QVERIFY(!r.window.m_moduleUpdated[1]);
    QVERIFY(isClosingLine(log.last()));
}

// With CAN interface version "1.0", the application cannot be restarted by the loader. On S-Bus
// the user must restart by hand; on M-Bus there is no download through the spare.
void DownloadTest::oldInterfaceLeavesTheRestartToTheUser_data() {
    QTest::addColumn<bool>("mBus");
    QTest::newRow("S-Bus: loaded, restarted by hand") << false;
    QTest::newRow("M-Bus: no download through the spare") << true;
}

void DownloadTest::oldInterfaceLeavesTheRestartToTheUser() {
    QFETCH(bool, mBus);
    DownloadRig r(mBus ? sim::BusKind::MBus : sim::BusKind::SBus, QStringLiteral("PXU"), 1);
    r.forceFpga(false);
    const QByteArray image = newImage(10000, 18);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), image, 0x30000);
    QVERIFY(r.ready(1, 0, 1, {sectionBoxAppl}));
    // The version is set after ready(), so connecting and ticking run with the default, and only
    // the download sees "1.0".
    g_canInterfaceVersion = QStringLiteral("1.0");

    r.window.cmdDownload_Click();

    const QList<BoxRequest>& boxes = r.rig.dialogs.shown();
    QVERIFY(!boxes.isEmpty());
    const QStringList log = r.log();
    if (mBus) {
        // On M-Bus the run stops with error message 5 after the programming line, and no module is
        // touched.
        QCOMPARE(boxes.last().text, g_getUserMessage(5));
        QCOMPARE(boxes.last().title, QStringLiteral("Error"));
        QCOMPARE(log.mid(1), QStringList{"Programming PXU's"});
        for (int m = 0; m <= 1; ++m) {
            QVERIFY(r.rig.modules.module(m).section(6).image != image);
            QCOMPARE(r.rig.modules.module(m).mode(), sim::Mode::Application);
        }
    } else {
        // On S-Bus the modules are loaded but stay in their bootloader, and the user is told in an
        // Ok box to cycle the power.
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Please restart application manually by exiting\rloader and "
                                "resetting power (off-on) of all PXU-20 modules."));
        QCOMPARE(boxes.last().title, QStringLiteral("Start Application"));
        QCOMPARE(boxes.last().buttons, BoxButtons::Ok);
        QCOMPARE(log.last(), leftLine("PXU 0, PXU 1 (loaded, application not started)"));
        for (int m = 0; m <= 1; ++m) {
            QCOMPARE(r.rig.modules.module(m).section(6).image, image);
            QCOMPARE(r.rig.modules.module(m).mode(), sim::Mode::Bootloader);
        }
    }
    // The restart question is never asked in either case.
    QVERIFY(!r.rig.dialogs.texts().contains(QStringLiteral("Restart application?")));
    QVERIFY(!r.window.lock().operationMode());
}

// QTEST_MAIN provides main() and runs every slot with its data rows. The moc include below is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DownloadTest)
#include "download_test.moc"
