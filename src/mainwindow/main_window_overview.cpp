// The full loader's module overview: every connected module's info blocks, read in its
// bootloader.
#include "bus/can_open_master.h"
#include "bus/connection_status.h"
#include "bus/info_block_upload.h"
#include "bus/lost_channel.h"
#include "bus/mode_change.h"
#include "core/dialog_service.h"
#include "core/error_boundary.h"
#include "core/msg_box.h"
#include "main_window.h"
#include "module_overview.h"
#include "platform/clock/clock.h"

namespace pxu {

namespace {

// The handler compares this status with moduleApplicationRunning, moduleNotConnected and
// moduleBootloaderRunning to choose which modules to switch, read and restart.
qint32 stateOf(int module) {
    return modConnectionStatus::g_getModuleStatus(module);
}

// Names in a message box the module that stopped the overview and tells the user how to put all
// modules into the bootloader.
void overviewError(int module) {
    BoxRequest box;
    box.title = QStringLiteral("Overview Error");
    box.text = QStringLiteral("Overview cancelled because module ") + QString::number(module) +
               QStringLiteral(" is not in Bootloader state.\rPlease set all modules into "
                              "bootloader state using the menu item\rModule Control - Start "
                              "Bootloader.");
    dialogs().messageBox(box);
}

} // namespace

// Switches every connected module that runs its application into the bootloader and uploads each
// connected module's info blocks. The overview window opens only if at least one read succeeded
// and nothing cancelled the run. The switched modules are then restarted unless the channel was
// lost.
void MainWindow::cmdModuleState_Click() {
    ShutDown::Operation operation(m_shutDown);
    const LossToldAtEnd lossTold;
    guarded("frmMain", "cmdModuleState_Click", [&] {
        updateProgress(0);
        // This only warns; the overview then reads whatever modules are connected.
        if (stateOf(0) != moduleApplicationRunning && g_mBusMode)
            g_warningMsgBox(QStringLiteral("PXU Loader is connected to the M-Bus and application "
                                           "is not \rrunning on module 0. Therefore overview "
                                           "information is only \ravailable of module 0."),
                            QStringLiteral("Warning"), true);

        // running marks the modules to switch now and restart at the end; mask marks every
        // connected module in any state, and connected counts them for the progress bar.
        ModuleSelection running{};
        ModuleMask mask{};
        int connected = 0;
        for (int m = 0; m < kModuleCount; ++m) {
            const qint32 state = stateOf(m);
            running[m] = state == moduleApplicationRunning;
            if (state != moduleNotConnected) {
                mask[m] = true;
                ++connected;
            }
        }
        // This return comes before any control is disabled, so nothing needs re-enabling here.
        if (connected == 0) {
            g_errorMsgBox(QStringLiteral("No Modules Connected."), {}, true);
            return;
        }

        // What a lost channel did not read is no overview, and nothing restarts into it.
        const auto lost = [] { return toldChannelLost(QStringLiteral("Overview")); };
        // Locked from the first switch on: its waits pass window events.
        disableOtherControls(lockModuleOverview);
        // A switch is attempted only when some module runs its application; modules already in
        // their bootloader are read as they are.
        if (std::any_of(running.begin(), running.end(), [](bool r) { return r; }) &&
            !modModeChange::g_startBootloader(running, false)) {
            // On a lost channel its stop line is the cause.
            if (!lost()) {
                addMessage(QStringLiteral("Error: Could not start Bootloader."));
                // Only the modules marked in running are restarted, so a partly done switch is
                // undone.
                modModeChange::restartSwitched(running);
            }
            enableAllControls();
            return;
        }
        addMessage(QStringLiteral("Reading InfoBlocks of all Modules "));

        ModuleInfoValues values{};
        bool readOne = false;
        bool cancelled = false;
        for (int m = 0; m < kModuleCount && !programEnding(); ++m) {
            // Lost since the last module: the states are those from before the loss.
            if (mask[m] && lost()) {
                cancelled = true;
                break;
            }
            // A connected module that is not in its bootloader cancels the whole overview after
            // the error box; it is not skipped.
            if (mask[m] && stateOf(m) != moduleBootloaderRunning) {
                overviewError(m);
                cancelled = true;
                break;
            }
            if (mask[m]) {
                modUpload::ModuleInfoTable table;
                // A failed read that is not a lost channel is only logged. The module's rows stay
                // empty and the loop goes on to the next module.
                if (modUpload::g_uploadInfoBlocks(m, table)) {
                    values[m] = moduleInfoRows(table);
                    readOne = true;
                } else if (lost()) {
                    cancelled = true;
                    break;
                } else {
                    addMessage(QStringLiteral("Error: Could not read info block. Module: ") +
                               QString::number(m));
                }
            }
            // Progress is m over the connected count; for example, with 4 connected modules it
            // shows 0.5 after module 2.
            updateProgress(double(m) / connected);
            // On the M-Bus the cylinders are reached through the spare's application.
            if (g_mBusMode && m == 0 && running[0]) {
                // Module 0's application is restarted as soon as its blocks are read. The wait
                // before the next module gets channelLost as its stop condition.
                modModeChange::restartSwitched(modModeChange::g_singeTargetSelection(0));
                waitWithEvents(8 * 200, 200, channelLost);
            }
        }

        // When the program is ending, the handler returns without restarting modules or
        // re-enabling controls.
        if (programEnding())
            return;
        updateProgress(0);
        if (readOne && !cancelled) {
            addMessage(QStringLiteral("Reading InfoBlocks finished."));
            frmModuleOverview().g_show(mask, values);
        }
        // After a lost channel no restart is tried, whether or not the window was shown.
        if (!channelLost())
            modModeChange::restartSwitched(running);
        enableAllControls();
    });
    // tellModulesLeft runs in its own guarded block, after the overview's, and is skipped when the
    // program is ending.
    if (!programEnding())
        guarded("frmMain", "cmdModuleState_Click", [&] { tellModulesLeft(); });
}

} // namespace pxu
