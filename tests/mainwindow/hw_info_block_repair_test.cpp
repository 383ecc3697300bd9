// The hardware-info-block repair against the simulator: a module's block read, checked,
// rebuilt from its template, written and read back; the module's mode looked after.
#include "mainwindow/form_widgets.h"
#include "mainwindow/hw_info_block_fields.h"
#include "mainwindow/hw_info_block_repair.h"
#include "mainwindow/hw_info_block_repair_form.h"
#include "platform/clock/clock_timer.h"
#include "support/disk_steps.h"
#include "support/losable_channel.h"
#include "support/screenshot.h"
#include "tools_rig.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

// Colours are held with red in the lowest byte: kLightRed 0x8080FF is drawn as QColor(0xFF, 0x80,
// 0x80), as stuckStatusEndsTheWaitAfterFifteenSeconds checks; kLightGreen's two outer bytes are
// equal, so its byte order does not show.
constexpr int kLightGreen = 0x80FF80;
constexpr int kLightRed = 0x8080FF;
// Every refused or failed repair adds this log line: bad input, an old bootloader, a stuck loading
// status, a channel lost during the repair and Cancel at the question.
const QString kFailed = QStringLiteral("   InfoBlock repair failed!");

// The parent folder is made first, so a template can go into a folder that does not exist yet. The
// result is true only when the file opened and every byte went out; a short write counts as
// failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The repair window beside a main window and the S-Bus; the working folder and the
// template folder beside it in a folder of their own.
struct RepairRig : ToolsRig {
    // g_workDir is the global the repair window starts from. It points at "work" inside the
    // temporary root, so the templates folder is a sibling of the working folder and not inside
    // it.
    RepairRig() {
        g_workDir = m_root.filePath(QStringLiteral("work"));
        QDir().mkpath(g_workDir);
    }

    // This is the folder the window must find. Two tests put a decoy "PXU_Templates" inside
    // g_workDir to prove that one is not used.
    QString templates() const { return m_root.filePath(QStringLiteral("PXU_Templates")); }
    // A template as the modules' blocks are made, with a pattern in its spare bytes.
    QByteArray addTemplate(const QString& version) {
        // The version text is read as a number, so "07" gives hardware version 7 while the file
        // name keeps "07". Week and year "00" and serial 0 are the fields a repair overwrites.
        sim::HardwareInfo info;
        info.hardwareVersion = quint32(version.toInt());
        info.week = info.year = "00";
        info.serial = 0;
        QByteArray bytes = sim::makeHardwareInfoBlock(info);
        // Bytes 32 to 299 get a pattern tied to the version. For "07", byte 32 is char(32 * 13 +
        // 7) = char(423), which keeps 167 (0xA7). The pattern lets a test tell the template's
        // spare bytes from the module's own in a repaired block.
        for (int i = 32; i < 300; ++i)
            bytes[i] = char(i * 13 + version.toInt());
        // The window lists files named "HWInfoBlockVersion" + version + ".bin"; a ".txt" file with
        // the same stem is left out of the list.
        writeFile(
            QDir(templates())
                .filePath(QStringLiteral("HWInfoBlockVersion") + version + QStringLiteral(".bin")),
            bytes);
        // The bytes are returned so a test can compare the stored block with the template byte for
        // byte.
        return bytes;
    }
    // Replaces the module's hardware block in section 1 with one of the given version and serial,
    // leaving the section's image empty. A version without a template, or serial 0xFFFFFFFF, sets
    // up the refusal and no-serial cases.
    void setHardware(int module, quint32 version, quint32 serial) {
        sim::HardwareInfo info;
        info.hardwareVersion = version;
        info.serial = serial;
        this->module(module).setSection(1, sim::makeHardwareInfoBlock(info), {});
    }
    // Reads the block as the simulated module holds it, bypassing the window, so a check sees what
    // was written rather than what the window shows.
    QByteArray storedBlock(int module) { return this->module(module).section(1).infoBlock; }

    // Every test drives the window through this accessor; after Exit or a close it reports
    // loaded() false and can be shown again.
    HwInfoBlockRepair& repair() { return frmHWInfoBlockRepair(); }
    // Shows the window and chooses the module.
    void choose(int module) {
        // The window is shown only when it is not loaded, so a second choice reuses the open
        // window and its state.
        if (!repair().loaded())
            repair().g_show();
        // GotFocus comes before Click, as when a user enters the box. Entering rebuilds the module
        // list, so the index below is looked up in the list as it stands afterwards; "---" is
        // entry 0, so module 3 in {"---", "3"} is index 1.
        repair().cmbModuleNum_GotFocus();
        repair().cmbModuleNum_Click(
            int(repair().view().moduleItems.indexOf(QString::number(module))));
    }
    // The texts of all message boxes shown so far, in order, including the question asked before a
    // write.
    QStringList boxes() const { return bus.dialogs.texts(); }
    // The text goes in as typed; the window pads and checks it, e.g. week "5" is stored as "05".
    void setInputs(const QString& serial, const QString& week, const QString& year) {
        repair().setSerial(serial);
        repair().setWeek(week);
        repair().setYear(year);
    }

private:
    // Holds both the working folder and the template folder; QTemporaryDir removes them with the
    // rig, so no template outlives a test.
    QTemporaryDir m_root;
};

