/*
 * Brings a DC database's schema up to the program's version one step at a time and records each
 * step as a row of the version ledger table. Migration reads the newest ledger row and refuses a
 * database that a newer program changed. It then runs stepFromOldSchema and stepToProgram until
 * the version equals the program's, adding a ledger row with the step's log after each step.
 * g_updateDatabase runs it in its own job, asks the user first and shows errors. It writes the
 * collected aliases to the configuration only after the job succeeded. updateCopyToProgramSchema
 * runs it without asking inside the caller's job and returns a refusal as text.
 */
#include "schema_migration.h"

#include "core/msg_box.h"
#include "core/sprintf.h"
#include "dc_job.h"
#include "dc_schema.h"
#include "migration_host.h"
#include "pending_aliases.h"
#include "platform/clock/clock.h"
#include "schema_columns.h"
#include "schema_version.h"
#include "special_symbols.h"

#include <QDateTime>
#include <QDir>

namespace pxu::dc {

namespace {

const QString kDatabaseUpdate = QStringLiteral("Database Update:");
const QString kCrLf = QStringLiteral("\r\n");
// rowid orders rows that share a date, putting the last inserted row first.
const QString kLedgerNewestFirst = QStringLiteral("SELECT * FROM version ORDER BY date DESC, "
                                                  "rowid DESC");

QString ledgerTime(const QDateTime& when) {
    // Only whole seconds; run() drops the milliseconds of m_rowTime to match.
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Newer than the program. The intermediate step is no program's version: a ledger that
// ends there was left half-way and goes on to the program's version.
bool newerThanProgram(const QString& version) {
    return version != kSchemaIntermediate &&
           DcSchemaVersion::parse(version) > programSchemaVersion();
}

class Migration {
public:
    // ask: one question before the first step, which the user may decline.
    Migration(DcJob& job, MigrationHost* host, bool ask)
        : m_job(job)
        , m_host(host)
        , m_ask(ask) {}

    // The steps of one call; the result of g_updateDatabase.
    bool run();
    bool stepped() const { return m_stepped; }
    const PendingAliases& aliases() const { return m_aliases; }
    // The schema version the database had.
    const QString& from() const { return m_from; }
    // The newer program's version that the database was refused for; empty when it was not.
    const QString& newer() const { return m_newer; }

private:
    void addLedgerRow(db::Recordset& ledger, const QString& version, const QString& comment);
    void stepFromOldSchema(QString& log);
    void stepToProgram(QString& log);

    DcJob& m_job;
    MigrationHost* m_host;
    bool m_ask;
    PendingAliases m_aliases;
    QString m_from;
    QString m_newer;
    // Set once when the Migration is built. Each ledger row takes this time and moves it one
    // second on, so the rows of one run sort in the order written.
    QDateTime m_rowTime = clock().currentDateTime();
    bool m_stepped = false;
};

void Migration::addLedgerRow(db::Recordset& ledger, const QString& version,
                             const QString& comment) {
    addRow(
        ledger,
        {{col::date, ledgerTime(m_rowTime)}, {col::applVersion, version}, {col::comment, comment}});
    m_rowTime = m_rowTime.addSecs(1);
}

bool Migration::run() {
    m_rowTime.setTime(
        QTime(m_rowTime.time().hour(), m_rowTime.time().minute(), m_rowTime.time().second()));
    // g_addTable tells whether it created the table. An existing table with no rows is also read
    // as kSchemaCreated, though no row is added to it.
    const bool created = g_addTable(m_job, table::version,
                                    {{col::date, fieldDate, 0},
                                     {col::applVersion, fieldText, 16},
                                     {col::comment, fieldMemo, 0}});
    auto ledger = m_job.select(kLedgerNewestFirst);
    QString current = kSchemaCreated;
    if (created)
        addLedgerRow(*ledger, kSchemaCreated, QStringLiteral("Version table created"));
    else if (!ledger->eof())
        current = ledger->text(col::applVersion);
    m_from = current;

    // A newer program wrote the newest rows. Rows that changed nothing ("no changes") are
    // passed over down to one that did.
    bool newerSeen = false;
    // Consider rows, newest first, of a newer version marked "no changes", then a newer version
    // whose comment starts with kDatabaseUpdate. The loop passes the first row and stops at the
    // second, so the database is refused. If every newer row reads "no changes" down to a version
    // the program knows, current becomes that version. Running out of rows leaves current newer,
    // which is also refused.
    while (!created && newerThanProgram(current)) {
        newerSeen = true;
        if (ledger->text(col::comment).startsWith(kDatabaseUpdate))
            break;
        ledger->moveNext();
        if (ledger->eof())
            break;
        current = ledger->text(col::applVersion);
    }
    if (newerThanProgram(current)) {
        m_newer = current;
        return false;
    }
    // Only "no changes" rows of newer versions lay above. The database is used as it stands: no
    // step runs and no ledger row is added.
    if (newerSeen)
        return true;

    const QString program = programSchemaVersion().text();
    bool asked = false;
    // Each pass takes one step. kSchemaCreated goes to kSchemaIntermediate, and
    // kSchemaIntermediate goes to the program's version. Any other version goes straight to the
    // program's version with an empty log.
    while (current != program) {
        // The question is asked at most once, before the first step. Declining returns false
        // before any step runs.
        if (!asked && m_ask) {
            asked = true;
            if (!g_questionMsgBox(
                    QStringLiteral("The DC-database-version does not fit to the program-version "
                                   "and has to be updated.") +
                        kCrLf +
                        QStringLiteral("After update it is not possible to use the former "
                                       "program-version again.") +
                        kCrLf + kCrLf +
                        QStringLiteral("Do you want to create a new DC-database-version?"),
                    QStringLiteral("Update Datacontainer")))
                return false;
        }
        QString log;
        QString next = program;
        if (current == kSchemaCreated) {
            stepFromOldSchema(log);
            next = kSchemaIntermediate;
        } else if (current == kSchemaIntermediate) {
            stepToProgram(log);
        }
        // A step that logged nothing is recorded as "no changes". The newer-program check in run()
        // passes over such rows.
        addLedgerRow(*ledger, next,
                     log.isEmpty() ? QStringLiteral("no changes") : kDatabaseUpdate + kCrLf + log);
        m_stepped = true;
        current = next;
    }
    return true;
}

void Migration::stepFromOldSchema(QString& log) {
    const std::pair<QLatin1String, QLatin1String> oldColumns[] = {
        {table::dcEnums, col::deadBand}, {table::dcEnums, col::module},
        {table::dcEnums, col::index},    {table::alarmEnums, col::module},
        {table::alarmEnums, col::index}, {table::sourceScan, col::module},
        {table::sourceScan, col::index}};
    // The parameters after log are passed the same for every column of the old schema.
    for (const auto& [table, column] : oldColumns)
        g_removeColumn(m_job, table, column, log, true, false);

    // The first seven layout steps carry the plant and software information.
    const QLatin1String aliases[] = {alias::engineType,       alias::hullNo,    alias::manufacNo,
                                     alias::imoSwNo,          alias::swVersion, alias::build,
                                     alias::bootloaderVersion};
    auto layout = m_job.select(QStringLiteral("SELECT * FROM dcBinFile ORDER BY step"));
    // Writes the seven aliases in order into the rows sorted by step. A table that runs out of
    // rows first fails the job.
    for (const QLatin1String& name : aliases) {
        if (layout->eof())
            failJob(QStringLiteral("The table dcBinFile has fewer than seven steps."));
        editRow(*layout, {{col::value, QString(name)}});
        layout->moveNext();
    }
    if (layout->findFirst(db::Criteria{{col::content, QStringLiteral("deadBand")}}))
        editRow(*layout, {{col::value, QStringLiteral("1")}});
    log += QStringLiteral("Table 'dcBinFile' updated") + kCrLf;

    // These aliases leave the Migration only through its callers. g_updateDatabase writes them
    // once the job succeeded, and updateCopyToProgramSchema hands them back.
    m_aliases.add(alias::crcFirstApplication, QStringLiteral("PAR_CRC_FIRST_APPLICATION"));
    m_aliases.add(alias::epiDbNo, QStringLiteral("PAR_SWINFO_EPI_DB_NO_"));

    // Without a host nothing is copied and plantInfo stays. The table is removed only when the
    // copy reports success.
    if (m_host && m_host->g_copyPlantInfosToDcEnums(m_job, m_aliases)) {
        log += QStringLiteral("Plant-Infos copied form table 'plantInfo' to 'dcEnums'") + kCrLf;
        g_removeTable(m_job, table::plantInfo, log, true);
    }
}

void Migration::stepToProgram(QString& log) {
    struct Added {
        QLatin1String table;
        QLatin1String column;
        const char* type;
        QVariant fill;
    };
    // A new column starts at introduced 1 and an empty condition text.
    const Added added[] = {{table::dcEnums, col::introduced, "smallint", 1},
                           {table::dcEnums, col::condition, "Text(128)", QStringLiteral("")},
                           {table::alarmEnums, col::introduced, "smallint", 1},
                           {table::alarmEnums, col::condition, "Text(128)", QStringLiteral("")}};
    QList<const Added*> newColumns;
    for (const Added& a : added) {
        if (g_addColumn(m_job, a.table, a.column, QLatin1String(a.type), log, false))
            newColumns << &a;
    }
    // Only columns this step added are filled: values a database already holds stay.
    for (const Added* a : newColumns)
        g_setColumn(m_job, a->table, a->column, a->fill);
    for (const QLatin1String& table : {table::sourceScan, table::dcEnums, table::alarmEnums})
        g_removeColumn(m_job, table, col::oldId, log, true, false);
}

} // namespace

bool g_updateDatabase(const QString& database, bool& changed, MigrationHost* host,
                      const QString& shownAs) {
    bool usable = false;
    bool stepped = false;
    PendingAliases aliases;
    QString newer;
    // The results are copied out because the Migration lives only inside the job. DcJob::run gives
    // a failure message when the job failed.
    const auto failure = DcJob::run(database, [&](DcJob& job) {
        Migration migration(job, host, true);
        usable = migration.run();
        stepped = migration.stepped();
        aliases = migration.aliases();
        newer = migration.newer();
    });
    // newer is set only when run() refused the database, so that refusal is reported before any
    // job failure.
    if (!newer.isEmpty()) {
        g_errorMsgBox(sprintf(QStringLiteral("The brantola-configuration-database was updated to "
                                             "a newer program-version!\\nPlease use at least "
                                             "loader-tool version {*}"),
                              newer));
        return false;
    }
    if (failure) {
        g_errorMsgBox(sprintf(QStringLiteral("The DC-database {*} could not be brought to the "
                                             "program-version; it is left as it was.\\n{*}"),
                              QDir::toNativeSeparators(shownAs.isEmpty() ? database : shownAs),
                              *failure));
        return false;
    }
    aliases.writeToConfiguration();
    // changed is never cleared here; it is left as the caller set it when no step ran.
    if (stepped)
        changed = true;
    // false when the user declined the update.
    return usable;
}

CopyUpdate updateCopyToProgramSchema(DcJob& job, MigrationHost* host, PendingAliases& aliases) {
    Migration migration(job, host, false);
    CopyUpdate update;
    // Without the question, run() returns false only for a newer version. That version fills both
    // placeholders.
    if (!migration.run())
        update.refusal =
            sprintf(QStringLiteral("its schema {*} is a newer program-version's: please use at "
                                   "least loader-tool version {*}."),
                    migration.newer(), migration.newer());
    update.from = migration.from();
    update.stepped = migration.stepped();
    aliases = migration.aliases();
    return update;
}

QString g_getDatabaseVersion(const QString& database, bool& upToDate, QString* unread) {
    auto connection = std::make_shared<db::Database>();
    db::Recordset ledger;
    // A database that cannot be opened, or an empty ledger, reads as kSchemaCreated. upToDate is
    // then left as the caller set it.
    if (!connection->open(database, true) || !ledger.open(connection, kLedgerNewestFirst) ||
        ledger.eof()) {
        if (unread)
            *unread = connection->isOpen() ? ledger.lastError() : connection->lastError();
        return kSchemaCreated;
    }
    const QString version = ledger.text(col::applVersion);
    // The intermediate version is never up to date. Any other version is up to date unless it
    // parses as older than the program's, so a newer version counts as up to date too.
    upToDate = version != kSchemaIntermediate &&
               !(DcSchemaVersion::parse(version) < programSchemaVersion());
    return version;
}

} // namespace pxu::dc
