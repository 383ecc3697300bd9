#pragma once

#include "platform/db/database.h"

#include <QString>

namespace pxu::test {

// Another program in the middle of writing a database, for as long as the object lives: its
// transaction holds the file locked for writing and has a journal beside it. Once it writes
// the file itself (a large transaction, or its commit), no one can even read the file.
// Holding it is the moment after BEGIN EXCLUSIVE: no one can read it, and no journal shows
// it (the statement is not run).
class OtherWriter {
public:
    enum class Stage { changing, writingTheFile, holding };
    OtherWriter(const QString& database, const QString& sql, Stage stage);
    ~OtherWriter();
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

private:
    db::Database m_db;
};

} // namespace pxu::test
