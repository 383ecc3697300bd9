/*
 * Switches PXU modules between their bootloader and their application. Modules addressed directly
 * get a one-byte SDO write to the program-control object 0x1F51. On the M-Bus the cylinders
 * (modules above 0) are reached only through the auto-download command, with a bit mask, while the
 * spare (module 0) is addressed directly. After each command the code polls with searchNode until
 * the module answers at the target base or the budget runs out. Every wait sleeps, handles window
 * events and ends early on Abort or when busGone reports a fatal log-off or a lost channel. The
 * connection states come from modConnectionStatus, and the user's module selection is saved and
 * put back around every multi-module start.
 */
#include "mode_change.h"

#include "auto_download.h"
#include "can_open_error.h"
#include "can_open_master.h"
#include "connection_status.h"
#include "core/config_items.h"
#include "core/error_boundary.h"
#include "core/message_window.h"
#include "core/msg_box.h"
#include "core/sprintf.h"
#include "core/vb_val.h"
#include "heart_beat_control.h"
#include "lost_channel.h"
#include "platform/clock/clock.h"

#include <algorithm>
#include <utility>

namespace pxu::modModeChange {

namespace {

constexpr const char* kObject = "modModeChange";
constexpr qint32 kProgramControl = 0x1F51;
// In rounds of ten polls: the first module waited for gets 1501 polls of 20 ms sleep, about 30 s;
// each later one gets 151, about 3 s.
constexpr int kFirstBudget = 150;
constexpr int kLaterBudget = 15;
constexpr int kBootloaderAttempts = 3;
// Each of the 3 attempts polls up to 41 times, with 25 ms sleep plus an SDO time-out of up to 100
// ms each time.
constexpr int kBootloaderPolls = 41;
constexpr int kStandStillWaitMs = 20000;

qint32 stateOf(int module) {
    return modConnectionStatus::g_getModuleStatus(module);
}

void log(const QString& text) {
    mainWindowServices().addMessage(text);
}

QString moduleLine(const char* format, int module) {
    return sprintf(QString::fromLatin1(format), g_moduleType, module);
}

bool writeProgramControl(int node, quint8 sub, quint8 value, qint32 timeoutMs) {
    return frmCANopen().g_writeSDO(quint8(node), kProgramControl, sub, 1,
                                   QByteArray(1, char(value)), true, timeoutMs);
}

// After a fatal log-off or with the channel lost nothing answers any more: a wait would
// only spend its time, each network start raise a box.
bool busGone() {
    return mainWindowServices().programEnding() || channelLost();
}

bool searchNode(int module, int base) {
    qint32 lastResult = 0;
    return frmCANopen().g_searchNode(module, quint8(base), true, lastResult);
}

// The connection display stays still while an application start waits.
class DisplayRefreshOff {
public:
    DisplayRefreshOff() { modHeartBeatControl::setHbUpdateDisplay(false); }
    ~DisplayRefreshOff() { modHeartBeatControl::setHbUpdateDisplay(true); }
};

// The network starts of the bootloader polls. Only the first failure of a bootloader start
// shows its box; a closed interface would otherwise raise one for every poll. The rest are
// counted and told once in the log when the outermost start ends.
class NetworkStarts {
public:
    NetworkStarts() {
        // The count is shared by nested starts, such as g_startBootloader and its startBootloader
        // calls, and is reset only when the outermost one begins.
        if (s_depth++ == 0)
            s_failures = 0;
    }
    ~NetworkStarts() {
        // Logged only when more than one start failed; after 4 failures the line reads "(3 more
        // times, not shown)". A single failure has already shown its box.
        if (--s_depth == 0 && s_failures > 1)
            log(sprintf(QStringLiteral("      Set operational: {*} ({*} more times, not shown)"),
                        getErrorText(s_lastResult), s_failures - 1));
    }
    NetworkStarts(const NetworkStarts&) = delete;
    NetworkStarts& operator=(const NetworkStarts&) = delete;

