/*
 * Tests CanInterface against QCanBus channels that it looks up in the PXU_CAN_BOARDn environment
 * variables. The cases are channels that cannot be opened, two interfaces sharing one virtualcan
 * port, a simulator child process that hosts the channel's hub, and the socketcan helpers that
 * explain a lost interface. Each test sets the variable before initBoard and unsets it at the end,
 * and startCan only follows a successful initBoard. The simulator tests are skipped unless
 * PXU_SIM_PROGRAM is defined at build time.
 */
#include "platform/can/can_interface.h"
#include "platform/can/socketcan_state.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace pxu;
using namespace pxu::can;

namespace {

constexpr quint8 kApplication = 0x22; // S-Bus module 2
constexpr quint8 kBootloader = 0x73;  // S-Bus module 3

// Listening on port 0 lets the system pick an unused port, and the probe closes it again on return
// so that a virtualcan hub can bind it.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

#ifdef PXU_SIM_PROGRAM
// The simulator program on a virtualcan channel of its own (a free port unless named),
// whose hub it hosts; board 0 names that channel.
bool startSimulatorOnBoard0(QProcess& sim, QString channel = {}) {
    // An empty channel gets a fresh port, while a restart passes the old channel so that the board
    // 0 variable still names the same hub.
    if (channel.isEmpty())
        channel = QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can0").arg(freePort());
    qputenv("PXU_CAN_BOARD0", channel.toLatin1());
    // The simulator's stderr goes straight to the test console, so its stdout carries only what is
    // checked for the ready line.
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Module 2 starts in application state and module 3 in bootloader state, matching the node ids
    // kApplication (0x22) and kBootloader (0x73).
    sim.start(QStringLiteral(PXU_SIM_PROGRAM),
              {"--channel", channel, "--bus", "S", "--modules", "2", "--state", "application",
               "--modules", "3", "--state", "bootloader"});
    if (!sim.waitForStarted(5000))
        return false;
    QByteArray said;
    // Output is gathered until the ready line appears; a process that stays silent for 10 s or
    // exits ends the loop, and the function then returns false.
    while (!said.contains("ready\n") && sim.waitForReadyRead(10000))
        said += sim.readAllStandardOutput();
    return said.contains("ready\n");
}

// Board 0 opened and started, and the application module's identity read through it.
void openBoardAndReadIdentity(CanInterface& can) {
    // Board 0 resolves to whatever PXU_CAN_BOARD0 holds when this runs, so startSimulatorOnBoard0
    // must come first.
    QCOMPARE(can.initBoard(0x01050F00, 0, 500, 48891), result::kSuccess);
    QCOMPARE(can.startCan(), result::kSuccess);
    QCOMPARE(can.setSdoTimeout(1000), result::kSuccess); // real time, on a loaded machine
    QByteArray data;
    qint32 size = 0;
    // A QCOMPARE failing in here returns only from this helper, which is why its callers check
    // currentTestFailed afterwards.
    QCOMPARE(can.readSdo(kApplication, 0x1008, 0, data, size, true, false), result::kSuccess);
    QCOMPARE(data, QByteArray("ZENT-6183 PXU-20"));
}
#endif

} // namespace

// The interface through the QCanBus transport: channels that cannot be opened, and the
// simulator program as a separate process on its own virtualcan port.
class CanVirtualcanTest : public QObject {
    Q_OBJECT
private slots:
    void channelThatCannotOpenFailsInitBoard_data();
    void channelThatCannotOpenFailsInitBoard();
    void framesPassBetweenInterfacesAndSurviveReopening();
    void readsAndWritesModulesOfSimulatorProcess();
    void sendsFailOnceTheChannelsHostIsGone();
    void socketcanInterfaceStateTellsWhyNoFramePasses_data();
    void socketcanInterfaceStateTellsWhyNoFramePasses();
    void socketcanInterfaceFlagsAreTheSystems();
};

void CanVirtualcanTest::channelThatCannotOpenFailsInitBoard_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such interface")
        << "socketcan:pxunone0" << result::kHardwareError << "socketcan:pxunone0 cannot be opened";
    QTest::newRow("no such plugin")
        << "nosuchplugin:can0" << result::kHardwareError << "nosuchplugin:can0 cannot be created";
    QTest::newRow("no plugin named")
        << "can0" << result::kParameterError << "is not of the form plugin:interface";
}

void CanVirtualcanTest::channelThatCannotOpenFailsInitBoard() {
    QFETCH(QString, channel);
    QFETCH(int, code);
    QFETCH(QString, reason);
    qputenv("PXU_CAN_BOARD1", channel.toLatin1());
    CanInterface can;
    QCOMPARE(can.initBoard(0x01050F00, 1, 500, 48891), code);
    QVERIFY2(can.lastErrorText().contains(reason), qPrintable(can.lastErrorText()));
    // A board whose initBoard failed was never opened, so startCan reports an interface error
    // rather than trying the channel again.
    QCOMPARE(can.startCan(), result::kInterfaceError);
    qunsetenv("PXU_CAN_BOARD1");
}

