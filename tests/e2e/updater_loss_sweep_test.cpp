// The CAN channel lost at moments no one chose through a guided update: after the k-th
// frame of the tool, at seeded offsets of virtual time and while the "Update" question waits.
// Each moment gets a fresh program; whatever the moment, the run stops within two seconds with
// one line that names the channel, which the information box names too, nothing after the
// loss reports success, a download it stopped names every module left in its bootloader in
// its last line, the information box names them whatever step it stopped, and Finish ends the
// program saying what stays on. PXU_LOSS_SWEEP=n runs n
// moments of each kind instead of the few of CTest ("all": after each of the tool's frames),
// PXU_LOSS_SEED=s draws other offsets, PXU_LOSS_SHOW=1 prints each outcome.
#include "support/losable_channel.h"
#include "support/loss_sweep.h"
#include "updater_rig.h"

#include <QRegularExpression>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

const QString kLost = LosableChannel::lostText();
// A loss while step 1 has the board closed to open it anew is a board that does not open:
// step 1 tells that as it tells every board that does not open, without the channel.
const QRegularExpression kNamed(QStringLiteral(
    "CAN channel in-process bus was lost|^   USB-to-CAN initialisation failure\\.$"));

// A moment of the sweep, or while the "Update" question waits.
struct Moment : LossMoment {
    bool atQuestion = false;
    QString text() const {
        return atQuestion ? QStringLiteral("at the question") : LossMoment::text();
    }
};

struct Outcome {
    int toolFrames = 0;
    qint64 lastFrameMs = 0;
    QString failure;
    bool reached = false;
};

Outcome runAt(int cylinders, std::optional<Moment> moment) {
    Outcome out;
    UpdaterRig rig(cylinders);
    LosableChannel channel(rig.board.bus);
    channel.install();
    qint64 lostAtMs = -1;
    qint64 toldAtMs = -1;
    qsizetype linesBefore = 0;
    // Looks for the line that names the channel every 10 ms from the loss on.
    std::function<void()> look = [&] {
        if (!rig.log().filter(kNamed).isEmpty()) {
            toldAtMs = rig.boards.time.nowMs();
            return;
        }
        rig.boards.time.callAt((rig.boards.time.nowMs() + 10) * 1000, look);
    };
    const auto lose = [&] {
        if (channel.lost())
            return;
        channel.lose();
        lostAtMs = rig.boards.time.nowMs();
        linesBefore = rig.log().size();
        look();
    };
    const qint64 startMs = rig.boards.time.nowMs();
    bool finishing = false;
    rig.board.bus.attach([&](const can::CanFrame& f) {
        if (!isToolFrame(f) || channel.lost() || finishing)
            return;
        ++out.toolFrames;
        out.lastFrameMs = rig.boards.time.nowMs() - startMs;
        if (moment && moment->frame == out.toolFrames)
            lose();
    });
    if (moment && moment->ms >= 0)
        rig.boards.time.callAt((startMs + moment->ms) * 1000, lose);

    if (!rig.startToFirstQuestion()) {
        out.failure = QStringLiteral("no first question");
        return out;
    }
    rig.pressOk();
    if (!rig.runUntilAsked()) {
        out.failure = QStringLiteral("hangs before the update question");
        return out;
    }
    qint64 askedAtMs = rig.boards.time.nowMs();
    if (!rig.face().m_updateFailed) {
        if (rig.face().m_updaterStep != 8) {
            out.failure = QStringLiteral("asked at step %1").arg(rig.face().m_updaterStep);
            return out;
        }
        // Lost while the question waits: told from the moment the user answers.
        if (moment && moment->atQuestion)
            lose();
        rig.pressOk(); // "Update"
        const bool asked = rig.runUntilAsked(600'000);
        askedAtMs = rig.boards.time.nowMs();
        if (!asked) {
            out.failure = QStringLiteral("hangs after the update question");
            return out;
        }
    }
    finishing = true; // the frames of the run counted, not those of Finish's log-off
    const QStringList log = rig.log();
    if (lostAtMs >= 0 && toldAtMs < 0 && !log.filter(kNamed).isEmpty())
        toldAtMs = askedAtMs;
    const QStringList boxes = rig.boards.dialogs.texts();
    QStringList faults;
    out.reached = lostAtMs >= 0;
    if (!moment || lostAtMs < 0) {
        if (rig.face().m_updateFailed)
            faults << QStringLiteral("failed without a loss");
    } else {
        // The run ended well before the loss, when nothing was left to send.
        const bool doneBefore = !rig.face().m_updateFailed && log.filter(kLost).isEmpty() &&
                                lostAtMs - startMs > out.lastFrameMs;
        // Lost before step 1 opened the board: told as step 1 tells a board that does not
        // open, when it opens it.
        const bool neverOpened =
            log.contains(QStringLiteral("   USB-to-CAN initialisation failure."));
        if (!doneBefore) {
            if (!rig.face().m_updateFailed)
                faults << QStringLiteral("not failed");
            if (rig.face().m_updaterStep != 12)
                faults << QStringLiteral("ended at step %1").arg(rig.face().m_updaterStep);
            // Told within two seconds, at the end within a few more: no time-out waits.
            if (!neverOpened && (toldAtMs < 0 || toldAtMs - lostAtMs > 2000))
                faults << QStringLiteral("told %1 ms after the loss").arg(toldAtMs - lostAtMs);
            if (!neverOpened && askedAtMs - lostAtMs > 4000)
                faults << QStringLiteral("ended %1 ms after the loss").arg(askedAtMs - lostAtMs);
            if (log.filter(kNamed).size() != 1)
                faults << QStringLiteral("%1 lines name the loss").arg(log.filter(kNamed).size());
            QStringList after = log.mid(linesBefore);
            // The download's own lines, repeated in its failure, were written before.
            after = after.mid(0, after.indexOf(QStringLiteral("   Download log:")));
            const QRegularExpression success(QStringLiteral(
                ": ok$|(?<!Not all PXU's )successfully|ZENT started|Appl CRC set|finished"));
            if (!after.filter(success).isEmpty())
                faults << QStringLiteral("success after the loss: ") +
                              after.filter(success).join(u'|');
            if (boxes.size() > 1 || (boxes.size() == 1 && !boxes.first().contains(kNamed)))
                faults << QStringLiteral("boxes: ") + boxes.join(u'|');
            if (!neverOpened && !rig.face().view().userInfo.contains(kLost))
                faults << QStringLiteral("information without the cause: ") +
                              rig.face().view().userInfo;
            // Whatever step the loss stopped, the information box names every module left
            // in its bootloader.
            for (int m = 0; m <= cylinders; ++m) {
                if (rig.board.modules.module(m).mode() != sim::Mode::Application &&
                    !rig.face().view().userInfo.contains(
                        QStringLiteral("PXU #%1").arg(m, 2, 10, QLatin1Char('0'))))
                    faults << QStringLiteral("module %1 in its bootloader not in the information")
                                  .arg(m);
            }
            // A download the loss stopped names every module it leaves in its bootloader.
            const QStringList download = rig.window().messages().lines();
            if (download.contains(QStringLiteral("   Download stopped: ") + kLost + u'.')) {
                const QString last = download.last();
                for (int m = 0; m <= cylinders; ++m) {
                    const QRegularExpression name(QStringLiteral("PXU %1\\b").arg(m));
                    if (rig.board.modules.module(m).mode() != sim::Mode::Application &&
                        !(last.startsWith(QStringLiteral("   Left in bootloader: ")) &&
                          last.contains(name)))
                        faults << QStringLiteral("module %1 left in its bootloader unnamed").arg(m);
                }
            }
        }
    }
    if (channel.refusedFrames() > 10)
        faults << QStringLiteral("%1 frames refused").arg(channel.refusedFrames());
    if (!rig.boards.dialogs.errorReports().isEmpty())
        faults << QStringLiteral("error reporter");
    rig.boards.dialogs.clear();
    const qsizetype linesAtFinish = rig.log().size();
    if (!rig.finish())
        faults << QStringLiteral("Finish does not end the program");
    const QStringList finishBoxes = rig.boards.dialogs.texts();
    const QStringList finishLines = rig.log().mid(linesAtFinish);
    // What the log-off could not switch off is told, nothing is said undone.
    for (const QString& box : finishBoxes) {
        if (!box.endsWith(QStringLiteral(" not deactivated: ") + kLost + u'.'))
            faults << QStringLiteral("Finish box: ") + box;
    }
    if (!finishLines.filter(QRegularExpression(QStringLiteral("deactivated$|restored|undone")))
             .isEmpty())
        faults << QStringLiteral("Finish lines: ") + finishLines.join(u'|');
    if (!rig.boards.dialogs.errorReports().isEmpty())
        faults << QStringLiteral("error reporter at Finish");
    if (qEnvironmentVariableIsSet("PXU_LOSS_SHOW") && moment)
        qInfo().noquote() << moment->text() << "| step" << rig.face().m_updaterStep << "|"
                          << (lostAtMs >= 0 ? toldAtMs - lostAtMs : -1) << "ms told |"
                          << (lostAtMs >= 0 ? askedAtMs - lostAtMs : -1) << "ms end |"
                          << log.mid(linesBefore).join(u'|') << "| boxes:" << boxes.join(u'|')
                          << "| finish:" << finishBoxes.join(u'|') << finishLines.join(u'|');
    if (!faults.isEmpty())
        out.failure =
            faults.join(QStringLiteral("; ")) + QStringLiteral("\n    ") +
            log.mid(std::max<qsizetype>(0, linesBefore - 3)).join(QStringLiteral("\n    "));
    return out;
}

} // namespace

