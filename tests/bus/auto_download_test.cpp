// The auto-download protocol against the simulated spare module on the M-Bus: log-in,
// the module states and update status it reports, commands with their interlock, engine
// standstill and the check that module 0 is the spare.
#include "adl_rig.h"
#include "support/losable_channel.h"

#include <QtTest>

using namespace pxu;
using namespace pxu::modAutoDownload;
using test::AdlRig;

namespace {

// Snapshot of one g_getAutoDownloadStatus call: busy is its return value, and the other four
// fields are filled through its reference arguments.
struct Status {
    bool busy = false;
    int module = 0;
    qint32 field = 0;
    double progress = 0;
    int attempt = 0;
};

// Read anew on every call, so each runUntil predicate below sees the status as of the current
// simulated time.
Status status() {
    Status s;
    s.busy = g_getAutoDownloadStatus(s.module, s.field, s.progress, s.attempt);
    return s;
}

// Expected frames are written as hex text and turned into raw bytes here, to compare with bytesOf
// and serviceFrames.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

} // namespace

// QTest runs each private slot; a slot ending in _data feeds rows to the slot of the same name,
// which reads them with QFETCH.
class AutoDownloadTest : public QObject {
    Q_OBJECT
private slots:
    void logInMakesSpareReportModuleStates();
    void logInOnALostChannelNamesIt_data();
    void logInOnALostChannelNamesIt();
    void commandIsWrittenAsSymbolOfSpare_data();
    void commandIsWrittenAsSymbolOfSpare();
    void interlockRefusesCommandsWhileBusyButNotAbort();
    void failedWriteDoesNotLeaveInterlockBusy();
    void invalidCommandIsRefusedNotSent_data();
    void invalidCommandIsRefusedNotSent();
    void updateStatusFollowsSectionDownload();
    void risingAttemptsAndFailureBitsAreReported();
    void standStillIsPerModuleAndRunningWins();
    void standStillFallsBackAfterTwentySeconds();
    void logOffSwitchesStateAndStandStillBitsOff();
    void logOffOnALostChannelSaysWhatStaysOn_data();
    void logOffOnALostChannelSaysWhatStaysOn();
    void moduleZeroMustBeTheSpare_data();
    void moduleZeroMustBeTheSpare();
    void moduleIdOfDeviceName_data();
    void moduleIdOfDeviceName();
};

