/*
 * Handles the main window's menu and button commands and its shut-down. Exit only asks the
 * ShutDown to run; the constructor gave the ShutDown exitAgreed() as its agreement, which warns
 * when modules stay in their bootloader, and shutDownProcedure() as its procedure. That procedure
 * tells windows to give their modules back, logs off, unloads CANopen and then the registered
 * windows in slot order, and hides the form. Commands that talk to the modules hold a
 * ShutDown::Operation, so an Exit asked for during their waits runs after they return. Download
 * and section writing are handed to DownloadSequence and SectionDownload.
 */
#include "bus/auto_download.h"
#include "bus/can_open_master.h"
#include "bus/connection_status.h"
#include "bus/lost_channel.h"
#include "bus/mode_change.h"
#include "core/about_box.h"
#include "core/config_items.h"
#include "core/desktop.h"
#include "core/dialog_service.h"
#include "core/error_boundary.h"
#include "core/file_names.h"
#include "core/msg_box.h"
#include "core/program_info.h"
#include "core/select_dir.h"
#include "dc_tools_services.h"
#include "hw_info_block_repair.h"
#include "log_lines.h"
#include "main_window.h"
#include "main_window_form.h"
#include "updater_services.h"

#include <QCoreApplication>
#include <cstdio>

namespace pxu {

void MainWindow::mnuSelectFileDir_Click() {
    guarded("frmMain", "mnuSelectFileDir_Click", [&] {
        frmSelectDir chooser;
        chooser.g_initialDir = m_loadFiles.directory();
        // Any result but 1 leaves the directory as it was.
        if (chooser.showSelect() != 1)
            return;
        m_loadFiles.setDirectory(chooser.g_selectedDir);
        // The new directory is stored as a config item, then the load files are checked again with
        // messages shown.
        g_setMiscItem(QStringLiteral("programFilePath"), m_loadFiles.directory());
        g_checkFileExist(g_moduleType, false);
    });
}

void MainWindow::mnuExit_Click() {
    // Exit does nothing more than ask for the shut-down; the agreement and the procedure run from
    // there.
    m_shutDown.request();
}

ModuleSelection MainWindow::inTheirBootloader() {
    ModuleSelection held = m_inBootloader.held();
    // Also those that ran it when the tool found them: they run no engine control either.
    if (!channelLost()) {
        for (int m = 0; m < kModuleCount; ++m) {
            if (modConnectionStatus::g_getModuleStatus(m) == moduleBootloaderRunning)
                held[m] = true;
        }
    }
    return held;
}

bool MainWindow::exitAgreed() {
    // No question is asked in update mode, when the program is already ending, or when no module
    // is held.
    if (g_applUpdate || programEnding() || !anySelected(inTheirBootloader()))
        return true;
    // What a window of its own gives back at the shut-down it gives back now: the question
    // names only what stays.
    guarded("frmMain", "mnuExit_Click", [&] { emit shutDownBegins(); });
    // The held modules are read again after the signal, because the windows' handlers may have
    // given modules back.
    const ModuleSelection held = inTheirBootloader();
    if (!anySelected(held))
        return true;
    // Nothing reaches them over a lost channel: the tool must open it anew first.
    const QString how = channelLost()
                            ? QStringLiteral(": connect the CAN channel again, start the tool anew "
                                             "and use Module Control, Start Application.")
                            : QStringLiteral(" (tick them, then Module Control, Start "
                                             "Application).");
    // The warning box's answer decides: OK ends the program with the modules still held, Cancel
    // keeps it running.
    return g_warningMsgBox(QStringLiteral("Still in their bootloader: ") + moduleNames(held) +
                               QStringLiteral(".\r\nThey run no engine control until their "
                                              "application is started") +
                               how + QStringLiteral("\r\nExit anyway?"),
                           QStringLiteral("Exit"), false, int(BoxButtons::OkCancel));
}

bool MainWindow::Form_QueryUnload() {
    // Once the window was locked it keeps no close command: only Exit ends the run.
    if (m_lock.closeRemoved())
        return false;
    mnuExit_Click();
    return false;
}

// The windows give their modules back first while the bus is still open; then come the log-off,
// the CANopen unload, the registered windows in UnloadSlot order with empty slots skipped, and
// last the hidden form.
void MainWindow::shutDownProcedure() {
    guarded("frmMain", "mnuExit_Click", [&] { emit shutDownBegins(); });
    guarded("frmMain", "mnuExit_Click", [&] { g_logOffApplication(false); });
    guarded("frmMain", "mnuExit_Click", [&] { unloadCanOpen(); });
    for (const auto& unload : m_unloaders) {
        if (unload)
            guarded("frmMain", "mnuExit_Click", [&] { unload(); });
    }
    guarded("frmMain", "mnuExit_Click", [&] {
        m_view.visible = false;
        if (m_form)
            m_form->hide();
        emit changed();
    });
}

QString MainWindow::leftInBootloader() {
    const ModuleSelection held = m_inBootloader.held();
    // The result is empty when no module is held.
    return anySelected(held) ? QStringLiteral("Left in bootloader: ") + moduleNames(held) + u'.'
                             : QString();
}

void MainWindow::tellModulesLeft() {
    const ModuleSelection held = m_inBootloader.held();
    if (anySelected(held))
        addMessage(leftInBootloaderLine(moduleNames(held)));
}

// The message goes to stderr because the program ends without a window to show it in; update mode
// gives a different hint.
void MainWindow::tellModulesLeftAtUnaskedEnd() {
    const ModuleSelection held = m_inBootloader.held();
    if (!anySelected(held))
        return;
    const QString text =
        QCoreApplication::applicationName() +
        QStringLiteral(": Ended with modules in their bootloader: ") + moduleNames(held) +
        (g_applUpdate ? QStringLiteral(". They run no engine control until the update is run "
                                       "again.\n")
                      : QStringLiteral(". They run no engine control until their application is "
                                       "started (Module Control, Start Application).\n"));
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

// With endProgram the held modules are named first, and after the log-off the shut-down ends
// fatally with exit code 1.
void MainWindow::g_logOffApplication(bool endProgram) {
    guarded("frmMain", "g_logOffApplication", [&] {
        if (endProgram)
            tellModulesLeftAtUnaskedEnd();
        modAutoDownload::g_logoff();
        frmCANopen().g_releaseCanOpen(true);
        if (endProgram)
            m_shutDown.endFatal(1);
    });
}

void MainWindow::setUnloader(UnloadSlot slot, std::function<void()> unload) {
    // at() throws std::out_of_range for a slot outside the table instead of writing past it.
    m_unloaders.at(int(slot)) = std::move(unload);
}

// Only the application start enables Abort during its run; the bootloader start below does not.
void MainWindow::mnuStartApplication_Click() {
    ShutDown::Operation operation(m_shutDown);
    guarded("frmMain", "mnuStartApplication_Click", [&] {
        resetStatus(false);
        addMessage(logClosingLine());
        addMessage(QStringLiteral("Start application on all PXU's"));
        disableOtherControls(lockStartModules);
        m_lock.setEnabled(Control::cmdAbort, true);
        modModeChange::g_startApplication(g_getUserSelection(), false);
        toldChannelLost(QStringLiteral("Start application"));
        enableAllControls();
        addMessage(logClosingLine());
        tellModulesLeft();
    });
}

void MainWindow::mnuStartBootloader_Click() {
    ShutDown::Operation operation(m_shutDown);
    guarded("frmMain", "mnuStartBootloader_Click", [&] {
        resetStatus(false);
        addMessage(logClosingLine());
        addMessage(QStringLiteral("Start bootloader on all PXU's"));
        disableOtherControls(lockStartModules);
        // The second argument is true only outside update mode.
        modModeChange::g_startBootloader(g_getUserSelection(), !g_applUpdate);
        toldChannelLost(QStringLiteral("Start bootloader"));
        enableAllControls();
        addMessage(logClosingLine());
        tellModulesLeft();
    });
}

void MainWindow::cmdOpenReport_Click() {
    guarded("frmMain", "cmdOpenReport_Click", [&] {
        QString file;
        // With no updater the file stays empty. A caption of "Open Report" writes the report first
        // and opens it; any other caption opens Instruction.txt in the program folder.
        if (!m_updater || m_updater->openReportCaption() == QLatin1String("Open Report")) {
            if (m_updater) {
                m_updater->writeReport();
                file = m_updater->reportFile();
            }
        } else {
            file = g_fullName(programFolder(), QStringLiteral("Instruction.txt"));
        }
        openFileOrTell(file);
    });
}

void MainWindow::mnuUploadFromSpare_Click() {
    ShutDown::Operation operation(m_shutDown);
    // The LossToldAtEnd object lives until the method returns, around both the upload and the
    // closing message.
    const LossToldAtEnd lossTold;
    guarded("frmMain", "mnuUploadFromSpare_Click", [&] { m_upload.uploadFromSpare(); });
    guarded("frmMain", "mnuUploadFromSpare_Click", [&] { tellModulesLeft(); });
    // An unexpected failure that left the upload half way must not leave the window locked.
    if (m_lock.operationMode() || !m_lock.enabled(Control::mnuUploadFromSpare))
        enableAllControls();
}

void MainWindow::mnuShowCanOpen_Click() {
    guarded("frmMain", "mnuShowCanOpen_Click", [&] { frmCANopen().show(); });
}

void MainWindow::mnuBuildDC_Click() {
    guarded("frmMain", "mnuBuildDC_Click", [&] {
        if (m_dcTools)
            m_dcTools->showBuilder(m_loadFiles.directory());
    });
}

void MainWindow::mnuCreateTemplate_Click() {
    guarded("frmMain", "mnuCreateTemplate_Click", [&] {
        if (m_dcTools)
            m_dcTools->createTemplate(m_loadFiles.directory());
    });
}

void MainWindow::mnuReconstructDC_Click() {
    guarded("frmMain", "mnuReconstructDC_Click", [&] {
        if (m_dcTools)
            m_dcTools->showReconstruction();
    });
}

void MainWindow::mnuRepairHWInfoBlock_Click() {
    guarded("frmMain", "mnuRepairHWInfoBlock_Click", [&] { frmHWInfoBlockRepair().g_show(); });
}

void MainWindow::mnuAbout_Click() {
    guarded("frmMain", "mnuAbout_Click", [&] { frmAbout().g_showAbout(false); });
}

void MainWindow::cmdDownload_Click() {
    m_downloadSequence.cmdDownload_Click();
}

void MainWindow::writeSection(int module, int section, const QByteArray& image, bool& ok) {
    // ok carries the section download's result back to the caller.
    ok = m_sectionDownload.writeSection(module, section, image);
}

} // namespace pxu
