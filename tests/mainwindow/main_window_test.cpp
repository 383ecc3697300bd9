/*
 * Tests for the main window, each run on fresh program-wide state: alone, or in a Program that
 * starts on its own Workspace with a copy of the configuration database. Scripted dialogs answer
 * the boxes and folder choices and record them, and a recording desktop stands in for opening
 * files. Most tests call a menu or button handler directly and then check the message list, the
 * lamps, the module selection, the control lock, the files written and the windows loaded.
 * Shutting down through mnuExit_Click is how the tests check that the builder, the CANopen panel
 * and the reconstruction are unloaded or saved.
 */
#include "bus/can_open_master.h"
#include "bus/can_open_panel_form.h"
#include "bus/heart_beat_control.h"
#include "core/config_items.h"
#include "core/message_list_view.h"
#include "core/program_info.h"
#include "dc_fixture.h"
#include "dcbuilder/dc_builder.h"
#include "dcbuilder/dc_builder_form.h"
#include "dcbuilder/dc_reconstruction.h"
#include "dcbuilder/dc_reconstruction_form.h"
#include "dcbuilder/dc_tools.h"
#include "dcdatabase/edit_dc.h"
#include "dcdatabase/edit_dc_form.h"
#include "main_window_fixture.h"
#include "mainwindow/form_widgets.h"
#include "mainwindow/loader_panel.h"
#include "mainwindow/main_window_form.h"
#include "support/newest_line.h"
#include "support/recording_desktop.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <functional>

using namespace pxu;
using namespace pxu::test;

using Action = std::function<void(MainWindow&)>;
// Lets a std::function be a data column, so each row can carry the step to run and QFETCH can read
// it back.
Q_DECLARE_METATYPE(Action)

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Settings, shared windows and the bus tables are global: they are reset before each test and
    // again after it, so a failing row leaves nothing behind.
    void init() { resetProgramState(); }
    void cleanup() { resetProgramState(); }
    void addMessageSplitsAtCarriageReturns_data();
    void addMessageSplitsAtCarriageReturns();
    void progressIsClampedAndMirroredInTheUpdater_data();
    void progressIsClampedAndMirroredInTheUpdater();
    void downloadStatusIsTheLampsColour();
    void downloadFailureNamesTheModule();
    void restoredSelectionTicksOnlyConnectedModules();
    void templateAndReconstructionAreReachedFromTheToolsMenu();
    void buildDataContainerOpensTheBuilderOnTheLoadFileFolder();
    void programEndSavesAnEntryLeftInTheTableEditor();
    void selectFileDirCancelChangesNothing();
    void selectFileDirStoresAndChecksTheFolder();
    void openReportWritesTheReportAndOpensIt();
    void openInstructionOpensTheInstructionFile_data();
    void openInstructionOpensTheInstructionFile();
    void startApplicationLocksWithAbortStartBootloaderWithout_data();
    void startApplicationLocksWithAbortStartBootloaderWithout();
    void viewMenuShowsTheCanOpenPanelUntilShutDown();
    void windowsOpenWhollyOnASmallScreen_data();
    void windowsOpenWhollyOnASmallScreen();
    void directoryIsCheckedWhenTheUserLeavesItOnly_data();
    void directoryIsCheckedWhenTheUserLeavesItOnly();
};

// Only a carriage return splits lines; a line feed stays part of the next line, a text ending in
// CR adds no empty last line, and two CRs in a row give an empty line between.
void MainWindowTest::addMessageSplitsAtCarriageReturns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two lines") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("ending in CR") << "a\r" << QStringList{"a"};
    QTest::newRow("two CRs") << "a\r\rb" << QStringList{"a", "", "b"};
    QTest::newRow("line feed stays") << "a\r\nb" << QStringList{"a", "\nb"};
}

