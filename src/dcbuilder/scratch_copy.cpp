#include "scratch_copy.h"

#include "platform/db/database.h"
#include "platform/db/database_file.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace pxu::dc {

namespace {

constexpr qint64 kChunk = 64 * 1024;

// A file the engine cannot read as a database (damaged, empty, none at all) has no
// committed state: its bytes as they lie, for the job's own check of the copy to name what
// is wrong with it. Empty with the text of the failure.
QByteArray bytesAsTheyLie(const QString& source, QString& error) {
    QFile in(source);
    QByteArray bytes;
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), in.errorString());
    return bytes;
}

} // namespace

ScratchCopy::ScratchCopy(const QString& source, const QString& folder, const QString& shownAs)
    : m_file(folder, QStringLiteral(".mdb"), shownAs) {
    // A rollback journal of a killed job beside the source is rolled back first: copied
    // without it, the copy would hold half that job.
    if (const auto failure = db::recoverForReading(source)) {
        m_error = *failure;
        return;
    }
    // Never the bytes of a database as they lie: another program may commit while they are
    // read.
    db::CommittedState state;
    const bool committed = state.read(source);
    // Its bytes as they lie only where there is no database to read.
    if (!committed && !state.foundNoDatabase()) {
        m_error = state.error();
        return;
    }
    const QByteArray unreadable = committed ? QByteArray() : bytesAsTheyLie(source, m_error);
    if (!m_error.isEmpty())
        return;
    const QByteArrayView bytes = committed ? state.bytes() : QByteArrayView(unreadable);
    bool written = m_file.open(QIODevice::WriteOnly);
    for (qint64 at = 0; written && at < bytes.size(); at += kChunk) {
        const QByteArrayView chunk = bytes.sliced(at, std::min(kChunk, bytes.size() - at));
        written = m_file.write(chunk.data(), chunk.size()) == chunk.size();
    }
    // Only a copy that is whole on the disk may go anywhere.
    if (!written || !m_file.finish()) {
        m_error = m_file.failure()->text();
        return;
    }
    m_valid = true;
}

bool ScratchCopy::placeAs(const QString& target) {
    if (const auto failure = db::renameDatabase(m_file.path(), target)) {
        m_error = *failure;
        return false;
    }
    m_file.keep();
    return true;
}

} // namespace pxu::dc
