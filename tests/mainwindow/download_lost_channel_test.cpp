// The CAN channel lost in each phase of a full loader's download on the M-Bus, the upload
// from the spare and a start of the modules: the run stops at once with one line that names
// the lost channel and one box, nothing after the loss reports ok, nothing waits for modules
// that can no longer answer, a download's last line names every module it leaves in its
// bootloader, and the Exit that follows names them again and says what it could not switch
// off.
#include "bus/mode_change.h"
#include "download_rig.h"
#include "support/losable_channel.h"

#include <QRegularExpression>
#include <QtTest>
#include <functional>

using namespace pxu;
using namespace pxu::test;

namespace {

const QString kLost = QStringLiteral("CAN channel in-process bus was lost");
constexpr quint8 kSpareApplication = 0x11;
constexpr quint8 kSpareBootloader = 0x7F;

enum class Way { Download, Upload };

// The SDO request of the tool that opens a transfer of the object to or from the node.
bool opens(const can::CanFrame& f, quint8 node, quint16 index, Way way = Way::Download) {
    if (f.id != 0x600u + node || quint16(f.data[1] | f.data[2] << 8) != index)
        return false;
    const int ccs = f.data[0] >> 5;
    return way == Way::Download ? ccs == 1 || ccs == 6 : ccs == 2 || ccs == 5;
}

bool programControl(const can::CanFrame& f, quint8 node, quint8 sub) {
    return opens(f, node, 0x1F51) && f.data[3] == sub;
}

using Match = std::function<bool(const can::CanFrame&)>;

// When to lose the channel: the n-th tool frame that matches once the log holds a line, or
// the n-th command word the spare takes through its service channel.
struct Phase {
    Match frame;
    int nth = 1;
    QString afterLine;
    quint16 commandWord = 0;
    // And only once the rig is so.
    std::function<bool(DownloadRig&)> when;
};

Phase onFrame(Match match, int nth = 1, const QString& afterLine = {}) {
    return Phase{std::move(match), nth, afterLine, 0, {}};
}

Phase onCommand(quint16 word) {
    return Phase{{}, 1, {}, word, {}};
}

Match programControlOf(quint8 node, quint8 sub) {
    return [=](const can::CanFrame& f) { return programControl(f, node, sub); };
}

Match transferOf(quint16 index, Way way = Way::Download, quint8 node = kSpareBootloader) {
    return [=](const can::CanFrame& f) { return opens(f, node, index, way); };
}

// Loses the rig's channel at the phase and keeps the time and the log line count of the loss.
struct LossAt {
    LossAt(DownloadRig& r, const Phase& phase)
        : channel(r.rig.bus) {
        channel.install();
        const auto lose = [this, &r] {
            if (channel.lost() || --left > 0)
                return;
            channel.lose();
            atMs = r.rig.time.nowMs();
            logLines = r.window.messages().count();
            boxes = r.rig.dialogs.shown().size();
        };
        left = phase.nth;
        now = lose;
        if (phase.frame)
            r.rig.bus.attach([phase, lose, &r](const can::CanFrame& f) {
                if (phase.frame(f) &&
                    (phase.afterLine.isEmpty() || r.log().contains(phase.afterLine)) &&
                    (!phase.when || phase.when(r)))
                    lose();
            });
        if (phase.commandWord != 0)
            r.rig.service.addSymbolListener([&r, phase, lose](int module, quint16 id, quint32 v) {
                if (module == 0 && id == r.spare->ids().moduleStateRw &&
                    quint16(v >> 16) == phase.commandWord)
                    lose();
            });
    }

    // What followed the loss: the lines logged and the boxes shown.
    QStringList linesAfter(DownloadRig& r) const { return r.log().mid(logLines); }
    QStringList boxesAfter(DownloadRig& r) const { return r.rig.dialogs.texts().mid(boxes); }

