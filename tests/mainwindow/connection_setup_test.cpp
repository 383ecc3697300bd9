/*
 * Checks MainWindow::initConnection and setUserRights against simulated USB-to-CAN boards. It
 * covers which buses are tried and in what order, what is logged, what is stored as the last used
 * bus, which dialogs appear and which board stays open. Each test resets program state through
 * LoaderRig or by hand, adds boards of a chosen bus kind with modules in a chosen mode, and queues
 * dialog answers before the call that shows them. After initConnection it inspects the message
 * lines, the recorded dialogs, globals such as g_mBusMode and g_moduleDetected, and the device
 * name read over the open bus.
 */
#include "bus/can_open_master.h"
#include "core/vb_val.h"
#include "loader_rig.h"
#include "platform/can/can_interface_version.h"
#include "support/losable_channel.h"

#include <QProcess>
#include <QTcpServer>
#include <QtTest>
#include <utility>

using namespace pxu;
using namespace pxu::test;

namespace {

// Only "M" gives the M-Bus; any other text, including "S", gives the S-Bus.
sim::BusKind kindOf(const QString& text) {
    return text == QLatin1String("M") ? sim::BusKind::MBus : sim::BusKind::SBus;
}

// Keeps, in their order, only the lines that report an attempt to open a bus, so a test can
// compare the sequence of attempts.
QStringList connectingLines(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("CANopen initialising")) ||
            line.contains(QLatin1String("Initialising M-Bus")) ||
            line.contains(QLatin1String("Initialising S-Bus")))
            out << line;
    }
    return out;
}

// The device name of module 0's application on the open bus: tells which board is open.
QByteArray deviceNameOnOpenBus() {
    qint32 size = 0;
    QByteArray data;
    // Object 0x1008 subindex 0 is the CANopen device name, read from the application's node id. A
    // failed read returns an empty array, which tests compare with QByteArray().
    if (!frmCANopen().g_readSDO(quint8(g_cobIdApplication), 0x1008, 0, size, data, true, true))
        return {};
    return data;
}

