#pragma once

#include <QString>
#include <optional>

namespace pxu::dc {

class DcJob;
class MigrationHost;
class PendingAliases;

// Brings a data-container database to the program's schema (one question before the
// first step) and writes one dated ledger row per step. The whole call is one job: a
// failure rolls every step back and refuses the database with a box that says what
// failed; aliases for the configuration are entered only after the job committed.
// True when the database may be used; changed is set when a step was written. The host
// copies the old plant information in the first step. Boxes name the database as shownAs
// when given (the version that a working copy was made from).
bool g_updateDatabase(const QString& database, bool& changed, MigrationHost* host,
                      const QString& shownAs = {});

// What the schema update of a copy did.
struct CopyUpdate {
    QString from;                   // the schema version the copy had
    bool stepped = false;           // steps were written into its ledger
    std::optional<QString> refusal; // why it cannot be brought to the program's schema
};
// The schema update of a copy that no one else uses (a template's), as one part of the job
// that makes it: the steps and ledger rows of g_updateDatabase without its question or box.
// The aliases it enters are noted in aliases, to be written once the job committed.
CopyUpdate updateCopyToProgramSchema(DcJob& job, MigrationHost* host, PendingAliases& aliases);

// The schema version of the ledger's newest row, "0.0.0" without a row or a readable
// ledger. upToDate is set to whether that version is not older than the program's (left as
// it was without a row); the intermediate step "4.4.4" is not up to date. unread, when given,
// gets why the ledger could not be read.
QString g_getDatabaseVersion(const QString& database, bool& upToDate, QString* unread = nullptr);

} // namespace pxu::dc
