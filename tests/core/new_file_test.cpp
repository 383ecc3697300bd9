// Files written whole: a write that fails anywhere (a full disk, a folder that cannot be
// written) leaves the file as it was and says which file and why; scratch files of killed
// jobs are removed at the next start.
#include "core/file_write_failure.h"
#include "core/new_file.h"
#include "core/scratch_files.h"
#include "platform/db/database.h"
#include "platform/db/database_file.h"
#include "support/disk_steps.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using namespace pxu;
using namespace pxu::test;

namespace {

// Five chunks of 40 KiB give 204800 bytes in all.
constexpr int kChunks = 5;
constexpr int kChunkBytes = 40 * 1024;
// The reason expected for both ENOSPC and EDQUOT.
const QString kDiskFull = QStringLiteral("the disk is full");

// Fills the chunk with the letter 'a' + n, so chunks 0 to 4 hold 'a' to 'e' and a chunk written
// out of order would show.
QByteArray chunk(int n) {
    return QByteArray(kChunkBytes, char('a' + n));
}

// The text written in chunks, as the S-record and report writers write theirs.
bool writeChunks(QIODevice& out) {
    for (int n = 0; n < kChunks; ++n) {
        // A short write counts as a failure and stops the writing at that chunk.
        if (out.write(chunk(n)) != kChunkBytes)
            return false;
    }
    return true;
}

QByteArray contents(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

QStringList filesIn(const QString& folder) {
    // Files only, sorted by name, so that comparisons with earlier listings do not depend on the
    // order of the directory.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A process id that no process has: that of a child that has ended.
qint64 endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// This machine as scratch names carry it.
QString machine() {
    const QString name = QFileInfo(scratchFileTemplate(QStringLiteral("/x"), {})).fileName();
    // mid(9) skips the 9 characters of "~scratch-", and section(u'-', 0, -3) drops the last two
    // dash fields. For "~scratch-host-a-123-XXXXXX" this gives "host-a", so machine names that
    // contain dashes stay whole.
    return name.mid(9).section(u'-', 0, -3); // after "~scratch-", before "-<pid>-XXXXXX"
}

// A database of one table beside the others.
void makeDatabase(const QString& file, int value) {
    db::Database d;
    // qFatal stops the run, because every later step relies on this file.
    if (!d.create(file) || !d.execute(QStringLiteral("CREATE TABLE t (v INTEGER)")) ||
        !d.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {value}))
        qFatal("cannot make %s", qPrintable(file));
}

} // namespace

class NewFileTest : public QObject {
    Q_OBJECT
private slots:
    // Disarms an injected failure so that a test which failed midway cannot leave it set for the
    // next test.
    void cleanup() { clearInjectedWriteFailure(); }
    void failedWriteAtAnyStepLeavesTheFileAsItWas_data();
    void failedWriteAtAnyStepLeavesTheFileAsItWas();
    void fullDiskLeavesTheFileAsItWas_data();
    void fullDiskLeavesTheFileAsItWas();
    void folderThatCannotTakeTheFileIsNamed();
    void scratchFilesOfEndedJobsAreRemoved();
    void placedFileOutlastsAPowerLoss_data();
    void placedFileOutlastsAPowerLoss();
};

// ENOSPC and EDQUOT both map to the disk-full text, and any other errno gives the system's text
// for it.
void NewFileTest::failedWriteAtAnyStepLeavesTheFileAsItWas_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a new file, disk full") << false << ENOSPC << kDiskFull;
    QTest::newRow("over a file, disk full") << true << ENOSPC << kDiskFull;
    QTest::newRow("over a file, quota used up") << true << EDQUOT << kDiskFull;
    QTest::newRow("over a file, an input/output error")
        << true << EIO << QStringLiteral("Input/output error");
}

