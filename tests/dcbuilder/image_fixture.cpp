/*
 * Builds the plant databases and helpers that the layout interpreter tests run against. smallPlant
 * and builderSamplePlant each wrap their statements in one BEGIN/COMMIT and hand the script to the
 * DcFixture, whose returned name then goes to runPass as the database. runPass calls
 * dc::g_buildBinFile with an image and a RecordingSink, and gathers the result, the moved address,
 * the image bytes and the sink's lines into a PassOutcome. carriedColumns reads a database back
 * through queryColumn. hexBytes turns spaced hex pairs into the bytes that tests expect.
 */
#include "image_fixture.h"

#include "core/byte_conversions.h"
#include "dcbuilder/build_bin_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace pxu::test {

namespace {

// The text columns compare without regard to case. alarmBinFile is created from dcBinFile before
// any layout row is inserted, so it starts with dcBinFile's columns and no rows. "goto" is quoted
// because it is a column name. PAR_DEFAULT has id -1, which the id >= 0 filters in carriedColumns
// leave out.
const char* const kTables = R"(
CREATE TABLE sourceScan (name TEXT COLLATE NOCASE, id INTEGER, class TEXT COLLATE NOCASE);
CREATE TABLE dcEnums (name TEXT COLLATE NOCASE, id INTEGER, class TEXT COLLATE NOCASE,
  varGroup TEXT COLLATE NOCASE, value INTEGER, minValue INTEGER, fupId TEXT COLLATE NOCASE);
CREATE TABLE alarmEnums (name TEXT COLLATE NOCASE, id INTEGER, class TEXT COLLATE NOCASE,
  varGroup TEXT COLLATE NOCASE, value INTEGER, minValue INTEGER, fupId TEXT COLLATE NOCASE);
CREATE TABLE dcBinFile (step INTEGER, class TEXT COLLATE NOCASE, varGroup TEXT COLLATE NOCASE,
  content TEXT COLLATE NOCASE, value TEXT COLLATE NOCASE, noOfBytes INTEGER, loops TEXT, "goto" INTEGER);
CREATE TABLE alarmBinFile AS SELECT * FROM dcBinFile;
INSERT INTO sourceScan VALUES ('NO_OF_GLB', 3, 'CONSTANT'), ('THREE', 3, 'CONSTANT'),
  ('FOUR', 4, 'PARAMETER');
INSERT INTO dcEnums VALUES
  ('PAR_DEFAULT', -1, 'PARAMETER', 'GLB', 99, 0, 'DEF'),
  ('PAR_A', 1024, 'PARAMETER', 'GLB', 10, -1, 'F-A'),
  ('PAR_B', 1025, 'PARAMETER', 'ENG', 20, -2, 'F-B'),
  ('PAR_C', 1026, 'PARAMETER', 'GLB', 30, -3, 'F-C'),
  ('PAR_D', 1027, 'PARAMETER', 'GLB', 50, -5, 'F-D'),
  ('PAR_SWINFO_BUILD', 1056, 'PARAMETER', 'SW', 123, 0, ''),
  ('GLB_X', 2048, 'VARIABLE', 'GLB', 40, -4, 'V-X');
INSERT INTO alarmEnums VALUES
  ('ALM_A', 1, 'ALARM', NULL, 5, 0, 'AL0001'),
  ('ALM_B', 2, 'ALARM', NULL, 6, 0, 'AL0002');
)";

// The rows of a text symbol of four rows, four characters a row, as statements.
QString textSymbol(const QString& symbol, qint64 firstId, const QString& text) {
    QString sql;
    // Row k takes characters 4k to 4k+3 of the text through g_asciiTolng. For "HULL-0815" rows 1
    // to 4 get "HULL", "-081", "5" and an empty piece, because mid past the end is empty. Ids run
    // on from firstId, so 1064 gives ids 1064 to 1067.
    for (int k = 0; k < 4; ++k)
        sql += QStringLiteral("INSERT INTO dcEnums (name, id, class, varGroup, value) VALUES "
                              "('%1%2', %3, 'PARAMETER', 'SW', %4);\n")
                   .arg(symbol)
                   .arg(k + 1)
                   .arg(firstId + k)
                   .arg(g_asciiTolng(text.mid(4 * k, 4)));
    return sql;
}

} // namespace

// The two SW text symbols follow kTables, so every small plant has them. layoutRows go into one
// INSERT, so they must be parenthesised tuples joined by commas; an empty string inserts no
// layout. sql runs last, so it can change or delete the fixed rows.
QString smallPlant(DcFixture& fixture, const QString& layoutRows, const QString& sql) {
    QString script =
        QString::fromLatin1(kTables) +
        textSymbol(QStringLiteral("PAR_SWINFO_HULL_NO_"), 1064, QStringLiteral("HULL-0815")) +
        textSymbol(QStringLiteral("PAR_SWINFO_ENGINE_TYPE_"), 1072, QStringLiteral("ABC"));
    if (!layoutRows.isEmpty())
        script += QStringLiteral("INSERT INTO dcBinFile VALUES %1;\n").arg(layoutRows);
    // One transaction: one write to the disk.
    return fixture.database(QStringLiteral("plant.mdb"), QStringLiteral("BEGIN;\n") + script + sql +
                                                             QStringLiteral("\nCOMMIT;\n"));
}

