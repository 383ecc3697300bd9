// The listening half of the CANopen master: the receive drain and its dispatch, the timers
// and the service channel.
#include "auto_download.h"
#include "bus_hooks.h"
#include "can_open_master.h"
#include "core/error_boundary.h"
#include "heart_beat_control.h"
#include "service_messages.h"
#include "variable_dispatch.h"

namespace pxu {

namespace {
// Passed unchanged to sendHeartbeat as the node and state of the tool's own heartbeat.
constexpr quint8 kToolHeartBeatNode = 9;
constexpr quint8 kToolHeartBeatState = 5;
} // namespace

// Runs the receive drain at once instead of waiting for the interface's signal or the next tick; a
// drain already running makes this call return at once.
void CanOpenMaster::g_forceHeartBeatCheck() {
    pdoCallback();
}

bool CanOpenMaster::g_setServiceBit(qint32 variableId, quint8 onOff) {
    bool ok = false;
    // Sends nothing and gives false before initialisation, or when serviceBitMessage builds no
    // frame for this variable and value.
    guarded("frmCANopen", "g_setServiceBit", [&] {
        if (!m_initialised)
            return;
        const auto frame = serviceBitMessage(variableId, onOff);
        if (!frame)
            return;
        // The result is kept on the master so that channelTakesNoFrames and the error texts see
        // the outcome of this send.
        m_lastResult = m_CANInterface.sendMessage(kServiceChannelCobId, *frame);
        ok = m_lastResult == can::result::kSuccess;
    });
    return ok;
}

bool CanOpenMaster::g_setUserLevel(quint8 level) {
    bool ok = false;
    guarded("frmCANopen", "g_setUserLevel", [&] {
        // This one and g_writeSymbol check m_noCan instead of m_initialised, so they are refused
        // only when the tool runs without CAN.
        if (m_noCan)
            return;
        m_lastResult = m_CANInterface.sendMessage(kUserLevelCobId, userLevelMessage(level));
        ok = m_lastResult == can::result::kSuccess;
    });
    return ok;
}

bool CanOpenMaster::g_writeSymbol(qint32 variableId, int module, const QByteArray& value) {
    bool ok = false;
    guarded("frmCANopen", "g_writeSymbol", [&] {
        if (m_noCan)
            return;
        const auto frame = writeSymbolMessage(variableId, module, value);
        if (!frame)
            return;
        m_lastResult = m_CANInterface.sendMessage(kServiceChannelCobId, *frame);
        ok = m_lastResult == can::result::kSuccess;
    });
    return ok;
}

void CanOpenMaster::timHeartBeatControl_Timer() {
    guarded("frmCANopen", "timHeartBeatControl_Timer", [&] {
        modHeartBeatControl::g_heartBeatControl_Update();
        // The timer's interval is passed as the time gone by since the last tick, so the
        // stand-still timeout advances by one interval per tick.
        modAutoDownload::g_checkEngineStandStillTimeout(m_timHeartBeatControl.interval());
    });
}

void CanOpenMaster::timBrantolaHeartBeat_Timer() {
    guarded("frmCANopen", "timBrantolaHeartBeat_Timer", [&] {
        // The tool's own heartbeat goes out only in M-Bus mode.
        if (g_mBusMode)
            m_CANInterface.sendHeartbeat(kToolHeartBeatNode, kToolHeartBeatState);
    });
}

void CanOpenMaster::m_CANInterface_SignalEvent() {
    guarded("frmCANopen", "m_CANInterface_SignalEvent", [&] { pdoCallback(); });
}

void CanOpenMaster::m_CANInterface_ErrorEvent(int, const QString&) {}

void CanOpenMaster::pdoCallback() {
    // A receiver that waits with window events may let the signal or the tick in again;
    // the running drain takes those messages.
    if (m_draining)
        return;
    // The flag is cleared only after the guarded block returns, so a nested call made while the
    // block runs finds it set and leaves.
    m_draining = true;
    guarded("frmCANopen", "pdoCallback", [&] {
        qint32 result = can::result::kSuccess;
        qint32 waiting = 0;
        do {
            if (!m_initialised)
                break;
            qint32 cobId = 0;
            QByteArray data;
            // readMessage also gives the number of messages still waiting; the loop goes on while
            // at least one is left, so one signal drains the whole queue.
            result = m_CANInterface.readMessage(cobId, data, waiting);
            if (result != can::result::kSuccess) {
                waiting = 0;
                // An empty queue is the normal end of a drain and is not logged; any other failure
                // is logged once per kind, and the loop stops either way.
                if (result != can::result::kQueueEmpty)
                    logBusFailureOnce(
                        BusFailure::Receive,
                        canOpenError(result, QStringLiteral("Read PDO ") + QString::number(cobId),
                                     255, -1, 255, true));
                break;
            }
            dispatch(cobId, data);
        } while (waiting >= 1 && result == can::result::kSuccess);
    });
    m_draining = false;
}

void CanOpenMaster::dispatch(qint32 cobId, const QByteArray& data) {
    // Clears the low byte of the COB-ID to leave its function part: 0x705 gives function 0x700 and
    // node 5.
    const qint32 function = cobId - (cobId & 0xFF);
    if (function == 0x700) {
        if (data.isEmpty())
            return;
        // The first byte of a heartbeat frame is the node's state, and the node number is the low
        // byte of the COB-ID.
        statusCallback(quint8(data[0]), quint8(cobId & 0xFF));
        modHeartBeatControl::g_receiveHeartBeat(cobId);
    } else if (function == 0x400 && cobId == kVariableValueCobId) {
        if (data.size() < 8)
            return;
        // The variable id is little-endian in bytes 0 and 1, so 0x34 0x12 gives 0x1234, and the
        // value is bytes 4 to 7; frames shorter than 8 bytes are dropped.
        const qint32 id = quint8(data[0]) + 256 * quint8(data[1]);
        dispatchVariable(id, data.mid(4, 4));
    }
}

void CanOpenMaster::statusCallback(quint8 state, quint8 node) {
    // Only state 0, the CANopen boot-up message, is acted on; every other heartbeat state is
    // ignored here.
    if (state != 0)
        return;
    // The node is written in upper-case hex, so node 21 appears as "Node-No: 15".
    const QString line = QStringLiteral("Network-Event: ") +
                         QStringLiteral("Bootup message received") +
                         QStringLiteral("   Node-No: ") + QString::number(node, 16).toUpper();
    // Inside the receive drain: a failure is logged once, never boxed. A boot-up heard before
    // the channel was lost gets no network start: the operation that stops tells the loss.
    if (!channelLost() && !g_setOperational(0, true))
        logBusFailureOnce(
            BusFailure::NetworkStart,
            canOpenError(m_lastResult, QStringLiteral("Set operational"), 0, -1, 255, true));
    g_moduleDetected = true;
    // The panel state is copied, extended and set back whole, so the new line goes through
    // setPanelState like any other change.
    CanOpenPanelState panel = m_panelState;
    panel.statusQueue += line + QStringLiteral("\r\n");
    setPanelState(panel);
}

} // namespace pxu