void NewFileTest::failedWriteAtAnyStepLeavesTheFileAsItWas() {
    QFETCH(bool, existing);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("PXU_DATA.S19"));
    const QByteArray old = "the old file\r\n";
    if (existing) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    const QStringList before = filesIn(dir.path());
    int steps = 0;
    // The failure is injected at step 0, then at step 1, and so on. Each run that meets its
    // injected failure must report it and leave the folder exactly as before. The first run whose
    // injected step is never reached must succeed, and its number is the count of steps in one
    // write.
    for (;; ++steps) {
        injectWriteFailure(steps, error);
        const auto failure = writeFileWhole(target, writeChunks);
        if (!injectedWriteFailureCame()) {
            QVERIFY(!failure);
            break;
        }
        // The message names the failing step if no failure is returned.
        QVERIFY2(failure, qPrintable(QString::number(steps)));
        QCOMPARE(failure->file(), target);
        QCOMPARE(failure->reason(), reason);
        QCOMPARE(contents(target), existing ? old : QByteArray("<none>"));
        QCOMPARE(filesIn(dir.path()), before); // no scratch file stays
    }
    // Every chunk, the flush to the disk and the rename.
    QCOMPARE(steps, kChunks + 2);
    QByteArray whole;
    for (int n = 0; n < kChunks; ++n)
        whole += chunk(n);
    QCOMPARE(contents(target), whole);
    // Only the target is left: the scratch file was renamed onto it.
    QCOMPARE(filesIn(dir.path()), QStringList{"PXU_DATA.S19"});
}

void NewFileTest::fullDiskLeavesTheFileAsItWas_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("a new file") << false;
    QTest::newRow("over a file") << true;
}

void NewFileTest::fullDiskLeavesTheFileAsItWas() {
    QFETCH(bool, existing);
    QTemporaryDir dir;
    // A 1 MiB disk. The test is skipped where one cannot be mounted.
    SmallDisk disk(dir.filePath(QStringLiteral("disk")), 1024 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.whyNot()));
    const QString target = QDir(disk.path()).filePath(QStringLiteral("PXU_DATA.S19"));
    const QByteArray old(10000, 'o');
    if (existing) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    const QStringList before = filesIn(disk.path());
    bool failed = false;
    // Free space grows by 12 KiB per round until the write succeeds. Every round before that must
    // fail cleanly. The bound of 409600 bytes, twice the data, fails the test if no round ever
    // succeeds. For an existing file the old 10000 bytes stay on the disk beside the new data.
    for (qint64 free = 0;; free += 12 * 1024) {
        QVERIFY(free < 2 * kChunks * kChunkBytes);
        disk.leaveFree(free);
        const auto failure = writeFileWhole(target, writeChunks);
        if (!failure)
            break;
        failed = true;
        QCOMPARE(failure->text(), cannotBeWritten(target, kDiskFull));
        QCOMPARE(contents(target), existing ? old : QByteArray("<none>"));
        QCOMPARE(filesIn(disk.path()), before);
    }
    // At least the first round, with nothing free, must have failed.
    QVERIFY(failed);
    QCOMPARE(contents(target).size(), kChunks * kChunkBytes);
    disk.leaveFree(0);
    // With the disk full again, checking ahead of time must report the same reason.
    QCOMPARE(whyNotWritable(target), kDiskFull);
}

void NewFileTest::folderThatCannotTakeTheFileIsNamed() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("missing"));
    const QString target = QDir(folder).filePath(QStringLiteral("x.bin"));
    // writeFileWhole also accepts the bytes themselves instead of a writer.
    const auto failure = writeFileWhole(target, QByteArrayView("x"));
    QVERIFY(failure);
    // The reason names the missing folder with native separators.
    QCOMPARE(failure->text(), cannotBeWritten(target, QStringLiteral("the folder %1 does not exist")
                                                          .arg(QDir::toNativeSeparators(folder))));
}