namespace {

// Steps 1 to 7 get the alias names, and every deadBand step gets '1'. The CASE would give NULL
// above step 7, but the WHERE leaves those steps unchanged.
const char* const kBuilderLayout =
    "UPDATE dcBinFile SET value = CASE step WHEN 1 THEN 'DC_SWINFO_ENGINE_TYPE_' "
    "WHEN 2 THEN 'DC_SWINFO_HULL_NO_' WHEN 3 THEN 'DC_SWINFO_MANUFAC_NO_' "
    "WHEN 4 THEN 'DC_SWINFO_IMO_SW_NO_' WHEN 5 THEN 'DC_SWINFO_SW_VERSION' "
    "WHEN 6 THEN 'DC_SWINFO_BUILD' WHEN 7 THEN 'DC_SWINFO_BOOTLOADER_VERSION' END "
    "WHERE step <= 7;\n"
    "UPDATE dcBinFile SET value = '1' WHERE content = 'deadBand';\n";

} // namespace

// Uses the same single transaction as smallPlant. kBuilderLayout runs before the caller's
// statements, so those can override it.
QString builderSamplePlant(DcFixture& fixture, const QString& name, const QString& sql) {
    return fixture.samplePlant(name, QStringLiteral("BEGIN;\n") +
                                         QString::fromLatin1(kBuilderLayout) + sql +
                                         QStringLiteral("\nCOMMIT;\n"));
}

// Any old copy is removed first because QFile::copy does not overwrite a target. A failing QVERIFY
// returns from this helper, so the remaining file is then not copied.
void copySampleLoadFiles(const QString& folder) {
    for (const char* file : {PXU_SAMPLE_APPLICATION, PXU_SAMPLE_FPGA}) {
        const QString target = QDir(folder).filePath(QFileInfo(QString::fromUtf8(file)).fileName());
        QFile::remove(target);
        QVERIFY(QFile::copy(QString::fromUtf8(file), target));
    }
}

PassOutcome runPass(const QString& database, bool build, const QString& prefix, qint32 address,
                    const QByteArray& image, bool logSteps) {
    PassOutcome out;
    RecordingSink sink;
    dc::DcImage binFile;
    // The image path is PXU_DATA.bin beside the database.
    binFile.path = QFileInfo(database).dir().filePath(QStringLiteral("PXU_DATA.bin"));
    binFile.bytes = image;
    binFile.logSteps = logSteps;
    // The address goes in and comes back through out.address. In buildsFields, start 6, two
    // stuffing bytes and a 4-byte field leave 12.
    out.address = address;
    out.ok = dc::g_buildBinFile(database, binFile, build, prefix, out.address, sink, false);
    // The bytes are taken from binFile after the call. In build mode they hold the image just
    // written.
    out.bytes = binFile.bytes;
    out.lines = sink.lines;
    return out;
}

// For example, "0400 FF" gives the three bytes 04 00 FF.
QByteArray hexBytes(const char* pairs) {
    return QByteArray::fromHex(QByteArray(pairs).replace(' ', ""));
}

// For each of the dc and alarm layouts, the outer query lists each distinct class|group|column
// that a TABLE or TABLE_ step carries, leaving out id. The inner query reads that column for every
// symbol of the class with id >= 0.
QMap<QString, QString> carriedColumns(const QString& database) {
    QMap<QString, QString> values;
    for (const QString part : {"dc", "alarm"}) {
        for (const QVariant& step : queryColumn(
                 database, QStringLiteral("SELECT DISTINCT class || '|' || coalesce(varGroup, '') "
                                          "|| '|' || content FROM %1BinFile WHERE value LIKE "
                                          "'TABLE%' AND content <> 'id'")
                               .arg(part))) {
            const QStringList f = step.toString().split(u'|');
            // byGroup is bound into (? = 0 OR varGroup = ?), so the group filter applies only to
            // PARAMETER steps. Alarm steps carry a NULL group, which coalesce turned into an empty
            // string.
            const bool byGroup = f[0].compare(QLatin1String("PARAMETER"), Qt::CaseInsensitive) == 0;
            for (const QVariant& row : queryColumn(
                     database,
                     QStringLiteral("SELECT id || '|' || name || '|' || quote(\"%1\") FROM %2Enums "
                                    "WHERE id >= 0 AND class = ? AND (? = 0 OR varGroup = ?)")
                         .arg(f[2], part),
                     {f[0], byGroup ? 1 : 0, f[1]})) {
                const QString text = row.toString();
                // The id and name are split off at the first two bars, and the quoted value is
                // everything after the second. In dc, PAR_A's fupId gives the key "dc 1024 fupId"
                // and the value "PAR_A fupId 'F-A'".
                const qsizetype idEnd = text.indexOf(u'|');
                const qsizetype nameEnd = text.indexOf(u'|', idEnd + 1);
                values.insert(part + u' ' + text.left(idEnd) + u' ' + f[2],
                              text.mid(idEnd + 1, nameEnd - idEnd - 1) + u' ' + f[2] + u' ' +
                                  text.mid(nameEnd + 1));
            }
        }
    }
    return values;
}

} // namespace pxu::test
