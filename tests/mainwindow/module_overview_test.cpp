// The module overview against the simulator: modules switched to their bootloader and
// back, their info blocks compared in the grid and the report, the details of one value.
#include "bus/auto_download.h"
#include "left_in_bootloader.h"
#include "mainwindow/form_widgets.h"
#include "mainwindow/info_block_details.h"
#include "mainwindow/info_block_details_form.h"
#include "mainwindow/module_overview.h"
#include "mainwindow/module_overview_form.h"
#include "sim/auto_download_master.h"
#include "support/losable_channel.h"
#include "support/screenshot.h"
#include "tools_rig.h"

#include <QtTest>
#include <optional>

using namespace pxu;
using namespace pxu::test;

namespace {

// The build date written into each made-up block. It shows unchanged in the grid, for example in
// row 1, column 4.
const QByteArray kDate = "Jan 05 2026";

// A code image of length bytes, each one the fill character. Its length becomes the block's code
// length, so 3001 bytes stand against module 3's 3000.
QByteArray image(int length, char fill) {
    return QByteArray(length, fill);
}

// Modules 0, 3 and 7 with the same sections as module 3 (the hardware blocks keep their
// own serial numbers), then these differences: the application's name on module 0, the
// FPGA's code length, bootloader 1's version and the production week on module 7.
void prepareModules(ToolsRig& rig) {
    // Sections 2, 3, 4, 6 and 7 are copied from module 3. Section 1, the hardware block, is not
    // copied, so each module keeps its own.
    for (int m : {0, 7}) {
        for (int s : {2, 3, 4, 6, 7})
            rig.module(m).setSection(s, rig.module(3).section(s).infoBlock,
                                     rig.module(3).section(s).image);
    }
    const QByteArray app = image(100, 'a');
    // Module 0's application gets a name of its own and a code start of 0x30000.
    rig.module(0).setSection(6, sim::makeInfoBlock(6, {"ZENX", 1, kDate, 0x30000}, app), app);
    const QByteArray fpga = image(3001, 'f');
    // Module 7's FPGA code is one byte longer than module 3's.
    rig.module(7).setSection(7, sim::makeInfoBlock(7, {"FPGA_V01", 1, kDate, 0xD0000}, fpga), fpga);
    const QByteArray bl1 = rig.module(3).section(2).image;
    // Bootloader 1 keeps module 3's image but gets a different version number.
    rig.module(7).setSection(2, sim::makeInfoBlock(2, {"BL1_V031", 0x311, kDate, 0}, bl1), bl1);
    sim::HardwareInfo hardware;
    // Serial number 1007 and production week 06 give module 7 a hardware block of its own.
    hardware.serial = 1007;
    hardware.week = "06";
    rig.module(7).setSection(1, sim::makeHardwareInfoBlock(hardware), {});
}

// The overview of the prepared modules 0, 3 and 7, all running their application.
bool showPreparedOverview(ToolsRig& rig) {
    prepareModules(rig);
    // Fails when the modules do not come up, so the callers can QVERIFY the result.
    if (!rig.connect({0, 3, 7}))
        return false;
    rig.window.cmdModuleState_Click();
    return frmModuleOverview().loaded();
}

// Gives count lines, starting at the first line equal to first. The result is empty when there is
// no such line and shorter when the log ends sooner.
QStringList linesFrom(const QStringList& lines, const QString& first, int count) {
    const qsizetype at = lines.indexOf(first);
    return at < 0 ? QStringList{} : lines.mid(at, count);
}

// The column header of the report's table. The fixed column widths are what the row checks below
// compare against.
const QString kHeader = QStringLiteral(
    "   Section         Size  Name      Version   Code start    Code Length   Code CRC      "
    "InfoBlock CRC Serial      RAM     Flash   ");

// A rule is 82 dashes and a space followed by a title. Its length must be over 84, so at least two
// title characters follow.
bool isRule(const QString& line) {
    return line.startsWith(QString(82, QLatin1Char('-')) + QLatin1Char(' ')) && line.size() > 84;
}

} // namespace

