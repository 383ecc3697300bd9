#include "database_file.h"

#include "database.h"
#include "platform/files/durable_rename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace pxu::db {

namespace {

const QLatin1String kJournals[] = {QLatin1String("-journal"), QLatin1String("-wal")};
// The write-ahead log's index, of no use without its log.
const QLatin1String kWalIndex{"-shm"};

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// SQLite's own test: a journal whose first byte is zero holds nothing to roll back.
bool isPending(const QString& journal) {
    QFile file(journal);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return true;
    char first = 0;
    return file.getChar(&first) && first != 0;
}

// Runs SQLite's check of the whole file on an open connection; the first complaint, if any.
std::optional<QString> integrityComplaint(Database& database) {
    QSqlQuery check(database.connection());
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next())
        return failureText(check.lastError(), database.path());
    const QString verdict = check.value(0).toString();
    if (verdict != QLatin1String("ok"))
        return verdict;
    return std::nullopt;
}

} // namespace

QStringList pendingJournals(const QString& database) {
    QStringList pending;
    for (const QLatin1String suffix : kJournals) {
        if (isPending(database + suffix))
            pending << database + suffix;
    }
    return pending;
}

std::optional<QString> recoverInPlace(const QString& database) {
    const QString rollbackJournal = database + kJournals[0];
    if (!QFileInfo::exists(rollbackJournal) && pendingJournals(database).isEmpty())
        return std::nullopt;
    const auto cannotRecover = [&](const QString& failure) {
        return isWrittenByAnotherProgram(failure)
                   ? failure
                   : QStringLiteral("%1 cannot be brought back from its journal: %2")
                         .arg(shown(database), failure);
    };
    {
        // Opening reads the file, and the first read rolls a pending journal back.
        Database recovered;
        if (!recovered.open(database))
            return cannotRecover(recovered.lastError());
        if (const auto complaint = integrityComplaint(recovered))
            return QStringLiteral("%1 is damaged: %2").arg(shown(database), *complaint);
        // A journal whose transaction never wrote the file is ignored by SQLite and stays.
        // With the file locked for writing, no other program can be using it.
        if (QFileInfo::exists(rollbackJournal)) {
            if (!recovered.execute(QStringLiteral("BEGIN IMMEDIATE")))
                return cannotRecover(recovered.lastError());
            QFile stale(rollbackJournal);
            // One gone meanwhile went with the transaction another program ended while the
            // lock was awaited.
            const bool removed = stale.remove() || !stale.exists();
            recovered.execute(QStringLiteral("ROLLBACK"));
            if (!removed)
                return QStringLiteral("%1 cannot be removed: %2")
                    .arg(shown(rollbackJournal), stale.errorString());
        }
    }
    // A journal that stays is one that another program's write keeps.
    if (!pendingJournals(database).isEmpty())
        return writtenByAnotherProgram(database);
    return std::nullopt;
}

std::optional<QString> recoverForReading(const QString& database) {
    if (!QFileInfo::exists(database + kJournals[0]))
        return std::nullopt;
    return recoverInPlace(database);
}

std::optional<QString> clearForNewDatabase(const QString& target) {
    const QFileInfo existing(target);
    if (existing.exists() && existing.size() > 0) {
        if (const auto failure = recoverInPlace(target))
            return failure;
        // A writer that holds the file locked without a journal yet (BEGIN EXCLUSIVE): only
        // an opening meets it. What else an opening finds is no matter for a file replaced.
        Database probe;
        if (!probe.open(target, true) && isWrittenByAnotherProgram(probe.lastError()))
            return probe.lastError();
        return std::nullopt;
    }
    for (const QLatin1String suffix : {kJournals[0], kJournals[1], kWalIndex}) {
        QFile orphan(target + suffix);
        if (orphan.exists() && !orphan.remove())
            return QStringLiteral("%1 cannot be removed: %2")
                .arg(shown(orphan.fileName()), orphan.errorString());
    }
    return std::nullopt;
}

std::optional<QString> renameDatabase(const QString& from, const QString& to) {
    if (const auto failure = recoverInPlace(from))
        return failure;
    if (const auto failure = clearForNewDatabase(to))
        return failure;
    if (const std::error_code error = files::renameDurably(from, to))
        return QStringLiteral("%1 cannot be renamed to %2: %3")
            .arg(shown(from), shown(to), QString::fromStdString(error.message()));
    return std::nullopt;
}

void CommittedState::Free::operator()(unsigned char* bytes) const {
    sqlite3_free(bytes);
}

bool CommittedState::read(const QString& database) {
    m_bytes.reset();
    m_size = 0;
    m_error.clear();
    Database source;
    if (!source.open(database, true)) {
        m_error = source.lastError();
        m_foundNoDatabase = source.foundNoDatabase();
        return false;
    }
    m_foundNoDatabase = false;
    sqlite3* connection = source.handle();
    if (!connection) {
        m_error =
            QStringLiteral("%1 cannot be read: no connection of the engine").arg(shown(database));
        return false;
    }
    // The engine reads every page within one read transaction of its own.
    sqlite3_int64 size = 0;
    m_bytes.reset(sqlite3_serialize(connection, "main", &size, 0));
    if (!m_bytes) {
        const int code = sqlite3_errcode(connection);
        const QString why = code == SQLITE_OK ? QStringLiteral("not enough memory")
                                              : QString::fromUtf8(sqlite3_errmsg(connection));
        m_error = code == SQLITE_BUSY || code == SQLITE_LOCKED
                      ? writtenByAnotherProgram(database)
                      : QStringLiteral("%1 cannot be read: %2").arg(shown(database), why);
        return false;
    }
    m_size = size;
    return true;
}

} // namespace pxu::db
