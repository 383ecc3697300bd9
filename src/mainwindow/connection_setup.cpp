/*
 * Opens the CAN connection at start-up and checks that the connected modules match the application
 * file. initConnection resets the heartbeat and auto-download state, then chooses one of two
 * searches. The LORIN/KEV/TOQ search probes USB-to-CAN boards 0 and 1. The other search tries the
 * M-Bus and the S-Bus and records its choice under "lastUsedBus" for later reads. Both searches
 * open the master through frmCANopen, set the net operational and store the interface version,
 * with a warning below 1.1. checkTargetConnection waits on heartbeat status for a module.
 * setUserRights then ends the program on a type mismatch, unless develop mode lets the user go on.
 */
#include "bus/application_mode.h"
#include "bus/auto_download.h"
#include "bus/can_open_master.h"
#include "bus/heart_beat_control.h"
#include "bus/lost_channel.h"
#include "core/about_box.h"
#include "core/config_items.h"
#include "core/error_boundary.h"
#include "core/message_window.h"
#include "core/msg_box.h"
#include "core/program_info.h"
#include "core/vb_val.h"
#include "main_window.h"
#include "platform/clock/clock.h"

#include <QLatin1Char>

namespace pxu {

namespace {

constexpr int kAllNodes = 0;
constexpr int kTargetPasses = 601; // 3000 ms in passes of 5 ms
// With 601 passes of a 5 ms sleep, the wait in checkTargetConnection is bounded by about 3005 ms
// plus the time the event processing takes; it ends sooner once a module is seen.
constexpr int kTargetPassMs = 5;

const QString kCanInitError =
    QStringLiteral("CAN initialisation Error: Please make sure that the USB-to-CAN\r"
                   "Converter is correctly connected.");

// Unknown types give an empty text. applTypeNone is named only on the connection side, so the file
// side of a mismatch message shows a blank for it.
QString applTypeText(int type, bool connectionSide) {
    switch (type) {
    case applTypeZent:
        return QStringLiteral("ZENT");
    case applTypeDorn:
        return QStringLiteral("DORN");
    case applTypeLorx:
        return QStringLiteral("LORX");
    case applTypeNone:
        return connectionSide ? QStringLiteral("NONE") : QString();
    case applTypeKev:
        return QStringLiteral("KEV");
    case applTypeToq:
        return QStringLiteral("TOQ");
    default:
        return {};
    }
}

// A mismatch that an unreadable application file made is the file's fault, not the modules'.
QString unreadFileLine() {
    if (g_applFileProblem.isEmpty())
        return {};
    return QStringLiteral("The application file could not be read, so it counts as ZENT: ") +
           g_applFileProblem + QStringLiteral("\r");
}

// The other bus of a "lastUsedBus" text: any text starting with an m is the M-Bus.
QString otherBus(const QString& bus) {
    // Examples: "m-Bus" gives "S-Bus", "S-Bus" gives "M-Bus", and an empty text gives "M-Bus",
    // because its empty first letter is no "M".
    return bus.left(1).toUpper() == QLatin1String("M") ? QStringLiteral("S-Bus")
                                                       : QStringLiteral("M-Bus");
}

// A number as the standard conversion writes it: a blank in front when not negative.
QString numberWithSign(int value) {
    // Examples: 1 gives " 1", 0 gives " 0", -1 gives "-1".
    return value >= 0 ? QLatin1Char(' ') + QString::number(value) : QString::number(value);
}

// The version is stored as text, for example 1.0 as "1". oldCanInterface in the download sequence
// reads this text back and treats 1.0 or less as old.
void storeInterfaceVersion(double version) {
    if (version < 1.1)
        g_warningMsgBox(
            QStringLiteral("Old version of CANInterface.dll detected: some features are "
                           "deactivated.\rTo avoid this and related failure messages at next "
                           "use, please perform\rBt base setup with Install-Brantola version 11."),
            QStringLiteral("Warning"), false, 0);
    g_canInterfaceVersion = QString::number(version);
}

} // namespace

void MainWindow::initConnection(bool operatorAccess, bool lorinMode, bool& ok) {
    guarded("frmMain", "initConnection", [&] {
        // ok is cleared first, so it stays false when the work is left early. The LORIN path never
        // sets it to true.
        ok = false;
        modHeartBeatControl::g_initialise();
        modAutoDownload::g_initialise();
        if (lorinMode || kevOrToq())
            initLorinConnection();
        else
            initConnectionBothBusses(operatorAccess, ok);
        enableAllControls();
    });
}

// ok starts true and is cleared only on a CAN error or a lost channel, so a bus search that finds
// no module still reports true. Operator access makes one attempt on the M-Bus. Otherwise there
// are up to three attempts: the stored bus first, then the other bus, then the bus the user picks.
void MainWindow::initConnectionBothBusses(bool operatorAccess, bool& ok) {
    guarded("frmMain", "initConnectionBothBusses", [&] {
        ok = true;
        MessageWindow& window = frmMessage2();
        const MessageTarget target = MessageTarget::of(window);
        const int attempts = operatorAccess ? 1 : 3;
        double version = 1.0;
        // The bus the last attempt chose, for a configuration without "lastUsedBus".
        QString nextBus = QStringLiteral("M-Bus");
        // The loop also stops once the program is ending; after a third attempt without a module
        // the connection stays open on the chosen bus.
        for (int attempt = 1; attempt <= attempts && !programEnding(); ++attempt) {
            const QString bus = operatorAccess
                                    ? QStringLiteral("M-Bus")
                                    : g_getMiscItem(QStringLiteral("lastUsedBus"), nextBus);
            // Only the last attempt gets the "default setting" wording. With three attempts,
            // attempts 1 and 2 log "CANopen initialising", and attempt 3 logs "No Connection
            // found." in front.
            if (attempt < attempts) {
                window.addMessage(QStringLiteral("CANopen initialising ") + bus +
                                  QStringLiteral(" ..."));
            } else if (operatorAccess) {
                window.addMessage(QStringLiteral("Initialising M-Bus for Operator access."));
            } else {
                QString line = QStringLiteral("\rInitialising ") + bus +
                               QStringLiteral(" as default setting ...");
                if (attempt > 1)
                    line.prepend(QStringLiteral("No Connection found. "));
                window.addMessage(line);
            }

            const bool opened = frmCANopen().g_initialise(target, version, bus, false,
                                                          CanOpenMaster::kConfiguredBoard);
            // errorSignal is read twice: here it skips setting the net operational, and below it
            // ends the search.
            if (opened && !window.errorSignal(false)) {
                window.addMessage(QStringLiteral("   Set net operational"));
                frmCANopen().g_setOperational(kAllNodes, false);
            }
            if (window.errorSignal(false)) {
                // In application-update mode the error box is not shown and the buttons stay
                // hidden, but ok is still cleared.
                if (!g_applUpdate) {
                    g_errorMsgBox(kCanInitError, {}, true);
                    window.hideButtons(false);
                }
                ok = false;
                break;
            }

            bool found = false;
            checkTargetConnection(true, found);
            // The other bus is the same channel: lost, it answers on neither.
            if (channelLost()) {
                window.addMessage(channelLostLine(QStringLiteral("Connection")));
                ok = false;
                break;
            }
            // g_moduleDetected only ever turns on here, so a module that an earlier attempt or
            // call found keeps the search from retrying.
            g_moduleDetected = g_moduleDetected || found;
            if (operatorAccess || g_moduleDetected)
                break;
            // Attempt 1 releases the master and stores the other bus, so attempt 2 reads that bus
            // from "lastUsedBus". Attempt 2 asks the user and stores the answer for attempt 3.
            if (attempt == 1) {
                frmCANopen().g_releaseCanOpen(true);
                nextBus = otherBus(bus);
                g_setMiscItem(QStringLiteral("lastUsedBus"), nextBus);
            } else if (attempt == 2) {
                MessageWindow question;
                // The first button, M-Bus, gives true; the temporary window is unloaded before the
                // master is released.
                const bool mBus = question.questionMsgBox(
                    g_getUserMessage(6), QStringLiteral("Bus initialization"),
                    QStringLiteral("M-Bus"), QStringLiteral("S-Bus"), false);
                question.unload();
                frmCANopen().g_releaseCanOpen(true);
                nextBus = mBus ? QStringLiteral("M-Bus") : QStringLiteral("S-Bus");
                g_setMiscItem(QStringLiteral("lastUsedBus"), nextBus);
            }
        }
        // This also runs after a break, so the version is stored even when the connection failed.
        storeInterfaceVersion(version);
    });
}

// Probes boards 0 and 1 in that order. It stops at the first board where a LORX, KEV or TOQ module
// answers and leaves that board open. Every other probed board is released. When no such board is
// found, the fallback depends on the counts. Example: board 0 opens with a ZENT module and board 1
// opens with none, which gives boardsWithOthers 1 and otherBoard 0, so board 0 is opened again.
void MainWindow::initLorinConnection() {
    guarded("frmMain", "initLorinConnection", [&] {
        MessageWindow& window = frmMessage2();
        const MessageTarget target = MessageTarget::of(window);
        const QString bus = QStringLiteral("S-Bus for LORIN");
        CanOpenMaster& master = frmCANopen();
        int boardsOpened = 0;
        int boardsWithOthers = 0;
        int otherBoard = 0;
        bool found = false;
        double version = 1.0;
        for (int board = 0; board <= 1; ++board) {
            const bool opened = master.g_initialise(target, version, bus, true, quint8(board));
            if (opened && !window.errorSignal(false)) {
                // Only boards that opened without an error signal count, so boardsOpened 0 means
                // no usable board.
                ++boardsOpened;
                window.addMessage(QStringLiteral("   Set net operational"));
                master.g_setOperational(kAllNodes, false);
                qint32 type = modApplicationMode::g_checkAppConnectionType();
                // The KEV and TOQ types are known without the bus: the board is theirs
                // only when one of their modules answers there.
                if ((type == applTypeKev || type == applTypeToq) &&
                    !modApplicationMode::anyModuleAnswers())
                    type = applTypeNoModule;
                if (type == applTypeLorx || type == applTypeKev || type == applTypeToq) {
                    found = true;
                    break;
                }
                // A board with no module answering counts neither way; any other type counts as a
                // non-LORIN PXU on that board.
                if (type != applTypeNoModule) {
                    ++boardsWithOthers;
                    otherBoard = board;
                }
            }
            master.g_releaseCanOpen(false);
        }

        if (!found) {
            // Exactly one board carries another PXU: that board is reopened. On two such boards
            // the program is logged off.
            if (boardsWithOthers == 1) {
                window.addMessage(QStringLiteral("No LORIN PXU found: \rinitialising USB-to-CAN ") +
                                  numberWithSign(otherBoard) + QStringLiteral("(PXU connected)."));
                master.g_initialise(target, version, bus, true, quint8(otherBoard));
            } else if (boardsWithOthers > 1) {
                g_errorMsgBox(QStringLiteral("LORIN initialisation Error: Non-Lorin PXUs connected "
                                             "to both USB-to-CAN boards! The Loader will "
                                             "terminate."),
                              {}, true);
                g_logOffApplication(true);
            } else if (boardsOpened == 0) {
                g_errorMsgBox(kCanInitError);
                window.hideButtons(false);
                master.setNoCan(true);
            } else {
                window.addMessage(QStringLiteral("No PXUs found: \rinitialising USB-to-CAN 0 as "
                                                 "default setting."));
                master.g_initialise(target, version, bus, true, 0);
            }
        }
        storeInterfaceVersion(version);
    });
}

// found is reset first and set once any heartbeat state differs from moduleNotConnected. Each pass
// sleeps, processes events and refreshes the connection status, so the user interface keeps moving
// during the wait. With quiet set, a failed wait shows no error box.
void MainWindow::checkTargetConnection(bool quiet, bool& found) {
    guarded("frmMain", "checkTargetConnection", [&] {
        found = false;
        // A lost channel hears no module: no wait for one.
        for (int pass = 0; pass < kTargetPasses && !found && !programEnding() && !channelLost();
             ++pass) {
            pxu::clock().sleep(kTargetPassMs);
            pxu::clock().doEvents();
            const ModuleStates states = modHeartBeatControl::g_getHeartBeatStatus();
            g_updateConnectionStatus();
            found = std::any_of(states.begin(), states.end(),
                                [](qint32 state) { return state != moduleNotConnected; });
        }
        if (!quiet && !found)
            g_errorMsgBox(
                QStringLiteral("No communication to the modules!\rPlease check connection."),
                QStringLiteral("Error"));
    });
}

// fileType keeps the file's type before g_applType can be overwritten with applTypeMismatch, so
// develop mode can put it back. Example: connection ZENT and file DORN set the mismatch; a "yes"
// in develop mode restores DORN.
void MainWindow::setUserRights() {
    guarded("frmMain", "setUserRights", [&] {
        const qint32 connectionType = modApplicationMode::g_checkAppConnectionType();
        const int fileType = g_applType;
        const QString connectionText = applTypeText(connectionType, true);
        const QString fileText = applTypeText(fileType, false);
        // A mismatch reported by the connection itself, or any type above applTypeToq, ends the
        // program before the file comparison.
        if (connectionType == applTypeMismatch || connectionType > applTypeToq) {
            BoxRequest box;
            box.title = programTitle();
            box.text = QStringLiteral("PXU Loader Tool internal error: Application Type not "
                                      "handled.");
            dialogs().messageBox(box);
            g_logOffApplication(true);
            return;
        }
        // No module and applTypeNone never make a mismatch. The check after this one also catches
        // a g_applType that was already applTypeMismatch on entry.
        if (connectionType != applTypeNoModule && connectionType != applTypeNone &&
            connectionType != g_applType)
            g_applType = applTypeMismatch;
        if (g_applType == applTypeMismatch) {
            const QString message =
                QStringLiteral("The connected PXU application does not fit to the S19 "
                               "application file!\rPXU-20\t\t : ") +
                connectionText + QStringLiteral("\rApplication.S19 \t : ") + fileText +
                QStringLiteral("\r") + unreadFileLine();
            if (g_developMode) {
                if (g_warningMsgBox(message + QStringLiteral("Run Loader anyway?"), {}, true, 1)) {
                    g_applType = fileType;
                } else {
                    g_logOffApplication(true);
                    return;
                }
            } else {
                g_errorMsgBox(message + QStringLiteral("The Loader will Terminate!"), {}, true);
                g_logOffApplication(true);
                return;
            }
        }
        // The About box is reached only when no mismatch ended the program, and only outside
        // application-update mode.
        if (!g_applUpdate)
            frmAbout().g_showAbout(true);
    });
}

} // namespace pxu
