/*
 * Drives the CANopen test panel of the bus master against simulated modules on an in-process bus:
 * reading objects by index and sub-index, writing the producer heartbeat time, refusing field text
 * that gives no number, and the panel's init and reset buttons. Each test builds its own BusRig,
 * usually opens its S-Bus, sets module modes and lets simulated time run before it touches the
 * panel. The panel is used either through the form's widgets or through CanOpenTestPanel's
 * setters, click methods and view(). Results are checked on the widgets, on frames heard on 0x621,
 * on the module's config and on the boxes that rig.dialogs records. The master and its form
 * outlive closing the panel, so a later show() brings back the same form, reset to its designed
 * contents.
 */
#include "bus/can_open_panel_form.h"
#include "bus/can_open_test_panel.h"
#include "bus_rig.h"
#include "support/losable_channel.h"
#include "support/screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

using namespace pxu;
using namespace pxu::test;

class CanOpenPanelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test slot, so every test starts with debug mode on.
    void init() { g_debugMode = true; }
    void panelReadsManufacturerNameFromAModule();
    void pickerFillsIndexAndSubIndex();
    void targetModeChoosesTheBase();
    void answersAreShownByObject_data();
    void answersAreShownByObject();
    void heartbeatTimeIsWrittenLeastSignificantByteFirst();
    void fieldsThatHoldNoNumberSendNothing_data();
    void fieldsThatHoldNoNumberSendNothing();
    void networkStartOfTheConnectionShowsInTheMasterState();
    void panelShownAgainStartsAsDesigned();
    void eachClickOnALostChannelSaysSo();
    void initButtonShowsBoardOrStartsTheNetwork();
    void closingThePanelKeepsTheMaster();
    void escapeClosesThePanelWithoutAWindowManager();
};

void CanOpenPanelTest::panelReadsManufacturerNameFromAModule() {
    BusRig rig;
    QVERIFY(rig.open("S-Bus"));
    rig.modules.module(1).config().deviceName = "ZENT-6183 test";
    // Modules 0 to 3 run their application, and 50 ms of simulated time lets them come up before
    // the read.
    rig.modules.setModes(0, 3, sim::Mode::Application);
    rig.time.runFor(50);

    rig.master().show();
    CanOpenPanelForm* form = rig.master().form();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("CANopen Test"));
    auto* picker = form->findChild<QComboBox*>("cboSDO");
    picker->setCurrentIndex(3);
    // setCurrentIndex does not emit QComboBox::activated, which only user choice does, so the
    // signal is sent by hand to let the panel fill the index.
    emit picker->activated(3);
    QCOMPARE(form->findChild<QLineEdit*>("txtIndex")->text(), QStringLiteral("1008"));
    QTest::mouseClick(form->findChild<QPushButton*>("cmdReadSDO"), Qt::LeftButton);

    QCOMPARE(form->findChild<QLabel*>("lblResult")->text(), QStringLiteral("manufacturer name"));
    QCOMPARE(form->findChild<QLineEdit*>("txtResult")->text(), QStringLiteral("ZENT-6183 test"));
    QCOMPARE(form->findChild<QPushButton*>("cmdInitCOP")->text(),
             QStringLiteral("&Get Board Information"));
    QVERIFY(rig.framesOn(0x621).size() >= 1);
    QVERIFY(rig.dialogs.shown().isEmpty());
    QVERIFY(!saveScreenshot(*form, QStringLiteral("can_open_panel")).isEmpty());
}

void CanOpenPanelTest::pickerFillsIndexAndSubIndex() {
    BusRig rig;
    CanOpenTestPanel& panel = rig.master().testPanel();
    QCOMPARE(panel.view().index, QStringLiteral("1000")); // the first entry, picked at load

    // Focus removes the highlight; choosing entry 9 then fills 1018 and sub-index 3 and highlights
    // the index.
    panel.cboSDO_GotFocus();
    QVERIFY(!panel.view().indexHighlighted);
    panel.cboSDO_Click(9); // "revision no"

    QCOMPARE(panel.view().index, QStringLiteral("1018"));
    QCOMPARE(panel.view().subIndex, QStringLiteral("3"));
    QVERIFY(panel.view().indexHighlighted);
}