    static void send() {
        CanOpenMaster& master = frmCANopen();
        // The first call passes false; once a failure has been counted, later calls pass true.
        if (master.g_setOperational(0, s_failures > 0))
            return;
        ++s_failures;
        s_lastResult = master.lastResult();
    }

private:
    static inline int s_depth = 0;
    static inline int s_failures = 0;
    static inline qint32 s_lastResult = 0;
};

std::array<int, kModuleCount> switchOrder() {
    std::array<int, kModuleCount> order{};
    for (int i = 0; i < kModuleCount; ++i)
        order[i] = g_mBusMode ? kModuleCount - 1 - i : i; // the spare last on the M-Bus
    return order;
}

} // namespace

bool startApplication(int module, bool noWait, int rounds) {
    bool found = false;
    guarded(kObject, "startApplication", [&] {
        const DisplayRefreshOff refreshOff;
        MainWindowServices& window = mainWindowServices();
        // Clears the Abort flag first, so an earlier Abort does not end this wait.
        window.setAbortRequested(false);
        // Only modules reached directly get the command: on the bootloader node, sub-index 2 with
        // a 2000 ms time-out on kevOrToq, else sub-index 6 with none. M-Bus cylinders are told
        // through the auto-download command.
        if (!(g_mBusMode && module > 0))
            writeProgramControl(g_cobIdBootloader + module, kevOrToq() ? 2 : 6, 1,
                                kevOrToq() ? 2000 : 0);
        if (noWait)
            return;
        // Runs rounds × 10 + 1 polls, counting only the sleeps, until the module answers at its
        // application node.
        for (int r = 0; r <= rounds * 10; ++r) {
            clock().sleep(20);
            clock().doEvents();
            if (window.g_abortRequested() || busGone())
                break;
            if (searchNode(module, g_cobIdApplication)) {
                found = true;
                break;
            }
        }
    });
    return found;
}

bool g_startApplication(const ModuleSelection& selection, bool all) {
    bool result = false;
    guarded(kObject, "g_startApplication", [&] {
        MainWindowServices& window = mainWindowServices();
        std::array<bool, kModuleCount> alreadyRunning{};
        // Taken before any command goes out, so that only modules started by this call are
        // reported and waited for.
        for (int n = 0; n < kModuleCount; ++n)
            alreadyRunning[n] = stateOf(n) == moduleApplicationRunning;
        const ModuleSelection saved = window.g_getUserSelection();
        result = true;
        quint16 cylinderMask = 0;
        log(QStringLiteral("   Start application"));

        // vbVal reads the version text as a number: "1.0" stops the start unless debug mode is on.
        if (vbVal(g_canInterfaceVersion) < 1.1) {
            if (!g_debugMode) {
                log(QStringLiteral("   Start application cancelled, because CANInterface DLL "
                                   "version is less than 1.1"));
                g_warningMsgBox(QStringLiteral("Please restart application manually by "
                                               "exiting\\rloader and resetting power (off-on) "
                                               "of all PXU-20 modules."),
                                QStringLiteral("Start Application"));
                result = false;
                return;
            }
            log(QStringLiteral(" Start application is executed with old DLL because debug mode "
                               "is active"));
        }

        // The first pass only sends commands. Direct modules are not waited for here; the spare is
        // waited for and then logged in to the auto download; cylinders are gathered into a mask,
        // where modules 2 and 5 give 0x24.
        for (int n = 0; n < kModuleCount && !channelLost(); ++n) {
            if (!selection[n] || !(window.g_downloadStatusOk(n) || all) ||
                stateOf(n) == moduleApplicationRunning)
                continue;
            if (!g_mBusMode) {
                startApplication(n, true, kFirstBudget);
            } else if (n == 0) {
                if (startApplication(0, false, kFirstBudget))
                    modAutoDownload::g_login();
            } else {
                cylinderMask |= quint16(1u << n);
            }
        }
        if (g_mBusMode && !channelLost())
            modAutoDownload::g_sendCommand(modAutoDownload::adlStartApplication, cylinderMask, 0);

        // Only the first module actually waited for gets the long budget; any later ones get
        // kLaterBudget.
        int budget = kFirstBudget;
        for (int n = 0; n < kModuleCount; ++n) {
            if (!selection[n] || alreadyRunning[n] || !(window.g_downloadStatusOk(n) || all))
                continue;
            // A module already seen running after the commands is reported ok without a wait.
            bool started = stateOf(n) == moduleApplicationRunning;
            if (!started && !window.g_abortRequested() && !busGone()) {
                started = startApplication(n, false, budget);
                budget = kLaterBudget;
            }
            // After a loss no module is told started or not: the caller tells why it stopped.
            if (channelLost()) {
                result = false;
                break;
            }
            if (started) {
                log(moduleLine("      {*} {*}: ok", n));
                window.applicationStarted(n);
            } else {
                result = false;
                log(moduleLine("      {*} {*}: not started!", n));
            }
        }
        window.g_restoreUserSelection(saved);
    });
    return result;
}

// Taken by value so that the spare's flag can be cleared on the local copy.
void restartSwitched(ModuleSelection switched) {
    // Only those that run their bootloader: one not heard any more would only be waited for.
    const auto start = [](const ModuleSelection& modules) {
        ModuleSelection waiting{};
        bool any = false;
        for (int m = 0; m < kModuleCount; ++m) {
            // A switched module that no longer runs its bootloader is left out, and start does
            // nothing when none is left.
            waiting[m] = modules[m] && stateOf(m) == moduleBootloaderRunning;
            any = any || waiting[m];
        }
        if (any)
            g_startApplication(waiting, true);
    };
    if (g_mBusMode) {
        // The cylinders are reached through the spare's application only, once it serves the
        // auto download; until then their states are not known.
        const bool spareWasRunning = stateOf(0) == moduleApplicationRunning;
        // Clears the spare's flag, so the final start(switched) does not start it a second time.
        if (std::exchange(switched[0], false))
            start(g_singeTargetSelection(0));
        // The cylinders need the spare's application; when it did not start, or no cylinder was
        // switched, nothing more is done.
        if (std::none_of(switched.cbegin(), switched.cend(), [](bool m) { return m; }) ||
            stateOf(0) != moduleApplicationRunning)
            return;
        if (!spareWasRunning)
            waitWithEvents(kSpareServesAutoDownloadMs, 5, busGone);
    }
    start(switched);
}

bool startBootloader(int module, bool bootloaderRunning, bool noWait, bool skipCommand) {
    bool found = false;
    const NetworkStarts networkStarts;
    guarded(kObject, "startBootloader", [&] {
        CanOpenMaster& master = frmCANopen();
        MainWindowServices& window = mainWindowServices();
        const quint8 sub = kevOrToq() ? 1 : 3;
        // Each attempt sends the command again, unless skipCommand is set or the module is an
        // M-Bus cylinder.
        for (int attempt = 0; attempt < kBootloaderAttempts && !found; ++attempt) {
            // A module in its bootloader is sent value 2 at its bootloader node; otherwise value 1
            // goes to its application node. Both use sub-index 1 on kevOrToq, else sub-index 3.
            const quint8 value = bootloaderRunning ? 2 : 1;
            const int node = module + (bootloaderRunning ? g_cobIdBootloader : g_cobIdApplication);
            if (!(g_mBusMode && module > 0) && !skipCommand)
                writeProgramControl(node, sub, value, 0);
            for (int poll = 0; poll < kBootloaderPolls; ++poll) {
                clock().sleep(25);
                clock().doEvents();
                if (busGone())
                    return;
                // Nobody answers node 0: this only spends the 100 ms time-out, which gives
                // the module time to boot between the network starts.
                master.g_writeSDO(0, 0, 0, 1, QByteArray(1, '\0'), true, 100);
                // Lost during the wait: what the module last told is no verdict any more.
                if (busGone())
                    return;
                NetworkStarts::send();
                found = searchNode(module, g_cobIdBootloader);
                // With noWait the function gives the result of the first poll's search only.
                if (noWait)
                    return;
                if (found)
                    break;
            }
        }
        // After a bootloader version change in this run, the SDO transfer mode is reset and the
        // flag cleared, only once the module was found.
        if (found && window.g_getBootloaderVersionChange(module)) {
            master.g_resetSDOTransferMode(module);
            window.g_resetBootloaderVersionChange(module);
        }
    });
    return found;
}

bool g_enoughCylindersToRunEngine() {
    bool enough = false;
    guarded(kObject, "g_enoughCylindersToRunEngine", [&] {
        int running = 0;
        // Counts from module 1, so the spare never counts towards the cylinders needed.
        for (int n = 1; n < kModuleCount; ++n) {
            if (stateOf(n) == moduleApplicationRunning)
                ++running;
        }
        enough = running >= g_numRequiredCylinders;
    });
    return enough;
}

bool engineStandStill() {
    bool standStill = false;
    guarded(kObject, "engineStandStill", [&] {
        // Without the M-Bus, or with too few cylinders to run an engine, the engine is taken as
        // standing still.
        if (!g_mBusMode || !g_enoughCylindersToRunEngine()) {
            standStill = true;
            return;
        }
        using namespace modAutoDownload;
        qint64 elapsed = 0;
        if (g_getEngineStandStillStatus() == engineNoSignal) {
            log(QStringLiteral("Waiting for Engine StandStill signal."));
            do {
                clock().sleep(30);
                // Only the sleeps are counted, so the real wait can exceed 20 s by the time spent
                // handling events.
                elapsed += 30;
                clock().doEvents();
            } while (g_getEngineStandStillStatus() == engineNoSignal &&
                     elapsed < kStandStillWaitMs && !busGone());
        }
        if (busGone())
            return;
        // A timed-out wait shows its box and gives false.
        if (elapsed >= kStandStillWaitMs) {
            g_errorMsgBox(QStringLiteral("Engine standstill signal was not received."));
            return;
        }
        standStill = g_getEngineStandStillStatus() == engineStandingStill;
    });
    return standStill;
}

bool g_startBootloader(const ModuleSelection& selection, bool ask) {
    bool result = false;
    const NetworkStarts networkStarts;
    guarded(kObject, "g_startBootloader", [&] {
        MainWindowServices& window = mainWindowServices();
        const ModuleSelection saved = window.g_getUserSelection();
        std::array<bool, kModuleCount> alreadyInBootloader{};
        bool allThere = true;
        for (int n = 0; n < kModuleCount; ++n) {
            alreadyInBootloader[n] = stateOf(n) == moduleBootloaderRunning;
            if (selection[n] && !alreadyInBootloader[n])
                allThere = false;
        }
        log(QStringLiteral("   Start bootloader"));
        // When every selected module already runs its bootloader, the call gives true and sends
        // nothing.
        if (allThere) {
            log(QStringLiteral("      All selected modules are already in bootloader"));
            result = true;
            return;
        }

        if (busGone())
            return;
        if (!kevOrToq()) {
            bool go = engineStandStill();
            if (busGone())
                return;
            if (!go) {
                log(QStringLiteral("   Bootloader cannot be started because engine is running."));
                return;
            }
            // The engine stands still: an Abort here is the user's, not the engine's.
            if (!g_applUpdate && !frmMessage2().questionMsgBox(
                                     g_getUserMessage(7), QStringLiteral("Start Bootloader"),
                                     QStringLiteral("Continue"), QStringLiteral("Abort"))) {
                log(QStringLiteral("   Bootloader not started: Abort was chosen."));
                return;
            }
        }

        // From here on commands go out: the modules running their application leave it.
        const auto leaving = [&] {
            for (int n = 0; n < kModuleCount; ++n) {
                if (selection[n] && stateOf(n) == moduleApplicationRunning)
                    window.leavingApplication(n);
            }
        };
        if (g_mBusMode) {
            const bool spareWanted = selection[0] && stateOf(0) != moduleBootloaderRunning;
            quint16 cylinderMask = 0;
            bool cylinderConnected = false;
            for (int n = 1; n < kModuleCount; ++n) {
                if (selection[n])
                    cylinderMask |= quint16(1u << n);
                if (stateOf(n) != moduleNotConnected)
                    cylinderConnected = true;
            }
            // Starting the spare's bootloader is confirmed first when ask is set and any cylinder
            // is connected; No returns false before any command goes out.
            if (ask && spareWanted && cylinderConnected &&
                !g_questionMsgBox(QStringLiteral("PXU-Loader is connected to M-Bus (auto-download "
                                                 "mode). The connection ") +
                                  QStringLiteral("to all other modules will be lost if bootloader "
                                                 "is started on PXU#0. Do you still ") +
                                  QStringLiteral("want to start bootloader on PXU#0?")))
                return;
            leaving();
            // A failed auto-download command shows its box unless the bus is gone, and both cases
            // give false.
            if (cylinderMask != 0 && !modAutoDownload::g_sendCommand(
                                         modAutoDownload::adlStartBootloader, cylinderMask, 0)) {
                if (busGone())
                    return;
                g_errMsgBox(
                    QStringLiteral("Error: could not start bootloader on autodownload modules."));
                return;
            }
        }

        const auto order = switchOrder();
        // Directly addressed modules all get their command first and are searched once each; the
        // loop below then waits for each without sending the command again.
        if (!g_mBusMode) {
            leaving();
            for (const int n : order) {
                if (selection[n] && !alreadyInBootloader[n])
                    startBootloader(n, false, true, false);
            }
        }
        int failures = 0;
        for (const int n : order) {
            if (!selection[n] || alreadyInBootloader[n]) {
                if (g_debugMode) {
                    log(sprintf(QStringLiteral("      DEBUG: not starting Bootloader on PXU#{00}"),
                                n));
                    log(sprintf(QStringLiteral("      DEBUG: selected: {*} alreadyRunning: {*}"),
                                selection[n], alreadyInBootloader[n]));
                }
                continue;
            }
            // On the M-Bus skipCommand is false, so the spare gets its command here;
            // startBootloader itself skips the command for the cylinders.
            if (startBootloader(n, false, false, !g_mBusMode)) {
                log(moduleLine("      {*} {*}: ok", n));
                continue;
            }
            ++failures;
            if (busGone())
                break;
            // A module that was never heard gets the connection hint; any other gets a plain
            // failure line.
            if (stateOf(n) == moduleNotConnected)
                window.downloadFailure(
                    QStringLiteral("      failed! Could not start Bootloader  because heartbeat "
                                   "was not received. \r      Please check the connection to "
                                   "the PXU and try again."),
                    n);
            else
                window.downloadFailure(QStringLiteral("      failed!"), n);
            // The first failure ends the loop, so later modules in the order are not tried.
            break;
        }
        result = failures == 0;
        window.g_restoreUserSelection(saved);
        // Pauses 200 ms after restoring the selection, before the result is given.
        clock().sleep(200);
    });
    return result;
}

ModuleSelection g_singeTargetSelection(int module) {
    ModuleSelection selection{};
    // A module number outside the range gives a selection with nothing ticked.
    if (module >= 0 && module < kModuleCount)
        selection[module] = true;
    return selection;
}

} // namespace pxu::modModeChange