    LosableChannel channel;
    // Loses the channel at once, as the phase would.
    std::function<void()> now;
    int left = 0;
    qint64 atMs = -1;
    qsizetype logLines = 0;
    qsizetype boxes = 0;
};

// After the loss no line says a module is ok, one line says the channel was lost, and the
// lost channel showed one box, which names it.
void checkStoppedByTheLoss(DownloadRig& r, const LossAt& loss, const QString& stopLine,
                           qint64 endMs) {
    QVERIFY2(loss.atMs >= 0, "the phase was never reached");
    const QStringList after = loss.linesAfter(r);
    const QStringList all = r.log();
    QVERIFY2(after.filter(QRegularExpression(QStringLiteral(": ok$"))).isEmpty(),
             qPrintable(after.join(u'\n')));
    QVERIFY2(all.filter(kLost).size() == 1, qPrintable(all.join(u'\n')));
    QVERIFY2(after.contains(stopLine), qPrintable(after.join(u'\n')));
    // No flash-programming wait, no per-module start wait, no retries.
    QVERIFY2(endMs - loss.atMs <= 2000, qPrintable(QString::number(endMs - loss.atMs)));
    QVERIFY(!after.contains(QStringLiteral("         new attempt")));
    // The stop line says why it stopped: no other line gives another cause, nor says that a
    // module the spare goes on serving failed.
    const QRegularExpression otherCause(
        QStringLiteral("aborted|Could not start|autodownload of program/data has failed"));
    QVERIFY2(after.filter(otherCause).isEmpty(), qPrintable(after.join(u'\n')));
    QVERIFY(after.filter(QStringLiteral("not started!")).isEmpty());
    const QStringList boxes = loss.boxesAfter(r);
    QVERIFY2(boxes.size() == 1 && boxes.first().contains(kLost), qPrintable(boxes.join(u'|')));
    QVERIFY(!r.window.lock().operationMode());
}

// Over the lost channel nothing starts them: the line says to bring it back first.
void checkLossAdvice(const QString& left) {
    QVERIFY2(left.isEmpty() || left.endsWith(QStringLiteral(
                                   ". Connect the CAN channel again, start the tool anew and "
                                   "use Module Control, Start Application.")),
             qPrintable(left));
}

// The job's last line names every module it leaves in its bootloader, and so does the box of
// the loss.
void checkModulesLeftNamed(DownloadRig& r, const LossAt& loss) {
    const QString left = leftLineOf(r.log());
    checkLossAdvice(left);
    QVERIFY2(r.leftUnnamed(3).isEmpty(), qPrintable(r.log().join(u'\n')));
    const QStringList boxes = loss.boxesAfter(r);
    QVERIFY2(left.isEmpty() || (boxes.size() == 1 && boxes.first().contains(stayingOf(left))),
             qPrintable(boxes.join(u'|')));
}

// Exit after the loss: first a question naming every module not in its application, then
// the log-off, which cannot switch the auto download off and says so; on the S-Bus, where
// nothing was switched on, it has nothing to say.
void checkExitSaysWhatStaysOn(DownloadRig& r, bool autoDownload = true) {
    r.rig.dialogs.clear();
    r.rig.dialogs.answer(BoxAnswer::Ok);
    r.window.mnuExit_Click();
    QVERIFY(r.window.programEnded());
    QStringList boxes = r.rig.dialogs.texts();
    const QString question =
        boxes.isEmpty() || !boxes.first().startsWith(QStringLiteral("Still in their bootloader: "))
            ? QString()
            : boxes.takeFirst();
    QVERIFY2(r.unnamedIn(question, 3).isEmpty(), qPrintable(question));
    // Over the lost channel nothing starts them: the tool needs it back first.
    QVERIFY2(question.isEmpty() ||
                 question.contains(QStringLiteral("connect the CAN channel again")),
             qPrintable(question));
    if (!autoDownload) {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'|')));
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Logoff AutoDownload: ZENT-Variables ")) &&
                 boxes.first().endsWith(QStringLiteral(" not deactivated: ") + kLost + u'.'),
             qPrintable(boxes.first()));
}

} // namespace

Q_DECLARE_METATYPE(Phase)

class DownloadLostChannelTest : public QObject {
    Q_OBJECT
private slots:
    void init() { resetProgramState(); }
    void cleanup() { resetProgramState(); }
    void downloadStopsAtTheLoss_data();
    void downloadStopsAtTheLoss();
    void downloadOnALostChannelSendsNothing();
    void uploadStopsAtTheLoss_data();
    void uploadStopsAtTheLoss();
    void startOfTheModulesStopsAtTheLoss_data();
    void startOfTheModulesStopsAtTheLoss();
};