// The serial box as it is drawn: its back colour, and the contrast of its text on it.
struct SerialLook {
    // The base colour the box draws behind its text.
    QColor back;
    // The contrastRatio of the text colour on back, held against kReadable.
    double contrast;
};
// A disabled box is drawn with the Disabled colour group, so that group is read here. Reading the
// Active group would check colours the user never sees once a success disables the box.
SerialLook serialLook(const HwInfoBlockRepairForm& form) {
    const QLineEdit& box = *form.txtHWSerial;
    const QPalette::ColorGroup group = box.isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor back = box.palette().color(group, QPalette::Base);
    return {back, contrastRatio(box.palette().color(group, QPalette::Text), back)};
}
// What readability guidelines ask of normal text.
constexpr double kReadable = 4.5;

// Starts zero-initialised, then every entry is set. This is the state after a read, or after a
// failed or refused repair, when the user may try again.
std::array<bool, int(RepairControl::count)> allEnabled() {
    std::array<bool, int(RepairControl::count)> all{};
    all.fill(true);
    return all;
}

// The state before any module is chosen: only the module box and Exit can be used.
std::array<bool, int(RepairControl::count)> onlyModuleAndExit() {
    std::array<bool, int(RepairControl::count)> some{};
    some[int(RepairControl::cmbModuleNum)] = true;
    some[int(RepairControl::cmdExit)] = true;
    return some;
}

} // namespace

// QtTest calls init and cleanup around each test function and each row of a _data table, so
// resetProgramState runs before and after every case. Each Foo_data slot supplies the rows that
// Foo then runs once per row.
class HwInfoBlockRepairTest : public QObject {
    Q_OBJECT
private slots:
    void init() { resetProgramState(); }
    void cleanup() { resetProgramState(); }
    void showListsTheTemplatesBesideTheWorkingFolder();
    void withoutTemplatesOnlyTheError();
    void repairIsWrittenAndReadBack();
    void windowOpenedAgainStartsAsDesigned();
    void stuckStatusEndsTheWaitAfterFifteenSeconds_data();
    void stuckStatusEndsTheWaitAfterFifteenSeconds();
    void lostChannelStopsTheRepair_data();
    void lostChannelStopsTheRepair();
    void oldBootloaderRefusesTheRepair_data();
    void oldBootloaderRefusesTheRepair();
    void inputChecks_data();
    void inputChecks();
    void versionWithoutTemplateIsListedAndRefused();
    void blockWithoutSerialSkipsTheQuestionAndCanBeSaved();
    void modulesGoBackWhenAnotherIsChosenOrTheWindowCloses();
    void moduleListIsMadeAnewWhenTheBoxIsEntered();
    void focusGivenBackKeepsTheChosenModuleShown_data();
    void focusGivenBackKeepsTheChosenModuleShown();
    void shutDownStartsTheHeldModuleBeforeTheLogOff();
};

// The templates are added out of order and listed sorted after "---". The ".txt" name and the "99"
// file inside g_workDir stay out of the list. The trailing slash added to g_workDir must still
// lead to the sibling folder, as the templateDir check shows.
void HwInfoBlockRepairTest::showListsTheTemplatesBesideTheWorkingFolder() {
    RepairRig rig;
    for (const char* v : {"10", "07", "03"})
        rig.addTemplate(QString::fromLatin1(v));
    writeFile(QDir(rig.templates()).filePath(QStringLiteral("HWInfoBlockVersion05.txt")), "x");
    writeFile(QDir(g_workDir).filePath(QStringLiteral("PXU_Templates/HWInfoBlockVersion99.bin")),
              QByteArray(312, '\0'));
    g_workDir += QLatin1Char('/');
    QVERIFY(rig.connect({0, 3}));

    rig.repair().g_show();
    const HwInfoBlockRepairView& view = rig.repair().view();
    QVERIFY(rig.repair().loaded());
    QCOMPARE(QDir(rig.repair().templateDir()), QDir(rig.templates()));
    QCOMPARE(view.versionItems, (QStringList{"---", "03", "07", "10"}));
    // Connecting modules 0 and 3 gives this list, with no module chosen yet.
    QCOMPARE(view.moduleItems, (QStringList{"---", "0", "3"}));
    QCOMPARE(view.moduleIndex, -1);
    QCOMPARE(view.enabled, onlyModuleAndExit());
    QVERIFY(!view.createFileVisible);
    QVERIFY(rig.boxes().isEmpty());
    QVERIFY(rig.repair().form() && rig.repair().form()->isVisible());
    QCOMPARE(rig.repair().form()->windowTitle(), QStringLiteral("Repair HW InfoBlock"));
}

// The only template sits inside the working folder, leaving the sibling folder empty. The menu
// then shows a single ERROR box and never creates the window.
void HwInfoBlockRepairTest::withoutTemplatesOnlyTheError() {
    RepairRig rig;
    writeFile(QDir(g_workDir).filePath(QStringLiteral("PXU_Templates/HWInfoBlockVersion07.bin")),
              QByteArray(312, '\0'));
    rig.window.mnuRepairHWInfoBlock_Click();
    QCOMPARE(rig.boxes(), QStringList{"Error: No HW info block data files available."});
    QCOMPARE(rig.bus.dialogs.shown().first().title, QStringLiteral("ERROR"));
    QVERIFY(!rig.repair().loaded());
    QVERIFY(!rig.repair().form());
}

