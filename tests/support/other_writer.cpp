/*
 * Opens the database and starts a transaction, then runs the statement unless the stage is
 * holding. qFatal ends the test process if any step fails. The destructor rolls the transaction
 * back.
 */
#include "other_writer.h"

#include <QFile>

namespace pxu::test {

OtherWriter::OtherWriter(const QString& database, const QString& sql, Stage stage) {
    const QString begin = stage == Stage::changing ? QStringLiteral("BEGIN IMMEDIATE")
                                                   : QStringLiteral("BEGIN EXCLUSIVE");
    if (!m_db.open(database) || !m_db.execute(begin) ||
        (stage != Stage::holding && !m_db.execute(sql)))
        qFatal("the other writer cannot begin: %s", qPrintable(m_db.lastError()));
    // A journal must exist exactly when the statement was run.
    if (QFile::exists(database + QStringLiteral("-journal")) != (stage != Stage::holding))
        qFatal("the other writer's journal is not as its stage has it");
}

OtherWriter::~OtherWriter() {
    m_db.execute(QStringLiteral("ROLLBACK"));
}

} // namespace pxu::test
