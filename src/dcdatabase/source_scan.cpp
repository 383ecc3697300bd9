/*
 * Rebuilds a symbol table from the program's header files and reports what changed against its
 * previous contents. The table is copied to a backup and emptied. The headers are parsed, the
 * parameters renumbered, groups built and shared ids rejected. The backup's parameter, variable
 * and alarm rows are then read in rowid order and matched with the scan, first by name and then by
 * id. The scanned rows are written with their upDate codes, and the matched backup rows are marked
 * unchanged. The report lists new, renamed, not-used, value-changed and deleted items, sorted by
 * class and id. The backup is kept only in debug mode.
 */
#include "source_scan.h"

#include "core/file_names.h"
#include "core/globals.h"
#include "core/sprintf.h"
#include "forward_query.h"
#include "header_parser.h"
#include "job_failure.h"
#include "scan_grouping.h"

#include <QFileInfo>
#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace pxu::dc {

namespace {

// Limits reading and marking of the backup to the three compared classes; backup rows of other
// classes only ever get the blanket deleted mark.
const QString kSymbolClasses =
    QStringLiteral("(class='PARAMETER' or class='VARIABLE' or class='ALARM')");

// A row of the table as it was before the scan.
struct OldRow {
    qint64 rowid = 0;
    QString name;
    QVariant id;
    QString cls;
    QVariant fupId;
    // Starts as deleted because readOldRows does not set it; compare lifts it to unchanged when a
    // scanned row matches, and report lists the rows still deleted afterwards.
    int upDate = upDateDeleted;
};

// A row of a report section.
struct ReportRow {
    QString cls;
    QString name;
    QVariant id;
    QVariant fupId;
};

// Matches in any letter case anywhere in the name, so "Spare_not_used_3" counts.
bool notUsed(const QString& name) {
    return name.toUpper().contains(QLatin1String("NOT_USED"));
}

// expected: about how many there are, to take room for them at once.
std::vector<OldRow> readOldRows(DcJob& job, const QString& backup, size_t expected,
                                MessageSink& sink) {
    std::vector<OldRow> rows;
    // The scan's row count serves as the estimate, since most old rows come back in the new scan.
    rows.reserve(expected);
    // The rowid order is needed by markOldRows, which turns runs of adjacent matched entries into
    // rowid ranges.
    QSqlQuery query =
        forwardQuery(job, QStringLiteral("SELECT rowid, name, id, class, fupId FROM %1 WHERE "
                                         "%2 ORDER BY rowid")
                              .arg(tableId(backup), kSymbolClasses));
    while (query.next()) {
        rows.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2),
                        query.value(3).toString(), query.value(4)});
        sink.stillWorking();
    }
    return rows;
}

// Each scanned parameter, variable and alarm against the rows as they were: by name first,
// then by id. The old rows found are marked unchanged; the others stay deleted.
void compare(ScanRows& scan, std::vector<OldRow>& old, MessageSink& sink) {
    // Names are keyed in lower case. emplace keeps the first entry on a duplicate name or id, so a
    // later old row with the same key is never matched and is reported as deleted.
    NameMap<size_t> byName;
    std::unordered_map<qint64, size_t> byId;
    byName.reserve(old.size());
    byId.reserve(old.size());
    for (size_t i = 0; i < old.size(); ++i) {
        byName.emplace(old[i].name.toLower(), i);
        if (!old[i].id.isNull())
            byId.emplace(old[i].id.toLongLong(), i);
    }
    const auto symbols = std::count_if(scan.rows().begin(), scan.rows().end(),
                                       [](const ScanRow& r) { return isSymbolClass(r.cls); });
    // One symbol's share of the whole, e.g. 0.25 each when four symbols were scanned; with no
    // symbols no progress is made in the loop.
    const double step = symbols > 0 ? 1.0 / double(symbols) : 0;
    for (ScanRow& row : scan.rows()) {
        if (!isSymbolClass(row.cls))
            continue;
        // A name match wins over an id match. A scanned row matching neither keeps the upDate the
        // parser gave it.
        if (const auto it = byName.find(row.name.toLower()); it != byName.end()) {
            OldRow& was = old[it->second];
            // Example: old "Speed" id 5 against scanned "SPEED" id 7 gives upDateValueChanged;
            // with id 5 on both, it gives upDateUnchanged.
            const bool sameId = !was.id.isNull() && was.id.toLongLong() == row.id;
            row.upDate = sameId ? upDateUnchanged : upDateValueChanged;
            was.upDate = upDateUnchanged;
        } else if (const auto at = byId.find(row.id); at != byId.end()) {
            OldRow& was = old[at->second];
            row.upDate = notUsed(row.name)   ? upDateNotUsed
                         : notUsed(was.name) ? upDateNew
                                             : upDateRenamed;
            was.upDate = upDateUnchanged;
        }
        sink.updateProgress(step, true);
    }
}