void MainWindowTest::addMessageSplitsAtCarriageReturns() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    MainWindow window;
    // The view is shown and kept small so the list has to scroll.
    MessageListView list(window.messages());
    list.resize(300, 120);
    list.show();
    // More lines than the list has room for: the newest is only in sight if it scrolls.
    for (int i = 0; i < 29; ++i)
        window.addMessage(QStringLiteral("earlier %1").arg(i));
    window.addMessage(QStringLiteral("before"));
    // The spy is armed only after the earlier lines were added, so it counts the refreshes caused
    // by this one message.
    QSignalSpy refreshed(&window.messages(), &MessageList::linesShown);
    window.addMessage(text);
    // addMessage takes its argument by reference, and the test requires the text to be consumed:
    // it is left empty afterwards.
    QVERIFY(text.isEmpty());
    // The 29 earlier lines take indices 0 to 28, so "before" comes first from index 29. Example:
    // "a\r\rb" gives before, a, an empty line, b.
    QCOMPARE(window.messages().lines().mid(29), QStringList{"before"} + lines);
    // Right after the line before, the window shows them as soon as its events run.
    QTRY_COMPARE(refreshed.size(), 1);
    QVERIFY(showsNewestLine(list));
}

void MainWindowTest::progressIsClampedAndMirroredInTheUpdater_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<double>("result");
    QTest::newRow("relative beyond 1") << 0.5 << 0.75 << true << 1.0;
    QTest::newRow("below 0") << 0.5 << -0.1 << false << 0.0;
    QTest::newRow("relative step") << 0.25 << 0.25 << true << 0.5;
    QTest::newRow("relative below 0") << 0.25 << -0.5 << true << 0.0;
    QTest::newRow("set") << 0.9 << 0.3 << false << 0.3;
}

void MainWindowTest::progressIsClampedAndMirroredInTheUpdater() {
    QFETCH(double, start);
    QFETCH(double, value);
    QFETCH(bool, relative);
    QFETCH(double, result);
    MainWindow window;
    UpdaterFace face(window);
    // Sets the start with an absolute value, because relative defaults to false.
    window.updateProgress(start);
    window.updateProgress(value, relative);
    QCOMPARE(window.progress(), result);
    // While g_applUpdate is false, the updater face's progress bar is not touched.
    QCOMPARE(face.view().progressLoad, 0.0);
    g_applUpdate = true;
    // The call repeats the step, so a relative row moves further. For "relative step", 0.5 becomes
    // 0.75, so the check compares against the window's current progress and not against result.
    window.updateProgress(value, relative);
    QCOMPARE(face.view().progressLoad, window.progress());
}

void MainWindowTest::downloadStatusIsTheLampsColour() {
    MainWindow window;
    // Module 2's lamp is made red. Module 3 is untouched and counts as ok.
    window.setLamp(2, true, kColourRed);
    QVERIFY(!window.g_downloadStatusOk(2));
    QVERIFY(window.g_downloadStatusOk(3));
    // With true the lamp stays visible and keeps its failure. With false the lamp is hidden and
    // the module counts as ok again.
    window.resetStatus(true);
    QVERIFY(window.row(2).lampVisible);
    QVERIFY(!window.g_downloadStatusOk(2));
    window.resetStatus(false);
    QVERIFY(!window.row(2).lampVisible);
    QVERIFY(window.g_downloadStatusOk(2));
}

void MainWindowTest::downloadFailureNamesTheModule() {
    MainWindow window;
    // The module's name goes after the leading spaces of the text, and the indentation is kept.
    window.downloadFailure(QStringLiteral("      failure in transmitting infoblock!"), 3);
    QCOMPARE(window.messages().lines(),
             QStringList{"      PXU 3: failure in transmitting infoblock!"});
    QVERIFY(window.row(3).lampVisible);
    QVERIFY(!window.g_downloadStatusOk(3));
}

