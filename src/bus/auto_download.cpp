/*
 * Keeps the tool's view of the spare's auto-download in one static State. The g_set* handlers
 * decode incoming variable values into it, and the getters and g_commandDone read it back. g_login
 * raises the user level and switches on the service bits of the four state variables.
 * g_sendCommand writes a command word behind the commandBusy interlock. g_logoff switches the bits
 * off again, together with the standstill bits of connected cylinders. Per-module completion
 * accumulates in modulesDone, from the command's echo in the command status and from the modules
 * the update status names after the send.
 */
#include "auto_download.h"

#include "can_open_master.h"
#include "core/config_items.h"
#include "core/error_boundary.h"
#include "core/msg_box.h"
#include "core/sprintf.h"
#include "lost_channel.h"
#include "main_window_services.h"
#include "platform/clock/clock.h"

#include <QStringList>
#include <vector>

namespace pxu::modAutoDownload {

namespace {

constexpr const char* kObject = "modAutoDownload";
constexpr quint8 kUserLevel = 11;
// Module n's variable ID is the base ID plus n * 4096; sendingModule reads n back from bits 12 to
// 15.
constexpr int kModuleIdStep = 4096;

struct State {
    ModuleStates status{};
    std::array<qint32, 4> varIds{};
    bool loggedIn = false;
    bool commandBusy = false;
    double progress = 0;
    int updateModule = 0;
    qint32 updateField = 0;
    int updateAttempt = 0;
    std::array<bool, kModuleCount> failureA{};
    std::array<bool, kModuleCount> failureB{};
    EngineStandStillReports standStill;
    // Received since the last command was sent: the spare took it up (for every module, or
    // for those its update status named), and cleared it afterwards. Only its own word, and
    // only an update status other than the one held when it was sent, tell that: a report of
    // the command before or of the work before can still arrive after the send.
    quint16 sentWord = 0;
    QByteArray updateAtSend;
    QByteArray lastUpdate;
    bool commandEchoed = false;
    quint16 modulesNamed = 0;
    quint16 modulesDone = 0;
};

State& state() {
    // A function-local static, created on first use and shared by every function here.
    static State s;
    return s;
}

int sendingModule(qint32 id) {
    // E.g. an ID of 0x3005 gives module 3.
    return (id >> 12) & 0xF;
}

} // namespace

void g_initialise() {
    guarded(kObject, "g_initialise", [&] {
        State& s = state();
        // Unlike g_resetConnectionStatus alone, this also clears the failure flags.
        s.status = {};
        s.failureA = {};
        s.failureB = {};
        s.standStill.clear();
        g_resetConnectionStatus();
    });
}

void g_resetConnectionStatus() {
    State& s = state();
    s.status = {};
    s.standStill.clear();
    s.progress = 0;
    // Dropping the interlock lets a command be sent again without waiting for an echo.
    s.commandBusy = false;
}

void g_setModuleStatus(const QByteArray& value, qint32) {
    guarded(kObject, "g_setModuleStatus", [&] {
        State& s = state();
        const AdlModuleState states = AdlModuleState::decode(value);
        for (int n = 0; n < kModuleCount; ++n) {
            const qint32 now = states.status(n);
            // Only modules from 1 up, and only on the change into moduleApplicationRunning, get a
            // standstill bit switched on; a module that was already running is not asked again.
            if (now == moduleApplicationRunning && n > 0 &&
                s.status[n] != moduleApplicationRunning) {
                // A cylinder that newly runs its application reports its standstill from now.
                if (frmCANopen().g_setServiceBit(g_varIds.g_varIdEngStStill + n * kModuleIdStep, 1))
                    s.standStill.expect(n);
            }
            s.status[n] = now;
        }
    });
}

void g_setCommandStatus(const QByteArray& value, qint32) {
    State& s = state();
    s.commandBusy = adlCommandPending(value);
    // Any report other than the busy echo of sentWord marks modules done: all of them once the
    // echo has been seen, otherwise only those the update status named; e.g. modulesNamed 0b0110
    // before any echo marks modules 1 and 2.
    if (s.commandBusy && adlCommandWord(value) == s.sentWord)
        s.commandEchoed = true;
    else
        s.modulesDone |= s.commandEchoed ? quint16(0x7FFF) : s.modulesNamed;
}

void g_setUpdateStatus(const QByteArray& value, qint32) {
    const AdlUpdateStatus u = AdlUpdateStatus::decode(value);
    State& s = state();
    s.lastUpdate = value;
    s.updateModule = u.updateModule;
    s.updateField = u.field;
    s.progress = u.progress;
    s.updateAttempt = u.attempt;
    // A value equal to the one held at the send is a report from before it and names no module;
    // numbers outside 0 to kModuleCount - 1 are ignored.
    if (u.updateModule >= 0 && u.updateModule < kModuleCount && value != s.updateAtSend)
        s.modulesNamed |= quint16(1u << u.updateModule);
}

void g_setUpdateFailure(const QByteArray& value, qint32) {
    const AdlUpdateFailure f = AdlUpdateFailure::decode(value);
    state().failureA = f.failureA;
    state().failureB = f.failureB;
}

void g_setEngineStandStill(const QByteArray& value, qint32 id) {
    // The module is taken from the sender's variable ID, not from the value.
    state().standStill.report(sendingModule(id), adlStandStill(value));
}

void g_checkEngineStandStillTimeout(int tickMs) {
    state().standStill.tick(tickMs);
}

ModuleStates g_getAutoDwnlConnStatus() {
    return state().status;
}

qint32 g_getModuleStatusADL(int module) {
    // Module numbers out of range read as not connected.
    return module >= 0 && module < kModuleCount ? state().status[module] : moduleNotConnected;
}

bool g_getAutoDownloadStatus(int& updateModule, qint32& updateField, double& progress,
                             int& attempt) {
    const State& s = state();
    updateModule = s.updateModule;
    updateField = s.updateField;
    progress = s.progress;
    attempt = s.updateAttempt;
    return s.commandBusy;
}

bool g_commandDone(int module) {
    if (module < 0 || module >= kModuleCount)
        return false;
    // Bit n of modulesDone is module n; every non-abort send clears it.
    return state().modulesDone >> module & 1;
}

bool g_getAutoDownloadFailure(int module) {
    if (module < 0 || module >= kModuleCount)
        return false;
    return state().failureA[module] || state().failureB[module];
}

qint32 g_getEngineStandStillStatus() {
    return state().standStill.status();
}

qint32 g_getEngineStandStillStatus(int module) {
    return state().standStill.status(module);
}

bool g_login(const std::function<void(const QString&)>& report) {
    bool ok = false;
    guarded(kObject, "g_login", [&] {
        const auto fail = [&](const QString& text) {
            // A quiet log-in leaves a lost channel to the operation it stops, which names it.
            if (!report)
                frmCANopen().tellFailure(text, {}, false);
            else if (!channelLost())
                report(text);
        };
        State& s = state();
        // The IDs are stored so g_logoff switches off the same variables this log-in switched on.
        s.varIds = {g_varIds.g_varIdModuleStateRo, g_varIds.g_varIdModuleStateRw,
                    g_varIds.g_varIdSwUpdateStateRo, g_varIds.g_varIdSwUpdateFailureRo};
        // Marked logged in before the user level is set, so g_logoff also runs after a failed
        // log-in.
        s.loggedIn = true;
        if (!frmCANopen().g_setUserLevel(kUserLevel)) {
            fail(QStringLiteral("Initialization AutoDownload: Login failed."));
            return;
        }
        ok = true;
        // ok turns false at the first variable that fails, and the rest are not tried.
        for (const qint32 id : s.varIds) {
            if (!frmCANopen().g_setServiceBit(id, 1)) {
                fail(QStringLiteral("Initialization AutoDownload: Activation of ZENT-Variable "
                                    "%1 failed.")
                         .arg(id));
                ok = false;
                break;
            }
        }
        // The 500 ms pause follows every attempt that got past the user level, whether it failed
        // or not.
        clock().sleep(500);
    });
    return ok;
}

void g_logoff() {
    guarded(kObject, "g_logoff", [&] {
        State& s = state();
        if (!s.loggedIn)
            return;
        // The state variables first, each given time to take effect; the standstill bits of
        // the cylinders that report it after them.
        std::vector<qint32> ids(s.varIds.begin(), s.varIds.end());
        // Indices below stateIds are state variables; the rest are standstill bits.
        const size_t stateIds = ids.size();
        // The standstill bit of every connected module from 1 up is switched off, whether or not
        // it was switched on.
        for (int n = 1; n < kModuleCount; ++n) {
            if (s.status[n] != moduleNotConnected)
                ids.push_back(g_varIds.g_varIdEngStStill + n * kModuleIdStep);
        }
        // On a lost channel nothing more can be switched off: one box says what stays on.
        const auto stayOn = [&ids](size_t from) {
            QStringList left;
            for (size_t r = from; r < ids.size(); ++r)
                left << QString::number(ids[r]);
            g_errorMsgBox(QStringLiteral("Logoff AutoDownload: ZENT-Variables %1 not deactivated: ")
                              .arg(left.join(QStringLiteral(", "))) +
                          frmCANopen().lostChannelText() + QLatin1Char('.'));
        };
        for (size_t k = 0; k < ids.size(); ++k) {
            // Checked before each write and again after a failed one, so the box lists the IDs
            // from k on.
            if (channelLost())
                return stayOn(k);
            if (frmCANopen().g_setServiceBit(ids[k], 0)) {
                // Only state variables get the 200 ms pause.
                if (k < stateIds)
                    clock().sleep(200);
                continue;
            }
            if (channelLost())
                return stayOn(k);
            g_errorMsgBox(
                QStringLiteral("Logoff AutoDownload: Deactivation of ZENT-Variable %1 failed.")
                    .arg(ids[k]));
            // A state variable left on ends the log-off of the state variables.
            if (k < stateIds)
                k = stateIds - 1;
        }
    });
}

bool loggedIn() {
    return state().loggedIn;
}

void resetLogin() {
    state().loggedIn = false;
}

bool g_sendCommand(int command, quint16 mask, int section) {
    bool sent = false;
    guarded(kObject, "g_sendCommand", [&] {
        AdlCommandValue::Error error = AdlCommandValue::Error::None;
        const std::optional<QByteArray> value =
            AdlCommandValue::encode(command, mask, section, &error);
        if (!value) {
            // A word with a part missing would start something nobody asked for.
            g_errorMsgBox(
                error == AdlCommandValue::Error::InvalidCommand
                    ? QStringLiteral("Invalid Command passed to g_sendCommand")
                    : QStringLiteral("Invalid section passed to modAutoDwonlaod.g_sendCommand"));
            return;
        }
        State& s = state();
        // An abort bypasses the interlock and leaves the completion tracking untouched, so it can
        // interrupt a running command.
        const bool abort = command == adlAbort;
        if (!abort) {
            if (s.commandBusy)
                return;
            s.commandBusy = true;
            // The snapshot taken at the send: the word whose echo counts, and the update status
            // that a later report must differ from to name a module.
            s.sentWord = adlCommandWord(*value);
            s.updateAtSend = s.lastUpdate;
            s.commandEchoed = false;
            s.modulesNamed = 0;
            s.modulesDone = 0;
        }
        sent = frmCANopen().g_writeSymbol(g_varIds.g_varIdModuleStateRw, 0, *value);
        // Nothing went out, so no echo will ever clear the interlock.
        if (!sent && !abort)
            s.commandBusy = false;
    });
    return sent;
}

qint16 moduleIdOfDeviceName(const QString& name) {
    // Reads up to two digits right after the first '#'; e.g. "Node #07x" gives 7, while "#A1", or
    // a name without '#', gives 0.
    const qsizetype hash = name.indexOf(u'#');
    if (hash < 0)
        return 0;
    const QString after = name.mid(hash + 1, 2);
    qint16 id = 0;
    for (const QChar c : after) {
        if (c < u'0' || c > u'9')
            break;
        id = qint16(id * 10 + (c.unicode() - u'0'));
    }
    return id;
}

void g_checkMBusModuleID(bool bootloaderRunning) {
    guarded(kObject, "g_checkMBusModuleID", [&] {
        // The base node ID is used with no module number added, i.e. module 0 as askModule would
        // address it.
        const quint8 node = quint8(bootloaderRunning ? g_cobIdBootloader : g_cobIdApplication);
        qint32 size = 0;
        QByteArray data;
        QString name;
        // A failed read leaves the name empty, so the ID is 0 and nothing happens.
        if (frmCANopen().g_readSDO(node, 0x1008, 0, size, data, false, true)) {
            for (const char c : data) {
                if (quint8(c) > 0)
                    name += QChar::fromLatin1(c);
            }
        }
        const qint16 id = moduleIdOfDeviceName(name);
        if (id <= 0)
            return;
        // During an application update the ID only goes to notConnectedToSpare; otherwise the user
        // sees a message and the application is logged off.
        if (g_applUpdate) {
            mainWindowServices().notConnectedToSpare(id);
            return;
        }
        g_errorMsgBox(sprintf(g_getUserMessage(8), id));
        mainWindowServices().g_logOffApplication(true);
    });
}

} // namespace pxu::modAutoDownload