class ModuleOverviewTest : public QObject {
    Q_OBJECT
private slots:
    void init() { resetProgramState(); }
    void cleanup() { resetProgramState(); }
    void onlyModuleZeroIsItsOwnReference();
    void cylinderIsTheReferenceAndDifferencesAreMarked();
    void detailsListTheValueOfEveryModule();
    void modulesAreLeftAsTheyWereFound();
    void moduleLeavingItsBootloaderCancelsTheOverview();
    void failedBootloaderStartRestartsTheSwitchedModules();
    void noModuleConnected();
    void mBusRestartsTheSpareBeforeTheCylinders();
    void mBusWithTheSpareInItsBootloaderWarns();
    void unreadableModuleIsLoggedAndLeftEmpty();
    void unreadableReferenceBlamesNoOtherModule();
    void lostChannelStopsTheOverview_data();
    void lostChannelStopsTheOverview();
    void shutDownUnloadsTheWindows();
};

void ModuleOverviewTest::onlyModuleZeroIsItsOwnReference() {
    ToolsRig rig;
    // With module 0 alone connected, it is the reference and the only module counted.
    QVERIFY(rig.connect({0}));
    rig.window.cmdModuleState_Click();

    ModuleOverview& overview = frmModuleOverview();
    QVERIFY(overview.loaded());
    QCOMPARE(overview.referenceModule(), 0);
    QCOMPARE(overview.moduleCount(), 1);
    TextGridModel& grid = overview.grid();
    // One row for each section and twelve value columns.
    QCOMPARE(grid.rowCount(), 6);
    QCOMPARE(grid.columnCount(), 12);
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 12; ++c) {
            // With one module every cell counts as equal, so no cell shows the "***" mark.
            QVERIFY(overview.cellEqual(r, c));
            QVERIFY(grid.text(r, c) != QLatin1String("***"));
        }
    }
    QCOMPARE(grid.text(5, 0), QStringLiteral("Hardware"));
    // The hardware row shows module 0's serial number, 1000.
    QCOMPARE(grid.text(5, 9), QStringLiteral("1000"));
    QCOMPARE(grid.text(0, 2), QStringLiteral("ZENT"));
    QCOMPARE(grid.text(4, 3), QStringLiteral("3.10"));
    QCOMPARE(grid.text(1, 4), QStringLiteral("Jan 05 2026"));

    const QStringList lines = rig.window.messages().lines();
    // Nine lines: the title, the legend, the header, and the six section rows, where grid row r is
    // report line r + 3.
    const QStringList report = linesFrom(lines, QStringLiteral("Infoblock values:"), 9);
    QCOMPARE(report.size(), 9);
    QVERIFY(isRule(lines[lines.indexOf(report[0]) - 1]));
    QCOMPARE(report[1], QStringLiteral("      * = value is not equal on all Modules"));
    QCOMPARE(report[2], kHeader);
    // Either the report has no star at all, or its six section rows hold none.
    QVERIFY(!report.join(QString()).contains(QLatin1Char('*')) ||
            report.mid(3, 6).join(QString()).count(QLatin1Char('*')) == 0);
    QCOMPARE(report[8], QStringLiteral("   Hardware        312   PXU20HW   7         0x00000000    "
                                       "0             0x00000000    ") +
                            grid.text(5, 8).leftJustified(14) +
                            QStringLiteral("1000        &H0100  &H0200  "));
    QVERIFY(isRule(lines[lines.indexOf(report[8]) + 1]));
    QVERIFY(lines.contains(QStringLiteral("Reading InfoBlocks finished.")));
    // The application runs again, the window is unlocked.
    QCOMPARE(rig.state(0), int(moduleApplicationRunning));
    QVERIFY(!rig.window.lock().operationMode());
    // The progress bar is reset to 0 at the end.
    QCOMPARE(rig.window.progress(), 0.0);
}