void MainWindowTest::restoredSelectionTicksOnlyConnectedModules() {
    MainWindow window;
    // A heartbeat's identifier is 0x700 plus one of these bases plus the module number. The
    // application base is 0x20 and the bootloader base is 0x70.
    g_cobIdApplication = 0x20;
    g_cobIdBootloader = 0x70;
    // Clears the heartbeat table, so only the heartbeats sent below count as connections.
    modHeartBeatControl::g_initialise();
    for (int m : {1, 4, 6}) {
        window.selection().setApplicationRunning(m, 1);
        window.selection().setProgram(m, 1);
    }
    window.selection().setAllModules(2); // grey counts as not ticked
    const ModuleSelection snapshot = window.g_getUserSelection();
    QVERIFY(snapshot[1] && snapshot[4] && snapshot[6] && !snapshot[0]);

    // 0x721 is module 1 in its application and 0x776 is module 6 in its bootloader. Module 4 sends
    // nothing and so counts as not connected after the update.
    modHeartBeatControl::g_receiveHeartBeat(0x700 + 0x20 + 1);
    modHeartBeatControl::g_receiveHeartBeat(0x700 + 0x70 + 6);
    modHeartBeatControl::g_heartBeatControl_Update();
    for (int m : {1, 4, 6})
        window.selection().setProgram(m, 0);
    window.selection().setProgram(9, 1);
    // Restoring ticks only modules that are in the snapshot and connected. It unticks nothing, as
    // module 9 shows.
    window.g_restoreUserSelection(snapshot);
    QCOMPARE(window.selection().program(1).value, 1);
    QCOMPARE(window.selection().program(4).value, 0); // lost its connection
    QCOMPARE(window.selection().program(6).value, 1);
    QCOMPARE(window.selection().program(9).value, 1); // never unticked here
    // The heartbeat table and the COB-ID bases are program-wide, so they are cleared for the tests
    // that follow.
    modHeartBeatControl::g_initialise();
    g_cobIdApplication = g_cobIdBootloader = 0;
}

void MainWindowTest::templateAndReconstructionAreReachedFromTheToolsMenu() {
    ScriptedDialogs dialogs;
    Workspace workspace;
    // The configuration runs from the "work" folder, while the template folder stays in the
    // workspace above it.
    const QString folder = workspace.configFolder(QStringLiteral("work"));
    QVERIFY(!folder.isEmpty());
    // "/db=" points the program at the work folder instead of the workspace.
    Program program(workspace, {"/noCan", "/db=" + folder});
    QVERIFY(program.start());
    const QString plant =
        workspace.copyFile(QStringLiteral(PXU_SAMPLE_PLANT_DB),
                           QStringLiteral("work/DORN Update Tool-PXU-DC-001.mdb"));
    QVERIFY(!plant.isEmpty());
    // The start's own boxes and lines are dropped, so only the menu entries' output is checked.
    dialogs.clear();
    program.window.messages().clear();

    program.window.mnuCreateTemplate_Click();
    // The template is named after the container's build number, 041, and written under
    // PXU_Templates in the workspace.
    QVERIFY(
        QFile::exists(workspace.path(QStringLiteral("PXU_Templates/DC_Template_Build_041.mdb"))));
    const QStringList lines = program.window.messages().lines();
    QVERIFY(lines.first().startsWith(QStringLiteral("CREATE DC TEMPLATE ---")));
    // The sample's version 001 is of the old schema: the template is of the program's.
    QCOMPARE(lines.mid(1, 4),
             (QStringList{"Creating DataContainer Template from File: ", plant,
                          "The template is brought from the schema 0.0.0 of the file to the "
                          "program's schema 2.0.2; the file stays as it is.",
                          "DataContainer Template created for Build No: 041"}));

    program.window.mnuReconstructDC_Click();
    DcReconstruction& reconstruction = frmDcReconstruction();
    QVERIFY(reconstruction.isLoaded());
    // The reconstruction looks for uploads in the Upload folder under the configuration folder.
    QCOMPARE(reconstruction.view().fileDirectory, QDir(folder).filePath(QStringLiteral("Upload")));
    QCOMPARE(reconstruction.messages().lines(),
             QStringList{"Cannot Reconstruct DataContainter: S19 file has to be uploaded first!"});
    // The "upload first" notice goes only to the reconstruction's own message list, and no box is
    // shown.
    QVERIFY(dialogs.shown().isEmpty());
    // The shut-down unloads the window.
    program.window.mnuExit_Click();
    QVERIFY(!reconstruction.isLoaded());
}

