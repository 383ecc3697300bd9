/*
 * Builds the name under which a working copy left by an unclosed session is kept, and recognises
 * such names by the "-temp-leftover-" text they carry.
 */
#include "leftover_name.h"

#include "platform/clock/clock.h"

#include <QDateTime>
#include <QFileInfo>

namespace pxu {

namespace {

// After the working copy's name less its extension ("...-temp.md").
const QString kMark = QStringLiteral("-leftover-");

} // namespace

QString leftoverName(const QString& workingCopy) {
    const QString stamp = clock().currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Drops the last three characters of the working copy's name, then adds the mark and the
    // stamp.
    const QString base = workingCopy.chopped(3) + kMark + stamp;
    QString name = base + QStringLiteral(".mdb");
    // Counts up from 2 until a name is free: "<base>-2.mdb", "<base>-3.mdb", and so on.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("-%1.mdb").arg(n);
    return name;
}

bool isLeftoverName(const QString& fileName) {
    return fileName.contains(QStringLiteral("-temp") + kMark, Qt::CaseInsensitive);
}

} // namespace pxu