void ModuleOverviewTest::cylinderIsTheReferenceAndDifferencesAreMarked() {
    ToolsRig rig;
    QVERIFY(showPreparedOverview(rig));
    ModuleOverview& overview = frmModuleOverview();
    // Of modules 0, 3 and 7, module 3 is the reference.
    QCOMPARE(overview.referenceModule(), 3);
    TextGridModel& grid = overview.grid();
    // Only module 0 differs: shown as module 3 has it, not marked.
    QCOMPARE(grid.text(0, 2), QStringLiteral("ZENT"));
    QVERIFY(overview.cellEqual(0, 2));
    QCOMPARE(grid.colour(0, 2), kColourButtonFace);
    // Module 7 differs: red, but grey in the rows of bootloader 1 and the hardware.
    QCOMPARE(grid.text(2, 6), QStringLiteral("3000"));
    QVERIFY(!overview.cellEqual(2, 6));
    QCOMPARE(grid.colour(2, 6), kColourRed);
    QCOMPARE(grid.text(4, 3), QStringLiteral("3.10"));
    // Bootloader 1 is in grid row 4 and the hardware in row 5. Their differing cells are grey, not
    // red.
    QCOMPARE(grid.colour(4, 3), kColourAppWorkspace);
    // The hardware date shows as week / year.
    QCOMPARE(grid.text(5, 4), QStringLiteral("05 / 2026"));
    QCOMPARE(grid.colour(5, 4), kColourAppWorkspace);
    // The colour code can also be read from the model under its own role.
    QCOMPARE(grid.data(grid.index(2, 6), TextGridModel::ColourCodeRole).toInt(), kColourRed);
    // Values of each module alone.
    for (int r = 0; r < 6; ++r) {
        QCOMPARE(grid.text(r, 8), QStringLiteral("***"));
        QCOMPARE(grid.colour(r, 8), kColourButtonFace);
    }
    // Serial, RAM and flash differ between the hardware blocks and are marked.
    for (int c : {9, 10, 11})
        QCOMPARE(grid.text(5, c), QStringLiteral("***"));
    // The application row has no serial number, and the cell is grey.
    QCOMPARE(grid.text(0, 9), QStringLiteral("---"));
    QCOMPARE(grid.colour(0, 9), kColourAppWorkspace);
    QCOMPARE(grid.colour(3, 0), kColourButtonFace);

    const QStringList report =
        linesFrom(rig.window.messages().lines(), QStringLiteral("Infoblock values:"), 9);
    QCOMPARE(report.size(), 9);
    QCOMPARE(report[2], kHeader);
    QCOMPARE(report[8], QStringLiteral("   Hardware        312   PXU20HW   7         0x00000000    "
                                       "0             0x00000000    ****          ****        "
                                       "***     ***     "));
    // The FPGA row: its code length, code CRC and block CRC differ on module 7.
    QVERIFY(report[5].startsWith(QStringLiteral("   FPGA            44    FPGA_V01  ---       "
                                                "0x000D0000    *3000         *0x")));
    QVERIFY(report[5].endsWith(QStringLiteral("****          ---         ---     ---     ")));
    QVERIFY(report[7].startsWith(QStringLiteral("   Bootloader 1    44    BL1_V031  *3.10     ")));
    QVERIFY(!report[3].contains(QLatin1Char('*') + QStringLiteral("ZENT")));
    // The application row's only stars are the three of its block CRC, so module 0's name is not
    // marked.
    QCOMPARE(report[3].count(QLatin1Char('*')), 3); // "***" of the block CRC only
    // Each mark says which module differs, in the report and on the grid's cell.
    QCOMPARE(overview.differingModules(2, 6), QList<int>{7});
    QVERIFY(overview.differingModules(0, 2).isEmpty());
    const QStringList lines = rig.window.messages().lines();
    const qsizetype table = lines.indexOf(report[8]);
    QStringList told;
    // The lines between the table and the closing rule list the differing cells one by one, in row
    // order.
    for (qsizetype i = table + 1; i < lines.size() && !isRule(lines[i]); ++i)
        told << lines[i];
    QCOMPARE(told, (QStringList{"   FPGA / Code Length: not equal on PXU 7 (reference PXU 3)",
                                "   FPGA / Code CRC: not equal on PXU 7 (reference PXU 3)",
                                "   Bootloader 1 / Version: not equal on PXU 7 (reference PXU 3)",
                                "   Hardware / Date: not equal on PXU 7 (reference PXU 3)"}));
    // The cell's tooltip gives the same text without the section and column.
    QCOMPARE(grid.data(grid.index(2, 6), Qt::ToolTipRole).toString(),
             QStringLiteral("not equal on PXU 7 (reference PXU 3)"));
    QVERIFY(grid.data(grid.index(0, 2), Qt::ToolTipRole).toString().isEmpty());

    for (int m : {0, 3, 7})
        QCOMPARE(rig.state(m), int(moduleApplicationRunning));
    ModuleOverviewForm* form = overview.form();
    QVERIFY(form && form->isVisible());
    // A fixed size gives the screenshot the same size on every run.
    form->resize(1100, 260);
    QVERIFY(!saveScreenshot(*form, QStringLiteral("module_overview")).isEmpty());
    overview.cmdExit_Click();
    QVERIFY(!overview.loaded());
}