void MainWindowTest::buildDataContainerOpensTheBuilderOnTheLoadFileFolder() {
    ScriptedDialogs dialogs;
    Workspace workspace;
    Program program(workspace, {"/noCan"});
    QVERIFY(program.start());
    dialogs.clear();
    program.window.mnuBuildDC_Click();
    QCOMPARE(dialogs.texts().size(), 1);
    QVERIFY(dialogs.texts()[0].startsWith("DataContainer " +
                                          workspace.path("DORN Update Tool-PXU-DC-???.mdb") +
                                          " not available!\r\n"));
    QVERIFY(!frmDcBuilder().isLoaded());

    const QString first = workspace.copyFile(QStringLiteral(PXU_SAMPLE_PLANT_DB),
                                             QStringLiteral("DORN Update Tool-PXU-DC-001.mdb"));
    QVERIFY(!first.isEmpty());
    dialogs.clear();
    program.window.mnuBuildDC_Click();
    // Opening the old-schema 001 asks one question before the builder loads. It still reports 001
    // as the newest container file.
    QCOMPARE(dialogs.shown().size(), 1); // the schema update's question
    DcBuilder& builder = frmDcBuilder();
    QVERIFY(builder.isLoaded());
    QCOMPARE(builder.newestDcFile(), first);
    // The shut-down closes the builder, which saves the updated working copy.
    program.window.mnuExit_Click();
    // The working copy, updated to the program's schema, is saved under the next number, 002.
    QVERIFY(QFile::exists(workspace.path("DORN Update Tool-PXU-DC-002.mdb")));
}

void MainWindowTest::programEndSavesAnEntryLeftInTheTableEditor() {
    ScriptedDialogs dialogs;
    Workspace workspace;
    Program program(workspace, {"/noCan"});
    QVERIFY(program.start());
    QVERIFY(!workspace
                 .copyFile(QStringLiteral(PXU_SAMPLE_PLANT_DB),
                           QStringLiteral("DORN Update Tool-PXU-DC-001.mdb"))
                 .isEmpty());
    // Brought to the program's schema as 002; the builder opens again on it unchanged.
    program.window.mnuBuildDC_Click();
    // The builder is closed and opened again, and it must show no changes: the schema update alone
    // does not mark it as changed.
    DcBuilder& builder = frmDcBuilder();
    builder.cmdExit_Click();
    program.window.mnuBuildDC_Click();
    QVERIFY(builder.isLoaded());
    QVERIFY(!builder.dcChanged());
    dialogs.clear();
    // The callback runs while the table editor, opened modally by cmdEdit_Click below, is on
    // screen.
    dialogs.whileShown([&] {
        EditDc& editor = frmEditDC();
        // The last CRC group entry lists every parameter, so the row that is looked for is in the
        // grid.
        editor.cboCrcGroup_Click(int(editor.view().cboCrcGroup.size()) - 1); // --ALL--
        dc::EditDcGrid& grid = editor.tdbDcEnums();
        int row = 0;
        while (row < grid.rowCount() &&
               grid.FormatText(row, grid.columnOf(QStringLiteral("Name"))) != "PAR_RATED_SPEED")
            ++row;
        QTableView* view = editor.form()->tdbDcEnums;
        view->setFocus();
        // The current cell is the Value column of the PAR_RATED_SPEED row.
        view->setCurrentIndex(grid.index(row, grid.columnOf(QStringLiteral("Value"))));
        // The typed 7 both opens the editor and becomes its first character. With the "77" that
        // follows, the cell holds 777.
        QTest::keyClick(view, '7'); // opens the cell's editor
        auto* cellEditor = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(cellEditor);
        QTest::keyClicks(cellEditor, QStringLiteral("77")); // no Return
        // The program ends with the editor open over the builder.
        program.window.mnuExit_Click();
    });
    // This call returns only after the editor closes, which here is by the program's end.
    builder.cmdEdit_Click(0);
    QVERIFY(!builder.isLoaded());
    // The uncommitted entry is saved without any question or box at the end.
    QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(u'|')));
    // The save after 002 takes the next number, 003.
    const QString saved = workspace.path(QStringLiteral("DORN Update Tool-PXU-DC-003.mdb"));
    QVERIFY(QFile::exists(saved));
    QCOMPARE(queryValue(saved, "SELECT value FROM dcEnums WHERE name = 'PAR_RATED_SPEED'").toInt(),
             777);
}