void CanOpenPanelTest::targetModeChoosesTheBase() {
    BusRig rig;
    QVERIFY(rig.open("S-Bus"));
    CanOpenTestPanel& panel = rig.master().testPanel();
    panel.setCylNo(QStringLiteral("2"));

    // Cylinder 2 gives 0x70 + 2 = 0x72 with the bootloader as target and 0x20 + 2 = 0x22 with the
    // application.
    panel.setTargetBootloader(true);
    QCOMPARE(panel.getNodeNo(), 0x72);
    panel.setTargetBootloader(false);
    QCOMPARE(panel.getNodeNo(), 0x22);
}

void CanOpenPanelTest::answersAreShownByObject_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("subIndex");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("result");

    // Rows show the display rules: 32-bit values as &H with eight hex digits, 16-bit values with
    // four, the entry count in decimal, and the name without its zero byte.
    QTest::newRow("device type") << "1000"
                                 << "0"
                                 << "device type"
                                 << "&H00020192";
    QTest::newRow("manufacturer name without its zero byte") << "1008"
                                                             << "0"
                                                             << "manufacturer name"
                                                             << "AB";
    QTest::newRow("producer heartbeat time") << "1017"
                                             << "0"
                                             << "producer heartbeat time"
                                             << "&H03E8";
    QTest::newRow("identity entries") << "1018"
                                      << "0"
                                      << "identity object / no of elements"
                                      << "4";
    QTest::newRow("vendor id") << "1018"
                               << "1"
                               << "identity object / vendor id"
                               << "&H000000A5";
}

void CanOpenPanelTest::answersAreShownByObject() {
    QFETCH(QString, index);
    QFETCH(QString, subIndex);
    QFETCH(QString, label);
    QFETCH(QString, result);
    BusRig rig;
    QVERIFY(rig.open("S-Bus"));
    sim::Module& m = rig.modules.module(1);
    m.config().deviceType = 0x00020192;
    // Three bytes including a trailing zero, which the panel must drop to show "AB".
    m.config().deviceName = QByteArray("AB\0", 3);
    m.setMode(sim::Mode::Application);
    rig.time.runFor(20);
    CanOpenTestPanel& panel = rig.master().testPanel();

    panel.setIndex(index);
    panel.setSubIndex(subIndex);
    rig.master().cmdReadSDO_Click();

    QCOMPARE(panel.view().resultLabel, label);
    QCOMPARE(panel.view().result, result);
    QVERIFY(rig.dialogs.shown().isEmpty());
}

void CanOpenPanelTest::heartbeatTimeIsWrittenLeastSignificantByteFirst() {
    BusRig rig;
    QVERIFY(rig.open("S-Bus"));
    rig.modules.setModes(1, 1, sim::Mode::Application);
    rig.time.runFor(20);
    CanOpenTestPanel& panel = rig.master().testPanel();

    // 1000 = 0x03E8, so the frame carries index 0x1017 as 17 10, sub-index 00, then E8 03 low byte
    // first; the module's config must hold 1000 afterwards.
    panel.setHeartBeatTime(QStringLiteral("1000"));
    panel.cmdSetHeartBeat_Click();

    QCOMPARE(bytesOf(rig.framesOn(0x621).value(0)),
             QByteArray("\x2B\x17\x10\x00\xE8\x03\x00\x00", 8));
    QCOMPARE(rig.modules.module(1).config().heartbeatMs, quint16(1000));
    // The write is told in the panel's own log.
    QVERIFY(rig.master().panelState().statusQueue.endsWith(
        QStringLiteral("Heart Beat: 1000 ms set   Node-No: 21\r\n")));

    // A failing read shows the failure with its node.
    rig.modules.module(1).faults().silent = true;
    panel.setIndex(QStringLiteral("1017"));
    panel.setSubIndex(QStringLiteral("0"));
    panel.cmdReadSDO_Click();
    QCOMPARE(rig.dialogs.texts(),
             QStringList{"Read SDO: VCI General Error\r\nNode: 33 Index: 0x1017  Sub-Index: 0x0"});
}