void ModuleOverviewTest::detailsListTheValueOfEveryModule() {
    ToolsRig rig;
    QVERIFY(showPreparedOverview(rig));
    ModuleOverview& overview = frmModuleOverview();

    // The section names open nothing.
    overview.tdbModuleInfo_RowColChange(2, 0);
    QVERIFY(rig.bus.dialogs.modalWindows().isEmpty());

    InfoBlockDetails& details = frmInfoBlockDetails();
    bool shown = false;
    // Runs while the details window is shown, because opening it does not return before the window
    // closes.
    rig.bus.dialogs.whileShown([&] {
        shown = details.loaded() && details.form() && details.form()->isVisible() &&
                details.form()->windowModality() == Qt::ApplicationModal;
        if (details.form())
            saveScreenshot(*details.form(), QStringLiteral("info_block_details"));
    });
    // The log is marked here, so only the details' lines are read.
    const qsizetype before = rig.window.messages().count();
    overview.tdbModuleInfo_RowColChange(2, 6);
    QVERIFY(shown);
    QCOMPARE(rig.bus.dialogs.modalWindows(), QStringList{"frmInfoBlockDetails"});
    QVERIFY(!details.loaded());
    // The caption is the row's section and the column's name.
    QCOMPARE(details.caption(), QStringLiteral("FPGA : Code Length"));

    TextGridModel& grid = details.grid();
    // One row for each of the 15 module numbers, 0 to 14.
    QCOMPARE(grid.rowCount(), 15);
    QCOMPARE(grid.columnCount(), 2);
    QCOMPARE(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("FPGA : Code Length"));
    for (int m = 0; m < 15; ++m) {
        QCOMPARE(grid.text(m, 0), QString::number(m));
        // Modules 0 and 3 have 3000, module 7 has 3001, and modules that are not connected show
        // "---".
        const QString value = m == 7 ? QStringLiteral("3001") : m == 0 || m == 3 ? "3000" : "---";
        QCOMPARE(grid.text(m, 1), value);
        // The number and value cells of connected modules get the button colour, and the others
        // are grey.
        const int colour = m == 0 || m == 3 || m == 7 ? kColourButtonFace : kColourAppWorkspace;
        QCOMPARE(grid.colour(m, 1), colour);
        QCOMPARE(grid.colour(m, 0), colour);
    }

    const QStringList log = rig.window.messages().lines().mid(before);
    // The 19 lines are the opening rule, the title, the column header, 15 module lines (module m
    // on log[3 + m]) and a closing rule.
    QCOMPARE(log.size(), 19);
    QVERIFY(log[0].startsWith(QStringLiteral("INFO BLOCK ") + QString(71, QLatin1Char('-')) +
                              QLatin1Char(' ')));
    QCOMPARE(log[1], QStringLiteral("Info Block Details:"));
    QCOMPARE(log[2], QStringLiteral("   Module     FPGA : Code Length"));
    QCOMPARE(log[3], QStringLiteral("      0       3000"));
    QCOMPARE(log[4], QStringLiteral("      1       ---"));
    QCOMPARE(log[10], QStringLiteral("      7       3001"));
    QCOMPARE(log[17], QStringLiteral("     14       ---"));
    QVERIFY(isRule(log[18]));
}

void ModuleOverviewTest::modulesAreLeftAsTheyWereFound() {
    ToolsRig rig;
    // Module 5 runs its bootloader from the start.
    rig.module(5).setMode(sim::Mode::Bootloader);
    QVERIFY(rig.connect({2, 3}));
    QVERIFY(
        rig.bus.time.runUntil([] { return ToolsRig::state(5) == moduleBootloaderRunning; }, 3000));
    // A failed download turned module 3's lamp red: the overview restarts it all the same.
    rig.window.setLamp(3, true, kColourRed);
    rig.window.cmdModuleState_Click();

    QVERIFY(frmModuleOverview().loaded());
    // The bootloader module 5 is counted with the two application modules.
    QCOMPARE(frmModuleOverview().moduleCount(), 3);
    QCOMPARE(frmModuleOverview().referenceModule(), 2);
    QCOMPARE(rig.state(2), int(moduleApplicationRunning));
    QCOMPARE(rig.state(3), int(moduleApplicationRunning));
    // Module 5, found in its bootloader, is left in it.
    QCOMPARE(rig.state(5), int(moduleBootloaderRunning));
    QVERIFY(!rig.window.lock().operationMode());
}