quint16 freePort() {
    // Listening on port 0 lets the system pick a free local port; the probe closes when it goes
    // out of scope, and only the number is returned.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Opening the bus: the choice between the M-Bus and the S-Bus, the scan of the two boards
// for a LORIN, KEV or TOQ module, and the check of the connected application type.
class ConnectionSetupTest : public QObject {
    Q_OBJECT
private slots:
    void busChoiceTriesLastUsedThenOtherThenAsks_data();
    void busChoiceTriesLastUsedThenOtherThenAsks();
    void operatorAccessTriesTheMBusOnce();
    void boardThatCannotOpenEndsTheAttempts();
    void channelLostWhileConnectingEndsTheAttempts_data();
    void channelLostWhileConnectingEndsTheAttempts();
    void lorinScanOverBothBoards_data();
    void lorinScanOverBothBoards();
    void kevAndToqScanChoosesTheBoardTheirModulesAnswerOn_data();
    void kevAndToqScanChoosesTheBoardTheirModulesAnswerOn();
    void lorinScanFindsModuleOfSimulatorProcess();
    void applicationTypeMismatch_data();
    void applicationTypeMismatch();
    void oldInterfaceVersionWarns_data();
    void oldInterfaceVersionWarns();
};

// Each row stores one bus, places the modules on a bus and says when they power up. The expected
// lines list the stored bus first, then the other one. A third "as default setting" line appears
// only after the question.
void ConnectionSetupTest::busChoiceTriesLastUsedThenOtherThenAsks_data() {
    QTest::addColumn<QString>("lastUsed"); // "" = no such item
    QTest::addColumn<QString>("modules");  // the bus the modules are on
    QTest::addColumn<int>("poweredFrom");  // 1: from the start, 3: during the question, 0: never
    QTest::addColumn<QString>("answer");   // the question's answer, "" = no question
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("detected");

    const QString initM = "CANopen initialising M-Bus ...";
    const QString initS = "CANopen initialising S-Bus ...";
    QTest::newRow("last used M, modules there")
        << "M-Bus"
        << "M" << 1 << "" << QStringList{initM} << "M-Bus" << true;
    // The stored S-Bus is tried first and finds nothing, then the M-Bus finds the modules, and
    // M-Bus is stored in its place.
    QTest::newRow("last used S, modules on M: second attempt")
        << "S-Bus"
        << "M" << 1 << "" << QStringList{initS, initM} << "M-Bus" << true;
    // The item's lower-case text is logged as written and tried as the M-Bus; the S-Bus, where the
    // modules are, then becomes the stored value.
    QTest::newRow("lower-case m is the M-Bus")
        << "m-bus"
        << "S" << 1 << "" << QStringList{"CANopen initialising m-bus ...", initS} << "S-Bus"
        << true;
    QTest::newRow("modules appear while asked, S chosen")
        << "M-Bus"
        << "S" << 3 << "S" << QStringList{initM, initS, "Initialising S-Bus as default setting ..."}
        << "S-Bus" << true;
    // No module answers even on the chosen bus, so g_moduleDetected stays false, yet ok is true
    // and the M-Bus remains open and stored.
    QTest::newRow("nobody answers, M chosen: the bus stays open")
        << "S-Bus"
        << "M" << 0 << "M" << QStringList{initS, initM, "Initialising M-Bus as default setting ..."}
        << "M-Bus" << false;
    // Without the item nothing can be stored; the user's choice is still the third bus.
    QTest::newRow("no item: the answer still counts")
        << ""
        << "S" << 3 << "S" << QStringList{initM, initS, "Initialising S-Bus as default setting ..."}
        << "-" << true;
}

void ConnectionSetupTest::busChoiceTriesLastUsedThenOtherThenAsks() {
    QFETCH(QString, lastUsed);
    QFETCH(QString, modules);
    QFETCH(int, poweredFrom);
    QFETCH(QString, answer);
    QFETCH(QStringList, lines);
    QFETCH(QString, stored);
    QFETCH(bool, detected);

    LoaderRig rig;
    if (lastUsed.isEmpty())
        rig.workspace.execute("DELETE FROM miscellaneous WHERE item = 'lastUsedBus'");
    else
        rig.workspace.setMiscItem("lastUsedBus", lastUsed);
    // The configuration is reloaded after the item change, and its result is kept on the rig.
    QVERIFY(rig.configOk = g_iniGlobals());
    auto& board = rig.boards.add(0, kindOf(modules));
    // Powered from the start: the modules are running before initConnection, so the first suitable
    // attempt finds them.
    if (poweredFrom == 1) {
        board.modules.setModes(0, 3, sim::Mode::Application);
        rig.boards.time.runFor(10); // booted before the tool came
    }
    if (!answer.isEmpty()) {
        // whileShown powers the modules only while the question is on screen, so both automatic
        // attempts find nothing and the chosen bus does.
        if (poweredFrom == 3)
            rig.boards.dialogs.whileShown(
                [&] { board.modules.setModes(0, 3, sim::Mode::Application); });
        // Yes is the M-Bus button and No the S-Bus one, as the captions checked below confirm.
        rig.boards.dialogs.answerWindow(answer == "M" ? WindowAnswer::Yes : WindowAnswer::No);
    }

    bool ok = false;
    rig.window.initConnection(false, false, ok);

    QVERIFY(ok);
    QCOMPARE(connectingLines(LoaderRig::messageLines()), lines);
    // The "No Connection found." line is logged exactly in the rows where the question is asked.
    QCOMPARE(LoaderRig::messageLines().contains("No Connection found. "), !answer.isEmpty());
    QCOMPARE(rig.boards.dialogs.windows().size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty()) {
        const MessageWindowRequest& question = rig.boards.dialogs.windows().first();
        QCOMPARE(question.title, QString("Bus initialization"));
        QCOMPARE(question.text, g_getUserMessage(6));
        QCOMPARE(question.yesCaption, QString("M-Bus"));
        QCOMPARE(question.noCaption, QString("S-Bus"));
    }
    // lastUsedBus() gives "-" when the item is absent, as the no-item row expects.
    QCOMPARE(rig.lastUsedBus(), stored);
    QCOMPARE(g_moduleDetected, detected);
    QVERIFY(frmCANopen().isInitialised());
    // g_mBusMode follows the last bus attempted, in either letter case.
    QCOMPARE(g_mBusMode, lines.last().contains("M-Bus") || lines.last().contains("m-bus"));
}

void ConnectionSetupTest::operatorAccessTriesTheMBusOnce() {
    LoaderRig rig;
    rig.workspace.setMiscItem("lastUsedBus", "S-Bus");
    QVERIFY(g_iniGlobals());
    rig.boards.add(0, sim::BusKind::SBus).modules.setModes(0, 3, sim::Mode::Application);
    rig.boards.time.runFor(10);

    bool ok = false;
    // The first argument true selects operator access: only the M-Bus is tried, with no second
    // attempt and no question.
    rig.window.initConnection(true, false, ok);

    QVERIFY(ok); // even though nobody answered on the M-Bus
    QCOMPARE(connectingLines(LoaderRig::messageLines()),
             QStringList{"Initialising M-Bus for Operator access."});
    QVERIFY(rig.boards.dialogs.windows().isEmpty());
    // The stored S-Bus is neither used nor overwritten in operator access, and no module is
    // detected.
    QCOMPARE(rig.lastUsedBus(), QString("S-Bus"));
    QVERIFY(g_mBusMode);
    QVERIFY(!g_moduleDetected);
}

void ConnectionSetupTest::boardThatCannotOpenEndsTheAttempts() {
    LoaderRig rig; // no board at all

    bool ok = true;
    rig.window.initConnection(false, false, ok);

    // Without any board, opening fails on the first attempt, the CAN error box is shown, and no
    // other bus or question follows.
    QVERIFY(!ok);
    QCOMPARE(connectingLines(LoaderRig::messageLines()),
             QStringList{"CANopen initialising M-Bus ..."});
    QVERIFY(rig.boards.dialogs.texts().contains(
        "CAN initialisation Error: Please make sure that the USB-to-CAN\r"
        "Converter is correctly connected."));
    QVERIFY(rig.boards.dialogs.windows().isEmpty());
    // The stored bus still reads M-Bus after the failed attempt.
    QCOMPARE(rig.lastUsedBus(), QString("M-Bus"));
}

void ConnectionSetupTest::channelLostWhileConnectingEndsTheAttempts_data() {
    QTest::addColumn<bool>("operatorAccess");
    QTest::newRow("full loader") << false;
    QTest::newRow("operator access") << true;
}

// Lost as the net is set operational, before any module was heard: no wait for modules that
// cannot be heard, no other bus on the same channel, no question. Once the channel is back,
// the next connection works.
void ConnectionSetupTest::channelLostWhileConnectingEndsTheAttempts() {
    QFETCH(bool, operatorAccess);
    LoaderRig rig;
    rig.workspace.setMiscItem("lastUsedBus", "M-Bus");
    QVERIFY(g_iniGlobals());
    auto& board = rig.boards.add(0, sim::BusKind::MBus);
    // The channel wraps the board's bus; install() puts it in place so that lose() and reconnect()
    // can cut and restore it during the test.
    LosableChannel channel(board.bus);
    channel.install();
    bool once = false;
    // The first frame with id 0, the CANopen NMT command that sets nodes operational, cuts the
    // channel; std::exchange makes this happen only once.
    board.bus.attach([&](const can::CanFrame& f) {
        if (f.id == 0 && !std::exchange(once, true))
            channel.lose();
    });
    const qint64 startMs = rig.boards.time.nowMs();

    bool ok = true;
    rig.window.initConnection(operatorAccess, false, ok);

    QVERIFY(channel.lost());
    QVERIFY(!ok);
    // Under 500 ms of virtual time: the loss ends the attempts without waiting for modules to
    // answer, and the elapsed time is printed if this fails.
    QVERIFY2(rig.boards.time.nowMs() - startMs < 500,
             qPrintable(QString::number(rig.boards.time.nowMs() - startMs)));
    const QStringList lines = LoaderRig::messageLines();
    // Only one bus attempt is logged, and neither a question nor an error box is shown.
    QCOMPARE(connectingLines(lines).size(), 1);
    QVERIFY2(lines.contains("   Connection stopped: CAN channel in-process bus was lost."),
             qPrintable(lines.join(u'\n')));
    QVERIFY(rig.boards.dialogs.windows().isEmpty());
    QVERIFY2(rig.boards.dialogs.texts().isEmpty(),
             qPrintable(rig.boards.dialogs.texts().join(u'|')));
    QCOMPARE(rig.lastUsedBus(), QString("M-Bus"));

    // With the channel back and the modules running, a second initConnection on the same rig
    // connects and reads module 0's name.
    channel.reconnect();
    board.modules.setModes(0, 3, sim::Mode::Application);
    rig.window.initConnection(operatorAccess, false, ok);
    QVERIFY(ok);
    QVERIFY(g_moduleDetected);
    QVERIFY(!frmCANopen().channelLost());
    QCOMPARE(deviceNameOnOpenBus(), QByteArray("ZENT-6183 PXU-20"));
}

void ConnectionSetupTest::lorinScanOverBothBoards_data() {
    // Per board: "-" no board, "" no module, else the device name of modules 0 and 1.
    QTest::addColumn<QString>("board0");
    QTest::addColumn<QString>("board1");
    QTest::addColumn<QString>("line");    // the scan's own line, "" = none
    QTest::addColumn<QString>("error");   // the box, "" = none
    QTest::addColumn<QByteArray>("open"); // module 0's name on the bus left open
    QTest::addColumn<bool>("noCan");
    QTest::addColumn<bool>("ended");

    // The LORX name marks a LORIN module, and the ZENT name marks any other module, in every row.
    const QString lorin = "LORX PXU-20";
    const QString zent = "ZENT-6183 PXU-20";
    QTest::newRow("LORIN module on board 0") << lorin << zent << ""
                                             << "" << lorin.toLatin1() << false << false;
    QTest::newRow("LORIN module on board 1") << zent << lorin << ""
                                             << "" << lorin.toLatin1() << false << false;
    QTest::newRow("other modules on board 0 only") << zent << ""
                                                   << "initialising USB-to-CAN  0(PXU connected)."
                                                   << "" << zent.toLatin1() << false << false;
    QTest::newRow("other modules on board 1, no board 0")
        << "-" << zent << "initialising USB-to-CAN  1(PXU connected)."
        << "" << zent.toLatin1() << false << false;
    // Non-LORIN modules on both boards end the program with the LORIN error box, so nothing is
    // left open to read.
    QTest::newRow("other modules on both boards")
        << zent << zent << ""
        << "LORIN initialisation Error: Non-Lorin PXUs connected to both USB-to-CAN boards! "
           "The Loader will terminate."
        << QByteArray() << false << true;
    // Without boards, g_noCan is set and the CAN error box is shown.
    QTest::newRow("no board")
        << "-"
        << "-"
        << ""
        << "CAN initialisation Error: Please make sure that the USB-to-CAN\rConverter is "
           "correctly connected."
        << QByteArray() << true << false;
    // Empty buses on both boards fall back to board 0 with the default-setting line.
    QTest::newRow("no module") << ""
                               << ""
                               << "initialising USB-to-CAN 0 as default setting."
                               << "" << QByteArray() << false << false;
}

void ConnectionSetupTest::lorinScanOverBothBoards() {
    QFETCH(QString, board0);
    QFETCH(QString, board1);
    QFETCH(QString, line);
    QFETCH(QString, error);
    QFETCH(QByteArray, open);
    QFETCH(bool, noCan);
    QFETCH(bool, ended);

    LoaderRig rig;
    QVERIFY(rig.configOk);
    // With the application type set to LORX and the second flag true, initConnection scans both
    // boards instead of choosing a bus.
    g_applType = applTypeLorx;
    const QStringList names{board0, board1};
    for (int b = 0; b < 2; ++b) {
        if (names[b] == "-")
            continue;
        auto& board = rig.boards.add(b, sim::BusKind::Lorin);
        if (names[b].isEmpty())
            continue;
        // Modules 0 and 1 of a board get the same device name and run the application; module 0's
        // name is read back later.
        for (int m = 0; m < 2; ++m)
            board.modules.module(m).config().deviceName = names[b].toLatin1();
        board.modules.setModes(0, 1, sim::Mode::Application);
    }

    bool ok = true;
    rig.window.initConnection(false, true, ok);

    // ok is false in every row, even where a board is left open.
    QVERIFY(!ok);
    const QStringList lines = LoaderRig::messageLines();
    if (line.isEmpty()) {
        QVERIFY(!lines.join('\n').contains("initialising USB-to-CAN "));
    } else {
        QVERIFY2(lines.contains(line), qPrintable(lines.join('\n')));
    }
    if (error.isEmpty())
        QVERIFY2(rig.boards.dialogs.texts().isEmpty(),
                 qPrintable(rig.boards.dialogs.texts().join('\n')));
    else
        QCOMPARE(rig.boards.dialogs.texts().join('|'), error);
    QCOMPARE(frmCANopen().g_noCan(), noCan);
    QCOMPARE(rig.window.programEnding(), ended);
    // Only when a board was left open and the program goes on is module 0 read back; the
    // application node id is 0x11 in each such row.
    if (!noCan && !ended) {
        QVERIFY(frmCANopen().isInitialised());
        QCOMPARE(deviceNameOnOpenBus(), open);
        QCOMPARE(g_cobIdApplication, 0x11);
    }
}

void ConnectionSetupTest::kevAndToqScanChoosesTheBoardTheirModulesAnswerOn_data() {
    QTest::addColumn<QString>("type");
    // Per board: "-" no board, "" an empty bus, else the modules running there.
    QTest::addColumn<QString>("board0");
    QTest::addColumn<QString>("board1");
    QTest::addColumn<QByteArray>("open"); // module 0's name on the bus left open
    QTest::addColumn<QString>("line");    // the scan's own line, "" = none

    // Each row sets how many boards exist and whether modules 0 to 2 run on them; the board whose
    // modules answer is the one left open.
    QTest::newRow("KEV on board 1, board 0 empty") << "KEV"
                                                   << ""
                                                   << "0-2" << QByteArray("KEV-20") << "";
    QTest::newRow("KEV on board 0, board 1 empty") << "KEV"
                                                   << "0-2"
                                                   << "" << QByteArray("KEV-20") << "";
    QTest::newRow("KEV on board 1, no board 0") << "KEV"
                                                << "-"
                                                << "0-2" << QByteArray("KEV-20") << "";
    QTest::newRow("TOQ on board 1, board 0 empty") << "TOQ"
                                                   << ""
                                                   << "0-2" << QByteArray("TOQ-20") << "";
    QTest::newRow("no module on either board")
        << "KEV"
        << ""
        << "" << QByteArray() << "initialising USB-to-CAN 0 as default setting.";
}

void ConnectionSetupTest::kevAndToqScanChoosesTheBoardTheirModulesAnswerOn() {
    QFETCH(QString, type);
    QFETCH(QString, board0);
    QFETCH(QString, board1);
    QFETCH(QByteArray, open);
    QFETCH(QString, line);
    // Built without LoaderRig: program state is reset, a fresh Workspace and SimBoards are made,
    // and a Program is started with the type and /develop as its arguments.
    resetProgramState();
    Workspace workspace;
    SimBoards boards;
    const QStringList modules{board0, board1};
    for (int b = 0; b < 2; ++b) {
        if (modules[b] == "-")
            continue;
        auto& board = boards.add(b, type == "KEV" ? sim::BusKind::Kev : sim::BusKind::Toq);
        if (!modules[b].isEmpty())
            board.modules.setModes(0, 2, sim::Mode::Application);
    }
    Program program(workspace, {"/" + type, "/develop"});

    QVERIFY(program.start());

    QVERIFY(frmCANopen().isInitialised());
    QVERIFY(!program.window.programEnding());
    // The application node id is 0x50 for KEV and 0x30 for TOQ.
    QCOMPARE(g_cobIdApplication, type == "KEV" ? 0x50 : 0x30);
    // In the row with no module, the read fails and gives an empty array.
    QCOMPARE(deviceNameOnOpenBus(), open);
    if (!line.isEmpty())
        QVERIFY2(LoaderRig::messageLines().contains(line),
                 qPrintable(LoaderRig::messageLines().join('\n')));
    // The type fits the file's: no box but the about box's splash.
    QVERIFY2(boards.dialogs.texts().isEmpty(), qPrintable(boards.dialogs.texts().join('\n')));
    // g_applType ends as the type given on the command line.
    QCOMPARE(g_applType, int(type == "KEV" ? applTypeKev : applTypeToq));
}

void ConnectionSetupTest::lorinScanFindsModuleOfSimulatorProcess() {
#ifndef PXU_SIM_PROGRAM
    // The test is skipped when the build does not define the simulator program's path.
    QSKIP("the simulator program is not built");
#else
    // A virtual CAN hub on a free localhost port; the simulator serves can0 as an M-Bus with
    // modules 0-2 and can1 as a LORIN bus with module 0, all in the application.
    const QString hub = QStringLiteral("virtualcan:tcp://127.0.0.1:%1/").arg(freePort());
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(PXU_SIM_PROGRAM),
              {"--channel", hub + "can0", "--bus", "M", "--modules", "0-2", "--state",
               "application", "--channel", hub + "can1", "--bus", "LORIN", "--modules", "0",
               "--state", "application"});
    QVERIFY2(sim.waitForStarted(5000), qPrintable(sim.errorString()));
    QByteArray said;
    // Standard output is read until "ready\n" appears, giving up when no output arrives for 10 s.
    while (!said.contains("ready\n") && sim.waitForReadyRead(10000))
        said += sim.readAllStandardOutput();
    QVERIFY2(said.contains("ready\n"), said.constData());
    // These variables point board 0 and board 1 at the two hub channels for the window below.
    qputenv("PXU_CAN_BOARD0", (hub + "can0").toLatin1());
    qputenv("PXU_CAN_BOARD1", (hub + "can1").toLatin1());

    {
        // The window and workspace live in this block, so they are gone before the simulator is
        // stopped.
        Workspace workspace;
        QVERIFY(!workspace.folder().isEmpty());
        resetProgramState();
        g_configDbPath = workspace.configDb();
        QVERIFY(g_iniGlobals());
        MainWindow window;
        g_applType = applTypeLorx;
        bool ok = true;
        window.initConnection(false, true, ok);

        QVERIFY(frmCANopen().isInitialised());
        QVERIFY(!window.programEnding());
        QCOMPARE(deviceNameOnOpenBus(), QByteArray("LORX PXU-20"));
        // Board 1 is the one initialised, since only its bus carries the LORX module.
        QVERIFY(LoaderRig::messageLines().contains("   Initialising USB-to-CAN 1"));
        // CANopen is unloaded and state reset so that later tests start from a reset program.
        unloadCanOpen();
        resetProgramState();
    }

    qunsetenv("PXU_CAN_BOARD0");
    qunsetenv("PXU_CAN_BOARD1");
    // Closing the simulator's standard input comes before waiting up to 5 s for it to exit with
    // code 0.
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
#endif
}