void HwInfoBlockRepairTest::repairIsWrittenAndReadBack() {
    RepairRig rig;
    const QByteArray templateBlock = rig.addTemplate(QStringLiteral("07"));
    rig.addTemplate(QStringLiteral("03"));
    // Programming takes 300'000 on the module's clock, so the window has to wait for the loading
    // status instead of finding it done at once.
    rig.module(3).config().hardwareBlockProgrammingUs = 300'000;
    QVERIFY(rig.connect({3}));
    // A red lamp from an earlier download does not keep the module in its bootloader.
    rig.window.setLamp(3, true, kColourRed);

    // Choosing the module stops its application and reads its block, so the fields show what the
    // module held before the repair.
    rig.choose(3);
    const HwInfoBlockRepairView& view = rig.repair().view();
    QCOMPARE(rig.state(3), int(moduleBootloaderRunning));
    QCOMPARE(view.serial, QStringLiteral("1003"));
    QCOMPARE(view.week, QStringLiteral("05"));
    QCOMPARE(view.year, QStringLiteral("2026"));
    QCOMPARE(view.versionItems.value(view.versionIndex), QStringLiteral("07"));
    QCOMPARE(view.enabled, allEnabled());
    QCOMPARE(view.serialColour, 0xFFFFFF);
    QVERIFY(!rig.window.lock().operationMode());
    QVERIFY(!saveScreenshot(*rig.repair().form(), QStringLiteral("hw_info_block_repair_read"))
                 .isEmpty());

    // Week "5" and year "2010" become the four characters "0510" at bytes 16 to 19. Serial 4711
    // becomes a big-endian word at byte 20, and version 7 goes at byte 12.
    rig.setInputs(QStringLiteral("4711"), QStringLiteral("5"), QStringLiteral("2010"));
    rig.bus.dialogs.answer(BoxAnswer::Ok);
    const qsizetype logFrom = rig.window.messages().count();
    rig.repair().cmdDownload_Click();

    QCOMPARE(rig.boxes(), QStringList{"Do you want do download the info block?"});
    QCOMPARE(rig.bus.dialogs.shown().first().buttons, BoxButtons::OkCancel);
    QCOMPARE(rig.bus.dialogs.shown().first().defaultButton, 1);
    // Only bytes 12 to 23 come from the inputs. Bytes 0 to 11 and 24 to 307 are the template's,
    // which addTemplate's version pattern makes visible, and the checksum must still be valid.
    const QByteArray stored = rig.storedBlock(3);
    QVERIFY(sim::infoBlockChecksumValid(stored));
    QCOMPARE(sim::readBe32(stored, 12), 7u);
    QCOMPARE(stored.mid(16, 4), QByteArray("0510"));
    QCOMPARE(sim::readBe32(stored, 20), 4711u);
    QCOMPARE(stored.left(12), templateBlock.left(12));
    QCOMPARE(stored.mid(24, 284), templateBlock.mid(24, 284));
    QCOMPARE(view.week, QStringLiteral("05"));
    // After a success only Exit stays usable, and the serial box turns light green.
    QCOMPARE(view.serialColour, kLightGreen);
    std::array<bool, int(RepairControl::count)> exitOnly{};
    exitOnly[int(RepairControl::cmdExit)] = true;
    QCOMPARE(view.enabled, exitOnly);
    // Eight new lines: a separator of 82 dashes followed by a space, six steps, and a closing
    // separator. The log says "already in bootloader" because the choice put the module there.
    const QStringList log = rig.window.messages().lines().mid(logFrom);
    QCOMPARE(log.size(), 8);
    QVERIFY(log[0].startsWith(QString(82, QLatin1Char('-')) + QLatin1Char(' ')));
    QCOMPARE(log.mid(1, 6), (QStringList{"   Repairing Infoblock of PXU 3", "   Start bootloader",
                                         "      All selected modules are already in bootloader",
                                         "   Start application", "      PXU 3: ok",
                                         "   InfoBlock repaired successfully!"}));
    QVERIFY(log[7].startsWith(QString(82, QLatin1Char('-')) + QLatin1Char(' ')));
    // After a successful write the window starts the application itself and unlocks the main
    // window.
    QCOMPARE(rig.state(3), int(moduleApplicationRunning));
    QVERIFY(!rig.window.lock().operationMode());
    // The disabled box keeps the green of the success, its number readable on it.
    QVERIFY(!rig.repair().form()->txtHWSerial->isEnabled());
    const SerialLook done = serialLook(*rig.repair().form());
    QCOMPARE(done.back, QColor(0x80, 0xFF, 0x80));
    QVERIFY2(done.contrast >= kReadable, qPrintable(QString::number(done.contrast)));
    QVERIFY(!saveScreenshot(*rig.repair().form(), QStringLiteral("hw_info_block_repair_done"))
                 .isEmpty());

    // Read back through a fresh window.
    rig.repair().cmdExit_Click();
    // Exit starts the module's application again. Choosing again makes a fresh read, which must
    // equal the stored block and show the new serial, week and year.
    rig.choose(3);
    QCOMPARE(rig.repair().infoBlock(), stored);
    QCOMPARE(view.serial, QStringLiteral("4711"));
    QCOMPARE(view.week, QStringLiteral("05"));
    QCOMPARE(view.year, QStringLiteral("2010"));
    rig.repair().cmdExit_Click();
    QCOMPARE(rig.state(3), int(moduleApplicationRunning));
}