void ModuleOverviewTest::moduleLeavingItsBootloaderCancelsTheOverview() {
    ToolsRig rig;
    rig.module(5).setMode(sim::Mode::Bootloader);
    QVERIFY(rig.connect({3}));
    QVERIFY(
        rig.bus.time.runUntil([] { return ToolsRig::state(5) == moduleBootloaderRunning; }, 3000));
    // While the bootloader start asks its question, module 5 starts its application.
    rig.bus.dialogs.whileShown([&] { rig.module(5).setMode(sim::Mode::Application); });
    rig.window.cmdModuleState_Click();

    const QList<BoxRequest> boxes = rig.bus.dialogs.shown();
    QCOMPARE(boxes.size(), 1);
    // A single box names the module, with no icon and CR line breaks.
    QCOMPARE(boxes[0].title, QStringLiteral("Overview Error"));
    QCOMPARE(boxes[0].icon, BoxIcon::None);
    QCOMPARE(boxes[0].text,
             QStringLiteral("Overview cancelled because module 5 is not in Bootloader state.\r"
                            "Please set all modules into bootloader state using the menu item\r"
                            "Module Control - Start Bootloader."));
    QVERIFY(!frmModuleOverview().loaded());
    const QStringList lines = rig.window.messages().lines();
    QVERIFY(lines.contains(QStringLiteral("Reading InfoBlocks of all Modules ")));
    // The reading started but did not finish.
    QVERIFY(!lines.contains(QStringLiteral("Reading InfoBlocks finished.")));
    // Module 3 is restarted even though the overview was cancelled.
    QCOMPARE(rig.state(3), int(moduleApplicationRunning));
    QVERIFY(!rig.window.lock().operationMode());
}

void ModuleOverviewTest::failedBootloaderStartRestartsTheSwitchedModules() {
    ToolsRig rig;
    QVERIFY(rig.connect({2, 3}));
    // Module 3 falls silent while the question is shown, so it cannot be switched to its
    // bootloader.
    rig.bus.dialogs.whileShown([&] { rig.module(3).faults().silent = true; });
    rig.window.cmdModuleState_Click();

    const QStringList lines = rig.window.messages().lines();
    QVERIFY(lines.contains(QStringLiteral("Error: Could not start Bootloader.")));
    // No block is read once the bootloader start fails.
    QVERIFY(!lines.contains(QStringLiteral("Reading InfoBlocks of all Modules ")));
    QVERIFY(!frmModuleOverview().loaded());
    // Module 2, already switched, is started again.
    QCOMPARE(rig.state(2), int(moduleApplicationRunning));
    QVERIFY(!rig.window.lock().operationMode());
}

void ModuleOverviewTest::noModuleConnected() {
    ToolsRig rig;
    QVERIFY(rig.connect({}));
    rig.window.cmdModuleState_Click();
    QCOMPARE(rig.bus.dialogs.texts(), QStringList{"No Modules Connected."});
    // The error box is titled "ERROR".
    QCOMPARE(rig.bus.dialogs.shown().first().title, QStringLiteral("ERROR"));
    // Nothing was locked, so the close button was never taken away.
    QVERIFY(!rig.window.lock().closeRemoved());
    QVERIFY(!frmModuleOverview().loaded());
}