void writeRows(DcJob& job, const QString& table, const ScanRows& scan, MessageSink& sink) {
    // Older tables carry the module column: every row belongs to the PXU.
    const bool module = job.hasColumn(table, col::module);
    QString sql =
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9")
            .arg(tableId(table), columnId(col::name), columnId(col::id), columnId(col::cls),
                 columnId(col::fupId), columnId(col::comment), columnId(col::varGroup),
                 columnId(col::sourceLine), columnId(col::upDate));
    sql += module ? QStringLiteral(", %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'PXU')")
                        .arg(columnId(col::module))
                  : QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery insert = preparedStatement(job, sql);
    // Every scanned row is written, whatever its class, in the scan's order.
    for (const ScanRow& row : scan.rows()) {
        runPrepared(insert, {row.name, row.id, row.cls, row.fupId, row.comment, row.varGroup,
                             row.sourceLine, row.upDate});
        sink.stillWorking();
    }
}

void markOldRows(DcJob& job, const QString& backup, const std::vector<OldRow>& old,
                 MessageSink& sink) {
    // Every backup row, of any class, is marked deleted first; only the matched rows are then
    // lifted back to unchanged.
    job.execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(tableId(backup), columnId(col::upDate)),
                {int(upDateDeleted)});
    // The rows found come in runs; old holds every row of the classes in rowid order, so a run
    // is the rows of the classes between its first and last rowid: one statement a run.
    QSqlQuery found = preparedStatement(
        job, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid BETWEEN ? AND ? AND %3")
                 .arg(tableId(backup), columnId(col::upDate), kSymbolClasses));
    // Example: old rowids 3, 5, 9 all unchanged, then 12 deleted, gives one statement for rowids 3
    // to 9. The class filter keeps rows of other classes in that range untouched.
    for (size_t first = 0; first < old.size(); ++first) {
        if (old[first].upDate != upDateUnchanged)
            continue;
        size_t last = first;
        while (last + 1 < old.size() && old[last + 1].upDate == upDateUnchanged)
            ++last;
        runPrepared(found, {int(upDateUnchanged), old[first].rowid, old[last].rowid});
        // Resumes after the run: the loop's increment moves past last to the next candidate.
        first = last;
        sink.stillWorking();
    }
}

