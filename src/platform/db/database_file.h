#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace pxu::db {

// A database file on disk together with what SQLite keeps beside it: the rollback journal
// ("-journal") or the write-ahead log ("-wal") of a transaction that is open, or that a
// killed process left. Such a journal belongs to the file under its name: moved without it,
// the file holds half a transaction; left behind, it is rolled into whatever file comes to
// that name next. So a database is only ever copied, moved or replaced through these.

// The journals beside the database that SQLite would roll back or replay.
QStringList pendingJournals(const QString& database);

// Brings a database with a journal beside it to its last committed state where it lies:
// SQLite rolls a pending journal back when the file is opened, and a journal it ignores is
// removed. Nothing to do without a journal. The text of the failure when the file cannot be
// opened, is damaged, or another program is writing it.
std::optional<QString> recoverInPlace(const QString& database);

// The same for a database that is only to be read through SQLite: a write-ahead log needs
// no such step (SQLite reads only its committed frames), and stays as long as another
// program has the file open, so only a rollback journal is brought back.
std::optional<QString> recoverForReading(const QString& database);

// Makes the name ready to take a new database file: a database there is recovered, so that
// no journal of it stays; a journal there without its database (the file was moved or
// deleted) is removed, as SQLite itself removes one beside an empty file.
std::optional<QString> clearForNewDatabase(const QString& target);

// Renames a database file, replacing a file at the target: both are recovered first, so
// the file arrives whole and no journal of either is left under either name; a target that
// another program is writing is not replaced. The file, the rename and the folder are
// flushed to the disk, so that the rename outlasts a power loss.
std::optional<QString> renameDatabase(const QString& from, const QString& to);

// A database's last committed state, byte for byte as its file holds it: read by SQLite
// within one read transaction, so that a commit of another connection meanwhile is in it
// whole or not at all, whatever the journal mode. (The file's bytes read as they lie can
// mix two commits.) A journal of a killed job is not rolled back here: recoverInPlace.
class CommittedState {
public:
    // False with error() when the file cannot be read; "... is being written by another
    // program." while another connection holds it for its write.
    bool read(const QString& database);
    QByteArrayView bytes() const { return {m_bytes.get(), m_size}; }
    QString error() const { return m_error; }
    // The read failed because the file holds no database (Database::foundNoDatabase), not
    // because a database could not be read now (memory, another program, the disk).
    bool foundNoDatabase() const { return m_foundNoDatabase; }

private:
    struct Free {
        void operator()(unsigned char* bytes) const;
    };
    std::unique_ptr<unsigned char, Free> m_bytes;
    qint64 m_size = 0;
    QString m_error;
    bool m_foundNoDatabase = false;
};

} // namespace pxu::db
