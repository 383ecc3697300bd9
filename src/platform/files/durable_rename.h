#pragma once

#include <QString>
#include <functional>
#include <system_error>

namespace pxu::files {

// A new file replaces its target so that a power loss cannot undo what the tool said it
// saved: the file is flushed to the disk, renamed over the target, and then the folder is
// flushed, which makes the rename itself lasting. The steps, in their order:
enum class DiskStep { flushFile, rename, flushFolder };

// Flushes what was written to the open file to the disk. 0, else the system's error number.
int flushFile(int fd, const QString& path);

// Flushes the file (it must exist), renames it over to, and flushes the folder of to (and
// that of from, where it lay in another). A folder that cannot be flushed (some file
// systems refuse) leaves the rename done, as SQLite leaves it for its journals.
std::error_code renameDurably(const QString& from, const QString& to);

// For tests: each step as it is done, with the file (or folder) it is done on; an empty
// function ends the watch.
void watchDiskSteps(std::function<void(DiskStep, const QString&)> watcher);

} // namespace pxu::files
