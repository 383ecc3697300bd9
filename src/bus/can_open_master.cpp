/*
 * Implements the CANopen master that owns the CAN interface. The constructor wires the interface's
 * signal and error events and two clock timers; g_initialise then opens and starts a board, and
 * the NMT, SDO and search calls run through it until g_releaseCanOpen stops CAN. Each public bus
 * operation runs inside guarded() and sets its ok flag true before checking m_noCan, so without a
 * board it reports success without touching the bus. Failures go through canOpenError and
 * tellFailure, which append the lost-channel text and show one box per loss. A single program-wide
 * instance is created lazily by frmCANopen and deleted by unloadCanOpen.
 */
#include "can_open_master.h"

#include "auto_download.h"
#include "bus_table.h"
#include "can_open_error.h"
#include "can_open_panel_form.h"
#include "can_open_test_panel.h"
#include "core/config_items.h"
#include "core/error_boundary.h"
#include "core/form_support.h"
#include "core/msg_box.h"
#include "core/vb_val.h"
#include "heart_beat_control.h"
#include "platform/can/can_interface_version.h"

#include <QCoreApplication>
#include <utility>

namespace pxu {

namespace {

constexpr int kHeartBeatControlMs = 200;
constexpr int kToolHeartBeatMs = 500;
constexpr qint32 kDefaultSdoTimeoutMs = 200;
const QString kNetOperational = QStringLiteral("Net is operational");

// Rounds a configuration value to the nearest integer and calls raise with 6 and "Overflow"
// outside 0..255; e.g. 12.6 gives 13, 255.4 gives 255, and -0.6 rounds to -1 and raises.
quint8 asByte(double value) {
    const double rounded = qRound64(value);
    if (rounded < 0 || rounded > 255)
        raise(6, QStringLiteral("frmCANopen"), QStringLiteral("Overflow"));
    return quint8(rounded);
}

// Bounds every index into m_sdoTransferMode: valid modules are 0 up to kModuleCount - 1.
bool isModule(int module) {
    return module >= 0 && module < kModuleCount;
}

} // namespace

// m_panel is built in the initialiser list with a reference to this master, so it exists before
// the body calls its picker handler for entry 0.
CanOpenMaster::CanOpenMaster(QObject* parent)
    : QObject(parent)
    , m_panel(std::make_unique<CanOpenTestPanel>(*this)) {
    setObjectName(QStringLiteral("frmCANopen"));
    initSDOTransferMode();
    // The node list always starts as one zero byte; g_initialise and g_releaseCanOpen reset it to
    // that form and g_addNode appends after it.
    m_nodeList = QByteArray(1, '\0');
    m_sdoTimeout = kDefaultSdoTimeoutMs;
    connect(&m_CANInterface, &can::CanInterface::signalEvent, this,
            &CanOpenMaster::m_CANInterface_SignalEvent);
    connect(&m_CANInterface, &can::CanInterface::errorEvent, this,
            &CanOpenMaster::m_CANInterface_ErrorEvent);
    connect(&m_timHeartBeatControl, &ClockTimer::timeout, this,
            &CanOpenMaster::timHeartBeatControl_Timer);
    connect(&m_timBrantolaHeartBeat, &ClockTimer::timeout, this,
            &CanOpenMaster::timBrantolaHeartBeat_Timer);
    m_timHeartBeatControl.start(kHeartBeatControlMs);
    m_timBrantolaHeartBeat.start(kToolHeartBeatMs);
    m_panel->cboSDO_Click(0);
}

// The timers stop before the members are destroyed.
CanOpenMaster::~CanOpenMaster() {
    m_timHeartBeatControl.stop();
    m_timBrantolaHeartBeat.stop();
    // Past the application's end no widget may be deleted; the process is going anyway.
    if (m_form && QCoreApplication::instance())
        delete m_form.data();
}

bool CanOpenMaster::g_initialise(const MessageTarget& target, double& dllVersion,
                                 const QString& bus, bool lorinMode, quint8 boardNumber) {
    bool ok = false;
    guarded("frmCANopen", "g_initialise", [&] {
        // The node list and cached transfer modes are reset even when m_noCan makes the rest of
        // the call a no-op.
        m_nodeList = QByteArray(1, '\0');
        initSDOTransferMode();
        ok = true;
        if (m_noCan)
            return;
        BusyCursor busy;
        m_messageTarget = target;
        // Clearing m_lossShown lets a later loss on the reopened bus show its own box.
        resetBusFailureLatches();
        m_lossShown = false;
        const qint32 boardType =
            getBoardType(g_getMiscItem(QStringLiteral("canDevice"), QStringLiteral("USBCompact")));
        const BusSettings settings = busSettings(bus, lorinMode);
        g_mBusMode = settings.mBus;
        g_cobIdBootloaderSbus = settings.cobIdBootloaderSbus;
        g_cobIdBootloader = settings.cobIdBootloader;
        g_cobIdApplication = settings.cobIdApplication;
        m_toolNode = asByte(vbVal(g_getMiscItem(QStringLiteral("cobIdPC"), 1)));
        // boardNumber 255 selects the board from the deviceNo item; any other value is a scan of
        // that board number.
        const bool configured = boardNumber == kConfiguredBoard;
        quint8 board =
            configured ? asByte(vbVal(g_getMiscItem(QStringLiteral("deviceNo"), 0))) : boardNumber;
        if (m_messageTarget.addMessage)
            m_messageTarget.addMessage(configured ? QStringLiteral("   Initialising CAN-Interface")
                                                  : QStringLiteral("   Initialising USB-to-CAN ") +
                                                        QString::number(board));

        m_lastResult = m_CANInterface.initBoard(boardType, board, settings.bitRateKbit, 48891);
        ok = m_lastResult == can::result::kSuccess;
        double version = 0;
        // The interface version falls back to 1.0 when it cannot be read.
        dllVersion = can::CanInterfaceVersion().getDllVersion(version) == can::result::kSuccess
                         ? version
                         : 1.0;
        // Only the configured board gets a second try, on the next board number; e.g. deviceNo 0
        // failing tries board 1. A scan's failure only shows in the returned flag.
        if (configured && !ok) {
            ++board;
            m_lastResult = m_CANInterface.initBoard(boardType, board, settings.bitRateKbit, 48891);
            ok = m_lastResult == can::result::kSuccess;
        }
        // The interface options are set only after a board has opened.
        if (ok) {
            m_CANInterface.initOption3(800);
            m_CANInterface.initOption1(40);
            m_CANInterface.initOption2(50);
        }
        m_initialised = ok;

        // A configured board that cannot be opened sets m_noCan, so every later bus operation
        // returns success without any transfer until setNoCan clears it.
        if (configured && !ok) {
            const QString text =
                canOpenError(m_lastResult, QStringLiteral("Init board"), 255, -1, 255, true);
            if (m_messageTarget.addMessage)
                m_messageTarget.addMessage(text);
            if (m_messageTarget.errorSignal)
                m_messageTarget.errorSignal(true);
            m_noCan = true;
            return;
        }
        m_lastResult = m_CANInterface.startCan();
        ok = m_lastResult == can::result::kSuccess;
        // A failed start on the configured board is shown, then CAN is stopped with the panel's
        // node kept, which also resets the panel's labels.
        if (configured && !ok) {
            canOpenError(m_lastResult, QStringLiteral("Start CAN"), 255, -1, 255, false);
            if (m_messageTarget.errorSignal)
                m_messageTarget.errorSignal(true);
            g_releaseCanOpen(true);
            return;
        }
        // Copying m_panelState changes only the button caption; the master-state label and the log
        // keep their text.
        if (ok) {
            CanOpenPanelState state = m_panelState;
            state.initButtonCaption = QStringLiteral("&Get Board Information");
            setPanelState(state);
        }
    });
    return ok;
}

void CanOpenMaster::g_releaseCanOpen(bool keepNode) {
    guarded("frmCANopen", "g_releaseCanOpen", [&] {
        m_nodeList = QByteArray(1, '\0');
        // A node is released only while the bus is initialised and the panel's node number fits a
        // byte.
        if (!keepNode && m_initialised) {
            const int node = m_panel->getNodeNo();
            if (node >= 0 && node <= 255)
                m_CANInterface.releaseNode(quint8(node));
        }
        m_lastResult = m_CANInterface.stopCan();
        m_initialised = false;
        // A fresh state replaces the old one, so the status log is emptied as well.
        CanOpenPanelState state;
        state.masterState = QStringLiteral("not initialized");
        state.initButtonCaption = QStringLiteral("Init CANInterface");
        setPanelState(state);
    });
}

bool CanOpenMaster::g_setOperational(quint8 node, bool quiet) {
    bool ok = false;
    guarded("frmCANopen", "g_setOperational", [&] {
        ok = true;
        if (m_noCan)
            return;
        // On success, node 0 also sets the label afterwards, outside guarded; this includes the
        // m_noCan case, where ok stays true. The label is compared first so panelStateChanged is
        // emitted only on a real change.
        m_lastResult = m_CANInterface.startNode(node);
        ok = m_lastResult == can::result::kSuccess;
        if (!ok && !quiet) {
            canOpenError(m_lastResult, QStringLiteral("Set operational"), node, -1, 255, false);
            if (m_messageTarget.errorSignal)
                m_messageTarget.errorSignal(true);
        }
    });
    // Whoever started the whole network, the panel's label says so.
    if (ok && node == 0 && m_panelState.masterState != kNetOperational) {
        CanOpenPanelState state = m_panelState;
        state.masterState = kNetOperational;
        setPanelState(state);
    }
    return ok;
}

bool CanOpenMaster::g_readSDO(quint8 node, qint32 index, quint8 subIndex, qint32& size,
                              QByteArray& data, bool noBlock, bool quiet, bool forceNormal) {
    bool ok = false;
    guarded("frmCANopen", "g_readSDO", [&] {
        ok = true;
        if (m_noCan)
            return;
        // Block upload needs the caller's consent and a module judged block-capable; exactly one
        // of the two mode flags passed on is true. g_getBootLoaderVersion reads with noBlock,
        // which short-circuits before getSDOBlockTransferMode, so deciding a mode never recurses.
        const bool block = !noBlock && !forceNormal && getSDOBlockTransferMode(node);
        m_lastResult = m_CANInterface.readSdo(node, index, subIndex, data, size, !block, block);
        ok = m_lastResult == can::result::kSuccess;
        if (!ok && !quiet)
            canOpenError(m_lastResult, QStringLiteral("Read SDO"), node, index, subIndex, false);
    });
    return ok;
}

bool CanOpenMaster::g_writeSDO(quint8 node, qint32 index, quint8 subIndex, qint32 size,
                               const QByteArray& data, bool quiet, qint32 timeoutMs) {
    bool ok = false;
    guarded("frmCANopen", "g_writeSDO", [&] {
        ok = true;
        if (m_noCan)
            return;
        bool block = false;
        bool normal = false;
        // With g_KEVMode or g_TOQMode both flags stay false. Otherwise block download needs more
        // than 255 bytes to a block-capable node: 256 bytes to a version 3.0 bootloader goes as
        // block, 255 bytes as normal.
        if (!g_KEVMode && !g_TOQMode) {
            block = getSDOBlockTransferMode(node) && size > 255;
            normal = !block;
        }
        // A quiet write keeps its time-out's failure quiet too.
        if (timeoutMs > 0)
            setSdoTimeout(timeoutMs, quiet);
        m_lastResult = m_CANInterface.writeSdo(node, index, subIndex, data, normal, block);
        ok = m_lastResult == can::result::kSuccess;
        if (!ok && !quiet)
            canOpenError(m_lastResult, QStringLiteral("Write SDO"), node, index, subIndex, false);
        // The default time-out is restored whether or not the transfer succeeded; setSdoTimeout
        // skips the interface when the value is unchanged.
        if (timeoutMs > 0)
            setSdoTimeout(kDefaultSdoTimeoutMs, quiet);
    });
    return ok;
}

bool CanOpenMaster::g_addNode(quint8 node) {
    // Appends without a duplicate check.
    m_nodeList.append(char(node));
    return true;
}

bool CanOpenMaster::g_searchNode(int module, quint8 nodeBase, bool, qint32& lastResult) {
    bool found = false;
    guarded("frmCANopen", "g_searchNode", [&] {
        found = true;
        if (m_noCan)
            return;
        // The receive queue is drained first so the module status reflects the newest heartbeats;
        // on the M-Bus, modules above 0 are looked up in the auto-download status instead.
        g_forceHeartBeatCheck();
        const qint32 state = g_mBusMode && module > 0
                                 ? modAutoDownload::g_getModuleStatusADL(module)
                                 : modHeartBeatControl::g_getModuleStatusHB(module);
        found = nodeBase == g_cobIdBootloader ? state == moduleBootloaderRunning
                                              : state == moduleApplicationRunning;
        // lastResult is written only when a bus is present; under m_noCan the caller's value is
        // left as it was.
        lastResult = m_lastResult;
    });
    return found;
}

void CanOpenMaster::cmdReadSDO_Click() {
    m_panel->cmdReadSDO_Click();
}

void CanOpenMaster::g_getBootLoaderVersion(quint8 node, double& version) {
    version = 0;
    guarded("frmCANopen", "g_getBootLoaderVersion", [&] {
        if (m_noCan)
            return;
        QByteArray data;
        qint32 size = 0;
        // Read quietly and without block mode, so an unreadable node just yields version 0.
        if (!g_readSDO(node, 0x100A, 0, size, data, true, true, false))
            return;
        // "d.dd"; a shorter answer or one that is not digits gives no version.
        if (data.size() < 4 || size < 4)
            return;
        // digit gives a byte's offset from '0'; e.g. "3.12" gives 3 + 1/10 + 2/100 = 3.12. A
        // leading 0 is refused, so any version read is at least 1.00.
        const auto digit = [&](int at) { return int(quint8(data[at])) - '0'; };
        const auto isDigit = [&](int at) { return digit(at) >= 0 && digit(at) <= 9; };
        if (digit(0) < 1 || digit(0) > 9 || data[1] != '.' || !isDigit(2) || !isDigit(3))
            return;
        version = digit(0) + digit(2) / 10.0 + digit(3) / 100.0;
    });
}

void CanOpenMaster::g_getHardwareVersion(int module, bool bootloader, QString& text) {
    text = QStringLiteral("?");
    guarded("frmCANopen", "g_getHardwareVersion", [&] {
        if (m_noCan)
            return;
        int node = 0;
        if (g_mBusMode) {
            // The M-Bus modules answer here on fixed nodes, whatever the configured bases.
            if (module == 0)
                node = bootloader ? 0x7F : 0x11;
            else
                node = module + (bootloader ? 0x70 : 0x20);
        } else {
            // e.g. module 2 with g_cobIdApplication 0x20 reads node 0x22.
            node = module + (bootloader ? g_cobIdBootloader : g_cobIdApplication);
        }
        if (node < 0 || node > 255)
            return;
        QByteArray data;
        qint32 size = 0;
        if (!g_readSDO(quint8(node), 0x1009, 0, size, data, true, true, false))
            return;
        // Only the reported size counts, and the text ends at the first NUL byte; an empty result
        // gives "X", while a failed read leaves "?".
        const QByteArray answer = data.left(qMax(0, size));
        const qsizetype end = answer.indexOf('\0');
        const QByteArray chars = end < 0 ? answer : answer.left(end);
        if (chars.isEmpty()) {
            text = QStringLiteral("X");
            return;
        }
        text = QString::number(vbVal(QString::fromLatin1(chars)));
    });
}

void CanOpenMaster::g_resetSDOTransferMode(int module) {
    // 2 means undecided, so the next block-mode query for the module reads its bootloader version
    // again.
    if (isModule(module))
        m_sdoTransferMode[module] = 2;
}

int CanOpenMaster::sdoTransferMode(int module) const {
    // An index outside the modules reads as undecided.
    return isModule(module) ? m_sdoTransferMode[module] : 2;
}

void CanOpenMaster::show() {
    guarded("frmCANopen", "Show", [&] {
        // A closed panel opens again as it was designed; the master's state stays.
        if (!m_form || !m_form->isVisible())
            m_panel->resetControls();
        // The form is created once and kept; closing it only hides it.
        if (!m_form)
            m_form = new CanOpenPanelForm(*this); // deleted by the destructor
        showInFront(*m_form);
    });
}

CanOpenPanelForm* CanOpenMaster::form() const {
    return m_form;
}

void CanOpenMaster::unload() {
    guarded("frmCANopen", "Form_Unload", [&] {
        // The panel's reset runs before the form is hidden.
        m_panel->cmdResetCOP_Click();
        if (m_form)
            m_form->hide();
    });
}

bool CanOpenMaster::setSdoTimeout(qint32 ms, bool quiet) {
    // m_sdoTimeout changes only when the interface accepts the value, so a failed setting is tried
    // again on the next call.
    if (ms == m_sdoTimeout)
        return true;
    m_lastResult = m_CANInterface.setSdoTimeout(ms);
    if (m_lastResult == can::result::kSuccess) {
        m_sdoTimeout = ms;
        return true;
    }
    canOpenError(m_lastResult, QStringLiteral("Set SDO Timeout"), 255, -1, 255, quiet);
    return false;
}

QString CanOpenMaster::canOpenError(qint32 result, const QString& context, int node, qint64 index,
                                    int subIndex, bool quiet) {
    return tellFailure(canOpenErrorText(result, context, node, index, subIndex),
                       QStringLiteral("CANopen ERROR"), quiet);
}

QString CanOpenMaster::tellFailure(QString text, const QString& title, bool quiet) {
    // The lost-channel text is always appended. takeLossBox is evaluated only when the call is not
    // quiet and no job is telling the loss, so a quiet failure does not use up the single box.
    if (channelLost()) {
        text += QStringLiteral("\r\n") + lostChannelText();
        // Every later operation fails alike: one box says it.
        quiet = quiet || m_lossToldByJobs > 0 || !takeLossBox();
    }
    if (!quiet)
        g_errorMsgBox(text, title, true);
    return text;
}

void CanOpenMaster::initSDOTransferMode() {
    m_sdoTransferMode.fill(2);
}

bool CanOpenMaster::getSDOBlockTransferMode(quint8 node) {
    int base = g_cobIdBootloader;
    // On the M-Bus, any node other than the bootloader base is offset from g_cobIdBootloaderSbus
    // when that base is at least 1; e.g. base 0x70 and node 0x73 give module 3.
    if (g_mBusMode && node != g_cobIdBootloader && g_cobIdBootloaderSbus >= 1)
        base = g_cobIdBootloaderSbus;
    const int m = node - base;
    // Applications never get block transfer; an offset of 15 is no module either.
    if (!isModule(m))
        return false;
    // An interface version of 1.0 or below never uses block mode.
    if (vbVal(g_canInterfaceVersion) <= 1.0)
        return false;
    // An undecided module asks its bootloader once and caches 0 for version 3.0 or above or when
    // m_blockTransfer is set, otherwise 1; e.g. 2.10 without m_blockTransfer caches 1, and an
    // unreadable version (0) does the same.
    if (m_sdoTransferMode[m] == 2) {
        double version = 0;
        g_getBootLoaderVersion(node, version);
        m_sdoTransferMode[m] = version >= 3.0 || m_blockTransfer ? 0 : 1;
    }
    return m_sdoTransferMode[m] == 0;
}

void CanOpenMaster::setPanelState(const CanOpenPanelState& state) {
    m_panelState = state;
    // The form connects this signal to render, so every state change is redrawn.
    emit panelStateChanged();
}

namespace {
QPointer<CanOpenMaster>& instance() {
    // The QPointer clears itself when the master is deleted, so frmCANopen creates a new one
    // afterwards.
    static QPointer<CanOpenMaster> master;
    return master;
}
} // namespace

CanOpenMaster& frmCANopen() {
    if (!instance())
        instance() = new CanOpenMaster(QCoreApplication::instance()); // owned by the application
    return *instance();
}

void unloadCanOpen() {
    // Without a master there is nothing to unload, and none is created.
    if (!instance())
        return;
    instance()->unload();
    delete instance().data();
}

} // namespace pxu
