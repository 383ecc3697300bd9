#include "folder_lock.h"

#include "platform/clock/clock.h"
#include "scratch_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pxu {

namespace {

const QLatin1String kLockFile{"pxuloader-dc.lock"};
// A holder that lets the file go between our open and our lock makes us try again.
constexpr int kAttempts = 8;
// More than a holder's text takes.
constexpr qsizetype kHolderTextMax = 4096;

struct HeldLock {
    int fd = -1;
    int holders = 0;
    QByteArray path;
};

QHash<QString, HeldLock>& heldLocks() {
    static QHash<QString, HeldLock> locks;
    return locks;
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The open file is still the one under the name: a holder removes the file before it lets
// the lock go, so a lock taken on a removed file holds nothing.
bool isNamedFile(int fd, const QByteArray& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The file under the name itself, never one a link leads to (which this session would
// then write), and without waiting for a writer should it be a pipe.
int openUnderName(const QByteArray& path, int access) {
    return ::open(path.constData(), access | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

bool isPlainFile(int fd) {
    struct stat open {};
    return ::fstat(fd, &open) == 0 && S_ISREG(open.st_mode);
}

QString userName() {
    if (const passwd* user = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(user->pw_name);
    return QString::number(::geteuid());
}

// Written over the text there and then cut to its length, so that a reader meets the
// text of a holder, never an empty file.
bool writeHolder(int fd) {
    const QByteArray text =
        QStringLiteral("user=%1\nhost=%2\nprocess=%3\nsince=%4\n")
            .arg(userName(), QSysInfo::machineHostName(),
                 QString::number(QCoreApplication::applicationPid()),
                 clock().currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .toUtf8();
    return ::pwrite(fd, text.constData(), text.size(), 0) == text.size() &&
           ::ftruncate(fd, text.size()) == 0;
}

bool cannotWriteFolder(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// A new lock file, locked by this session and saying so before it has its name: made as a
// scratch file and linked to the name, which fails (EEXIST) when another session made it
// meanwhile. Where the file system has no links, it is made under its name (a reader may
// then meet it empty for an instant). The open file, or -1 with errno.
int createLockFile(const QByteArray& path, const QString& folder) {
    const QString suffix = QStringLiteral(".lock");
    QByteArray scratch = QFile::encodeName(scratchFileTemplate(folder, suffix));
    const int fd = ::mkostemps(scratch.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Any user may take it over once this session is gone.
    ::fchmod(fd, 0666);
    writeHolder(fd);
    ::flock(fd, LOCK_EX | LOCK_NB); // no one else knows the file yet
    const int linked = ::link(scratch.constData(), path.constData());
    const int error = errno;
    ::unlink(scratch.constData());
    if (linked == 0)
        return fd;
    ::close(fd);
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP) {
        errno = error;
        return -1;
    }
    const int made = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made >= 0) {
        ::fchmod(made, 0666);
        writeHolder(made);
    }
    return made;
}

// Read from the file whose lock was refused: the one under the name may be a later one's,
// or none, once the holder has let it go.
QString holderOf(int fd, const QString& folder) {
    QHash<QString, QString> holder;
    QByteArray written(kHolderTextMax, '\0');
    const ssize_t n = ::pread(fd, written.data(), size_t(written.size()), 0);
    written.truncate(n > 0 ? n : 0);
    // The first of each: what a longer text before left behind the holder's comes after.
    for (const QByteArray& line : written.split('\n')) {
        const qsizetype at = line.indexOf('=');
        const QString key = QString::fromUtf8(line.left(at));
        if (at > 0 && !holder.contains(key))
            holder.insert(key, QString::fromUtf8(line.mid(at + 1)));
    }
    const QString text = QStringLiteral("The folder %1 is in use by another PXU Loader")
                             .arg(QDir::toNativeSeparators(folder));
    if (!holder.contains(QStringLiteral("process")))
        return text + QLatin1Char('.');
    return text +
           QStringLiteral(": user %1 on %2, process %3, since %4.")
               .arg(holder.value(QStringLiteral("user")), holder.value(QStringLiteral("host")),
                    holder.value(QStringLiteral("process")), holder.value(QStringLiteral("since")));
}

} // namespace

QString FolderLock::fileName() {
    return kLockFile;
}

std::optional<QString> FolderLock::acquire(const QString& folder) {
    release();
    if (folder.isEmpty())
        return std::nullopt;
    const QFileInfo info(folder);
    QString key = info.canonicalFilePath();
    if (key.isEmpty())
        key = info.absoluteFilePath();
    auto& locks = heldLocks();
    if (const auto held = locks.find(key); held != locks.end()) {
        ++held->holders;
        m_folder = key;
        return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(QDir(key).filePath(kLockFile));
    const QString shownPath = QDir::toNativeSeparators(QFile::decodeName(path));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool writable = true;
        bool described = false;
        int fd = openUnderName(path, O_RDWR);
        if (fd < 0 && errno == ENOENT) {
            fd = createLockFile(path, key);
            if (fd < 0 && errno == EEXIST)
                continue;
            // No lock file can be made: a folder this session cannot write (nor then anything
            // else in it).
            if (fd < 0)
                return std::nullopt;
            described = true;
        } else if (fd < 0 && cannotWriteFolder(errno)) {
            // Another user's file, or a folder this session cannot write: locked all the same.
            writable = false;
            fd = openUnderName(path, O_RDONLY);
        }
        const QString notPlain =
            QStringLiteral("%1 cannot be locked: it is not a plain file.").arg(shownPath);
        if (fd < 0 && errno == ELOOP)
            return notPlain;
        // A lock file there that this session cannot even open may be another's lock.
        if (fd < 0)
            return QStringLiteral("%1 cannot be opened: %2.").arg(shownPath, systemReason(errno));
        if (!isPlainFile(fd)) {
            ::close(fd);
            return notPlain;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const QString refusal = error == EWOULDBLOCK
                                        ? holderOf(fd, key)
                                        : QStringLiteral("%1 cannot be locked: %2.")
                                              .arg(shownPath, systemReason(error));
            ::close(fd);
            return refusal;
        }
        if (!isNamedFile(fd, path)) {
            ::close(fd);
            continue;
        }
        if (!writable && ::unlink(path.constData()) == 0) {
            // The lock file of a session that is gone, which this one cannot write: made anew,
            // so that it names this session.
            ::close(fd);
            continue;
        }
        if (writable && !described) {
            ::fchmod(fd, 0666);
            writeHolder(fd);
        }
        locks.insert(key, HeldLock{fd, 1, path});
        m_folder = key;
        return std::nullopt;
    }
    return QStringLiteral("%1 cannot be locked: it keeps changing.").arg(shownPath);
}

void FolderLock::release() {
    if (!held())
        return;
    auto& locks = heldLocks();
    const auto held = locks.find(m_folder);
    m_folder.clear();
    if (held == locks.end() || --held->holders > 0)
        return;
    // Removed while still locked; a read-only folder keeps it, free for the next session.
    if (isNamedFile(held->fd, held->path))
        ::unlink(held->path.constData());
    ::close(held->fd);
    locks.erase(held);
}

} // namespace pxu