void DownloadLostChannelTest::downloadStopsAtTheLoss_data() {
    QTest::addColumn<QString>("modules"); // "spare", "spare first", "S-Bus"

    QTest::addColumn<Phase>("phase");
    const Phase bootloader = onFrame(programControlOf(kSpareApplication, 3));
    // The checks read the info blocks of the modules switched.
    const Phase infoBlocksRead = onFrame(transferOf(0x5FFE, Way::Upload));
    const Phase infoBlock = onFrame(transferOf(0x5FFE));
    const Phase data = onFrame(transferOf(0x1F50));
    // The status after the info block, after the data, then the first poll of the wait.
    const Phase flashProgramming = onFrame(transferOf(0x5FFF, Way::Upload), 3);
    const Phase restart = onFrame(programControlOf(kSpareBootloader, 6));
    QTest::newRow("spare only: switch to the bootloader") << "spare" << bootloader;
    QTest::newRow("spare only: the info blocks read after the switch") << "spare" << infoBlocksRead;
    QTest::newRow("spare only: info block") << "spare" << infoBlock;
    QTest::newRow("spare only: data") << "spare" << data;
    QTest::newRow("spare only: flash programming") << "spare" << flashProgramming;
    QTest::newRow("spare only: restart") << "spare" << restart;
    QTest::newRow("spare first: switch to the bootloader") << "spare first" << bootloader;
    QTest::newRow("spare first: the info blocks read after the switch")
        << "spare first" << infoBlocksRead;
    QTest::newRow("spare first: data") << "spare first" << data;
    QTest::newRow("spare first: flash programming") << "spare first" << flashProgramming;
    QTest::newRow("spare first: the spare's restart") << "spare first" << restart;
    QTest::newRow("spare first: the clear before the cylinders")
        << "spare first" << onCommand(0x3000);
    QTest::newRow("spare first: the cylinders through the spare")
        << "spare first" << onCommand(0x0040);
    QTest::newRow("spare first: the cylinders' restart") << "spare first" << onCommand(0x0002);
    // The spare reported the first cylinder done; the tool waits a second for a failure. The
    // spare's heartbeat goes on meanwhile.
    Phase firstCylinderDone =
        onFrame([](const can::CanFrame& f) { return f.id == 0x700u + kSpareApplication; });
    firstCylinderDone.when = [](DownloadRig& r) {
        return modAutoDownload::g_commandDone(1) &&
               r.rig.modules.module(1).section(6).image == newImage(10000, 21);
    };
    QTest::newRow("spare first: the first cylinder's end") << "spare first" << firstCylinderDone;
    // The S-Bus: module by module, the second module's phases.
    constexpr quint8 kSecondApplication = 0x21;
    constexpr quint8 kSecondBootloader = 0x71;
    QTest::newRow("S-Bus: switch to the bootloader")
        << "S-Bus" << onFrame(programControlOf(kSecondApplication, 3));
    QTest::newRow("S-Bus: info block")
        << "S-Bus" << onFrame(transferOf(0x5FFE, Way::Download, kSecondBootloader));
    QTest::newRow("S-Bus: data") << "S-Bus"
                                 << onFrame(transferOf(0x1F50, Way::Download, kSecondBootloader));
    QTest::newRow("S-Bus: flash programming")
        << "S-Bus" << onFrame(transferOf(0x5FFF, Way::Upload, kSecondBootloader), 3);
    QTest::newRow("S-Bus: restart") << "S-Bus" << onFrame(programControlOf(kSecondBootloader, 6));
    // A KEV module: its data in segmented transfers, its start with a long time-out.
    constexpr quint8 kKevBootloader = 0x41;
    QTest::newRow("KEV: data") << "KEV"
                               << onFrame(transferOf(0x1F50, Way::Download, kKevBootloader), 2);
    QTest::newRow("KEV: start application")
        << "KEV" << onFrame(programControlOf(kKevBootloader, 2));
}

void DownloadLostChannelTest::downloadStopsAtTheLoss() {
    QFETCH(QString, modules);
    QFETCH(Phase, phase);
    const bool kev = modules == QLatin1String("KEV");
    const bool sBus = kev || modules == QLatin1String("S-Bus");
    DownloadRig r(kev    ? sim::BusKind::Kev
                  : sBus ? sim::BusKind::SBus
                         : sim::BusKind::MBus,
                  kev ? QStringLiteral("KEV") : QStringLiteral("PXU"), 3);
    r.forceFpga(false);
    if (kev)
        r.writeLoadFile(QStringLiteral("KEV_APPL.S19"), newImage(20000, 21), 0x40000);
    else
        r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(10000, 21), 0x30000);
    LossAt loss(r, phase);
    QVERIFY(r.ready(3, kev ? 1 : 0, modules == QLatin1String("spare") ? 0 : 3, {sectionBoxAppl}));

    r.window.cmdDownload_Click();

    checkStoppedByTheLoss(r, loss, QStringLiteral("   Download stopped: ") + kLost + u'.',
                          r.rig.time.nowMs());
    // The closing line ends the log, or the line that names the modules left behind.
    const QString last = r.log().last();
    QVERIFY2(last.startsWith(QString(82, u'-')) ||
                 last.startsWith(QStringLiteral("   Left in bootloader: ")),
             qPrintable(last));
    QVERIFY2(r.leftUnnamed(3).isEmpty(), qPrintable(last));
    checkLossAdvice(leftLineOf(r.log()));
    // The box says what stays as it was: the modules of the last line, or every module.
    const QString box = loss.boxesAfter(r).first();
    QVERIFY2(last.startsWith(QStringLiteral("   Left in bootloader: "))
                 ? box.contains(last.mid(3, last.indexOf(u'.') - 2) +
                                QStringLiteral("\r\nThe other modules stay as they were."))
                 : box.endsWith(QStringLiteral("\r\nEvery module stays as it was.")),
             qPrintable(box));
    QVERIFY(!loss.boxesAfter(r).contains(QStringLiteral("Restart application?")));
    QVERIFY(loss.channel.refusedFrames() <= 10);
    checkExitSaysWhatStaysOn(r, !sBus);
}

