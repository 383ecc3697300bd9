// The CAN channel lost at moments no one chose: after the k-th frame of the tool and at
// seeded offsets of virtual time, through full loader downloads of several kinds. Each
// moment gets a fresh rig; whatever the moment, the run stops at once with one line that
// names the channel and one box, nothing after the loss reports success, every module is in
// its application or named in the last line, and Exit names those again and says what stays
// on.
// PXU_LOSS_SWEEP=n runs n moments of each kind per download instead of the few of CTest
// ("all": after each of the tool's frames and as many offsets),
// PXU_LOSS_SEED=s draws other offsets, PXU_LOSS_SHOW=1 prints what followed each loss.
#include "download_rig.h"
#include "support/losable_channel.h"
#include "support/loss_sweep.h"

#include <QRegularExpression>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

const QString kLost = LosableChannel::lostText();

// A download of the full loader: the bus, the modules ticked and the sections.
struct Download {
    sim::BusKind kind = sim::BusKind::MBus;
    int lastModule = 0; // the modules on the bus: 0 to lastModule
    int first = 0;
    int last = 0;
    bool fpga = false;
    bool dc = false;
};

struct Outcome {
    int toolFrames = 0;
    qint64 durationMs = 0;
    QString failure; // empty when the moment was met soundly or never reached
    bool reached = false;
};

void prepare(DownloadRig& r, const Download& d) {
    r.forceFpga(d.fpga);
    r.writeLoadFile(QStringLiteral("PXU_APPL.S19"), newImage(6000, 5), 0x30000);
    if (d.fpga)
        r.writeLoadFile(QStringLiteral("PXU_FPGA.S19"), newImage(2000, 6), 0xD0000);
    if (d.dc)
        r.writeLoadFile(QStringLiteral("PXU_DATA.S19"), newImage(3000, 7), 0xC0000);
}

// One download, the channel lost at the moment (none: no loss), checked as it went.
Outcome runAt(const Download& d, std::optional<LossMoment> moment) {
    resetProgramState();
    Outcome out;
    DownloadRig r(d.kind, QStringLiteral("PXU"), d.lastModule);
    prepare(r, d);
    LosableChannel channel(r.rig.bus);
    channel.install();
    qint64 lostAtMs = -1;
    qsizetype linesBefore = 0;
    qsizetype boxesBefore = 0;
    const auto lose = [&] {
        if (channel.lost())
            return;
        channel.lose();
        lostAtMs = r.rig.time.nowMs();
        linesBefore = r.log().size();
        boxesBefore = r.rig.dialogs.shown().size();
    };
    bool counting = false;
    r.rig.bus.attach([&](const can::CanFrame& f) {
        if (!counting || !isToolFrame(f))
            return;
        ++out.toolFrames;
        if (moment && moment->frame == out.toolFrames)
            lose();
    });
    std::initializer_list<int> sections = {sectionBoxAppl};
    std::initializer_list<int> withDc = {sectionBoxAppl, sectionBoxDC};
    if (!r.ready(d.lastModule, d.first, d.last, d.dc ? withDc : sections)) {
        out.failure = QStringLiteral("not ready");
        return out;
    }
    const qint64 startMs = r.rig.time.nowMs();
    if (moment && moment->ms >= 0)
        r.rig.time.callAt((startMs + moment->ms) * 1000, lose);
    counting = true;

    r.window.cmdDownload_Click();

    const qint64 endMs = r.rig.time.nowMs();
    counting = false;
    out.durationMs = endMs - startMs;
    if (!moment || lostAtMs < 0)
        return out;
    out.reached = true;
    const QStringList all = r.log();
    const QStringList after = all.mid(linesBefore);
    QStringList faults;
    const QRegularExpression success(
        QStringLiteral(": ok$|successfully|is updated|[Ss]tarted$|finished|CRC (set|written)"));
    if (!after.filter(success).isEmpty())
        faults << QStringLiteral("success after the loss");
    if (all.filter(kLost).size() != 1)
        faults << QStringLiteral("%1 lines name the loss").arg(all.filter(kLost).size());
    if (!after.contains(QStringLiteral("   Download stopped: ") + kLost + u'.'))
        faults << QStringLiteral("no stop line");
    if (endMs - lostAtMs > 2000)
        faults << QStringLiteral("ended %1 ms after the loss").arg(endMs - lostAtMs);
    // No step that needs the bus begins after the loss.
    const QRegularExpression stepBegins(
        QStringLiteral("^M-Bus download: starting|^   Start(ing)? (bootloader|application)|^   "
                       "Download (?!stopped)"));
    if (!after.filter(stepBegins).isEmpty())
        faults << QStringLiteral("a step begun after the loss");
    const QRegularExpression otherCause(QStringLiteral(
        "aborted|Could not start|has failed|not started!|new attempt|timeout|failed!"));
    if (!after.filter(otherCause).isEmpty())
        faults << QStringLiteral("another cause after the loss");
    if (all.isEmpty() || !(all.last().startsWith(QString(82, u'-')) ||
                           all.last().startsWith(QStringLiteral("   Left in bootloader: "))))
        faults << QStringLiteral("no closing line last");
    for (const int m : r.leftUnnamed(d.lastModule))
        faults << QStringLiteral("module %1 left in its bootloader unnamed").arg(m);
    const QStringList boxes = r.rig.dialogs.texts().mid(boxesBefore);
    if (boxes.size() != 1 || !boxes.first().contains(kLost))
        faults << QStringLiteral("boxes: ") + boxes.join(u'|');
    if (!r.rig.dialogs.errorReports().isEmpty())
        faults << QStringLiteral("error reporter");
    if (r.window.lock().operationMode())
        faults << QStringLiteral("still in operation mode");
    if (channel.refusedFrames() > 10)
        faults << QStringLiteral("%1 frames refused").arg(channel.refusedFrames());

    // Exit: the auto download switched on at the M-Bus's log-in stays on, and is told so.
    r.rig.dialogs.clear();
    r.rig.dialogs.answer(BoxAnswer::Ok);
    const qsizetype linesAtExit = r.log().size();
    r.window.mnuExit_Click();
    QStringList exitBoxes = r.rig.dialogs.texts();
    // First the question that names the modules in their bootloader.
    if (!exitBoxes.isEmpty() &&
        exitBoxes.first().startsWith(QStringLiteral("Still in their bootloader: ")) &&
        r.unnamedIn(exitBoxes.first(), d.lastModule).isEmpty())
        exitBoxes.removeFirst();
    if (!r.window.programEnded())
        faults << QStringLiteral("Exit does not end the program");
    const bool mBus = d.kind == sim::BusKind::MBus;
    const bool toldOn =
        exitBoxes.size() == 1 &&
        exitBoxes.first().startsWith(QStringLiteral("Logoff AutoDownload: ZENT-Variables ")) &&
        exitBoxes.first().endsWith(QStringLiteral(" not deactivated: ") + kLost + u'.');
    if (mBus ? !toldOn : !exitBoxes.isEmpty())
        faults << QStringLiteral("Exit boxes: ") + exitBoxes.join(u'|');
    const QStringList exitLines = r.log().mid(linesAtExit);
    if (!exitLines.filter(success).isEmpty() ||
        !exitLines.filter(QRegularExpression(QStringLiteral("deactivated$|restored|undone")))
             .isEmpty())
        faults << QStringLiteral("Exit lines: ") + exitLines.join(u'|');
    if (!r.rig.dialogs.errorReports().isEmpty())
        faults << QStringLiteral("error reporter at Exit");

    if (qEnvironmentVariableIsSet("PXU_LOSS_SHOW"))
        qInfo().noquote() << moment->text() << "|" << linesBefore << "|" << after.join(u'|')
                          << "| exit:" << exitBoxes.join(u'|') << exitLines.join(u'|');
    if (!faults.isEmpty())
        out.failure =
            faults.join(QStringLiteral("; ")) + QStringLiteral("\n    ") +
            all.mid(std::max<qsizetype>(0, linesBefore - 4), 4).join(QStringLiteral("\n    ")) +
            QStringLiteral("\n    >> lost\n    ") + after.join(QStringLiteral("\n    "));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Download)

