// Another session that takes a folder's lock and lets it go again, over and over, until it
// is killed: folder_lock_helper <folder>. It writes "taken" once it held the lock once.
#include "core/folder_lock.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool told = false;
    for (;;) {
        pxu::FolderLock lock;
        if (!lock.acquire(folder) && !told) {
            std::fputs("taken\n", stdout);
            std::fflush(stdout);
            told = true;
        }
    }
}