using PanelClick = std::function<void(CanOpenTestPanel&)>;
// Registering the std::function type with the meta-type system lets a QTest data column hold it.
Q_DECLARE_METATYPE(PanelClick)

void CanOpenPanelTest::fieldsThatHoldNoNumberSendNothing_data() {
    QTest::addColumn<PanelClick>("click");
    QTest::addColumn<QString>("box");
    // The helpers capture their arguments by value, because each click runs only later, when the
    // test slot fetches its row.
    const auto read = [](QString index, QString subIndex, QString cylNo) {
        return PanelClick([=](CanOpenTestPanel& panel) {
            panel.setIndex(index);
            panel.setSubIndex(subIndex);
            panel.setCylNo(cylNo);
            panel.cmdReadSDO_Click();
        });
    };
    const auto heartBeat = [](QString time, QString cylNo) {
        return PanelClick([=](CanOpenTestPanel& panel) {
            panel.setHeartBeatTime(time);
            panel.setCylNo(cylNo);
            panel.cmdSetHeartBeat_Click();
        });
    };
    QTest::newRow("index of letters") << read("ZZZZ", "0", "1")
                                      << "Read SDO: \"ZZZZ\" in Index (Hex) is no hexadecimal "
                                         "number 0 to FFFF. Nothing was sent.";
    QTest::newRow("index beyond 16 bits") << read("10000", "0", "1")
                                          << "Read SDO: \"10000\" in Index (Hex) is no "
                                             "hexadecimal number 0 to FFFF. Nothing was sent.";
    // A "0x" prefix is refused: the field must hold bare hex digits up to FFFF.
    QTest::newRow("index as a C number") << read("0x1000", "0", "1")
                                         << "Read SDO: \"0x1000\" in Index (Hex) is no "
                                            "hexadecimal number 0 to FFFF. Nothing was sent.";
    QTest::newRow("empty index") << read("", "0", "1")
                                 << "Read SDO: \"\" in Index (Hex) is no hexadecimal number 0 "
                                    "to FFFF. Nothing was sent.";
    QTest::newRow("sub-index beyond a byte")
        << read("1018", "100", "1")
        << "Read SDO: \"100\" in Subindex is no hexadecimal number 0 to FF. Nothing was sent.";
    QTest::newRow("module of letters")
        << read("1000", "0", "one")
        << "Read SDO: \"one\" in Cyl.No. gives no node number 1 to 127. Nothing was sent.";
    // Worked example: 0x20 + 96 = 0x80 = 128 (0x70 + 96 = 0xD0 with the bootloader base), and
    // either is above 127.
    QTest::newRow("module whose node is beyond the nodes")
        << read("1000", "0", "96")
        << "Read SDO: \"96\" in Cyl.No. gives no node number 1 to 127. Nothing was sent.";
    QTest::newRow("module beyond the nodes")
        << read("1000", "0", "200")
        << "Read SDO: \"200\" in Cyl.No. gives no node number 1 to 127. Nothing was sent.";
    QTest::newRow("heartbeat time of letters")
        << heartBeat("fast", "1")
        << "Set Heart Beat: \"fast\" in Time (ms) is no number 0 to 65535. Nothing was sent.";
    QTest::newRow("heartbeat time beyond 16 bits")
        << heartBeat("70000", "1")
        << "Set Heart Beat: \"70000\" in Time (ms) is no number 0 to 65535. Nothing was sent.";
    QTest::newRow("heartbeat of a negative module")
        << heartBeat("1000", "-1")
        << "Set Heart Beat: \"-1\" in Cyl.No. gives no node number 1 to 127. Nothing was sent.";
}

