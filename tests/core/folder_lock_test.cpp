// The lock of a plant folder between sessions: a session that meets another's lock is
// refused with who holds it, and one that cannot even open the lock file there is refused
// too, never let in without a lock.
#include "core/folder_lock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pxu;

// Runs as a QtTest suite: each private slot is one test, and a slot with a _data twin runs once
// for each row that twin adds.
class FolderLockTest : public QObject {
    Q_OBJECT
private slots:
    void lockFileThisSessionCannotOpenIsRefusedNamingIt();
    void refusalAlwaysNamesTheHolder();
    void lockFileThatIsNoPlainFileIsRefusedAndLeftAlone_data();
    void lockFileThatIsNoPlainFileIsRefusedAndLeftAlone();
};

namespace {

// What stands at the lock file's name before the session tries to lock the folder, one value per
// data row.
enum class InTheWay { linkToAFile, danglingLink, folder, pipe };

} // namespace

// Lets InTheWay be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(InTheWay)

void FolderLockTest::lockFileThisSessionCannotOpenIsRefusedNamingIt() {
    // The folder and everything in it are removed when this object goes out of scope.
    QTemporaryDir folder;
    const QString lockFile = QDir(folder.path()).filePath(FolderLock::fileName());
    {
        // Closed at the end of this block, so the holder's details are written before the
        // permissions change.
        QFile other(lockFile);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("user=someone\nhost=elsewhere\nprocess=1\nsince=2024-01-01 00:00:00\n");
    }
    // Another user's lock file in a folder all may write, which this user cannot read.
    QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777)));
    // No permission bits at all, so opening the file for reading or writing fails with "Permission
    // denied".
    QVERIFY(QFile::setPermissions(lockFile, {}));
    // Root, whom permissions do not stop, checks files as an unprivileged user meanwhile.
    const bool asRoot = ::geteuid() == 0;
    // setfsuid changes only the id used for file checks, so the process stays root otherwise; it
    // is set back to 0 right after the one acquire call.
    if (asRoot)
        ::setfsuid(65534);
    FolderLock lock;
    const auto refusal = lock.acquire(folder.path());
    if (asRoot)
        ::setfsuid(0);
    // The refusal is the lock file's native path followed by the reason the open failed.
    QCOMPARE(refusal, std::optional<QString>(QDir::toNativeSeparators(lockFile) +
                                             QStringLiteral(" cannot be opened: Permission "
                                                            "denied.")));
    // A refused acquire leaves the lock not held.
    QVERIFY(!lock.held());
}

// The helper takes and lets go of the lock in a tight loop, so these refusals race with it writing
// and removing the holder's details; each one must still name the helper's process id.
void FolderLockTest::refusalAlwaysNamesTheHolder() {
    QTemporaryDir folder;
    QProcess other;
    other.start(QStringLiteral(PXU_FOLDER_LOCK_HELPER), {folder.path()});
    // Waits up to 10 s for the helper's "taken" line, so the loop below starts only once the
    // helper has held the lock.
    QVERIFY(other.waitForReadyRead(10000));
    // Each try meets the other session taking the lock, holding it, or letting it go.
    int refusals = 0;
    QStringList undescribed;
    // At most 20000 tries, stopping early once 500 refusals were seen.
    for (int attempt = 0; attempt < 20000 && refusals < 500; ++attempt) {
        FolderLock lock;
        const auto refusal = lock.acquire(folder.path());
        // Successful acquires and refusals for other reasons are not counted; only "in use"
        // refusals must name the holder.
        if (!refusal || !refusal->contains(QLatin1String("is in use by another PXU Loader")))
            continue;
        ++refusals;
        if (!refusal->contains(QStringLiteral(", process %1, ").arg(other.processId())))
            undescribed << *refusal;
    }
    // Killed and waited for before the temporary folder is removed, so the helper no longer
    // touches it.
    other.kill();
    other.waitForFinished();
    QVERIFY(refusals > 0);
    QVERIFY2(undescribed.isEmpty(),
             qPrintable(QStringLiteral("%1 of %2: ").arg(undescribed.size()).arg(refusals) +
                        undescribed.join(u'\n').left(400)));
}

void FolderLockTest::lockFileThatIsNoPlainFileIsRefusedAndLeftAlone_data() {
    QTest::addColumn<InTheWay>("inTheWay");
    QTest::addColumn<QString>("why");
    QTest::newRow("a link to another file") << InTheWay::linkToAFile
                                            << "cannot be locked: it is "
                                               "not a plain file.";
    QTest::newRow("a link to nothing") << InTheWay::danglingLink
                                       << "cannot be locked: it is not "
                                          "a plain file.";
    // A folder already fails when opened, so its reason is the open error and not the plain-file
    // one.
    QTest::newRow("a folder") << InTheWay::folder << "cannot be opened: Is a directory.";
    QTest::newRow("a named pipe") << InTheWay::pipe << "cannot be locked: it is not a plain file.";
}

void FolderLockTest::lockFileThatIsNoPlainFileIsRefusedAndLeftAlone() {
    QFETCH(InTheWay, inTheWay);
    QFETCH(QString, why);
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    // The lock file lies in one folder and the file a link may point to lies in another, so the
    // test can check that the target is left as it was.
    const QString lockFile = QDir(folder.path()).filePath(FolderLock::fileName());
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("notes.txt"));
    const QByteArray notes("what someone keeps\n");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(notes);
    }
    // Owner read and write only; the end of the test checks that these bits are unchanged.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    switch (inTheWay) {
    case InTheWay::linkToAFile:
        QVERIFY(QFile::link(target, lockFile));
        break;
    case InTheWay::danglingLink:
        QVERIFY(QFile::link(target + QStringLiteral(".gone"), lockFile));
        break;
    case InTheWay::folder:
        QVERIFY(QDir().mkdir(lockFile));
        break;
    case InTheWay::pipe:
        // mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(lockFile).constData(), 0666), 0);
        break;
    }

    FolderLock lock;
    const auto refusal = lock.acquire(folder.path());

    // value_or turns a successful acquire into "taken", so the comparison then fails showing that
    // word instead of a refusal.
    QCOMPARE(refusal.value_or(QStringLiteral("taken")),
             QDir::toNativeSeparators(lockFile) + QLatin1Char(' ') + why);
    QVERIFY(!lock.held());
    // exists follows links and is false for a dangling one, so isSymLink keeps that case counted
    // as left in place.
    QVERIFY(QFileInfo::exists(lockFile) || QFileInfo(lockFile).isSymLink());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), notes);
    // For a file the running user owns, Qt reports the User bits alongside the Owner bits, so this
    // is the owner read/write mode set above, unchanged.
    QCOMPARE(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser);
}

QTEST_GUILESS_MAIN(FolderLockTest)
#include "folder_lock_test.moc"