void ModuleOverviewTest::mBusRestartsTheSpareBeforeTheCylinders() {
    ToolsRig rig(sim::BusKind::MBus);
    // The simulated master on the M-Bus, here module 0, the spare.
    sim::AutoDownloadMaster spare(rig.bus.modules, rig.bus.service);
    // The auto-login and the auto-download state are program-wide, so they are reset here and
    // again at the end.
    modConnectionStatus::resetAutoLogin();
    modAutoDownload::g_initialise();
    rig.bus.modules.setModes(0, 4, sim::Mode::Application);
    QVERIFY(rig.config.ok() && rig.bus.open(QStringLiteral("M-Bus")));
    QVERIFY(
        rig.bus.time.runUntil([] { return ToolsRig::state(4) == moduleApplicationRunning; }, 5000));
    // Waits another second after module 4's application is up before the overview starts.
    rig.bus.time.runFor(1000);

    // Module 0's application starts again as soon as its blocks are read, before the
    // first cylinder block is read.
    qint64 spareStartedUs = -1;
    qint64 firstCylinderReadUs = -1;
    // Records, from the modules' side, the time of the frame that this test treats as module 0's
    // application start while module 1 is still in its bootloader. Only the first one counts.
    rig.bus.modules.addListener([&](const can::CanFrame& f) {
        if (f.id == 0x700 + 0x11 && f.length == 1 && f.data[0] == 0 && spareStartedUs < 0 &&
            rig.module(1).mode() == sim::Mode::Bootloader)
            spareStartedUs = rig.bus.time.nowUs();
    });
    // Records, from the bus side, the time of the first frame treated as a read of the first
    // cylinder's blocks.
    rig.bus.bus.attach([&](const can::CanFrame& f) {
        if (f.id == 0x600 + 0x71 && f.data[1] == 0xFE && f.data[2] == 0x5F &&
            firstCylinderReadUs < 0)
            firstCylinderReadUs = rig.bus.time.nowUs();
    });
    rig.window.cmdModuleState_Click();

    QVERIFY(rig.bus.dialogs.texts().isEmpty());
    QVERIFY(frmModuleOverview().loaded());
    QCOMPARE(frmModuleOverview().moduleCount(), 5);
    // On the M-Bus the first cylinder, module 1, is the reference.
    QCOMPARE(frmModuleOverview().referenceModule(), 1);
    QVERIFY(spareStartedUs > 0);
    // The spare must be restarted strictly before the cylinders are read.
    QVERIFY(firstCylinderReadUs > spareStartedUs);
    for (int m = 0; m <= 4; ++m)
        QCOMPARE(rig.state(m), int(moduleApplicationRunning));
    modAutoDownload::g_initialise();
    modConnectionStatus::resetAutoLogin();
}

void ModuleOverviewTest::mBusWithTheSpareInItsBootloaderWarns() {
    ToolsRig rig(sim::BusKind::MBus);
    sim::AutoDownloadMaster spare(rig.bus.modules, rig.bus.service);
    modConnectionStatus::resetAutoLogin();
    modAutoDownload::g_initialise();
    rig.module(0).setMode(sim::Mode::Bootloader);
    QVERIFY(rig.config.ok() && rig.bus.open(QStringLiteral("M-Bus")));
    // Module 0 is in its bootloader when the overview starts.
    QVERIFY(
        rig.bus.time.runUntil([] { return ToolsRig::state(0) == moduleBootloaderRunning; }, 5000));
    rig.window.cmdModuleState_Click();

    const QList<BoxRequest> boxes = rig.bus.dialogs.shown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Warning"));
    QCOMPARE(boxes[0].text, QStringLiteral("PXU Loader is connected to the M-Bus and application "
                                           "is not \rrunning on module 0. Therefore overview "
                                           "information is only \ravailable of module 0."));
    QVERIFY(frmModuleOverview().loaded());
    // Only module 0 is read, and it stays in its bootloader.
    QCOMPARE(frmModuleOverview().moduleCount(), 1);
    QCOMPARE(rig.state(0), int(moduleBootloaderRunning));
    modAutoDownload::g_initialise();
    modConnectionStatus::resetAutoLogin();
}