void MainWindowTest::selectFileDirCancelChangesNothing() {
    ScriptedDialogs dialogs;
    // nullopt answers the folder dialog as cancelled.
    dialogs.answerFolder(std::nullopt);
    Workspace workspace;
    Program program(workspace, {"/KEV", "/noCan"});
    QVERIFY(program.start());
    const QStringList before = program.window.messages().lines();
    program.window.mnuSelectFileDir_Click();
    QCOMPARE(dialogs.folderRequests().size(), 1);
    // The dialog opens on the current load-file folder, which is the workspace.
    QCOMPARE(dialogs.folderRequests().first().startDir, workspace.folder());
    QCOMPARE(program.window.loadFiles().directory(), workspace.folder());
    // The stored folder stays empty.
    QCOMPARE(g_getMiscItem(QStringLiteral("programFilePath"), QStringLiteral("-")), QString());
    // Cancelling logs nothing, not even a check of the load files.
    QCOMPARE(program.window.messages().lines(), before);
}

void MainWindowTest::selectFileDirStoresAndChecksTheFolder() {
    ScriptedDialogs dialogs;
    Workspace workspace;
    const QString chosen = workspace.path(QStringLiteral("loads"));
    // The KEV application's S-record file is written into the folder that will be chosen, so the
    // check has a file to find.
    const QString appl = workspace.writeFile(QStringLiteral("loads/KEV_APPL.S19"));
    dialogs.answerFolder(chosen);
    Program program(workspace, {"/KEV", "/noCan"});
    QVERIFY(program.start());
    program.window.messages().clear();
    program.window.mnuSelectFileDir_Click();
    QCOMPARE(program.window.loadFiles().directory(), chosen);
    QCOMPARE(g_getMiscItem(QStringLiteral("programFilePath")), chosen);
    // After the folder is stored, the check fills the first box with the application file it
    // found.
    QCOMPARE(program.window.loadFiles().boxes(0).emhText, appl);
    QVERIFY(
        program.window.messages().lines().first().startsWith(QStringLiteral("CHECK LOAD FILES ")));
}

void MainWindowTest::openReportWritesTheReportAndOpensIt() {
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    Workspace workspace;
    Program program(workspace, {"/noCan"});
    QVERIFY(program.start());
    // The first report line is set so the report has something to write.
    program.face.m_reportLines[0] = QStringLiteral("------------------- start -------------------");
    // The button's caption picks what it does: "Open Report" writes the report and opens it.
    program.face.setOpenReport(true, QStringLiteral("Open Report"));
    program.window.cmdOpenReport_Click();
    const QString report =
        QDir(programFolder()).filePath(QStringLiteral("DORN Update Tool Report.txt"));
    // The report goes into the program folder.
    QCOMPARE(program.face.reportFile(), report);
    QVERIFY(QFile::exists(report));
    // The desktop is asked to open exactly the report, once.
    QCOMPARE(desktop.urls(), QList<QUrl>{QUrl::fromLocalFile(report)});
}

void MainWindowTest::openInstructionOpensTheInstructionFile_data() {
    QTest::addColumn<bool>("present");
    // setSucceeds decides whether the recorded desktop's open call reports success.
    QTest::addColumn<bool>("opener"); // the desktop has a program for text files
    QTest::newRow("there: opened") << true << true;
    QTest::newRow("missing: told as missing") << false << true;
    QTest::newRow("there, no program for it: named, and how to read it") << true << false;
}