// A second opening must not carry anything over from the first repair. The fields go back to
// "---", "01" and "1980", the serial box to white, no module and version "---", and the block to
// an empty padded one.
void HwInfoBlockRepairTest::windowOpenedAgainStartsAsDesigned() {
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    QVERIFY(rig.connect({3}));
    rig.choose(3);
    rig.setInputs(QStringLiteral("4711"), QStringLiteral("5"), QStringLiteral("2010"));
    rig.bus.dialogs.answer(BoxAnswer::Ok);
    rig.repair().cmdDownload_Click();
    QCOMPARE(rig.repair().view().serialColour, kLightGreen);
    rig.repair().cmdExit_Click();

    rig.window.mnuRepairHWInfoBlock_Click();
    const HwInfoBlockRepairView& view = rig.repair().view();
    QCOMPARE(view.serial, QStringLiteral("---"));
    QCOMPARE(view.week, QStringLiteral("01"));
    QCOMPARE(view.year, QStringLiteral("1980"));
    QCOMPARE(view.serialColour, 0xFFFFFF);
    QCOMPARE(view.moduleIndex, -1);
    QCOMPARE(view.versionIndex, 0);
    QCOMPARE(view.enabled, onlyModuleAndExit());
    QCOMPARE(rig.repair().infoBlock(), paddedHwInfoBlock({}));
    HwInfoBlockRepairForm* form = rig.repair().form();
    QVERIFY(form && form->isVisible());
    QVERIFY(form->cmbModuleNum->isEnabled());
    QCOMPARE(form->txtHWSerial->text(), QStringLiteral("---"));
    QCOMPARE(serialLook(*form).back, QColor(Qt::white));
    // QTRY_COMPARE polls while the event loop runs, because the new window becomes active through
    // an event and not at once.
    QTRY_COMPARE(QApplication::activeWindow(), form);

    // It works again: the next module is read and repaired.
    rig.choose(3);
    // The fresh window still reads and repairs; the module shows the serial written before.
    QCOMPARE(view.serial, QStringLiteral("4711"));
    QCOMPARE(view.enabled, allEnabled());
}

// One row gives up with Exit; the other clears the fault and downloads again.
void HwInfoBlockRepairTest::stuckStatusEndsTheWaitAfterFifteenSeconds_data() {
    QTest::addColumn<bool>("tryAgain");
    QTest::newRow("then Exit") << false;
    QTest::newRow("then a try that succeeds") << true;
}

void HwInfoBlockRepairTest::stuckStatusEndsTheWaitAfterFifteenSeconds() {
    QFETCH(bool, tryAgain);
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    // The statusStuck fault is what the window must outwait. The download returns only after 15 to
    // 16 s and reports a loading status failure.
    rig.module(3).config().hardwareBlockProgrammingUs = 100'000;
    rig.module(3).faults().statusStuck = true;
    QVERIFY(rig.connect({3}));
    rig.choose(3);
    rig.setInputs(QStringLiteral("4711"), QStringLiteral("10"), QStringLiteral("2010"));
    rig.bus.dialogs.answer(BoxAnswer::Ok);

    // Meanwhile the window's timers run and the main window stays locked.
    int ticks = 0;
    // A 100 ms timer counts ticks during the wait. About 150 are due in 15 s, and more than 100
    // shows the window kept the event loop running instead of blocking it.
    ClockTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &ClockTimer::timeout, [&] { ++ticks; });
    timer.start();
    // The optional stays empty unless the callback fired, so the comparison below also proves it
    // ran during the wait.
    std::optional<int> lockDuringWait;
    // Samples the lock partway through the wait: the main window must be locked to
    // lockModuleOverview then, and unlocked once the download returns.
    rig.bus.time.callAfter(8'000'000, [&] { lockDuringWait = rig.window.lock().operationMode(); });
    const qint64 start = rig.bus.time.nowMs();
    rig.repair().cmdDownload_Click();
    const qint64 waited = rig.bus.time.nowMs() - start;

    QVERIFY2(waited >= 15000 && waited < 16000, qPrintable(QString::number(waited)));
    QCOMPARE(lockDuringWait, std::optional<int>(lockModuleOverview));
    QVERIFY(ticks > 100);
    QCOMPARE(rig.boxes(), (QStringList{"Do you want do download the info block?",
                                       "Info block download failed: Loading Status Failure."}));
    QVERIFY(rig.window.messages().lines().contains(kFailed));
    // A failure turns the serial box light red and enables every control for another try; the red
    // must still meet the contrast limit.
    QCOMPARE(rig.repair().view().serialColour, kLightRed);
    QCOMPARE(rig.repair().view().enabled, allEnabled());
    const SerialLook failed = serialLook(*rig.repair().form());
    QCOMPARE(failed.back, QColor(0xFF, 0x80, 0x80));
    QVERIFY2(failed.contrast >= kReadable, qPrintable(QString::number(failed.contrast)));
    QVERIFY(!rig.window.lock().operationMode());
    if (tryAgain) {
        // Without choosing the module anew: it ran its application and its block is sound.
        rig.module(3).faults().statusStuck = false;
        // Ok answers the question again. This time the write succeeds, the checksum holds and the
        // application runs.
        rig.bus.dialogs.answer(BoxAnswer::Ok);
        rig.repair().cmdDownload_Click();
        QCOMPARE(rig.repair().view().serialColour, kLightGreen);
        QVERIFY(sim::infoBlockChecksumValid(rig.storedBlock(3)));
        QCOMPARE(rig.state(3), int(moduleApplicationRunning));
        return;
    }
    // A block that may be broken keeps its module in the bootloader, even after Exit; the
    // list says so and what to do.
    QCOMPARE(rig.window.messages().lines().last(),
             leftInBootloaderLine(QStringLiteral("PXU 3"),
                                  QStringLiteral("Repair its info block again before its "
                                                 "application is started (Module Control, "
                                                 "Start Application).")));
    // Neither Exit nor a further second may start the application: the block may be broken, so the
    // module stays in its bootloader.
    rig.repair().cmdExit_Click();
    rig.bus.time.runFor(1000);
    QCOMPARE(rig.state(3), int(moduleBootloaderRunning));
}