void DownloadLostChannelTest::downloadOnALostChannelSendsNothing() {
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 3);
    r.forceFpga(false);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(10000, 22), 0x30000);
    LosableChannel channel(r.rig.bus);
    channel.install();
    QVERIFY(r.ready(3, 0, 3, {sectionBoxAppl}));
    channel.lose();
    const qint64 startMs = r.rig.time.nowMs();

    r.window.cmdDownload_Click();

    QCOMPARE(r.rig.time.nowMs(), startMs);
    const QStringList log = r.log();
    QCOMPARE(log.mid(2),
             (QStringList{QStringLiteral("   Download stopped: ") + kLost + u'.', log.last()}));
    QCOMPARE(channel.refusedFrames(), 0);
    QCOMPARE(r.rig.dialogs.texts(),
             QStringList{QStringLiteral("Download stopped: ") + kLost +
                         QStringLiteral(".\r\nEvery module stays as it was.")});
}

void DownloadLostChannelTest::uploadStopsAtTheLoss_data() {
    QTest::addColumn<Phase>("phase");
    const QString application = QStringLiteral("    Uploading Application");
    QTest::newRow("switch to the bootloader") << onFrame(programControlOf(kSpareApplication, 3));
    QTest::newRow("info block") << onFrame(transferOf(0x5FFE, Way::Upload), 1, application);
    QTest::newRow("data") << onFrame(transferOf(0x1F50, Way::Upload), 2, application);
    QTest::newRow("the second section")
        << onFrame(transferOf(0x5FFE, Way::Upload), 1, QStringLiteral("    Uploading DataCont."));
    QTest::newRow("restart") << onFrame(programControlOf(kSpareBootloader, 6));
}

void DownloadLostChannelTest::uploadStopsAtTheLoss() {
    QFETCH(Phase, phase);
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 3);
    r.forceFpga(false);
    r.window.g_checkFileExist(g_moduleType, true);
    LossAt loss(r, phase);
    QVERIFY(r.connect(3));
    r.tickSection(sectionBoxAppl);
    r.tickSection(sectionBoxDC);
    r.window.messages().clear();

    r.window.mnuUploadFromSpare_Click();

    checkStoppedByTheLoss(r, loss, QStringLiteral("   Upload stopped: ") + kLost + u'.',
                          r.rig.time.nowMs());
    QVERIFY(!loss.linesAfter(r).contains(QStringLiteral("   Upload finished ")));
    checkModulesLeftNamed(r, loss);
    checkExitSaysWhatStaysOn(r);
}

void DownloadLostChannelTest::startOfTheModulesStopsAtTheLoss_data() {
    QTest::addColumn<bool>("application");
    QTest::addColumn<bool>("before"); // lost before the menu is clicked
    QTest::newRow("start application") << true << false;
    QTest::newRow("start bootloader") << false << false;
    QTest::newRow("start application, lost before") << true << true;
    QTest::newRow("start bootloader, lost before") << false << true;
}

void DownloadLostChannelTest::startOfTheModulesStopsAtTheLoss() {
    QFETCH(bool, application);
    QFETCH(bool, before);
    DownloadRig r(sim::BusKind::MBus, QStringLiteral("PXU"), 3);
    // The start command of the spare: its application (into the bootloader) or its
    // bootloader (back into the application).
    LossAt loss(r, onFrame(application ? programControlOf(kSpareBootloader, 6)
                                       : programControlOf(kSpareApplication, 3)));
    QVERIFY(r.connect(3));
    if (application) {
        QVERIFY(modModeChange::g_startBootloader(modModeChange::g_singeTargetSelection(0), false));
        QVERIFY(r.rig.time.runUntil(
            [] { return modConnectionStatus::g_getModuleStatus(0) == moduleBootloaderRunning; },
            3000));
    }
    r.tickModules(0, 3);
    r.window.messages().clear();
    r.rig.dialogs.clear();
    if (before)
        loss.now();

    if (application)
        r.window.mnuStartApplication_Click();
    else
        r.window.mnuStartBootloader_Click();

    const QString what =
        application ? QStringLiteral("Start application") : QStringLiteral("Start bootloader");
    checkStoppedByTheLoss(
        r, loss, QStringLiteral("   ") + what + QStringLiteral(" stopped: ") + kLost + u'.',
        r.rig.time.nowMs());
    checkModulesLeftNamed(r, loss);
}

QTEST_MAIN(DownloadLostChannelTest)
#include "download_lost_channel_test.moc"
