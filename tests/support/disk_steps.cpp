/*
 * Runs an action with an observer installed through files::watchDiskSteps and turns each reported
 * step into a line, clearing the observer afterwards. lastStepsOfWritingWhole builds the three
 * lines such a record ends with.
 */
#include "disk_steps.h"

#include "core/scratch_files.h"
#include "platform/files/durable_rename.h"

#include <QFileInfo>

namespace pxu::test {

QStringList diskStepsOf(const std::function<void()>& action) {
    QStringList steps;
    files::watchDiskSteps([&](files::DiskStep step, const QString& path) {
        const QFileInfo info(path);
        switch (step) {
        case files::DiskStep::flushFile:
            // A scratch file appears only by its folder, so its changing name stays out of the
            // compared lines.
            steps << QStringLiteral("flush ") +
                         (isScratchFile(info.fileName())
                              ? info.absolutePath() + QStringLiteral("/<scratch>")
                              : path);
            break;
        case files::DiskStep::rename:
            steps << QStringLiteral("rename to ") + path;
            break;
        case files::DiskStep::flushFolder:
            steps << QStringLiteral("flush folder ") + path;
            break;
        }
    });
    action();
    files::watchDiskSteps({});
    return steps;
}

QStringList lastStepsOfWritingWhole(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    // The rename line uses the path as given, so it matches only if the caller passes the path the
    // code under test renames to.
    return {QStringLiteral("flush ") + folder + QStringLiteral("/<scratch>"),
            QStringLiteral("rename to ") + file, QStringLiteral("flush folder ") + folder};
}

} // namespace pxu::test