void MainWindowTest::openInstructionOpensTheInstructionFile() {
    QFETCH(bool, present);
    QFETCH(bool, opener);
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    desktop.setSucceeds(opener);
    Workspace workspace;
    Program program(workspace, {"/noCan"});
    QVERIFY(program.start());
    // The instruction file is looked for in the program folder.
    const QString instruction = QDir(programFolder()).filePath(QStringLiteral("Instruction.txt"));
    if (present)
        QVERIFY(!workspace.writeFile(QStringLiteral("Instruction.txt"), "Call the office.\r\n")
                     .isEmpty());
    // The workspace's own folder is the program folder, so writing into the workspace creates the
    // instruction file or leaves it missing.
    QCOMPARE(QFileInfo(instruction).isFile(), present);
    program.face.m_reportLines[0] = QStringLiteral("start");
    // "Open Instruction" opens the instruction file instead of the report.
    program.face.setOpenReport(true, QStringLiteral("Open Instruction"));
    program.window.cmdOpenReport_Click();
    if (present) {
        QCOMPARE(desktop.urls(), QList<QUrl>{QUrl::fromLocalFile(instruction)});
        if (opener)
            QVERIFY(dialogs.texts().isEmpty());
        else
            QCOMPARE(
                dialogs.texts(),
                QStringList{QStringLiteral("The desktop has no program to open the file:\r\n") +
                            QDir::toNativeSeparators(instruction) +
                            QStringLiteral("\r\nOpen it with a text editor.")});
    } else {
        QVERIFY(desktop.urls().isEmpty());
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("The file does not exist:\r\n") +
                                              QDir::toNativeSeparators(instruction)});
    }
    // In every row the button writes no report.
    QVERIFY(!program.face.m_reportWritten);
    QVERIFY(!QFile::exists(workspace.path(QStringLiteral("DORN Update Tool Report.txt"))));
}

void MainWindowTest::startApplicationLocksWithAbortStartBootloaderWithout_data() {
    QTest::addColumn<Action>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("abort");
    // The application start must enable Abort while the window is locked, and the bootloader start
    // must not.
    QTest::newRow("application") << Action([](MainWindow& w) { w.mnuStartApplication_Click(); })
                                 << "Start application on all PXU's" << true;
    QTest::newRow("bootloader") << Action([](MainWindow& w) { w.mnuStartBootloader_Click(); })
                                << "Start bootloader on all PXU's" << false;
}

void MainWindowTest::startApplicationLocksWithAbortStartBootloaderWithout() {
    QFETCH(Action, entry);
    QFETCH(QString, title);
    QFETCH(bool, abort);
    ScriptedDialogs dialogs;
    Workspace workspace;
    Program program(workspace, {"/KEV", "/noCan"});
    QVERIFY(program.start());
    // The CAN interface version is program-wide and is set before the entry runs.
    g_canInterfaceVersion = QStringLiteral("1.1");
    // A red lamp on module 5 shows whether the start resets the download status.
    program.window.setLamp(5, true, kColourRed);
    program.window.messages().clear();
    bool abortSeen = false;
    bool exitSeen = false;
    bool locked = false;
    // Each change of the lock is seen while the operation runs. Only changes made during operation
    // mode are recorded, as whether Abort or Exit was ever enabled then.
    connect(&program.window.lock(), &ControlLock::changed, this, [&] {
        const ControlLock& lock = program.window.lock();
        if (!lock.operationMode())
            return;
        locked = true;
        abortSeen = abortSeen || lock.enabled(Control::cmdAbort);
        exitSeen = exitSeen || lock.enabled(Control::cmdExit);
    });
    entry(program.window);
    QVERIFY(locked);
    QCOMPARE(abortSeen, abort);
    QVERIFY(exitSeen);
    QVERIFY(!program.window.lock().operationMode());
    // The start cleared module 5's failure and hid its lamp.
    QVERIFY(program.window.g_downloadStatusOk(5));
    QVERIFY(!program.window.row(5).lampVisible);
    const QStringList lines = program.window.messages().lines();
    QVERIFY(lines.size() >= 3);
    // The block opens and closes with a rule of 82 dashes and a space, and the title is its second
    // line.
    QVERIFY(lines.first().startsWith(QString(82, u'-') + u' '));
    QCOMPARE(lines.at(1), title);
    QVERIFY(lines.last().startsWith(QString(82, u'-') + u' '));
}