void CanOpenPanelTest::fieldsThatHoldNoNumberSendNothing() {
    QFETCH(PanelClick, click);
    QFETCH(QString, box);
    BusRig rig;
    QVERIFY(rig.open("S-Bus"));
    rig.modules.setModes(1, 1, sim::Mode::Application);
    rig.time.runFor(20);
    const qsizetype from = rig.heard.size();

    click(rig.master().testPanel());

    QCOMPARE(rig.dialogs.texts(), QStringList{box});
    QCOMPARE(rig.dialogs.shown()[0].icon, BoxIcon::Critical);
    // No request reached module 1 after the click, the box is critical and the result field stays
    // empty.
    for (const auto& h : rig.heard.mid(from))
        QVERIFY2(h.frame.id != 0x621, "a request went to the module");
    QVERIFY(rig.master().testPanel().view().result.isEmpty());
}

void CanOpenPanelTest::networkStartOfTheConnectionShowsInTheMasterState() {
    BusRig rig;
    QVERIFY(rig.open("S-Bus"));
    QCOMPARE(rig.master().panelState().masterState, QStringLiteral("not initialized"));
    // Setting the net operational shows in the master state, and releasing the master brings "not
    // initialized" back.
    QVERIFY(rig.master().g_setOperational(0, false));
    QCOMPARE(rig.master().panelState().masterState, QStringLiteral("Net is operational"));
    rig.master().g_releaseCanOpen(true);
    QCOMPARE(rig.master().panelState().masterState, QStringLiteral("not initialized"));
}

void CanOpenPanelTest::panelShownAgainStartsAsDesigned() {
    BusRig rig;
    QVERIFY(rig.open("S-Bus"));
    rig.modules.setModes(1, 1, sim::Mode::Application);
    rig.time.runFor(20);
    rig.master().show();
    CanOpenTestPanel& panel = rig.master().testPanel();
    // Fields and the result are changed before closing, so the checks after the second show()
    // prove the form was reset and not merely shown again.
    panel.setCylNo(QStringLiteral("1"));
    panel.cboSDO_Click(3);
    panel.cmdReadSDO_Click();
    panel.setHeartBeatTime(QStringLiteral("500"));
    QVERIFY(!panel.view().result.isEmpty());
    CanOpenPanelForm* form = rig.master().form();
    form->close();

    rig.master().show();
    // The same form object comes back, yet each field holds its designed value.
    QCOMPARE(rig.master().form(), form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->findChild<QLineEdit*>("txtIndex")->text(), QStringLiteral("1000"));
    QCOMPARE(form->findChild<QComboBox*>("cboSDO")->currentIndex(), 0);
    QCOMPARE(form->findChild<QLineEdit*>("txtResult")->text(), QString());
    QCOMPARE(form->findChild<QLabel*>("lblResult")->text(), QStringLiteral("Result:"));
    QCOMPARE(form->findChild<QLineEdit*>("txtHeartBeatTime")->text(), QString());
    // The master lived on: its button still offers the board information.
    QCOMPARE(form->findChild<QPushButton*>("cmdInitCOP")->text(),
             QStringLiteral("&Get Board Information"));
}

// The panel's clicks are the user's own: each failure is shown, also after the loss was told.
void CanOpenPanelTest::eachClickOnALostChannelSaysSo() {
    BusRig rig;
    LosableChannel channel(rig.bus);
    channel.install();
    QVERIFY(rig.open("S-Bus"));
    rig.modules.setModes(1, 1, sim::Mode::Application);
    rig.time.runFor(20);
    CanOpenTestPanel& panel = rig.master().testPanel();
    channel.lose();

    panel.cmdReadSDO_Click();
    panel.cmdReadSDO_Click();
    panel.setHeartBeatTime(QStringLiteral("1000"));
    panel.cmdSetHeartBeat_Click();

    const QStringList boxes = rig.dialogs.texts();
    // One box per click: a channel loss does not silence later clicks here.
    QCOMPARE(boxes.size(), 3);
    for (const QString& box : boxes)
        QVERIFY2(box.endsWith(QStringLiteral("CAN channel in-process bus was lost")),
                 qPrintable(box));
}

