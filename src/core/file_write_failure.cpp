/*
 * Builds and sorts out the failures of writing a file. FileWriteFailure carries a file and a
 * reason, and keeps their UTF-8 text for what(). cannotBeWritten formats that text, and
 * writeFailureReason turns an error number into the reason. heldByAnotherProgram checks a database
 * failure text against each given file's busy text. whyNotWritable finds a reason by writing a
 * probe file into the folder, and whyDatabaseNotWritten uses it for write failures.
 */
#include "file_write_failure.h"

#include "platform/db/database.h"
#include "scratch_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace pxu {

namespace {

// Enough to meet a full disk or a file-size limit, small enough to be gone at once.
constexpr int kProbeBytes = 4096;

} // namespace

FileWriteFailure::FileWriteFailure(QString file, QString reason)
    : m_file(std::move(file))
    , m_reason(std::move(reason))
    , m_what(text().toUtf8()) {}

QString FileWriteFailure::text() const {
    return cannotBeWritten(m_file, m_reason);
}

QString cannotBeWritten(const QString& file, const QString& reason) {
    return QDir::toNativeSeparators(file) + QStringLiteral(" cannot be written: ") + reason +
           QLatin1Char('.');
}

QString writeFailureReason(int error) {
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("the disk is full");
    return QString::fromStdString(std::generic_category().message(error));
}

void throwIfWrittenByAnotherProgram(const QString& failure, std::initializer_list<QString> files) {
    if (const auto held = heldByAnotherProgram(failure, files))
        throw *held;
}

std::optional<FileWriteFailure> heldByAnotherProgram(const QString& failure,
                                                     std::initializer_list<QString> files) {
    for (const QString& file : files) {
        // The failure text must equal the database layer's text for that file exactly; the first
        // matching file in list order is the one named.
        if (failure == db::writtenByAnotherProgram(file))
            return FileWriteFailure(file, QStringLiteral("another program is writing it"));
    }
    return std::nullopt;
}

QString whyNotWritable(const QString& file) {
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
    // QTemporaryFile removes the probe when it goes out of scope, so it is gone on every return
    // below.
    QTemporaryFile probe(scratchFileTemplate(folder, QStringLiteral(".probe")));
    if (!probe.open())
        return probe.errorString();
    const QByteArray bytes(kProbeBytes, '\0');
    // Writes all 4096 bytes, resuming after a short write and retrying one interrupted by a
    // signal; a write that returns zero is taken as no room and reported through ENOSPC as "the
    // disk is full".
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::write(probe.handle(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return writeFailureReason(n < 0 ? errno : ENOSPC);
        done += n;
    }
    probe.close();
    // A folder that took the probe can still hold a read-only file, so the file itself is tested
    // next.
    if (info.exists() && !info.isWritable())
        return QStringLiteral("the file is read-only");
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("Read-only file system");
    return {};
}

QString whyDatabaseNotWritten(const QString& database, const QString& failure) {
    // A full disk is told from the failure text alone, without a probe; other write failures are
    // explained by probing the database's folder, and any other failure gives an empty reason.
    if (db::isDiskFull(failure))
        return writeFailureReason(ENOSPC);
    return db::isWriteFailure(failure) ? whyNotWritable(database) : QString();
}

} // namespace pxu
