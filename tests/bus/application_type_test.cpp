// The application type from load files and, against the simulator, from the connected
// modules.
#include "bus/application_mode.h"
#include "bus_rig.h"
#include "core/globals.h"
#include "core/srecord_file.h"
#include "fake_main_window.h"
#include "sample_config.h"
#include "sim/info_block.h"
#include "support/recording_error_handler.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace pxu;
using namespace pxu::modApplicationMode;

// Tests file-based and bus-based application typing. The rows expect 0 for ZENT and for files
// without a code, 1 for DORN, 2 for LORX, 3 for other bootloader ids, 4 for no module, 6 in KEV
// mode and 7 in TOQ mode.
class ApplicationTypeTest : public QObject {
    Q_OBJECT
private slots:
    void fileTypeIsFirstCodeFound_data();
    void fileTypeIsFirstCodeFound();
    void fileTypeOfModuleTypes();
    void startAddressFromSecondLine_data();
    void startAddressFromSecondLine();
    void connectionTypeFromFirstModuleAnswering_data();
    void connectionTypeFromFirstModuleAnswering();
    void bootloaderOnlyModulesGiveTheirApplicationId_data();
    void bootloaderOnlyModulesGiveTheirApplicationId();
    void nobodyAnsweringGivesNoModule();
    void mBusAsksOnlyModuleZero();
    void typesWithoutBusAccess();

private:
    QString write(const QString& name, const QByteArray& text);
    QTemporaryDir m_dir;
};

// If the file cannot be opened, nothing is written but the path is still returned, so the check
// under test then sees a missing file.
QString ApplicationTypeTest::write(const QString& name, const QByteArray& text) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

void ApplicationTypeTest::fileTypeIsFirstCodeFound_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("type");
    const QByteArray filler(300, '\x5A');
    QTest::newRow("ZENT-6183") << filler + "xxZENT-6183 V1" + filler << 0;
    QTest::newRow("ZENT without its number") << filler + "ZENT V1" << 0;
    QTest::newRow("LORX only") << filler + "LORX" + filler << 2;
    // Position does not decide the type: DORN after LORX gives 1, and ZENT-6183 after DORN gives
    // 0. The rows expect ZENT-6183 to win over DORN, and DORN over LORX.
    QTest::newRow("DORN and LORX") << "LORX" + filler + "DORN" << 1;
    QTest::newRow("ZENT-6183 before DORN") << "DORN" + filler + "ZENT-6183" << 0;
    QTest::newRow("across a record boundary") << QByteArray(30, '\0') + "DORN" << 1;
    QTest::newRow("no code") << filler << 0;
}

void ApplicationTypeTest::fileTypeIsFirstCodeFound() {
    QFETCH(QByteArray, image);
    QFETCH(int, type);
    const QString path = m_dir.filePath(QStringLiteral("PXU_APPL.S19"));
    // The image is written as S-records at 0x30000, so the check reads it back through the S19
    // reader. A clean read must leave problem empty.
    QVERIFY(g_binToSRec(image, 0x30000, QStringLiteral("S28"), path));
    QString problem;
    QCOMPARE(g_checkAppFileType(path, &problem), type);
    QVERIFY(problem.isEmpty());
}

void ApplicationTypeTest::fileTypeOfModuleTypes() {
    const QString missing = m_dir.filePath(QStringLiteral("missing.S19"));
    QString problem;
    QCOMPARE(g_checkAppFileType(missing, &problem), 0);
    // A missing file falls back to 0 and gives the reason in problem.
    QVERIFY(problem.startsWith(QStringLiteral("cannot be opened")));
    // A text file is no load file: it counts as ZENT, and says why.
    problem.clear();
    QCOMPARE(g_checkAppFileType(write(QStringLiteral("notes.S19"), "DORN notes\n"), &problem), 0);
    QCOMPARE(problem, QStringLiteral("line 1: 'S' expected at column 1, found character 0x44"));
    // The mode flags are global, so each is set for one check and cleared again to keep later
    // tests at the default. With a mode set, even a missing file gives that mode's type.
    g_KEVMode = true;
    QCOMPARE(g_checkAppFileType(missing), 6);
    g_KEVMode = false;
    g_TOQMode = true;
    QCOMPARE(g_checkAppFileType(missing), 7);
    g_TOQMode = false;
}

void ApplicationTypeTest::startAddressFromSecondLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("address");
    // The address comes from the S2 record's three address bytes: 030000 gives 0x30000 and 100000
    // gives 0x100000. Only the second line counts. A file too short, an S1 record or a non-hex
    // field gives 0.
    QTest::newRow("S2 record at 0x30000")
        << QByteArray("S00600004844521B\r\nS2140300000000000000000000000000000000E8\r\n")
        << 0x30000;
    QTest::newRow("S2 record at 0x100000")
        << QByteArray("S0030000FC\nS2081000000102030400\nS804000000FB\n") << 0x100000;
    QTest::newRow("one line only") << QByteArray("S0030000FC\n") << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("S1 record") << QByteArray("S0030000FC\nS1070300010203F1\n") << 0;
    QTest::newRow("address field not hexadecimal") << QByteArray("S0030000FC\nS214 30000\n") << 0;
}