// Rows starting with "choice" lose the channel around choosing a module. The others lose it around
// Download, after a choice made on a healthy channel.
void HwInfoBlockRepairTest::lostChannelStopsTheRepair_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("before the module is chosen") << "choice";
    QTest::newRow("as the chosen module's bootloader starts") << "choice: bootloader";
    QTest::newRow("as the chosen module's block is read") << "choice: read";
    QTest::newRow("before the repair") << "repair";
    QTest::newRow("as the block is programmed") << "repair: programmed";
}

// Nothing a lost channel did not read is taken for the module's answer: no wrong version,
// no loading status, no wait.
void HwInfoBlockRepairTest::lostChannelStopsTheRepair() {
    QFETCH(QString, when);
    // Every box and log line about the lost channel must carry this text.
    const QString lost = QStringLiteral("CAN channel in-process bus was lost");
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    rig.module(3).config().hardwareBlockProgrammingUs = 300'000;
    // Sits on the bus so the test can drop the channel at a chosen frame.
    LosableChannel channel(rig.bus.bus);
    channel.install();
    QVERIFY(rig.connect({3}));
    const bool choice = when.startsWith(QLatin1String("choice"));
    if (!choice) {
        rig.choose(3);
        rig.setInputs(QStringLiteral("4711"), QStringLiteral("5"), QStringLiteral("2010"));
        rig.bus.dialogs.answer(BoxAnswer::Ok);
    }
    // Watches every frame on the bus. The first matching frame with an identifier from 0x600 to
    // 0x67F drops the channel, and the lost() check stops later matches from dropping it again.
    const auto loseOn = [&](auto match) {
        rig.bus.bus.attach([&channel, match](const can::CanFrame& f) {
            if ((f.id & 0xF80) == 0x600 && match(f) && !channel.lost())
                channel.lose();
        });
    };
    // The client command specifier is the top three bits of the first byte. 0x40 >> 5 gives 2, an
    // initiate upload, and 0xA0 >> 5 gives 5, a block upload, as CANopen SDO defines them.
    const auto upload = [](const can::CanFrame& f) {
        const int ccs = f.data[0] >> 5;
        return ccs == 2 || ccs == 5;
    };
    if (when == QLatin1String("repair: programmed")) {
        // The first loading status asked (an upload, expedited or block) after the block
        // went out.
        loseOn([&](const can::CanFrame& f) {
            // Bytes 1 and 2 are the object index, low byte first, so this matches an upload of
            // index 0x5FFF. The read case below matches one of 0x5FFE.
            return upload(f) && f.data[1] == 0xFF && f.data[2] == 0x5F;
        });
    } else if (when == QLatin1String("choice: bootloader")) {
        // Matches any command on index 0x1F51, whatever its specifier.
        loseOn([](const can::CanFrame& f) { return f.data[1] == 0x51 && f.data[2] == 0x1F; });
    } else if (when == QLatin1String("choice: read")) {
        loseOn([&](const can::CanFrame& f) {
            return upload(f) && f.data[1] == 0xFE && f.data[2] == 0x5F;
        });
    } else {
        // "choice" and "repair" lose the channel before anything is sent: the first before the
        // module is chosen, the second before Download.
        channel.lose();
    }
    const qsizetype logFrom = rig.window.messages().count();
    const qint64 start = rig.bus.time.nowMs();

    if (choice)
        rig.choose(3);
    else
        rig.repair().cmdDownload_Click();

    // The match must really have fired, and the window must give up within a second instead of
    // waiting out its timeouts.
    QVERIFY(channel.lost());
    QVERIFY2(rig.bus.time.nowMs() - start < 1000,
             qPrintable(QString::number(rig.bus.time.nowMs() - start)));
    // With the question before the write removed, exactly one box must remain, and it must name
    // the lost channel.
    QStringList boxes = rig.boxes();
    boxes.removeAll(QStringLiteral("Do you want do download the info block?"));
    QVERIFY2(boxes.size() == 1 && boxes.first().contains(lost), qPrintable(boxes.join(u'|')));
    const QStringList log = rig.window.messages().lines().mid(logFrom);
    QVERIFY2(log.contains(QStringLiteral("   Repair stopped: ") + lost + u'.'),
             qPrintable(log.join(u'\n')));
    if (choice) {
        // Nothing read, nothing to repair.
        QVERIFY(!rig.repair().view().enabledOf(RepairControl::cmdDownload));
    } else {
        // A stop during the repair counts as a failed repair and turns the serial box red.
        QVERIFY(log.contains(kFailed));
        QCOMPARE(rig.repair().view().serialColour, kLightRed);
    }
    // Exit cannot start the application again where the window stopped it, and says so; a
    // module whose block write failed stays in its bootloader anyway, one chosen on a lost
    // channel was never stopped.
    const qsizetype exitFrom = rig.window.messages().count();
    rig.repair().cmdExit_Click();
    const QStringList exitLog = rig.window.messages().lines().mid(exitFrom);
    const QString stays = QStringLiteral("   Start application of PXU 3 stopped: ") + lost + u'.';
    // The "stopped" line is expected in every case except two. Under "repair: programmed" the
    // module stays in its bootloader anyway, and under "choice" it was never stopped.
    QCOMPARE(exitLog.contains(stays),
             when != QLatin1String("repair: programmed") && when != QLatin1String("choice"));
    // No start may report ok on a lost channel.
    QVERIFY(exitLog.filter(QStringLiteral(": ok")).isEmpty());
}

