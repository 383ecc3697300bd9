/*
 * Replaces a file by renaming it so that the result outlasts a power loss: the source is fsynced,
 * renamed with the POSIX call, and then each folder whose entries changed is fsynced. Before each
 * step, a process-wide watcher function is told of it, if one is set, so that tests can see the
 * order.
 */
#include "durable_rename.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pxu::files {

namespace {

// One function for the whole process, a function-local static, so it exists before its first use;
// an empty function means no watch.
std::function<void(DiskStep, const QString&)>& watcher() {
    static std::function<void(DiskStep, const QString&)> watching;
    return watching;
}

void tell(DiskStep step, const QString& path) {
    if (watcher())
        watcher()(step, path);
}

// Opens the path only to fsync it and closes it either way; 0, else the errno of whichever of open
// or fsync failed.
int syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

void flushFolder(const QString& folder) {
    tell(DiskStep::flushFolder, folder);
    syncPath(folder, O_RDONLY | O_DIRECTORY);
}

} // namespace

int flushFile(int fd, const QString& path) {
    tell(DiskStep::flushFile, path);
    return ::fsync(fd) == 0 ? 0 : errno;
}

std::error_code renameDurably(const QString& from, const QString& to) {
    tell(DiskStep::flushFile, from);
    if (const int error = syncPath(from, O_RDONLY))
        return {error, std::generic_category()};
    tell(DiskStep::rename, to);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return {errno, std::generic_category()};
    const QString target = QFileInfo(to).absolutePath();
    const QString source = QFileInfo(from).absolutePath();
    flushFolder(target);
    // When both names lie in one folder, one flush holds both the removed and the added entry.
    if (source != target)
        flushFolder(source);
    return {};
}

void watchDiskSteps(std::function<void(DiskStep, const QString&)> watching) {
    watcher() = std::move(watching);
}

} // namespace pxu::files