class DownloadLossSweepTest : public QObject {
    Q_OBJECT
private slots:
    void init() { resetProgramState(); }
    void cleanup() { resetProgramState(); }
    void anyMomentOfALossStopsTheDownload_data();
    void anyMomentOfALossStopsTheDownload();
};

void DownloadLossSweepTest::anyMomentOfALossStopsTheDownload_data() {
    QTest::addColumn<Download>("download");
    using K = sim::BusKind;
    QTest::newRow("spare: application") << Download{K::MBus, 3, 0, 0, false, false};
    QTest::newRow("spare: application, FPGA, data") << Download{K::MBus, 3, 0, 0, true, true};
    QTest::newRow("spare and two cylinders: application")
        << Download{K::MBus, 2, 0, 2, false, false};
    QTest::newRow("spare and two cylinders: application, FPGA, data")
        << Download{K::MBus, 2, 0, 2, true, true};
    QTest::newRow("a cylinder alone: application") << Download{K::MBus, 2, 1, 1, false, false};
    QTest::newRow("S-Bus module: application") << Download{K::SBus, 0, 0, 0, false, false};
    QTest::newRow("S-Bus modules: application, FPGA, data")
        << Download{K::SBus, 2, 0, 2, true, true};
}

void DownloadLossSweepTest::anyMomentOfALossStopsTheDownload() {
    QFETCH(Download, download);
    const Outcome whole = runAt(download, std::nullopt);
    QVERIFY2(whole.failure.isEmpty(), qPrintable(whole.failure));
    QVERIFY(whole.toolFrames > 0);
    const QList<LossMoment> moments = lossSweepMoments(whole.toolFrames, whole.durationMs, 14);

    QStringList failures;
    int reached = 0;
    for (const LossMoment& m : moments) {
        const Outcome o = runAt(download, m);
        reached += o.reached;
        if (!o.failure.isEmpty())
            failures << m.text() + QStringLiteral(": ") + o.failure;
    }
    qInfo("%s: %d tool frames, %lld ms; %d of %d moments reached", QTest::currentDataTag(),
          whole.toolFrames, whole.durationMs, reached, int(moments.size()));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QVERIFY(reached >= moments.size() - 1);
}

QTEST_MAIN(DownloadLossSweepTest)
#include "download_loss_sweep_test.moc"