// "3.09" is just below the 3.10 the box asks for. "v3" cannot be read as a version at all and is
// refused the same way.
void HwInfoBlockRepairTest::oldBootloaderRefusesTheRepair_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::newRow("3.09") << QByteArray("3.09");
    QTest::newRow("unreadable") << QByteArray("v3");
}

void HwInfoBlockRepairTest::oldBootloaderRefusesTheRepair() {
    QFETCH(QByteArray, version);
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    rig.module(3).config().bootloaderVersion = version;
    QVERIFY(rig.connect({3}));
    rig.choose(3);
    const QByteArray before = rig.storedBlock(3);
    // These inputs would fail the input checks, yet the only box is the bootloader one. So the
    // version check comes before the inputs are looked at.
    rig.setInputs(QStringLiteral("---"), QStringLiteral("0"), QStringLiteral("1980"));
    rig.repair().cmdDownload_Click();

    QCOMPARE(rig.boxes(), QStringList{"Wrong Bootloader version detected. Bootloader version for "
                                      "HW Infoblock repair has to be 3.10 or above!"});
    // The block is untouched, so Exit may restart the application and unload the window.
    QCOMPARE(rig.storedBlock(3), before);
    QVERIFY(rig.window.messages().lines().contains(kFailed));
    QCOMPARE(rig.repair().view().serialColour, kLightRed);
    // Nothing was written: closing the window starts the application again.
    rig.repair().cmdExit_Click();
    QCOMPARE(rig.state(3), int(moduleApplicationRunning));
    QVERIFY(!rig.repair().loaded());
}

// Each row lists the expected boxes in order. A row with two faults expects two boxes, so the
// checks do not stop at the first fault.
void HwInfoBlockRepairTest::inputChecks_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("week");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("boxes");
    const QString noVersion = QStringLiteral("Please Select the HW version.");
    const QString noTemplate = QStringLiteral(
        "Info block template file for the selected hardware version does not exist.");
    const QString noSerial = QStringLiteral("Please enter a HW Serial number.");
    const QString noDate = QStringLiteral("Please enter a valid production date.");
    QTest::newRow("no version") << "---"
                                << "1"
                                << "10"
                                << "2010" << QStringList{noVersion, noTemplate};
    QTest::newRow("empty serial and invalid date") << "07"
                                                   << ""
                                                   << "53"
                                                   << "2010" << QStringList{noSerial, noDate};
    QTest::newRow("serial of the reset text") << "07"
                                              << "---"
                                              << "10"
                                              << "2010" << QStringList{noSerial};
    // 4294967296 is 2^32, one past 4294967295, the largest serial four bytes hold.
    QTest::newRow("serial beyond four bytes") << "07"
                                              << "4294967296"
                                              << "10"
                                              << "2010" << QStringList{noSerial};
    // The rows refuse weeks 0 and 53 and years 1979 and 2080, and accept week 52 of 2079.
    QTest::newRow("week 0") << "07"
                            << "1"
                            << "0"
                            << "2010" << QStringList{noDate};
    QTest::newRow("year 1979") << "07"
                               << "1"
                               << "10"
                               << "1979" << QStringList{noDate};
    QTest::newRow("year 2080") << "07"
                               << "1"
                               << "10"
                               << "2080" << QStringList{noDate};
    QTest::newRow("week with letters") << "07"
                                       << "1"
                                       << "5x"
                                       << "2010" << QStringList{noDate};
    QTest::newRow("year with letters") << "07"
                                       << "1"
                                       << "10"
                                       << "2010x" << QStringList{noDate};
    // The only row whose inputs all pass, so the question appears. No Ok is queued, and the block
    // must stay as it was.
    QTest::newRow("week 52 of 2079, then Cancel")
        << "07"
        << "1"
        << "52"
        << "2079" << QStringList{"Do you want do download the info block?"};
}