void AutoDownloadTest::logInMakesSpareReportModuleStates() {
    AdlRig adl(4);
    adl.rig.modules.module(5).setMode(sim::Mode::Bootloader);
    QVERIFY(adl.connect());
    // User level 11, then the four state variables' service bits.
    QCOMPARE(adl.rig.framesOn(0x482).size(), 1);
    QCOMPARE(test::bytesOf(adl.rig.framesOn(0x482).first()).left(1), hex("8b"));
    const QList<QByteArray> frames = adl.serviceFrames();
    // Only the first four service frames are pinned, and in this order; any frames after them are
    // not checked here.
    QVERIFY(frames.size() >= 4);
    QCOMPARE(frames.mid(0, 4),
             (QList<QByteArray>{hex("2008008501000000"), hex("2108008501000000"),
                                hex("2208008501000000"), hex("2308008501000000")}));
    QVERIFY(adl.rig.time.runUntil([] { return g_getModuleStatusADL(5) == moduleBootloaderRunning; },
                                  2000));
    const ModuleStates states = g_getAutoDwnlConnStatus();
    QCOMPARE(states, (ModuleStates{1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The connection status takes module 0 from its heartbeat, the others from the spare.
    adl.rig.modules.module(3).setMode(sim::Mode::Off);
    QVERIFY(adl.rig.time.runUntil(
        [] { return modConnectionStatus::g_getModuleStatus(3) == moduleNotConnected; }, 2000));
}

void AutoDownloadTest::logInOnALostChannelNamesIt_data() {
    QTest::addColumn<bool>("toldBefore"); // a failed transfer showed the loss's box before
    QTest::newRow("the first failure after the loss") << false;
    QTest::newRow("the loss told before") << true;
}

void AutoDownloadTest::logInOnALostChannelNamesIt() {
    QFETCH(bool, toldBefore);
    AdlRig adl(2);
    test::LosableChannel channel(adl.rig.bus);
    channel.install();
    QVERIFY(adl.connect());
    channel.lose();
    qint32 size = 0;
    QByteArray data;
    // A failed SDO read on the lost channel shows the loss's box first, so the g_login below must
    // then add none.
    if (toldBefore)
        QVERIFY(!frmCANopen().g_readSDO(0x11, 0x1008, 0, size, data));
    const QStringList before = adl.rig.dialogs.texts();

    QVERIFY(!g_login());

    // The box says why, and it is the one box of the loss.
    const QString lost = QStringLiteral("CAN channel in-process bus was lost");
    const QStringList boxes = adl.rig.dialogs.texts().mid(before.size());
    if (toldBefore)
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
    else
        QCOMPARE(boxes, QStringList{"Initialization AutoDownload: Login failed.\r\n" + lost});
    QVERIFY(!frmCANopen().g_readSDO(0x11, 0x1008, 0, size, data));
    QCOMPARE(adl.rig.dialogs.texts().size(), before.size() + boxes.size());
}

void AutoDownloadTest::commandIsWrittenAsSymbolOfSpare_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("section");
    QTest::addColumn<QByteArray>("frame");
    // Each row gives the command, the module mask, the section and the one service frame expected.
    // Mask 0x0006 sets bits 1 and 2, which are modules 1 and 2, and 0x7FFE sets bits 1 to 14,
    // which is every module but 0.
    QTest::newRow("download application into 1 and 2")
        << 2 << 0x0006 << 6 << hex("2108008006004000");
    QTest::newRow("clear all cylinders") << 5 << 0x7FFE << 0 << hex("21080080fe7f0030");
    QTest::newRow("start application, no module") << 1 << 0 << 0 << hex("2108008000000200");
}

void AutoDownloadTest::commandIsWrittenAsSymbolOfSpare() {
    QFETCH(int, command);
    QFETCH(int, mask);
    QFETCH(int, section);
    QFETCH(QByteArray, frame);
    AdlRig adl;
    QVERIFY(adl.connect());
    // Marks where the frames caused by this command begin in the heard list.
    const qsizetype from = adl.rig.heard.size();
    QVERIFY(g_sendCommand(command, quint16(mask), section));
    adl.transmit();
    QCOMPARE(adl.serviceFrames(from), QList<QByteArray>{frame});
    // The spare echoes the command while it works and clears the word when done.
    QVERIFY(adl.rig.time.runUntil([] { return !status().busy; }, 10000));
    // Exactly one command reached the spare, and its word is back to zero, which is what let busy
    // end.
    QCOMPARE(adl.spare.commandsTaken(), 1);
    QCOMPARE(adl.spare.commandWord(), quint16(0));
}

void AutoDownloadTest::interlockRefusesCommandsWhileBusyButNotAbort() {
    AdlRig adl;
    QVERIFY(adl.connect());
    // With this fault the spare never clears the command word, so the interlock stays busy after
    // the clear command.
    adl.spare.faults().commandNeverClears = true;
    QVERIFY(g_sendCommand(adlClear, 0, 0));
    adl.rig.time.runFor(1000);
    QVERIFY(status().busy);
    const qsizetype from = adl.rig.heard.size();
    QVERIFY(!g_sendCommand(adlStartBootloader, 0x0002, 0));
    QVERIFY(!g_sendCommand(adlDownloadSection, 0x0002, 6));
    adl.transmit();
    QCOMPARE(adl.serviceFrames(from).size(), 0);
    // Abort passes the interlock and its frame is sent, yet busy stays set because the spare's
    // word is still not cleared.
    QVERIFY(g_sendCommand(adlAbort, 0, 0));
    adl.transmit();
    QCOMPARE(adl.serviceFrames(from), QList<QByteArray>{hex("2108008000000001")});
    QVERIFY(status().busy);
    // Only the spare's cleared word (or its absence) opens the interlock again.
    adl.spare.faults().commandNeverClears = false;
    // Once the fault is removed, a second abort lets the spare clear the word; after busy ends, an
    // ordinary command is accepted again.
    QVERIFY(g_sendCommand(adlAbort, 0, 0));
    QVERIFY(adl.rig.time.runUntil([] { return !status().busy; }, 5000));
    QVERIFY(g_sendCommand(adlStartApplication, 0, 0));
}

void AutoDownloadTest::failedWriteDoesNotLeaveInterlockBusy() {
    AdlRig adl;
    QVERIFY(adl.connect());
    adl.rig.master().setNoCan(true); // the service channel cannot send
    QVERIFY(!g_sendCommand(adlStartApplication, 0x0002, 0));
    QVERIFY(!status().busy);
    adl.rig.master().setNoCan(false);
    QVERIFY(g_sendCommand(adlStartApplication, 0x0002, 0));
    QVERIFY(status().busy);
}

void AutoDownloadTest::invalidCommandIsRefusedNotSent_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("box");
    // Command 6 is refused outright, and section 5 is refused for command 2, while sections 6 and
    // 4 are accepted in other tests.
    QTest::newRow("command 6") << 6 << 0 << "Invalid Command passed to g_sendCommand";
    QTest::newRow("section 5") << 2 << 5
                               << "Invalid section passed to modAutoDwonlaod.g_sendCommand";
}

void AutoDownloadTest::invalidCommandIsRefusedNotSent() {
    QFETCH(int, command);
    QFETCH(int, section);
    QFETCH(QString, box);
    AdlRig adl;
    QVERIFY(adl.connect());
    const qsizetype from = adl.rig.heard.size();
    // A refused command shows exactly its box, sends no frame and leaves the interlock free.
    QVERIFY(!g_sendCommand(command, 0x0002, section));
    adl.transmit();
    QCOMPARE(adl.rig.dialogs.texts(), QStringList{box});
    QCOMPARE(adl.serviceFrames(from).size(), 0);
    QVERIFY(!status().busy);
}

void AutoDownloadTest::updateStatusFollowsSectionDownload() {
    AdlRig adl;
    QVERIFY(adl.connect());
    // Module 0 holds section 6 with a 44-byte header of 'i' and a 100-byte image of 'a'. The mask
    // 1 << 3 = 0x0008 selects module 3 alone.
    adl.rig.modules.module(0).setSection(6, QByteArray(44, 'i'), QByteArray(100, 'a'));
    QVERIFY(g_sendCommand(adlDownloadSection, quint16(1u << 3), 6));
    QList<double> progress;
    QVERIFY(adl.rig.time.runUntil(
        [&] {
            const Status s = status();
            // A value is kept only while module 3 is reported and only when it changed, so the
            // list holds the distinct steps of progress.
            if (s.module == 3 && (progress.isEmpty() || progress.last() != s.progress))
                progress << s.progress;
            // Requiring at least one sample keeps the predicate from succeeding before the spare
            // has reported any work.
            return !s.busy && !progress.isEmpty();
        },
        10000));
    // At least five distinct steps, in non-decreasing order and ending at 1.0, in one attempt; the
    // image then sits in module 3 and no failure is flagged.
    QVERIFY(progress.size() >= 5);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(progress.last(), 1.0);
    QCOMPARE(status().attempt, 1);
    QCOMPARE(adl.rig.modules.module(3).section(6).image, QByteArray(100, 'a'));
    QVERIFY(!g_getAutoDownloadFailure(3));
}

void AutoDownloadTest::risingAttemptsAndFailureBitsAreReported() {
    AdlRig adl;
    QVERIFY(adl.connect());
    adl.spare.faults().risingAttempts = true;
    // Bit 2 of the failure mask makes module 2 fail, while the download mask 0x0006 covers modules
    // 1 and 2 with section 4.
    adl.spare.faults().failureMask = quint16(1u << 2);
    QVERIFY(g_sendCommand(adlDownloadSection, 0x0006, 4));
    int highest = 0;
    QVERIFY(adl.rig.time.runUntil(
        [&] {
            // The attempt count is sampled on every step, because it is only visible while the
            // command runs; the rising-attempts fault must push it to 2.
            highest = std::max(highest, status().attempt);
            return !status().busy;
        },
        20000));
    QCOMPARE(highest, 2);
    QVERIFY(!g_getAutoDownloadFailure(1));
    // The failure bit of module 2 may arrive after busy ends, so it is awaited for up to 1000 ms,
    // while module 1 has none.
    QVERIFY(adl.rig.time.runUntil([] { return g_getAutoDownloadFailure(2); }, 1000));
    // The clear command must reset the failure bit and end busy again.
    QVERIFY(g_sendCommand(adlClear, 0, 0));
    QVERIFY(
        adl.rig.time.runUntil([] { return !g_getAutoDownloadFailure(2) && !status().busy; }, 5000));
}

void AutoDownloadTest::standStillIsPerModuleAndRunningWins() {
    AdlRig adl(4);
    QVERIFY(adl.connect());
    // Each cylinder that newly runs its application gets its standstill bit switched on.
    for (int n = 1; n <= 4; ++n)
        QVERIFY(adl.serviceFrames().contains(QByteArray::fromHex(
            QByteArray::number(n * 0x10 + 0x08, 16).prepend("10") + "008501000000")));
    QVERIFY(adl.rig.time.runUntil(
        [] { return g_getEngineStandStillStatus() == engineStandingStill; }, 2000));
    // One running module is enough to make the overall status running.
    adl.spare.setEngineRunning(true, 3);
    QVERIFY(
        adl.rig.time.runUntil([] { return g_getEngineStandStillStatus() == engineRunning; }, 2000));
    // The other modules go on reporting standstill: the engine still runs.
    adl.rig.time.runFor(3000);
    QCOMPARE(g_getEngineStandStillStatus(), qint32(engineRunning));
    QCOMPARE(g_getEngineStandStillStatus(1), qint32(engineStandingStill));
    adl.spare.setEngineRunning(false, 3);
    QVERIFY(adl.rig.time.runUntil(
        [] { return g_getEngineStandStillStatus() == engineStandingStill; }, 2000));
}

void AutoDownloadTest::standStillFallsBackAfterTwentySeconds() {
    AdlRig adl(3);
    QVERIFY(adl.connect());
    QVERIFY(adl.rig.time.runUntil(
        [] { return g_getEngineStandStillStatus() == engineStandingStill; }, 2000));
    // The cylinders stop reporting (their service bits stay on in the tool's view).
    for (int n = 1; n <= 3; ++n)
        adl.rig.service.removeVariable(n, adl.spare.ids().engineStandStill);
    // Time of the last report; the fallback is measured from here.
    const qint64 lastReportMs = adl.rig.time.nowMs();
    adl.rig.time.runFor(19500);
    QCOMPARE(g_getEngineStandStillStatus(), qint32(engineStandingStill));
    QVERIFY(adl.rig.time.runUntil([] { return g_getEngineStandStillStatus() == engineNoSignal; },
                                  2000));
    QVERIFY(adl.rig.time.nowMs() - lastReportMs <= 20600);
}

void AutoDownloadTest::logOffSwitchesStateAndStandStillBitsOff() {
    AdlRig adl(2);
    QVERIFY(adl.connect());
    const qsizetype from = adl.rig.heard.size();
    g_logoff();
    adl.transmit();
    QCOMPARE(adl.serviceFrames(from),
             (QList<QByteArray>{hex("2008008500000000"), hex("2108008500000000"),
                                hex("2208008500000000"), hex("2308008500000000"),
                                hex("1018008500000000"), hex("1028008500000000")}));
    QVERIFY(adl.rig.dialogs.texts().isEmpty());
}

void AutoDownloadTest::logOffOnALostChannelSaysWhatStaysOn_data() {
    QTest::addColumn<int>("switchedOff"); // service frames heard before the loss
    QTest::addColumn<QString>("stayOn");
    QTest::newRow("lost before") << 0 << "2080, 2081, 2082, 2083, 6160, 10256";
    QTest::newRow("lost after the first state variable") << 1 << "2081, 2082, 2083, 6160, 10256";
    QTest::newRow("lost after three state variables") << 3 << "2083, 6160, 10256";
    QTest::newRow("lost after the state variables") << 4 << "6160, 10256";
}

void AutoDownloadTest::logOffOnALostChannelSaysWhatStaysOn() {
    QFETCH(int, switchedOff);
    QFETCH(QString, stayOn);
    AdlRig adl(2);
    test::LosableChannel channel(adl.rig.bus);
    channel.install();
    QVERIFY(adl.connect());
    int heard = 0;
    adl.rig.bus.attach([&](const can::CanFrame& f) {
        if (f.id == 0x382 && ++heard == switchedOff)
            channel.lose();
    });
    if (switchedOff == 0)
        channel.lose();
    const qsizetype from = adl.rig.heard.size();
    const qint64 startMs = adl.rig.time.nowMs();

    g_logoff();

    adl.transmit();
    // Exactly switchedOff frames got out. Worked example: the row with 3 may take at most 3 * 200
    // + 5 = 605 ms, so after the loss log-off does not spend time on the writes that are left.
    QCOMPARE(adl.serviceFrames(from).size(), switchedOff);
    QVERIFY(adl.rig.time.nowMs() - startMs <= switchedOff * 200 + 5);
    // One box for all that stays on, not one "Deactivation of ZENT-Variable ... failed." each.
    QCOMPARE(adl.rig.dialogs.texts(),
             QStringList{"Logoff AutoDownload: ZENT-Variables " + stayOn +
                         " not deactivated: CAN channel in-process bus was lost."});
}

void AutoDownloadTest::moduleZeroMustBeTheSpare_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("updater");
    QTest::addColumn<int>("logOffs");
    QTest::addColumn<int>("notSpare");
    // Each row gives the device name of module 0, whether the updater runs, the expected log-off
    // count and the id expected in notSpare (0 for none).
    QTest::newRow("the spare") << QByteArray("ZENT-6183 PXU-20 #00") << false << 0 << 0;
    QTest::newRow("no number") << QByteArray("ZENT-6183 PXU-20") << false << 0 << 0;
    QTest::newRow("module 3, full loader") << QByteArray("ZENT-6183 PXU-20 #03") << false << 1 << 0;
    QTest::newRow("module 3, updater") << QByteArray("ZENT-6183 PXU-20 #03") << true << 0 << 3;
}