// The rows by class (letter case ignored) and then by id, rows alike in both as they came.
// The classes are few: each row's rank among them is found once, and whole numbers are sorted.
std::vector<ReportRow> byClassAndId(std::vector<ReportRow> rows, MessageSink& sink) {
    // The distinct classes, compared without letter case, so "alarm" and "ALARM" share one rank.
    QStringList classes;
    for (const ReportRow& row : rows) {
        if (!classes.contains(row.cls, Qt::CaseInsensitive))
            classes << row.cls;
    }
    std::sort(classes.begin(), classes.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The row index as the last key keeps rows with equal class and id in their incoming order, so
    // the plain sort acts as a stable one.
    struct Key {
        qsizetype cls;
        qint64 id;
        size_t row;
        bool operator<(const Key& o) const {
            return std::tie(cls, id, row) < std::tie(o.cls, o.id, o.row);
        }
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        qsizetype rank = 0;
        // Always stops inside the list, because every row's class was put into classes above.
        while (rows[i].cls.compare(classes[rank], Qt::CaseInsensitive) != 0)
            ++rank;
        // A null id sorts as 0.
        keys.push_back({rank, rows[i].id.toLongLong(), i});
        sink.stillWorking();
    }
    std::sort(keys.begin(), keys.end());
    std::vector<ReportRow> sorted;
    sorted.reserve(rows.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(rows[key.row]));
    return sorted;
}

void reportSection(MessageSink& sink, std::vector<ReportRow> rows, const QString& countLine,
                   bool items) {
    if (rows.empty())
        return;
    // Sorted before counting, so the count line and the item lines describe the same ordered set.
    rows = byClassAndId(std::move(rows), sink);
    sink.addMessage(sprintf(countLine, qlonglong(rows.size())));
    // Without items only the count line is written; the value-changed section uses this.
    if (!items)
        return;
    for (const ReportRow& row : rows)
        sink.addMessage(sprintf(QStringLiteral("         {*} {*} ({*}) \\{{*}}"),
                                symbolPrefix(row.cls), row.name, row.id, row.fupId));
}

void report(MessageSink& sink, const ScanRows& scan, const std::vector<OldRow>& old) {
    // Collects the scanned symbol rows carrying one upDate code; rows of other classes are skipped
    // even when they carry it.
    const auto scanned = [&](int code) {
        std::vector<ReportRow> rows;
        for (const ScanRow& r : scan.rows()) {
            if (r.upDate == code && isSymbolClass(r.cls))
                rows.push_back({r.cls, r.name, r.id, r.fupId});
            sink.stillWorking();
        }
        return rows;
    };
    const std::vector<ReportRow> added = scanned(upDateNew);
    reportSection(sink, added, QStringLiteral("      {*} new items scanned"), true);
    // The reminder follows the list of new items and only appears when there are any.
    if (!added.empty())
        sink.addMessage(QStringLiteral("      !!!!!! Please fill in attributes !!!!!!"));
    reportSection(sink, scanned(upDateRenamed), QStringLiteral("      {*} items renamed"), true);
    reportSection(sink, scanned(upDateNotUsed), QStringLiteral("      {*} items set to 'not used'"),
                  true);
    reportSection(sink, scanned(upDateValueChanged),
                  QStringLiteral("      Enums of {*} items has changed"), false);
    // Deleted items come from the old rows, not the scan: those still marked deleted after
    // compare.
    std::vector<ReportRow> deleted;
    for (const OldRow& r : old) {
        if (r.upDate == upDateDeleted)
            deleted.push_back({r.cls, r.name, r.id, r.fupId});
    }
    reportSection(sink, deleted, QStringLiteral("      {*} items has been deleted"), true);
}

// The parameters classed by their "PAR_" prefix, PARA_FIRST_ENUM and PARA_LAST_ENUM moved
// so that PARA_FIRST_ENUM lands on 1024 less PARAMETER_OFFSET_1024; PARA_LAST_ENUM becomes
// a constant. Nothing happens unless both names were scanned.
void renumberParameters(ScanRows& scan) {
    const ScanRow* offsetRow = scan.findName(QStringLiteral("PARAMETER_OFFSET_1024"));
    const ScanRow* firstEnum = scan.findName(QStringLiteral("PARA_FIRST_ENUM"));
    if (!offsetRow || !firstEnum)
        return;
    // Example: PARAMETER_OFFSET_1024 id 24 and PARA_FIRST_ENUM id 10 give an offset of 990.
    // PARA_FIRST_ENUM, when not itself of class PARAMETER, moves to 1000, which is 1024 − 24, and
    // a parameter with id 11 moves to 1001.
    const qint64 offset = 1024 - offsetRow->id - firstEnum->id;
    // The offset must fit a signed 16-bit value, −32768 to 32767; otherwise the job fails, naming
    // both header locations.
    if (offset < -32768 || offset > 32767)
        failJob(QStringLiteral("PARAMETER_OFFSET_1024 (%1) and PARA_FIRST_ENUM (%2) move the "
                               "parameters by %3, more than 16 bits hold")
                    .arg(headerLocation(*offsetRow), headerLocation(*firstEnum))
                    .arg(offset));
    for (ScanRow& row : scan.rows()) {
        const bool first =
            row.name.compare(QLatin1String("PARA_FIRST_ENUM"), Qt::CaseInsensitive) == 0;
        const bool last =
            row.name.compare(QLatin1String("PARA_LAST_ENUM"), Qt::CaseInsensitive) == 0;
        // The multiplier counts how many of parameter class, PARA_FIRST_ENUM and PARA_LAST_ENUM
        // apply, so a row of none of them keeps its id.
        row.id += offset *
                  ((sameClass(row.cls, cls::parameter) ? 1 : 0) + (first ? 1 : 0) + (last ? 1 : 0));
        if (last)
            row.cls = cls::constant;
    }
}

} // namespace