void HwInfoBlockRepairTest::inputChecks() {
    QFETCH(QString, version);
    QFETCH(QString, serial);
    QFETCH(QString, week);
    QFETCH(QString, year);
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    QVERIFY(rig.connect({3}));
    rig.choose(3);
    const QByteArray before = rig.storedBlock(3);
    // "---" has index 0, the reset entry, which the window treats as no version chosen.
    rig.repair().setVersionIndex(int(rig.repair().view().versionItems.indexOf(version)));
    rig.setInputs(serial, week, year);
    rig.repair().cmdDownload_Click();

    // QTEST compares the shown boxes with the row's "boxes" column.
    QTEST(rig.boxes(), "boxes");
    QCOMPARE(rig.storedBlock(3), before);
    QVERIFY(rig.window.messages().lines().contains(kFailed));
    QCOMPARE(rig.repair().view().enabled, allEnabled());
    // Refused input leaves every control usable and the module in its bootloader, where the window
    // holds it until Exit.
    QCOMPARE(rig.state(3), int(moduleBootloaderRunning));
}

// Hardware version 9 has no template, yet the version read is added to the list after "07" and
// selected at index 2; Download then refuses it.
void HwInfoBlockRepairTest::versionWithoutTemplateIsListedAndRefused() {
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    rig.setHardware(3, 9, 1003);
    QVERIFY(rig.connect({3}));
    rig.choose(3);
    const HwInfoBlockRepairView& view = rig.repair().view();
    QCOMPARE(view.versionItems, (QStringList{"---", "07", "09"}));
    QCOMPARE(view.versionIndex, 2);
    rig.repair().cmdDownload_Click();
    QCOMPARE(rig.boxes(), QStringList{"Info block template file for the selected hardware "
                                      "version does not exist."});
}