class UpdaterLossSweepTest : public QObject {
    Q_OBJECT
private slots:
    void anyMomentOfALossStopsTheUpdate_data();
    void anyMomentOfALossStopsTheUpdate();
};

void UpdaterLossSweepTest::anyMomentOfALossStopsTheUpdate_data() {
    QTest::addColumn<int>("cylinders");
    QTest::newRow("spare and two cylinders") << 2;
    QTest::newRow("spare and six cylinders") << 6;
}

void UpdaterLossSweepTest::anyMomentOfALossStopsTheUpdate() {
    QFETCH(int, cylinders);
    const Outcome whole = runAt(cylinders, std::nullopt);
    QVERIFY2(whole.failure.isEmpty(), qPrintable(whole.failure));
    QVERIFY(whole.toolFrames > 0);
    QList<Moment> moments{Moment{{}, true}};
    for (const LossMoment& m : lossSweepMoments(whole.toolFrames, whole.lastFrameMs, 12))
        moments << Moment{m, false};

    QStringList failures;
    int reached = 0;
    for (const Moment& m : moments) {
        const Outcome o = runAt(cylinders, m);
        reached += o.reached;
        if (!o.failure.isEmpty())
            failures << m.text() + QStringLiteral(": ") + o.failure;
    }
    qInfo("%s: %d tool frames, the last at %lld ms; %d of %d moments reached",
          QTest::currentDataTag(), whole.toolFrames, whole.lastFrameMs, reached,
          int(moments.size()));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QVERIFY(reached >= moments.size() - 1);
}

QTEST_MAIN(UpdaterLossSweepTest)
#include "updater_loss_sweep_test.moc"