void ApplicationTypeTest::startAddressFromSecondLine() {
    QFETCH(QByteArray, text);
    QFETCH(int, address);
    test::RecordingErrorHandler errors;
    QCOMPARE(g_getApplStartAddr(write(QStringLiteral("APPL.S19"), text)), address);
    // Bad input gives 0 without an error report. The missing file is read after that count was
    // taken.
    QCOMPARE(errors.reports().size(), 0);
    QCOMPARE(g_getApplStartAddr(m_dir.filePath(QStringLiteral("missing.S19"))), 0);
}

void ApplicationTypeTest::connectionTypeFromFirstModuleAnswering_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("ZENT-6183 and more") << QByteArray("ZENT-6183 PXU-20 V2") << 0;
    QTest::newRow("ZENT alone") << QByteArray("ZENT") << 0;
    QTest::newRow("DORN") << QByteArray("DORN PXU-20") << 1;
    QTest::newRow("LORX") << QByteArray("LORX PXU-20") << 2;
    // The name must begin with the code and match its case, so DORN after other text and
    // lower-case dorn both give 0.
    QTest::newRow("DORN after other text") << QByteArray("PXU-20 DORN") << 0;
    QTest::newRow("lower case") << QByteArray("dorn") << 0;
}

void ApplicationTypeTest::connectionTypeFromFirstModuleAnswering() {
    QFETCH(QByteArray, name);
    QFETCH(int, type);
    test::BusRig rig;
    test::SampleConfig config;
    // Modules 0 and 1 are off: module 2 answers first; module 3 is never asked.
    rig.modules.module(2).config().deviceName = name;
    rig.modules.module(3).config().deviceName = "LORX";
    rig.modules.setModes(2, 3, sim::Mode::Application);
    QVERIFY(config.ok() && rig.open(QStringLiteral("S-Bus")));
    QCOMPARE(g_checkAppConnectionType(), type);
    QCOMPARE(rig.framesOn(0x600 + 0x23).size(), 0);
}

void ApplicationTypeTest::bootloaderOnlyModulesGiveTheirApplicationId_data() {
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<int>("type");
    QTest::newRow("DORN padded with zeros") << QByteArray("DORN") << 1;
    QTest::newRow("LORX") << QByteArray("LORX") << 2;
    QTest::newRow("ZENT") << QByteArray("ZENT") << 0;
    QTest::newRow("other text") << QByteArray("APPL_V01") << 3;
}

void ApplicationTypeTest::bootloaderOnlyModulesGiveTheirApplicationId() {
    QFETCH(QByteArray, id);
    QFETCH(int, type);
    test::BusRig rig;
    test::SampleConfig config;
    const QByteArray image(100, 'a');
    // Only module 1 carries an info block in section 6, so in bootloader mode its id alone
    // decides, e.g. other text gives 3.
    rig.modules.module(1).setSection(
        6, sim::makeInfoBlock(6, {id, 1, "Jan 05 2026", 0x30000}, image), image);
    rig.modules.setModes(1, 2, sim::Mode::Bootloader);
    QVERIFY(config.ok() && rig.open(QStringLiteral("S-Bus")));
    QCOMPARE(g_checkAppConnectionType(), type);
}

void ApplicationTypeTest::nobodyAnsweringGivesNoModule() {
    test::BusRig rig;
    test::SampleConfig config;
    QVERIFY(config.ok() && rig.open(QStringLiteral("S-Bus")));
    QCOMPARE(g_checkAppConnectionType(), 4);
    QVERIFY(rig.dialogs.shown().isEmpty()); // the reads are quiet
}

void ApplicationTypeTest::mBusAsksOnlyModuleZero() {
    test::BusRig rig(sim::BusKind::MBus, 125);
    test::SampleConfig config;
    test::FakeMainWindow window;
    // Modules 1 to 6 run their application, yet 4 comes back, because on M-Bus only module 0 is
    // asked.
    rig.modules.setModes(1, 6, sim::Mode::Application);
    QVERIFY(config.ok() && rig.open(QStringLiteral("M-Bus")));
    QCOMPARE(g_checkAppConnectionType(), 4);
    // With the spare there, its name is checked as well: #03 is not the spare.
    rig.modules.module(0).config().deviceName = "DORN PXU-20 #03";
    rig.modules.module(0).setMode(sim::Mode::Application);
    // runFor lets the simulated module 0 come up before the second check. The type then reads 1,
    // and the window saw exactly one log-off, with true.
    rig.time.runFor(10);
    QCOMPARE(g_checkAppConnectionType(), 1);
    QCOMPARE(window.logOffs, QList<bool>{true});
}

void ApplicationTypeTest::typesWithoutBusAccess() {
    test::BusRig rig;
    test::SampleConfig config;
    rig.modules.setModes(0, 0, sim::Mode::Application);
    QVERIFY(config.ok() && rig.open(QStringLiteral("S-Bus")));
    // heard is sampled after opening, so only frames sent by the checks below count. The final
    // compare shows that none were sent.
    const qsizetype heard = rig.heard.size();
    g_KEVMode = true;
    QCOMPARE(g_checkAppConnectionType(), 6);
    g_KEVMode = false;
    g_TOQMode = true;
    QCOMPARE(g_checkAppConnectionType(), 7);
    // With no CAN, 4 comes back even in TOQ mode, and again once TOQ mode is off.
    rig.master().setNoCan(true);
    QCOMPARE(g_checkAppConnectionType(), 4);
    g_TOQMode = false;
    QCOMPARE(g_checkAppConnectionType(), 4);
    rig.time.runFor(10);
    QCOMPARE(rig.heard.size(), heard);
}

QTEST_MAIN(ApplicationTypeTest)
#include "application_type_test.moc"