void ModuleOverviewTest::unreadableModuleIsLoggedAndLeftEmpty() {
    ToolsRig rig;
    QVERIFY(rig.connect({2, 3, 7}));
    // Module 7 falls silent when its first block is asked for.
    bool silenced = false;
    // The first frame addressed to module 7 silences it, so its first read fails.
    rig.bus.modules.addListener([&](const can::CanFrame& f) {
        if (f.id == 0x600 + 0x77 && !silenced) {
            silenced = true;
            rig.module(7).faults().silent = true;
        }
    });
    // It answers again once its failure is shown (after the bootloader start's question).
    rig.bus.dialogs.whileShown([] {});
    rig.bus.dialogs.whileShown([&] { rig.module(7).faults().silent = false; });
    rig.window.cmdModuleState_Click();

    QVERIFY(silenced);
    QVERIFY(rig.window.messages().lines().contains(
        QStringLiteral("Error: Could not read info block. Module: 7")));
    // The bootloader question is not one of the boxes counted here. The read failure is the one
    // box.
    QCOMPARE(rig.bus.dialogs.shown().size(), 1);
    QCOMPARE(rig.bus.dialogs.shown().first().title, QStringLiteral("CANopen ERROR"));
    ModuleOverview& overview = frmModuleOverview();
    QVERIFY(overview.loaded());
    // The overview still loads, with module 2 as the reference.
    QCOMPARE(overview.referenceModule(), 2);
    QCOMPARE(overview.grid().text(1, 2), QStringLiteral("DC_V0001"));
    QVERIFY(!overview.cellEqual(1, 2)); // module 7 has nothing there
    // Its marks are told in one line, not one line for each value.
    const QStringList lines = rig.window.messages().lines();
    // A module with nothing read gets a single summary line instead of one line per differing
    // value.
    QVERIFY(lines.contains(QStringLiteral("   PXU 7: nothing read, every value not equal")));
    QVERIFY(!lines.contains(
        QStringLiteral("   Data Container / Name: not equal on PXU 7 (reference PXU 2)")));
    // Its cells are still marked, each with its own tooltip.
    QCOMPARE(overview.grid().data(overview.grid().index(1, 2), Qt::ToolTipRole).toString(),
             QStringLiteral("not equal on PXU 7 (reference PXU 2)"));
    for (int m : {2, 3, 7})
        QCOMPARE(rig.state(m), int(moduleApplicationRunning));
}

// The reference read nothing: every other module differs from its empty values, but the
// fault is the reference's.
void ModuleOverviewTest::unreadableReferenceBlamesNoOtherModule() {
    ToolsRig rig;
    QVERIFY(rig.connect({2, 3, 7}));
    bool silenced = false;
    rig.bus.modules.addListener([&](const can::CanFrame& f) {
        // The first frame addressed to module 2, the reference, silences it.
        if (f.id == 0x600 + 0x72 && !silenced) {
            silenced = true;
            rig.module(2).faults().silent = true;
        }
    });
    rig.bus.dialogs.whileShown([] {});
    rig.bus.dialogs.whileShown([&] { rig.module(2).faults().silent = false; });
    rig.window.cmdModuleState_Click();

    QVERIFY(silenced);
    ModuleOverview& overview = frmModuleOverview();
    QVERIFY(overview.loaded());
    QCOMPARE(overview.referenceModule(), 2);
    const QStringList lines = rig.window.messages().lines();
    QVERIFY(lines.contains(QStringLiteral("   PXU 2: nothing read, every value not equal")));
    // No line blames another module for differing from the empty reference.
    QCOMPARE(lines.filter(QStringLiteral("not equal on PXU")), QStringList());
}

void ModuleOverviewTest::lostChannelStopsTheOverview_data() {
    QTest::addColumn<QString>("when");
    // "before" loses the channel ahead of the click, and "asked" loses it while the bootloader
    // question is shown.
    QTest::newRow("before") << "before";
    QTest::newRow("while the bootloader start asks") << "asked";
    QTest::newRow("as the second module's blocks are read") << "read";
    QTest::newRow("M-Bus: as the spare starts again before the cylinders") << "M-Bus: restart";
}