// typeAfter 5 goes with every row that ends the program; rows that go on keep the file's type.
void ConnectionSetupTest::applicationTypeMismatch_data() {
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("modules"); // device name of the connected modules, "" none
    QTest::addColumn<bool>("develop");
    QTest::addColumn<bool>("goOn");   // the warning's answer
    QTest::addColumn<QString>("box"); // "" = none
    QTest::addColumn<int>("typeAfter");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("fileProblem"); // why the application file was not read

    // The common start of every DORN-modules-on-ZENT-file box; rows append the closing sentence.
    const QString dornOnZent = "The connected PXU application does not fit to the S19 "
                               "application file!\rPXU-20\t\t : DORN\rApplication.S19 \t : ZENT\r";
    QTest::newRow("same type") << 0 << "ZENT-6183 PXU-20" << false << false << "" << 0 << false
                               << "";
    // With no module answering, no check is made: no box, and type 1 stays.
    QTest::newRow("nobody answers") << 1 << "" << false << false << "" << 1 << false << "";
    QTest::newRow("mismatch ends the run")
        << 0 << "DORN PXU-20" << false << false << dornOnZent + "The Loader will Terminate!" << 5
        << true << "";
    QTest::newRow("mismatch with develop, OK")
        << 0 << "DORN PXU-20" << true << true << dornOnZent + "Run Loader anyway?" << 0 << false
        << "";
    QTest::newRow("mismatch with develop, Cancel")
        << 0 << "DORN PXU-20" << true << false << dornOnZent + "Run Loader anyway?" << 5 << true
        << "";
    QTest::newRow("LORX file, ZENT modules")
        << 2 << "ZENT-6183 PXU-20" << false << false
        << "The connected PXU application does not fit to the S19 application "
           "file!\rPXU-20\t\t : ZENT\rApplication.S19 \t : LORX\rThe Loader will Terminate!"
        << 5 << true << "";
    // A file that could not be read counts as ZENT: the box says that the file is the cause.
    QTest::newRow("unreadable file, DORN modules")
        << 0 << "DORN PXU-20" << false << false
        << dornOnZent +
               "The application file could not be read, so it counts as ZENT: PXU_APPL.S19: "
               "line 1: 'S' expected at column 1, found character 0x54\rThe Loader will "
               "Terminate!"
        << 5 << true << "PXU_APPL.S19: line 1: 'S' expected at column 1, found character 0x54";
}