void MainWindowTest::viewMenuShowsTheCanOpenPanelUntilShutDown() {
    ScriptedDialogs dialogs;
    Workspace workspace;
    // "/debug" is given because the View menu is checked as visible under it.
    Program program(workspace, {"/KEV", "/debug", "/noCan"});
    QVERIFY(program.start());
    MainWindowForm* form = program.window.form();
    QVERIFY(form->mnuView->menuAction()->isVisible());
    // QPointer turns null when the object is deleted, which shows when the master and its panel go
    // away.
    QPointer<CanOpenMaster> master(&frmCANopen());

    form->mnuShowCanOpen->trigger();
    QPointer<CanOpenPanelForm> panel(master->form());
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->windowTitle(), QStringLiteral("CANopen Test"));
    // Showing the panel does not block, and the main window stays on screen.
    QVERIFY(program.window.form()->isVisible()); // shown without waiting

    // Closing the panel only hides it; the master lives on until the shut-down.
    panel->close();
    QVERIFY(!panel->isVisible());
    QVERIFY(master);
    form->mnuShowCanOpen->trigger();
    // Showing the panel again reuses the same form object.
    QCOMPARE(master->form(), panel.data());
    QVERIFY(panel->isVisible());

    program.window.mnuExit_Click();
    // Only the shut-down deletes the master and its panel.
    QVERIFY(!master);
    QVERIFY(!panel);
}

using OpenWindow = std::function<QWidget*(Program&, Workspace&)>;
Q_DECLARE_METATYPE(OpenWindow)

void MainWindowTest::windowsOpenWhollyOnASmallScreen_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<OpenWindow>("open");
    // Each entry starts the program and opens one window, returning its top-level widget.
    const OpenWindow main = [](Program& p, Workspace&) -> QWidget* { return p.window.form(); };
    const OpenWindow builder = [](Program& p, Workspace& w) -> QWidget* {
        // The builder needs a data container, so a copy of the sample is placed first as 001.
        w.copyFile(QStringLiteral(PXU_SAMPLE_PLANT_DB),
                   QStringLiteral("DORN Update Tool-PXU-DC-001.mdb"));
        p.window.mnuBuildDC_Click();
        return frmDcBuilder().form();
    };
    const OpenWindow reconstruction = [](Program& p, Workspace&) -> QWidget* {
        p.window.mnuReconstructDC_Click();
        return frmDcReconstruction().form();
    };
    const OpenWindow panel = [](Program& p, Workspace&) -> QWidget* {
        p.window.form()->mnuShowCanOpen->trigger();
        return frmCANopen().form();
    };
    QTest::newRow("guided updater") << QStringList{"/noCan"} << main;
    // The full loader is shown without "/noCan".
    QTest::newRow("full loader") << QStringList{"/PXU", "/debug"} << main;
    QTest::newRow("builder") << QStringList{"/PXU", "/noCan"} << builder;
    QTest::newRow("reconstruction") << QStringList{"/PXU", "/noCan"} << reconstruction;
    QTest::newRow("CANopen panel") << QStringList{"/PXU", "/debug", "/noCan"} << panel;
}

// The screen of the tests is 800 pixels wide, narrower than the full loader and the builder
// need: they open on it whole, and every button is there or scrolls into view.
void MainWindowTest::windowsOpenWhollyOnASmallScreen() {
    // The arguments pick the kind of main window and the tools that are offered.
    QFETCH(QStringList, arguments);
    QFETCH(OpenWindow, open);
    ScriptedDialogs dialogs;
    Workspace workspace;
    Program program(workspace, arguments);
    QVERIFY(program.start());

    QWidget* window = open(program, workspace);
    QVERIFY(window && window->isVisible());
    const QRect room = window->screen()->availableGeometry();
    // The checks rely on an 800-pixel-wide test screen.
    QCOMPARE(room.width(), 800);
    const QRect placed = window->frameGeometry();
    // The whole frame, title bar included, lies on the available screen. The message gives the
    // frame's position and size.
    QVERIFY2(room.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                   .arg(placed.x())
                                                   .arg(placed.y())
                                                   .arg(placed.width())
                                                   .arg(placed.height())));
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    QVERIFY(!buttons.isEmpty());
    for (QPushButton* button : buttons) {
        // Buttons hidden within the window are skipped.
        if (!button->isVisibleTo(window))
            continue;
        // At each level whose parent is a scroll area, that area scrolls the button into view with
        // no margin. Nested areas are handled one level at a time.
        for (QWidget* w = button->parentWidget(); w && w != window; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w->parentWidget()))
                area->ensureWidgetVisible(button, 0, 0);
        }
        // The button's rectangle in window coordinates, after scrolling, must lie inside the
        // window.
        const QRect at(button->mapTo(window, QPoint()), button->size());
        QVERIFY2(window->rect().contains(at), qPrintable(button->text()));
    }
    program.window.mnuExit_Click();
}