// No overview of what a lost channel let through, no restart into it.
void ModuleOverviewTest::lostChannelStopsTheOverview() {
    QFETCH(QString, when);
    // The text of the loss, which the log and the box must contain.
    const QString lost = QStringLiteral("CAN channel in-process bus was lost");
    const bool mBus = when.startsWith(QLatin1String("M-Bus"));
    ToolsRig rig(mBus ? sim::BusKind::MBus : sim::BusKind::SBus);
    std::optional<sim::AutoDownloadMaster> spare;
    qint64 lostAtMs = -1;
    // Wraps the in-process bus so the test can cut it at a chosen frame.
    LosableChannel channel(rig.bus.bus);
    channel.install();
    if (mBus) {
        spare.emplace(rig.bus.modules, rig.bus.service);
        modConnectionStatus::resetAutoLogin();
        modAutoDownload::g_initialise();
        rig.bus.modules.setModes(0, 3, sim::Mode::Application);
        QVERIFY(rig.config.ok() && rig.bus.open(QStringLiteral("M-Bus")));
        QVERIFY(rig.bus.time.runUntil([] { return ToolsRig::state(3) == moduleApplicationRunning; },
                                      5000));
        rig.bus.time.runFor(1000);
        // The start of the spare's application, once its blocks were read.
        rig.bus.bus.attach([&](const can::CanFrame& f) {
            // The spare's application start, identified by this frame, cuts the channel. lostAtMs
            // is recorded, so the time is measured from the loss.
            if (f.id == 0x600 + 0x7F && f.data[1] == 0x51 && f.data[2] == 0x1F && f.data[3] == 6 &&
                !channel.lost()) {
                channel.lose();
                lostAtMs = rig.bus.time.nowMs();
            }
        });
    } else {
        QVERIFY(rig.connect({2, 3, 7}));
    }
    // The M-Bus row's cut is already attached above.
    if (mBus) {
    } else if (when == QLatin1String("before")) {
        channel.lose();
    } else if (when == QLatin1String("asked")) {
        rig.bus.dialogs.whileShown([&] { channel.lose(); });
    } else {
        rig.bus.bus.attach([&](const can::CanFrame& f) {
            // The first frame that this test treats as a block read on module 3, the second
            // module, cuts the channel, once.
            if (f.id == 0x600 + 0x73 && f.data[1] == 0xFE && f.data[2] == 0x5F && !channel.lost())
                channel.lose();
        });
    }
    const qsizetype logFrom = rig.window.messages().count();
    const qint64 start = rig.bus.time.nowMs();

    rig.window.cmdModuleState_Click();

    QVERIFY(channel.lost());
    // Measured from the cut on the M-Bus and from the click otherwise. Either way, the stop must
    // come within two seconds.
    const qint64 sinceMs = rig.bus.time.nowMs() - (mBus ? lostAtMs : start);
    const QStringList log = rig.window.messages().lines().mid(logFrom);
    QVERIFY2(sinceMs < 2000, qPrintable(QString::number(sinceMs) + u'\n' + log.join(u'\n') + u'\n' +
                                        rig.bus.dialogs.texts().join(u'|')));
    // The log must contain the stop line, with the loss's text and a full stop.
    QVERIFY2(log.contains(QStringLiteral("   Overview stopped: ") + lost + u'.'),
             qPrintable(log.join(u'\n')));
    QVERIFY(!log.contains(QStringLiteral("Reading InfoBlocks finished.")));
    // The stop line alone says why: no line blames the bootloader or a module.
    QVERIFY2(log.filter(QStringLiteral("Error: ")).isEmpty(), qPrintable(log.join(u'\n')));
    QVERIFY(!frmModuleOverview().loaded());
    // The bootloader question is a window of its own, no box; the loss shows one.
    const QStringList boxes = rig.bus.dialogs.texts();
    // Exactly one box is shown, and it names the loss.
    QVERIFY2(boxes.size() == 1 && boxes.first().contains(lost), qPrintable(boxes.join(u'|')));
    QVERIFY(!rig.window.lock().operationMode());
    // Every module the overview leaves in its bootloader is named last, and in the box.
    const QString left = leftLineOf(rig.window.messages().lines());
    QVERIFY2(unnamedInBootloader(rig.bus.modules, left, mBus ? numbersUpTo(3) : QList<int>{2, 3, 7})
                 .isEmpty(),
             qPrintable(log.join(u'\n')));
    // When modules are left in their bootloader, the box repeats their names.
    QVERIFY2(left.isEmpty() || boxes.first().contains(stayingOf(left)), qPrintable(boxes.first()));
    if (mBus) {
        modAutoDownload::g_initialise();
        modConnectionStatus::resetAutoLogin();
    }
}

void ModuleOverviewTest::shutDownUnloadsTheWindows() {
    ToolsRig rig;
    QVERIFY(showPreparedOverview(rig));
    QVERIFY(frmModuleOverview().form());
    // The shut-down ends the program, and with it the overview is unloaded and its form deleted.
    rig.window.mnuExit_Click();
    QVERIFY(rig.window.programEnded());
    QVERIFY(!frmModuleOverview().loaded());
    QVERIFY(!frmModuleOverview().form());
}

QTEST_MAIN(ModuleOverviewTest)
#include "module_overview_test.moc"