void ConnectionSetupTest::applicationTypeMismatch() {
    QFETCH(int, fileType);
    QFETCH(QString, modules);
    QFETCH(bool, develop);
    QFETCH(bool, goOn);
    QFETCH(QString, box);
    QFETCH(int, typeAfter);
    QFETCH(bool, ended);
    QFETCH(QString, fileProblem);

    // The bus is connected first and the dialog log cleared; only then are the type globals set,
    // so only setUserRights' check is seen.
    LoaderRig rig;
    rig.workspace.setMiscItem("lastUsedBus", "S-Bus");
    QVERIFY(g_iniGlobals());
    auto& board = rig.boards.add(0, sim::BusKind::SBus);
    if (!modules.isEmpty()) {
        for (int m = 0; m < 3; ++m)
            board.modules.module(m).config().deviceName = modules.toLatin1();
        board.modules.setModes(0, 2, sim::Mode::Application);
    }
    bool ok = false;
    rig.window.initConnection(false, false, ok);
    QVERIFY(ok);
    rig.boards.dialogs.clear();
    g_applType = fileType;
    g_applFileProblem = fileProblem;
    g_developMode = develop;
    // Only develop mode asks whether to run anyway, and the queued answer decides whether the
    // program ends.
    if (develop)
        rig.boards.dialogs.answer(goOn ? BoxAnswer::Ok : BoxAnswer::Cancel);

    rig.window.setUserRights();

    QCOMPARE(rig.boards.dialogs.texts(), box.isEmpty() ? QStringList{} : QStringList{box});
    QCOMPARE(g_applType, typeAfter);
    QCOMPARE(rig.window.programEnding(), ended);
    // The bus stays initialised exactly when the program does not end.
    QCOMPARE(frmCANopen().isInitialised(), !ended);
}