// Compares with ==, so letter case counts here, unlike elsewhere in this file; any other class
// gets no prefix.
QString symbolPrefix(const QString& cls) {
    if (cls == cls::alarm)
        return QStringLiteral("LOG:");
    if (cls == cls::variable)
        return QStringLiteral("VAR:");
    if (cls == cls::parameter)
        return QStringLiteral("PAR:");
    return {};
}

void g_scanHeaderFiles(DcJob& job, MessageSink& sink, const QString& table) {
    const QString backup = table + kBackupSuffix;
    // A backup left behind by an earlier run is dropped before the fresh copy.
    job.dropTable(backup);
    job.copyTable(table, backup);
    job.execute(QStringLiteral("DELETE FROM %1").arg(tableId(table)));

    ScanRows scan;
    HeaderParser parser(scan, sink);
    const QString folder = QFileInfo(job.path()).absolutePath();
    // Finds the header beside the database under any letter case, falling back to the listed name
    // when no file matches.
    const auto pathOf = [&](const HeaderFile& file) {
        const QString found = existingIgnoringCase(folder, file.name);
        return g_fullName(folder, found.isEmpty() ? QString(file.name) : found);
    };
    // The headers are one translation unit: one may include another before its turn.
    for (const HeaderFile& file : kHeaderFiles)
        parser.knowHeader(file.name, pathOf(file), file.linePreset);
    for (const HeaderFile& file : kHeaderFiles) {
        const QString path = pathOf(file);
        int lineCounter = file.linePreset;
        // A missing header is reported to the sink and then fails the job, which leaves the
        // table's emptying and every later step undone with it.
        if (!parser.scanSource(path, lineCounter)) {
            sink.addMessage(sprintf(QStringLiteral("      {*} not found"), path));
            failJob(sprintf(QStringLiteral("{*} not found"), path));
        }
    }
    parser.finish();
    // Renumbering comes before buildGroup and failOnSharedIds, so both work on the moved ids.
    renumberParameters(scan);
    sink.stillWorking();
    buildGroup(scan);
    sink.stillWorking();
    failOnSharedIds(scan);

    sink.addMessage(QStringLiteral("   Compare scan with previous scanned symbols"));
    sink.updateProgress(0);
    // Old rows are read only after parsing succeeded; compare then sets upDate on both sides, and
    // writeRows and markOldRows store those codes.
    std::vector<OldRow> old = readOldRows(job, backup, scan.rows().size(), sink);
    compare(scan, old, sink);
    writeRows(job, table, scan, sink);
    markOldRows(job, backup, old, sink);
    report(sink, scan, old);
    // In debug mode the backup stays, with each row's upDate showing whether the scan found it.
    if (!g_debugMode)
        job.dropTable(backup);
}

} // namespace pxu::dc
