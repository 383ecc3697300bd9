#pragma once

#include "platform/can/can_frame.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QTest>

namespace pxu::test {

// The tool's frames by which a sweep counts its moments: network management, SDO requests
// and the PDOs it sends, not its heartbeat.
inline bool isToolFrame(const can::CanFrame& f) {
    return f.id == 0 || (f.id >= 0x601 && f.id <= 0x67F) || f.id == 0x382 || f.id == 0x482;
}

// When a sweep loses the channel: after the tool's frame number `frame` (from 1), or `ms`
// after the run began.
struct LossMoment {
    int frame = 0;
    qint64 ms = -1;
    QString text() const {
        return frame > 0 ? QStringLiteral("frame %1").arg(frame) : QStringLiteral("%1 ms").arg(ms);
    }
};

// The moments of a sweep over a run of that many tool frames and milliseconds: frames spread
// over the run, denser at its start and end where the steps are short, and as many offsets
// drawn from the test row's name (FNV-1a) and PXU_LOSS_SEED, so that each row sweeps
// moments of its own and a run by hand repeats. PXU_LOSS_SWEEP=n takes n of each instead of
// `count`, "all" every frame.
inline QList<LossMoment> lossSweepMoments(int toolFrames, qint64 durationMs, int count) {
    const bool everyFrame = qgetenv("PXU_LOSS_SWEEP") == "all";
    const int asked = qEnvironmentVariableIntValue("PXU_LOSS_SWEEP");
    const int n = everyFrame ? toolFrames : asked > 0 ? asked : count;
    QList<LossMoment> moments;
    for (int i = 0; i < n; ++i) {
        if (everyFrame) {
            moments << LossMoment{i + 1, -1};
            continue;
        }
        const double x = double(i) / double(n - 1);
        const double bent = x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
        moments << LossMoment{1 + int(bent * (toolFrames - 1)), -1};
    }
    quint32 seed = 2166136261u;
    for (const char* c = QTest::currentDataTag(); *c != 0; ++c)
        seed = (seed ^ quint8(*c)) * 16777619u;
    seed += quint32(qEnvironmentVariableIntValue("PXU_LOSS_SEED"));
    QRandomGenerator random(seed);
    for (int i = 0; i < n; ++i)
        moments << LossMoment{0, qint64(random.bounded(quint32(durationMs)))};
    return moments;
}

} // namespace pxu::test