void AutoDownloadTest::moduleZeroMustBeTheSpare() {
    QFETCH(QByteArray, name);
    QFETCH(bool, updater);
    QFETCH(int, logOffs);
    QFETCH(int, notSpare);
    AdlRig adl;
    adl.rig.modules.module(0).config().deviceName = name;
    QVERIFY(adl.connect());
    // g_applUpdate is global, so it is set only around the check and reset at once, or it would
    // carry over into later tests.
    g_applUpdate = updater;
    g_checkMBusModuleID(false);
    g_applUpdate = false;
    // With the full loader, "#03" causes one log-off with true and the box naming PXU #3; with the
    // updater it causes no log-off and one notSpare with 3; "#00" or no number causes neither.
    QCOMPARE(adl.window.logOffs.size(), logOffs);
    if (logOffs) {
        QCOMPARE(adl.window.logOffs.first(), true);
        QCOMPARE(adl.rig.dialogs.texts(),
                 QStringList{QStringLiteral("The loader is not connected to the spare module: "
                                            "the module answering as module 0 is PXU #3. Please "
                                            "connect the USB-to-CAN converter to the spare "
                                            "module. The Loader will terminate.")});
    } else {
        QVERIFY(adl.rig.dialogs.texts().isEmpty());
    }
    QCOMPARE(adl.window.notSpare.size(), notSpare ? 1 : 0);
    if (notSpare)
        QCOMPARE(int(adl.window.notSpare.first()), notSpare);
}

void AutoDownloadTest::moduleIdOfDeviceName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    // Only the digits right after the first '#' count: "#7a" gives 7 from its leading digit,
    // "A#B#05" gives 0 because the first '#' is followed by 'B', and a name with no '#' or no
    // digits gives 0.
    QTest::newRow("ends in #03") << "PXU-20 #03" << 3;
    QTest::newRow("#12") << "PXU-20 #12" << 12;
    QTest::newRow("one digit then text") << "PXU#7a" << 7;
    QTest::newRow("letters after #") << "PXU-20 #ab" << 0;
    QTest::newRow("no #") << "PXU-20 03" << 0;
    QTest::newRow("first # counts") << "A#B#05" << 0;
    QTest::newRow("empty") << "" << 0;
}

void AutoDownloadTest::moduleIdOfDeviceName() {
    QFETCH(QString, name);
    QFETCH(int, id);
    QCOMPARE(int(modAutoDownload::moduleIdOfDeviceName(name)), id);
}

// QTEST_MAIN builds main() to run this class's slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(AutoDownloadTest)
#include "auto_download_test.moc"