void CanOpenPanelTest::initButtonShowsBoardOrStartsTheNetwork() {
    {
        BusRig rig;
        QVERIFY(rig.open("S-Bus"));
        rig.master().testPanel().cmdInitCOP_Click();
        QCOMPARE(rig.dialogs.shown().size(), 1);
        QCOMPARE(rig.dialogs.shown()[0].icon, BoxIcon::Information);
        // The whole board box is compared, including its empty serial number.
        QCOMPARE(rig.dialogs.shown()[0].text, QStringLiteral("Information about used CAN board:\n\n"
                                                             "Hardware version:\t\t1.0\r\n"
                                                             "Firmware version:\t\t2.0\r\n"
                                                             "CANopen API version:\t2.0\r\n"
                                                             "Board segment (hex):\t0\r\n"
                                                             "Interrupt:\t\t0\r\n"
                                                             "Hardware name:\t\tin-process bus\r\n"
                                                             "Serial number:\t\t"));
    }
    {
        BusRig rig; // no board: the network start "succeeds"
        // Without a board, the network start counts as a success and the state becomes
        // operational.
        rig.master().setNoCan(true);
        rig.master().testPanel().cmdInitCOP_Click();
        QCOMPARE(rig.dialogs.texts(), QStringList{"this debug function has been disabled"});
        QCOMPARE(rig.dialogs.shown()[0].icon, BoxIcon::None);
        QCOMPARE(rig.master().panelState().masterState, QStringLiteral("Net is operational"));
    }
    {
        BusRig rig; // a bus that was never opened: the start fails and the master is released
        double version = 0;
        // Initialising on a bus that was never opened fails, so the later network start fails and
        // the master is released.
        QVERIFY(!rig.master().g_initialise(rig.log.target(), version, "S-Bus", true, 7));
        rig.master().testPanel().cmdInitCOP_Click();
        QCOMPARE(rig.dialogs.texts(),
                 (QStringList{"this debug function has been disabled",
                              "Set operational: CAN-Interface General Error\r\nNode: 0"}));
        // The failed start is still logged, and the init button falls back to its initialising
        // caption.
        QCOMPARE(rig.log.messages.last(), QStringLiteral("   Set net operational"));
        QCOMPARE(rig.master().panelState().initButtonCaption, QStringLiteral("Init CANInterface"));
    }
}

void CanOpenPanelTest::closingThePanelKeepsTheMaster() {
    BusRig rig;
    QVERIFY(rig.open("S-Bus"));
    rig.master().show();
    CanOpenPanelForm* form = rig.master().form();

    // Closing only hides the form: the master stays initialised, and show() returns the same form.
    form->close();
    QVERIFY(!form->isVisible());
    QVERIFY(rig.master().isInitialised());
    rig.master().show();
    QCOMPARE(rig.master().form(), form);

    // The reset button releases the master and updates the state label and the init caption at
    // once.
    QTest::mouseClick(form->findChild<QPushButton*>("cmdResetCOP"), Qt::LeftButton);
    QVERIFY(!rig.master().isInitialised());
    QCOMPARE(form->findChild<QLabel*>("lblMasterState")->text(), QStringLiteral("not initialized"));
    QCOMPARE(form->findChild<QPushButton*>("cmdInitCOP")->text(),
             QStringLiteral("Init CANInterface"));
}

// Without a window manager the panel has no close box: Escape closes it as the box would.
void CanOpenPanelTest::escapeClosesThePanelWithoutAWindowManager() {
    BusRig rig;
    QVERIFY(rig.open("S-Bus"));
    rig.master().show();
    CanOpenPanelForm* form = rig.master().form();
    QVERIFY(form->isVisible());

    // Escape sent to a field inside the form closes the whole panel, while the master stays
    // initialised and show() brings it back.
    QTest::keyClick(form->findChild<QLineEdit*>("txtIndex"), Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    QVERIFY(rig.master().isInitialised());
    rig.master().show();
    QVERIFY(form->isVisible());
}

QTEST_MAIN(CanOpenPanelTest)
#include "can_open_panel_test.moc"