void HwInfoBlockRepairTest::blockWithoutSerialSkipsTheQuestionAndCanBeSaved() {
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    rig.setHardware(3, 7, 0xFFFFFFFF);
    // The develop mode makes the Create File button visible; without a serial, the read block
    // shows as "-1".
    g_developMode = true;
    QVERIFY(rig.connect({3}));
    rig.choose(3);
    QVERIFY(rig.repair().view().createFileVisible);
    QCOMPARE(rig.repair().view().serial, QStringLiteral("-1"));

    // diskStepsOf records the file operations of the save. Its last three must be those of writing
    // the whole file at the saved path.
    const QStringList steps = diskStepsOf([&] { rig.repair().cmdCreateFile_Click(); });
    const QString saved = QDir(rig.templates()).filePath(QStringLiteral("UploadedHWInfoBlock.bin"));
    QCOMPARE(steps.mid(steps.size() - 3), lastStepsOfWritingWhole(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file must be the uploaded block, byte for byte.
    QCOMPARE(file.readAll(), rig.storedBlock(3));
    QCOMPARE(rig.boxes(), QStringList{QStringLiteral("Uploaded Data Have been saved to file: ") +
                                      QDir::toNativeSeparators(saved)});

    // The boxes are cleared so the check below sees only what the download shows.
    rig.bus.dialogs.clear();
    rig.repair().setSerial(QStringLiteral("1234"));
    rig.repair().cmdDownload_Click();
    // The read block had no serial, so the download asks nothing and writes at once: no box,
    // serial 1234 at byte 20, and light green.
    QVERIFY(rig.boxes().isEmpty());
    QCOMPARE(sim::readBe32(rig.storedBlock(3), 20), 1234u);
    QCOMPARE(rig.repair().view().serialColour, kLightGreen);
}

// Module 5 is put in its bootloader before the connect and must be seen there within 3000 before
// any choice is made.
void HwInfoBlockRepairTest::modulesGoBackWhenAnotherIsChosenOrTheWindowCloses() {
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    rig.module(5).setMode(sim::Mode::Bootloader);
    QVERIFY(rig.connect({2, 3}));
    QVERIFY(
        rig.bus.time.runUntil([] { return ToolsRig::state(5) == moduleBootloaderRunning; }, 3000));

    rig.choose(2);
    QCOMPARE(rig.state(2), int(moduleBootloaderRunning));
    rig.choose(2); // the same module again: still the window's to restart
    // Choosing another module restarts the one the window stopped.
    rig.choose(3);
    QCOMPARE(rig.state(2), int(moduleApplicationRunning));
    QCOMPARE(rig.state(3), int(moduleBootloaderRunning));
    rig.choose(5);
    QCOMPARE(rig.state(3), int(moduleApplicationRunning));
    rig.repair().cmdExit_Click();
    // Exit restarts only what the window stopped, so module 5, found in its bootloader, stays
    // there.
    QCOMPARE(rig.state(5), int(moduleBootloaderRunning));
    QCOMPARE(rig.state(2), int(moduleApplicationRunning));

    // Closing the window's frame does the same as Exit.
    rig.choose(3);
    QCOMPARE(rig.state(3), int(moduleBootloaderRunning));
    // close() returning true means the close was accepted, with the same restart and unlock as
    // Exit.
    QVERIFY(rig.repair().form()->close());
    QCOMPARE(rig.state(3), int(moduleApplicationRunning));
    QVERIFY(!rig.repair().loaded());
    QVERIFY(!rig.window.lock().operationMode());
}

void HwInfoBlockRepairTest::moduleListIsMadeAnewWhenTheBoxIsEntered() {
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    QVERIFY(rig.connect({3}));
    rig.repair().g_show();
    QComboBox* box = rig.repair().form()->cmbModuleNum;
    QCOMPARE(rig.repair().view().moduleItems, (QStringList{"---", "3"}));
    // Module 5 comes online only after the window has listed "---" and "3".
    rig.module(5).setMode(sim::Mode::Application);
    QVERIFY(rig.bus.time.runUntil([] { return ToolsRig::state(5) != moduleNotConnected; }, 3000));

    // The box's own list handing the focus back is no entry: the list stays as the user
    // saw it when choosing from it.
    QFocusEvent fromList(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(box, &fromList);
    QCOMPARE(rig.repair().view().moduleItems, (QStringList{"---", "3"}));
    // Entering the box by mouse rebuilds the list from the modules seen now, and the combo box
    // itself holds the three entries.
    QFocusEvent entered(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(box, &entered);
    QCOMPARE(rig.repair().view().moduleItems, (QStringList{"---", "3", "5"}));
    QCOMPARE(box->count(), 3);
    rig.repair().cmdExit_Click();
}

// Only a click or a Tab counts as entering the box.
void HwInfoBlockRepairTest::focusGivenBackKeepsTheChosenModuleShown_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("entered");
    QTest::newRow("window active again after the question")
        << int(Qt::ActiveWindowFocusReason) << false;
    QTest::newRow("its own list closing") << int(Qt::PopupFocusReason) << false;
    QTest::newRow("clicked") << int(Qt::MouseFocusReason) << true;
    QTest::newRow("tabbed into") << int(Qt::TabFocusReason) << true;
}

void HwInfoBlockRepairTest::focusGivenBackKeepsTheChosenModuleShown() {
    QFETCH(int, reason);
    QFETCH(bool, entered);
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    QVERIFY(rig.connect({3}));
    rig.choose(3);
    // The question before the write, answered Cancel: the block read stays ready to repair.
    rig.bus.dialogs.answer(BoxAnswer::Cancel);
    rig.repair().cmdDownload_Click();
    // Cancel at the question is also logged as a failed repair.
    QVERIFY(rig.window.messages().lines().contains(kFailed));
    QComboBox* box = rig.repair().form()->cmbModuleNum;

    // The event is sent straight to the box with the row's reason, as Qt would deliver it.
    QFocusEvent focus(QEvent::FocusIn, Qt::FocusReason(reason));
    QCoreApplication::sendEvent(box, &focus);

    // Download repairs module 3: unless the user enters the box to choose anew, it says so.
    QCOMPARE(box->currentText(), entered ? QString() : QStringLiteral("3"));
    // Entering clears the choice so the list can be made anew; any other focus return keeps module
    // 3 at index 1.
    QCOMPARE(rig.repair().view().moduleIndex, entered ? -1 : 1);
    rig.repair().cmdExit_Click();
}

// Module 5 is found in its bootloader, while choosing module 3 puts it there through the window.
void HwInfoBlockRepairTest::shutDownStartsTheHeldModuleBeforeTheLogOff() {
    RepairRig rig;
    rig.addTemplate(QStringLiteral("07"));
    rig.module(5).setMode(sim::Mode::Bootloader);
    QVERIFY(rig.connect({3}));
    QVERIFY(
        rig.bus.time.runUntil([] { return ToolsRig::state(5) == moduleBootloaderRunning; }, 3000));
    rig.choose(5);
    rig.choose(3);
    QCOMPARE(rig.module(3).mode(), sim::Mode::Bootloader);
    // Ok answers the one question Exit asks.
    rig.bus.dialogs.answer(BoxAnswer::Ok);
    rig.window.mnuExit_Click();

    // Started again while the bus was still open, before Exit asks about modules in their
    // bootloader: it names only the one found there.
    QVERIFY(rig.window.programEnded());
    // The held module is started while the bus is still open, so the question about modules in
    // their bootloader names only PXU 5.
    QCOMPARE(rig.boxes().size(), 1);
    QVERIFY2(rig.boxes().first().startsWith(QStringLiteral("Still in their bootloader: PXU 5.")),
             qPrintable(rig.boxes().first()));
    QVERIFY(!rig.repair().loaded());
    QCOMPARE(rig.module(3).mode(), sim::Mode::Application);
    // A module found in its bootloader is left there.
    QCOMPARE(rig.module(5).mode(), sim::Mode::Bootloader);
    // Once the program has ended, the main window's lock is released.
    QVERIFY(!rig.window.lock().operationMode());
}

// QTEST_MAIN supplies main. The moc file is included because the Q_OBJECT test class is declared
// in this .cpp.
QTEST_MAIN(HwInfoBlockRepairTest)
#include "hw_info_block_repair_test.moc"
