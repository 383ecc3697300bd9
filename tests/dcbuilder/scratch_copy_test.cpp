// The copy a job works on (the builder's working copy, a template, the reconstruction's
// copy) while another program commits to the database, as other programs may: every copy is
// one committed state of it, never a mix of two.
#include "dc_fixture.h"
#include "dcbuilder/scratch_copy.h"
#include "platform/db/database.h"
#include "support/virtual_time.h"

#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

using namespace pxu;
using namespace pxu::test;

namespace {

// A table at the file's start that names the last commit, a filler that makes the file
// long enough for a copy to take a while, and a log at its end with one row per commit.
const char* const kPlant = "CREATE TABLE meta (k INTEGER);"
                           "INSERT INTO meta VALUES (0);"
                           "CREATE TABLE filler (b BLOB);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 2000) INSERT INTO filler SELECT zeroblob(4000) FROM n;"
                           "CREATE TABLE log (k INTEGER);";

// Another program that commits small transactions in a loop on a connection of its own,
// each naming its number at the file's start and logging it at the end.
class CommittingWriter {
public:
    explicit CommittingWriter(const QString& database)
        : m_path(QFile::encodeName(database)) {
        m_thread = std::thread([this] { run(); });
    }
    ~CommittingWriter() { stop(); }
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int commits() const { return m_commits; }
    // After stop().
    QString failure() const { return m_failure; }

private:
    void run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            m_failure = QStringLiteral("cannot open");
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 10000);
        // Its commits cost little, so that many fall into a copy.
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        while (!m_stop) {
            const int result = sqlite3_exec(db,
                                            "BEGIN IMMEDIATE; UPDATE meta SET k = k + 1; "
                                            "INSERT INTO log SELECT k FROM meta; COMMIT;",
                                            nullptr, nullptr, nullptr);
            if (result != SQLITE_OK) {
                m_failure = QString::fromUtf8(sqlite3_errmsg(db));
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                break;
            }
            ++m_commits;
            // A moment without a transaction, in which a copy can begin.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        sqlite3_close(db);
    }

    QByteArray m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0};
    QString m_failure;
};

// What a copy holds: empty when it is the state after one commit (meta names the commit, the
// log holds each commit up to it once: the row count and the sum of the numbers), else why not.
QString notOneCommittedState(const QString& copy) {
    db::Database database;
    if (!database.open(copy, true))
        return database.lastError();
    QSqlQuery query(database.connection());
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")) || !query.next())
        return QStringLiteral("unreadable");
    if (query.value(0).toString() != QLatin1String("ok"))
        return query.value(0).toString();
    if (!query.exec(QStringLiteral("SELECT (SELECT k FROM meta), count(*), total(k) FROM log")) ||
        !query.next())
        return QStringLiteral("unreadable");
    const qint64 k = query.value(0).toLongLong();
    const qint64 rows = query.value(1).toLongLong();
    const qint64 sum = qint64(query.value(2).toDouble());
    if (rows == k && sum == k * (k + 1) / 2)
        return {};
    return QStringLiteral("meta names commit %1, the log holds %2 commits summing to %3")
        .arg(k)
        .arg(rows)
        .arg(sum);
}

} // namespace

class ScratchCopyTest : public QObject {
    Q_OBJECT
private slots:
    void copyWhileAnotherProgramCommitsIsOneCommittedState_data();
    void copyWhileAnotherProgramCommitsIsOneCommittedState();
    void databaseTheEngineCannotReadWholeIsNotCopiedAsItLies();
};

void ScratchCopyTest::copyWhileAnotherProgramCommitsIsOneCommittedState_data() {
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<bool>("refusalsAllowed");
    // The other program's commit locks the file for a moment, in which a copy is refused.
    QTest::newRow("rollback journal") << QStringLiteral("DELETE") << true;
    // Readers go on while another program writes: no copy is refused.
    QTest::newRow("write-ahead log") << QStringLiteral("WAL") << false;
}

void ScratchCopyTest::copyWhileAnotherProgramCommitsIsOneCommittedState() {
    QFETCH(QString, journalMode);
    QFETCH(bool, refusalsAllowed);
    // Waits for the other program's locks pass in program time: a copy that meets one is
    // refused at once, and the next is tried.
    VirtualTime time;
    DcFixture fixture;
    const QString plant = fixture.database(QStringLiteral("plant.mdb"), QLatin1String(kPlant));
    {
        db::Database mode;
        QVERIFY(mode.open(plant));
        QVERIFY(mode.execute(QStringLiteral("PRAGMA journal_mode = %1").arg(journalMode)));
    }
    constexpr int kCopies = 20;
    int made = 0;
    int refused = 0;
    QStringList mixed;
    QStringList unexpected;
    CommittingWriter writer(plant);
    for (int attempt = 0; made < kCopies && attempt < 5000; ++attempt) {
        dc::ScratchCopy copy(plant, fixture.folder(), plant);
        if (!copy.isValid()) {
            if (!db::isWrittenByAnotherProgram(copy.error()))
                unexpected << copy.error();
            ++refused;
            continue;
        }
        ++made;
        if (const QString why = notOneCommittedState(copy.path()); !why.isEmpty())
            mixed << why;
    }
    writer.stop();
    QVERIFY2(writer.failure().isEmpty(), qPrintable(writer.failure()));
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
    if (!refusalsAllowed)
        QCOMPARE(refused, 0);
    QCOMPARE(made, kCopies);
    QVERIFY2(writer.commits() > kCopies, qPrintable(QString::number(writer.commits())));
    QVERIFY2(mixed.isEmpty(), qPrintable(QStringLiteral("%1 of %2 copies (%3 refused): ")
                                             .arg(mixed.size())
                                             .arg(made)
                                             .arg(refused) +
                                         mixed.join(QStringLiteral("; "))));
    QCOMPARE(notOneCommittedState(plant), QString());
}

void ScratchCopyTest::databaseTheEngineCannotReadWholeIsNotCopiedAsItLies() {
    // Another program has committed five times into the write-ahead log, which it keeps open:
    // the file's own bytes still hold the state before them.
    DcFixture fixture;
    const QString plant = fixture.database(QStringLiteral("plant.mdb"), QLatin1String(kPlant));
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(plant).constData(), &other, SQLITE_OPEN_READWRITE,
                             nullptr),
             SQLITE_OK);
    const auto run = [other](const char* sql) {
        return sqlite3_exec(other, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    QVERIFY(run("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0"));
    for (int i = 0; i < 5; ++i)
        QVERIFY(
            run("BEGIN; UPDATE meta SET k = k + 1; INSERT INTO log SELECT k FROM meta; COMMIT"));

    // The engine may not take as much memory as the file holds.
    const sqlite3_int64 before = sqlite3_hard_heap_limit64(4 << 20);
    dc::ScratchCopy copy(plant, fixture.folder(), plant);
    sqlite3_hard_heap_limit64(before);

    if (copy.isValid()) {
        QCOMPARE(notOneCommittedState(copy.path()), QString());
        db::Database made;
        QVERIFY(made.open(copy.path(), true));
        QSqlQuery last(made.connection());
        QVERIFY(last.exec(QStringLiteral("SELECT k FROM meta")) && last.next());
        QCOMPARE(last.value(0).toInt(), 5);
    } else {
        QVERIFY2(copy.error().contains(QDir::toNativeSeparators(plant)), qPrintable(copy.error()));
    }
    sqlite3_close(other);
}

QTEST_GUILESS_MAIN(ScratchCopyTest)
#include "scratch_copy_test.moc"