void ConnectionSetupTest::oldInterfaceVersionWarns_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("warned");
    // Among these rows, 1.0 warns, while 1.1 and 2.0 do not.
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("1.1") << "1.1" << false;
    QTest::newRow("2.0") << "2.0" << false;
}

void ConnectionSetupTest::oldInterfaceVersionWarns() {
    QFETCH(QString, version);
    QFETCH(bool, warned);
    // The reported version is set before the rig is built and reset to 0 right after
    // initConnection, so later tests do not see it.
    can::CanInterfaceVersion::setReportedVersion(version.toDouble());
    LoaderRig rig;
    rig.boards.add(0, sim::BusKind::MBus).modules.setModes(0, 0, sim::Mode::Application);

    bool ok = false;
    rig.window.initConnection(false, false, ok);
    can::CanInterfaceVersion::setReportedVersion(0);

    QVERIFY(ok);
    const bool shown = rig.boards.dialogs.texts().contains(
        "Old version of CANInterface.dll detected: some features are deactivated.\rTo avoid "
        "this and related failure messages at next use, please perform\rBt base setup with "
        "Install-Brantola version 11.");
    QCOMPARE(shown, warned);
    // The global keeps the reported version, compared here as a number through vbVal.
    QCOMPARE(vbVal(g_canInterfaceVersion), version.toDouble());
}

// Generates the main() that runs every slot of ConnectionSetupTest; the moc include provides the
// Q_OBJECT code for this file's class.
QTEST_MAIN(ConnectionSetupTest)
#include "connection_setup_test.moc"