void NewFileTest::scratchFilesOfEndedJobsAreRemoved() {
    QTemporaryDir dir;
    const QString here = machine();
    // Without a machine name, the names built below would not follow this machine's pattern.
    QVERIFY(!here.isEmpty());
    const QString ended = QString::number(endedProcess());
    const QStringList gone{
        // A killed job's copy with its journal, and one of an older program without owner.
        "~scratch-" + here + "-" + ended + "-aB3dE9.mdb",
        "~scratch-" + here + "-" + ended + "-aB3dE9.mdb-journal",
        "~scratch-Xy12Zq.mdb",
    };
    const QStringList kept{
        // A running process's (the first process's), another machine's, and a version.
        "~scratch-" + here + "-1-Qw3rTy.mdb",
        "~scratch-another.machine-" + ended + "-Qw3rTy.mdb",
        "DORN Update Tool-PXU-DC-001.mdb",
    };
    for (const QString& name : gone + kept) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // And one of this process, in use.
    QTemporaryFile own(scratchFileTemplate(dir.path(), QStringLiteral(".mdb")));
    QVERIFY(own.open());
    // This process is running, so its file matches the scratch pattern yet must be kept.
    QVERIFY(isScratchFile(QFileInfo(own.fileName()).fileName()));

    // The call must return an empty list, and the folder listing below shows which files went.
    QCOMPARE(removeLeftoverScratchFiles(dir.path()), QStringList{});
    QStringList expected = kept;
    expected << QFileInfo(own.fileName()).fileName();
    // Sorted to match the name order of filesIn.
    expected.sort();
    QCOMPARE(filesIn(dir.path()), expected);
}

void NewFileTest::placedFileOutlastsAPowerLoss_data() {
    QTest::addColumn<QString>("from"); // relative to the test's folder; empty: a scratch file
    QTest::addColumn<QString>("to");
    QTest::newRow("a file written whole") << QString() << "PXU_DATA.S19";
    QTest::newRow("a database renamed over another") << "DC-temp.md"
                                                     << "DC-002.mdb";
    QTest::newRow("a database renamed into another folder") << "a/DC-temp.md"
                                                            << "b/DC-002.mdb";
}

void NewFileTest::placedFileOutlastsAPowerLoss() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QTemporaryDir dir;
    const QString source = from.isEmpty() ? QString() : dir.filePath(from);
    const QString target = dir.filePath(to);
    // Creates the parent folders, such as a/ and b/, for both paths.
    for (const QString& file : {source, target}) {
        if (!file.isEmpty())
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    }
    // The target already exists, so every case replaces a file.
    makeDatabase(target, 1);
    QStringList steps;
    if (source.isEmpty()) {
        steps =
            diskStepsOf([&] { QCOMPARE(writeFileWhole(target, "S9030000FC\r\n"), std::nullopt); });
    } else {
        makeDatabase(source, 2);
        steps = diskStepsOf([&] { QCOMPARE(db::renameDatabase(source, target), std::nullopt); });
    }
    // The file on the disk before its new name, and the name on the disk before it is told.
    const QString targetFolder = QFileInfo(target).absolutePath();
    QStringList expected{
        QStringLiteral("flush ") +
            (source.isEmpty() ? targetFolder + QStringLiteral("/<scratch>") : source),
        QStringLiteral("rename to ") + target, QStringLiteral("flush folder ") + targetFolder};
    // When the name moves between folders, the source folder loses an entry, so it is flushed as
    // well.
    if (!source.isEmpty() && QFileInfo(source).absolutePath() != targetFolder)
        expected << QStringLiteral("flush folder ") + QFileInfo(source).absolutePath();
    // Earlier steps may come first, so only the last steps are compared. If there are too few, the
    // whole list is printed.
    QVERIFY2(steps.size() >= expected.size(), qPrintable(steps.join(u'\n')));
    QCOMPARE(steps.mid(steps.size() - expected.size()), expected);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(NewFileTest)
#include "new_file_test.moc"