void MainWindowTest::directoryIsCheckedWhenTheUserLeavesItOnly_data() {
    QTest::addColumn<bool>("typed");
    QTest::addColumn<Action>("then");
    QTest::addColumn<bool>("checked");
    // The File menu is opened at the window's corner and closed again, which takes the focus away
    // from the directory box.
    const Action menu = [](MainWindow& w) {
        QMenu* file = w.form()->mnuFile;
        file->popup(w.form()->mapToGlobal(QPoint()));
        file->hide();
    };
    const Action startApplication = [](MainWindow& w) { w.mnuStartApplication_Click(); };
    const Action leave = [](MainWindow& w) {
        // A click on the data container's section box leaves the directory box for another
        // control.
        QTest::mouseClick(w.form()->loader()->chkLoadSection[sectionBoxDC], Qt::LeftButton);
    };
    const Action enter = [](MainWindow& w) {
        QTest::keyClick(w.form()->loader()->txtFileDirectory, Qt::Key_Return);
    };
    // Each row gives whether the directory was edited, the step that takes the focus away, and
    // whether the load files are checked after it.
    QTest::newRow("typed, then a menu opened") << true << menu << false;
    QTest::newRow("window locked by an operation") << false << startApplication << false;
    QTest::newRow("typed, window locked by an operation") << true << startApplication << false;
    QTest::newRow("typed, then a section box clicked") << true << leave << true;
    QTest::newRow("Return") << false << enter << true;
}

// Leaving the load-file directory for another control of the window, or Return, checks the
// load files anew (unticking the sections); a menu, or the window locking for an operation,
// takes the focus without the user leaving the box: the ticked sections stay.
void MainWindowTest::directoryIsCheckedWhenTheUserLeavesItOnly() {
    QFETCH(bool, typed);
    QFETCH(Action, then);
    QFETCH(bool, checked);
    ScriptedDialogs dialogs;
    Workspace workspace;
    // An application file is present, so the application section can be ticked.
    workspace.writeFile(QStringLiteral("PXU_APPL.S19"));
    Program program(workspace, {"/PXU", "/noCan"});
    QVERIFY(program.start());
    g_canInterfaceVersion = QStringLiteral("1.1");
    MainWindowForm* form = program.window.form();
    LoaderPanel* panel = form->loader();
    form->activateWindow();
    // Focus moves only within the active window, so the test waits for it to become active.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::mouseClick(panel->chkLoadSection[sectionBoxAppl], Qt::LeftButton);
    // The click ticked the application section.
    QCOMPARE(program.window.selection().section(sectionBoxAppl).value, int(ticked));
    panel->txtFileDirectory->setFocus(Qt::MouseFocusReason);
    QVERIFY(panel->txtFileDirectory->hasFocus());
    if (typed) {
        // A space and then Backspace leave the text unchanged but edited.
        QTest::keyClick(panel->txtFileDirectory, Qt::Key_Space);
        QTest::keyClick(panel->txtFileDirectory, Qt::Key_Backspace);
    }
    // Lines from the start and the ticking are dropped, so only the step's check is counted.
    program.window.messages().clear();

    then(program.window);

    const QStringList lines = program.window.messages().lines();
    // A check shows itself as a line starting with "CHECK LOAD FILES ".
    const bool checks = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("CHECK LOAD FILES "));
    });
    QCOMPARE(checks, checked);
    if (!checked)
        QCOMPARE(program.window.selection().section(sectionBoxAppl).value, int(ticked));
    program.window.mnuExit_Click();
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