void CanVirtualcanTest::framesPassBetweenInterfacesAndSurviveReopening() {
    const QByteArray channel =
        QStringLiteral("virtualcan:tcp://127.0.0.1:%1/can1").arg(freePort()).toLatin1();
    qputenv("PXU_CAN_BOARD0", channel);
    qputenv("PXU_CAN_BOARD1", channel);
    CanInterface sender, receiver;
    QSignalSpy arrived(&receiver, &CanInterface::signalEvent);
    QCOMPARE(sender.initBoard(0x01050F00, 0, 125, 48891), result::kSuccess);
    QCOMPARE(sender.startCan(), result::kSuccess);
    const auto reopenReceiver = [&] {
        QCOMPARE(receiver.initBoard(0x01050F00, 1, 125, 48891), result::kSuccess);
        QCOMPARE(receiver.startCan(), result::kSuccess);
    };
    const auto passes = [&](quint8 mark) {
        // Seven fixed bytes plus the mark make an 8-byte frame; the mark tells the frame sent
        // after reopening from the first one.
        const QByteArray payload = QByteArray::fromHex("23010080785634") + char(mark);
        // Clearing the spy makes the wait below count only the arrival of this send.
        arrived.clear();
        QCOMPARE(sender.sendMessage(0x382, payload), result::kSuccess);
        QTRY_VERIFY_WITH_TIMEOUT(arrived.size() >= 1, 5000);
        // waiting starts at -1 so that the check for 0 proves readMessage wrote it, and a value of
        // 0 shows that the frame came through once with nothing queued behind it.
        qint32 cobId = 0, waiting = -1;
        QByteArray data;
        QCOMPARE(receiver.readMessage(cobId, data, waiting), result::kSuccess);
        QCOMPARE(cobId, 0x382);
        QCOMPARE(data, payload);
        QCOMPARE(waiting, 0);
    };
    reopenReceiver();
    passes(1);
    // The first device opened started the channel's hub; it outlives that device.
    QCOMPARE(sender.stopCan(), result::kSuccess);
    QCOMPARE(receiver.stopCan(), result::kSuccess);
    QCOMPARE(sender.initBoard(0x01050F00, 0, 125, 48891), result::kSuccess);
    QCOMPARE(sender.startCan(), result::kSuccess);
    reopenReceiver();
    passes(2);
    qunsetenv("PXU_CAN_BOARD0");
    qunsetenv("PXU_CAN_BOARD1");
}

void CanVirtualcanTest::readsAndWritesModulesOfSimulatorProcess() {
#ifndef PXU_SIM_PROGRAM
    QSKIP("the simulator program is not built");
#else
    QProcess sim;
    QVERIFY2(startSimulatorOnBoard0(sim), qPrintable(sim.errorString()));

    CanInterface can;
    openBoardAndReadIdentity(can);
    // The helper's failed comparison would otherwise let the test go on with a board that never
    // opened.
    if (QTest::currentTestFailed())
        return;
    QByteArray data;
    qint32 size = 0;
    // Writing two bytes and reading them back checks an expedited SDO round trip through the
    // simulator.
    QCOMPARE(can.writeSdo(kApplication, 0x1017, 0, QByteArray("\xF4\x01", 2), true, false),
             result::kSuccess);
    QCOMPARE(can.readSdo(kApplication, 0x1017, 0, data, size, true, false), result::kSuccess);
    QCOMPARE(data, QByteArray("\xF4\x01", 2));

    QByteArray infoBlock;
    // The bootloader sections use the flag pair (false, true) where the application used (true,
    // false): a 44-byte info block, then an image of over 1000 bytes.
    QCOMPARE(can.readSdo(kBootloader, 0x5FFE, 4, infoBlock, size, false, true), result::kSuccess);
    QCOMPARE(size, 44);
    QByteArray image;
    QCOMPARE(can.readSdo(kBootloader, 0x1F50, 4, image, size, false, true), result::kSuccess);
    QVERIFY(size > 1000);
    // The same section back: the info block opens it, the data follows as a block transfer.
    QCOMPARE(can.writeSdo(kBootloader, 0x5FFE, 4, infoBlock, false, true), result::kSuccess);
    QCOMPARE(can.writeSdo(kBootloader, 0x1F50, 4, image, false, true), result::kSuccess);
    QCOMPARE(can.readSdo(kBootloader, 0x100A, 0, data, size, true, false), result::kSuccess);
    QCOMPARE(data, QByteArray("3.10"));

    // The application's heartbeats came through the receive queue meanwhile.
    bool heard = false;
    // Each call drains the whole receive queue, so heard has to stay true once set; QTRY calls it
    // again until a heartbeat is seen or 5 s pass.
    const auto heardHeartbeat = [&] {
        qint32 cobId = 0, waiting = 0;
        QByteArray frame;
        while (can.readMessage(cobId, frame, waiting) == result::kSuccess)
            heard = heard || (cobId == 0x700 + kApplication && frame == QByteArray(1, '\x05'));
        return heard;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heardHeartbeat(), 5000);

    QCOMPARE(can.stopCan(), result::kSuccess);
    qunsetenv("PXU_CAN_BOARD0");
    // The test relies on closing the simulator's stdin to end it, and expects exit code 0.
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
#endif
}

void CanVirtualcanTest::sendsFailOnceTheChannelsHostIsGone() {
#ifndef PXU_SIM_PROGRAM
    QSKIP("the simulator program is not built");
#else
    QProcess sim;
    QVERIFY2(startSimulatorOnBoard0(sim), qPrintable(sim.errorString()));
    CanInterface can;
    QCOMPARE(can.initBoard(0x01050F00, 0, 500, 48891), result::kSuccess);
    QCOMPARE(can.startCan(), result::kSuccess);
    QCOMPARE(can.sendHeartbeat(9, 5), result::kSuccess);
    QCOMPARE(can.sendMessage(0x382, QByteArray(8, '\0')), result::kSuccess);

    // Killing the process takes down the hub that it hosted, so the interface's connection to the
    // channel goes with it.
    sim.kill();
    QVERIFY(sim.waitForFinished(5000));
    // Frames handed over before the loss showed may still count as written; from the first
    // failure on every call fails.
    qint32 first = result::kSuccess;
    // The assignment sits inside the condition so that the first failing result is kept for the
    // checks that follow.
    QTRY_VERIFY_WITH_TIMEOUT((first = can.sendHeartbeat(9, 5)) != result::kSuccess, 5000);

    QCOMPARE(first, result::kHardwareError);
    QVERIFY(can.channelLost());
    QVERIFY2(can.lastErrorText().contains(QStringLiteral("was lost")),
             qPrintable(can.lastErrorText()));
    // The text names the channel, for the line that stops a sequence.
    const QString channel = QString::fromLatin1(qgetenv("PXU_CAN_BOARD0"));
    QVERIFY2(can.lostChannelText().startsWith(QStringLiteral("CAN channel ") + channel +
                                              QStringLiteral(" was lost")),
             qPrintable(can.lostChannelText()));
    // After the first failure, each further call fails the same way, whether it is a raw frame, an
    // NMT command or an SDO.
    QCOMPARE(can.sendMessage(0x382, QByteArray(8, '\0')), result::kHardwareError);
    QCOMPARE(can.startNode(0), result::kHardwareError);
    QCOMPARE(can.writeSdo(kApplication, 0x1017, 0, QByteArray("\xF4\x01", 2), true, false),
             result::kHardwareError);
    // The lost device is closed without a word on the console.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("disconnect an unconnected device")));
    // Stopping the board clears the lost flag and its text, which lets the same interface be
    // opened again.
    QCOMPARE(can.stopCan(), result::kSuccess);
    QVERIFY(!can.channelLost());
    QVERIFY(can.lostChannelText().isEmpty());

    // The simulator started again on the same channel: the board opened anew works.
    QProcess again;
    // Restarting on the same channel string reuses the port, so board 0's variable still points at
    // the new hub.
    QVERIFY2(startSimulatorOnBoard0(again, channel), qPrintable(again.errorString()));
    openBoardAndReadIdentity(can);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!can.channelLost());
    QCOMPARE(can.stopCan(), result::kSuccess);
    qunsetenv("PXU_CAN_BOARD0");
    again.closeWriteChannel();
    QVERIFY(again.waitForFinished(5000));
#endif
}

void CanVirtualcanTest::socketcanInterfaceStateTellsWhyNoFramePasses_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("reason");
    // The reason is empty only when the interface exists, is up and is running; the checks go in
    // that order, so missing comes before down, and down before bus-off.
    QTest::newRow("up with carrier") << true << true << true << QString();
    QTest::newRow("adapter unplugged") << false << false << false << "the interface is gone";
    QTest::newRow("set down") << true << false << false << "the interface is down";
    QTest::newRow("bus-off") << true << true << false << "the interface has no carrier (bus-off)";
}

void CanVirtualcanTest::socketcanInterfaceStateTellsWhyNoFramePasses() {
    QFETCH(bool, exists);
    QFETCH(bool, up);
    QFETCH(bool, running);
    QFETCH(QString, reason);
    QCOMPARE(socketcanLossReason(InterfaceFlags{exists, up, running}), reason);
}

void CanVirtualcanTest::socketcanInterfaceFlagsAreTheSystems() {
    // Reads the real flags of the host's interfaces; the loopback interface "lo" is expected to
    // exist, be up and be running.
    const InterfaceFlags loopback = socketcanInterfaceFlags(QStringLiteral("lo"));
    QVERIFY(loopback.exists && loopback.up && loopback.running);
    QCOMPARE(socketcanLossReason(loopback), QString());
    QCOMPARE(socketcanLossReason(socketcanInterfaceFlags(QStringLiteral("pxunone0"))),
             QStringLiteral("the interface is gone"));
}

QTEST_GUILESS_MAIN(CanVirtualcanTest)
#include "can_virtualcan_test.moc"
