// The ids the modules are built with are those a C compiler gives the enumeration members
// and #define constants. Each set of headers is scanned, and a C program generated from the
// rows the scan stored prints every symbol's value as the build's C compiler gives it.
//
// Besides the fixed sets, header sets in random layouts are generated: a few seeds run as
// the test; PXU_HEADER_SEED=n and PXU_HEADER_SEED_COUNT=k run k seeds from n by hand (a long run
// wants QTEST_FUNCTION_TIMEOUT in milliseconds too). Header sets of the preprocessor's corners
// (macro_headers.h) alike with PXU_MACRO_SEED and PXU_MACRO_SEED_COUNT.
#include "dc_fixture.h"
#include "dcdatabase/source_scan.h"
#include "macro_headers.h"
#include "random_headers.h"
#include "scan_fixture.h"
#include "support/environment_number.h"
#include "support/scripted_dialogs.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

using namespace pxu;
using namespace pxu::dc;
using namespace pxu::test;

namespace {

// The order here is the order the generated C program includes the headers in, and the order
// writeHeaderSet pairs with its texts: the first text becomes global.h, the second library.h, the
// third dataContainer.h.
constexpr const char* kHeaderNames[] = {"global.h", "library.h", "dataContainer.h"};

// One row of the sourceScan table as scanned() reads it back; comment is empty where the column is
// NULL.
struct StoredRow {
    QString name;
    qint64 id = 0;
    QString cls;
    QString comment;
    int sourceLine = 0;
    // Set when the row's fupId column is NULL, the last field of the query in scanned().
    bool define = false; // a #define constant, not an enumeration member
};

// What one scan left behind: failure holds what DcJob::run returned, and boxes the texts of the
// dialogs shown during the run.
struct Scan {
    std::optional<QString> failure;
    QStringList boxes;
    // The first rows by rowid, as many as the sink's report lines count.
    std::vector<StoredRow> symbols; // in the order of the headers
    // Sorted as strings so that they compare with the list differences builds in whatever order
    // the scan stored them.
    QStringList copies;             // of the arrays: "sourceLine:id", sorted
};

// The header files' symbols in their order, then the arrays' numbered copies, which the
// scan adds after them.
Scan scanned(DcFixture& fixture, const QString& databaseName) {
    // Each call makes its own database from the scan schema, so no rows from an earlier scan are
    // read.
    const QString db = fixture.database(databaseName, scanSchema());
    ScriptedDialogs dialogs;
    RecordingSink sink;
    Scan scan;
    // On a failure the rows are not read; callers see failure set and empty symbols.
    scan.failure = DcJob::run(db, [&](DcJob& job) { g_scanHeaderFiles(job, sink); });
    scan.boxes = dialogs.texts();
    if (scan.failure)
        return scan;
    // Sums every report line of the form "   N enums and M defines": lines reporting 3 and 2 add
    // 5. That many leading rows are the headers' symbols, and every row after them is an array
    // copy.
    int parsed = 0;
    static const QRegularExpression counts(QStringLiteral("^ +(\\d+) enums and (\\d+) defines"));
    for (const QString& line : std::as_const(sink.lines)) {
        if (const auto match = counts.match(line); match.hasMatch())
            parsed += match.captured(1).toInt() + match.captured(2).toInt();
    }
    // Each row's columns are joined with tabs (char(9)) into one string and split again below;
    // ORDER BY rowid keeps the order of storing, which the split at parsed relies on. The last
    // field is 1 when fupId is NULL.
    const QVariantList rows = queryColumn(
        db,
        "SELECT name || char(9) || id || char(9) || class || char(9) || coalesce(comment, '') "
        "|| char(9) || sourceLine || char(9) || (fupId IS NULL) FROM sourceScan ORDER BY rowid");
    // With parsed at 5 and 8 rows, rows 0 to 4 become symbols and rows 5 to 7 copies.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList c = rows[i].toString().split(u'\t');
        if (i < parsed)
            scan.symbols.push_back(
                {c[0], c[1].toLongLong(), c[2], c[3], c[4].toInt(), c[5] == "1"});
        else
            scan.copies << c[4] + u':' + c[1];
    }
    scan.copies.sort();
    return scan;
}

// Every name's value as the C compiler gives it, as the 32-bit id column holds it; empty
// after a failure, which the text tells.
QHash<QString, qint64> compilerValues(const QString& headers, const QStringList& names,
                                      const QString& folder, bool strict, QString& failure) {
    // No system header: the fixtures' own types (a mode_t) may clash with them. The
    // fixed-width types the headers cast to are declared as the build's compiler has them.
    QString program = QStringLiteral(
        "typedef unsigned char u8, uint8_t;\ntypedef unsigned short u16, uint16_t;\n"
        "typedef short int16_t;\ntypedef unsigned int u32, uint32_t;\ntypedef int s32;\n");
    // Each header is included by its quoted name, found through the -I folder given below.
    for (const char* header : kHeaderNames)
        program += QStringLiteral("#include \"%1\"\n").arg(QLatin1String(header));
    // printf is declared by hand because no system header is included.
    program += QStringLiteral("int printf(const char *, ...);\nint main(void) {\n");
    // One printf per name: each value is converted to int before widening to long long, so it
    // prints as the 32-bit id column holds it.
    for (const QString& name : names)
        program +=
            QStringLiteral("    printf(\"%s %lld\\n\", \"%1\", (long long)(int)(%1));\n").arg(name);
    program += QStringLiteral("    return 0;\n}\n");
    const QString source = QDir(folder).filePath(QStringLiteral("symbols.c"));
    const QString binary = QDir(folder).filePath(QStringLiteral("symbols"));
    QFile file(source);
    // A write error returns an empty hash and leaves failure as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(program.toLatin1()) < 0)
        return {};
    file.close();

    // The header folder goes to -I so the quoted includes find that set; the binary lands beside
    // the source in folder.
    QStringList arguments{QStringLiteral("-std=c11"),
                          QStringLiteral("-I"),
                          headers,
                          QStringLiteral("-o"),
                          binary,
                          source};
    // Strict runs turn every warning into a failed compile.
    if (strict)
        arguments.prepend(QStringLiteral("-Werror"));
    QProcess compiler;
    compiler.start(QStringLiteral(PXU_C_COMPILER), arguments);
    // A compile longer than 60 seconds, a crash or a nonzero exit all fail, and the text joins the
    // process error with the compiler's standard error.
    if (!compiler.waitForFinished(60000) || compiler.exitStatus() != QProcess::NormalExit ||
        compiler.exitCode() != 0) {
        failure =
            compiler.errorString() + u' ' + QString::fromLocal8Bit(compiler.readAllStandardError());
        return {};
    }
    QProcess run;
    run.start(binary, {});
    // The program gets 10 seconds and must exit normally with code 0.
    if (!run.waitForFinished(10000) || run.exitStatus() != QProcess::NormalExit ||
        run.exitCode() != 0) {
        failure = QStringLiteral("the program of the symbols does not run: ") + run.errorString();
        return {};
    }
    QHash<QString, qint64> values;
    // Each output line reads "NAME value"; a line that does not split into exactly two parts, such
    // as the empty one after the last newline, is skipped.
    for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            values.insert(QString::fromLatin1(parts[0]), parts[1].toLongLong());
    }
    // Callers read an empty hash as a failure, so a program printing no names counts as one too.
    return values;
}

// The three header files in their order, written into the folder.
bool writeHeaderSet(const QString& folder, const QList<QByteArray>& texts) {
    // Text i goes to kHeaderNames[i]; a short write returns false at once and leaves the later
    // files unwritten.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QFile file(QDir(folder).filePath(QLatin1String(kHeaderNames[i])));
        if (!file.open(QIODevice::WriteOnly) || file.write(texts[i]) != texts[i].size())
            return false;
    }
    return true;
}

// The constants the headers define, whose values the compiler then computes too.
QStringList constantNames(const QList<QByteArray>& texts) {
    // Only names of the form C followed by digits are taken: "#define C12 (C3 + 1)" yields C12.
    static const QRegularExpression define(QStringLiteral("define (C\\d+) "));
    QStringList names;
    for (const QByteArray& text : texts) {
        for (auto it = define.globalMatch(QString::fromLatin1(text)); it.hasNext();)
            names << it.next().captured(1);
    }
    // A name defined in more than one header, or redefined, would otherwise be printed twice.
    names.removeDuplicates();
    return names;
}

// Names compare without regard to case.
bool isNamed(const StoredRow& row, QLatin1String name) {
    return row.name.compare(name, Qt::CaseInsensitive) == 0;
}

// The scan moves the parameters that their "PAR_" prefix classes, and the two markers of
// their enumeration, so that PARA_FIRST_ENUM lands on 1024 less PARAMETER_OFFSET_1024.
bool movedByTheScan(const StoredRow& row) {
    // A row is moved when it is one of the two markers, or a row of the parameter class whose name
    // starts with PAR_.
    return isNamed(row, QLatin1String("PARA_FIRST_ENUM")) ||
           isNamed(row, QLatin1String("PARA_LAST_ENUM")) ||
           (sameClass(row.cls, cls::parameter) && row.name.startsWith(QLatin1String("PAR_")));
}

// The headers' array mark, which alarms do not carry.
bool isArray(const StoredRow& row) {
    // Only enumeration members outside the alarm class count, and only when their comment carries
    // "* n" or "* x", as in "2112; Exhaust temperature C * n".
    return !row.define && !sameClass(row.cls, cls::alarm) &&
           (row.comment.contains(QLatin1String("* n")) ||
            row.comment.contains(QLatin1String("* x")));
}

// What differs between the scan of the headers in the folder and the C compiler; empty
// when nothing does. arrays: the members the headers mark as arrays, where known apart from
// the scan; arraysFound: those the scan found.
QString differences(const QString& headers, bool strict, const QStringList* arrays = nullptr,
                    QStringList* arraysFound = nullptr) {
    // A fresh fixture per call keeps every scan in its own folder and database.
    DcFixture fixture;
    for (const char* name : kHeaderNames) {
        // The three headers are copied into the fixture's folder, where the scan reads them; a
        // missing one ends the comparison.
        if (!QFile::copy(QDir(headers).filePath(QLatin1String(name)),
                         fixture.path(QLatin1String(name))))
            return QStringLiteral("cannot copy ") + QLatin1String(name);
    }
    const Scan scan = scanned(fixture, QStringLiteral("dc.mdb"));
    if (scan.failure)
        return QStringLiteral("the scan failed: ") + *scan.failure;
    // Any dialog during the scan counts as a difference.
    if (!scan.boxes.isEmpty())
        return QStringLiteral("boxes: ") + scan.boxes.join(u'|');
    QStringList names;
    for (const StoredRow& row : scan.symbols)
        names << row.name;
    // The offset is applied only when two rows carry these names, as when each marker is scanned
    // once.
    const bool moves = std::count_if(scan.symbols.begin(), scan.symbols.end(), [](const auto& r) {
                           return isNamed(r, QLatin1String("PARAMETER_OFFSET_1024")) ||
                                  isNamed(r, QLatin1String("PARA_FIRST_ENUM"));
                       }) == 2;
    QString failure;
    const QHash<QString, qint64> c =
        compilerValues(headers, names, fixture.folder(), strict, failure);
    if (c.isEmpty())
        return QStringLiteral("the C program of the symbols fails: ") + failure;
    // The shift the scan gives moved rows: with C giving PARAMETER_OFFSET_1024 as 0 and
    // PARA_FIRST_ENUM as 1000, offset is 1024 - 0 - 1000 = 24, added to every moved row's C value
    // before comparing.
    const qint64 offset = moves ? 1024 - c.value(QStringLiteral("PARAMETER_OFFSET_1024")) -
                                      c.value(QStringLiteral("PARA_FIRST_ENUM"))
                                : 0;
    // The id the scan should have stored; a name the program did not print gives 0.
    const auto idInC = [&](const StoredRow& row) {
        return c.value(row.name) + (movedByTheScan(row) ? offset : 0);
    };

    QStringList differing;
    QStringList found;
    // Each mismatch is listed with both values; the array check runs over the same rows.
    for (const StoredRow& row : scan.symbols) {
        if (row.id != idInC(row))
            differing
                << QStringLiteral("%1: scan %2, C %3").arg(row.name).arg(row.id).arg(idInC(row));
        if (isArray(row))
            found << row.name;
    }
    // arraysFound is filled even when ids differ, so a caller can keep the list.
    if (arraysFound)
        *arraysFound = found;
    // Compared as sets, so the order of the arrays does not matter.
    if (arrays &&
        QSet<QString>(found.begin(), found.end()) != QSet<QString>(arrays->begin(), arrays->end()))
        differing << QStringLiteral("arrays: scan %1, headers %2")
                         .arg(found.join(u' '), arrays->join(u' '));
    // An array takes every id up to the member next in the order of the ids, as C gives
    // them; a LAST_ marker's id is its last. Alarms are no arrays.
    std::vector<const StoredRow*> members;
    // Only enumeration members take part in the spans; #define constants and alarms are left out.
    for (const StoredRow& row : scan.symbols) {
        if (!row.define && !sameClass(row.cls, cls::alarm))
            members.push_back(&row);
    }
    // Members are ordered by their C id, ties by source line; stable_sort keeps the scan's order
    // where both are equal.
    std::stable_sort(members.begin(), members.end(), [&](const StoredRow* a, const StoredRow* b) {
        return std::pair(idInC(*a), a->sourceLine) < std::pair(idInC(*b), b->sourceLine);
    });
    QStringList copies;
    for (size_t i = 0; i < members.size(); ++i) {
        const StoredRow& row = *members[i];
        // Arrays are those the caller names when a list is given, else those the comment marks.
        if (!(arrays ? arrays->contains(row.name) : isArray(row)))
            continue;
        // An array at the end of the order has no bound, and this text is returned alone, dropping
        // any other difference found.
        if (i + 1 == members.size())
            return row.name + QStringLiteral(": an array without a member after it");
        const StoredRow& following = *members[i + 1];
        // The span ends at the next member's C id, or one past it for a LAST_ marker: array 2112
        // followed by 2120 gives copies 2113 to 2119, followed by LAST_X at 2120 gives copies 2113
        // to 2120.
        const qint64 end = idInC(following) + (following.name.startsWith(QLatin1String("LAST_")));
        // The span is measured in C ids, but each copy is numbered from the id the scan stored.
        for (qint64 k = 1; k < end - idInC(row); ++k)
            copies << QStringLiteral("%1:%2").arg(row.sourceLine).arg(row.id + k);
    }
    // Sorted as scan.copies is, so equal sets compare equal.
    copies.sort();
    if (copies != scan.copies)
        differing << QStringLiteral("array elements: scan %1, C %2")
                         .arg(scan.copies.join(u' '), copies.join(u' '));
    // A scan with no symbols would otherwise pass every check above.
    if (scan.symbols.empty())
        differing << QStringLiteral("no symbols scanned");
    // Empty exactly when no check added a text.
    return differing.join(QLatin1String("; "));
}

} // namespace

// Each test checks the scan's ids against what the build's C compiler computes for the same
// headers.
class CCompilerIdsTest : public QObject {
    Q_OBJECT
private slots:
    void scannedIdsAreTheCompilersIds_data();
    void scannedIdsAreTheCompilersIds();
    void samplePlantWrittenAsControlSoftwareIsWritten_data();
    void samplePlantWrittenAsControlSoftwareIsWritten();
    void randomHeaderSetsGiveTheCompilersIds();
    void macroHeaderSetsGiveTheCompilersIds();
    void preprocessorCornersGiveTheCompilersIds_data();
    void preprocessorCornersGiveTheCompilersIds();
};

// Four header folders, named by build-time macros, each scanned and compiled as it stands.
void CCompilerIdsTest::scannedIdsAreTheCompilersIds_data() {
    QTest::addColumn<QString>("headers");
    QTest::newRow("sample plant") << QStringLiteral(PXU_SAMPLE_HEADERS);
    QTest::newRow("test headers") << QStringLiteral(PXU_HEADER_FIXTURES);
    QTest::newRow("headers written freely") << QStringLiteral(PXU_CONSTRUCT_HEADERS);
    QTest::newRow("headers written as control software is written")
        << QStringLiteral(PXU_C_FORM_HEADERS);
}

// Not strict: warnings from these headers do not fail the compile.
void CCompilerIdsTest::scannedIdsAreTheCompilersIds() {
    QFETCH(QString, headers);
    const QString differing = differences(headers, false);
    QVERIFY2(differing.isEmpty(), qPrintable(differing));
}

void CCompilerIdsTest::samplePlantWrittenAsControlSoftwareIsWritten_data() {
    // Each change replaces every occurrence of from with to in the named header of the sample
    // plant.
    QTest::addColumn<QList<HeaderChange>>("changes");

    const QString global = QStringLiteral("global.h");
    const QString library = QStringLiteral("library.h");
    const QString dc = QStringLiteral("dataContainer.h");
    // An anchor: the change below inserts its sections before it and ends with it, so the text
    // after it stays.
    const QString variables = QStringLiteral("/* Variables from 2048");
    QTest::newRow("a default overridden after the constants") << QList<HeaderChange>{
        {global, "// scanEnd", "// scanEnd\n#undef MAX_NO_OF_CYL\n#define MAX_NO_OF_CYL 12"}};
    // WITH_CYL_LUBRICATION is defined 0, so C skips both sections and neither PAR_LUB_FEED_RATE
    // nor LUB_PUMPS may get an id.
    QTest::newRow("a section inside a feature switch a section defines 0") << QList<HeaderChange>{
        {dc, "#define NO_OF_VARIABLES 60",
         "#define NO_OF_VARIABLES 60\n"
         "#define WITH_CYL_LUBRICATION 0"},
        {dc, variables,
         "#if WITH_CYL_LUBRICATION\n// scanStart: global parameters\ntypedef enum\n{\n"
         "   FIRST_LUB2_PARAMETER = 1240,\n   PAR_LUB_FEED_RATE, // 1241; Feed rate\n"
         "   LAST_LUB2_PARAMETER,\n} parLub2_t;\n// scanEnd\n#endif\n"
         "#if WITH_CYL_LUBRICATION\n// scanStart: global constants\n#define LUB_PUMPS 4\n"
         "// scanEnd\n#endif\n" +
             variables}};
    // The array's comment moves above its member as a block comment with a #define between them;
    // the arrays found must still match the unchanged plant's.
    QTest::newRow("a #define between an array's comment and its member") << QList<HeaderChange>{
        {dc, "   GLB_CYL_EXH_TEMP_00 = 2112,               // 2112; Exhaust temperature C * n",
         "#define FIRST_CYL_VARIABLE 2112\n   /* 2112; Exhaust temperature C * n */\n"
         "   GLB_CYL_EXH_TEMP_00 = FIRST_CYL_VARIABLE,"}};
    QTest::newRow("macros with parameters") << QList<HeaderChange>{
        {global, "#define MODULE_ID_STEP (1 << 12)", "#define MODULE_ID_STEP BIT(12)"},
        {global, "// scanStart: global constants",
         "#define BIT(n) (1u << (n))\n#define VAR_BLOCK(n) (2048 + 32 * (n))\n"
         "// scanStart: global constants"},
        {dc, "GLB_CAN_MODULE_STATE_RO = 2080,", "GLB_CAN_MODULE_STATE_RO = VAR_BLOCK(1),"}};
    QTest::newRow("a constant written before its parts") << QList<HeaderChange>{
        {dc, "#define NO_OF_PARAMETERS (64 + 24 + 3 * MAX_NO_OF_CYL + 12 + 6)",
         "#define NO_OF_PARAMETERS (NO_OF_PAR_GLB + NO_OF_PAR_ENG + "
         "NO_OF_PAR_CYL + NO_OF_PAR_LUB + NO_OF_PAR_IMO)"}};
    QTest::newRow("a member in a branch C skips")
        << QList<HeaderChange>{{dc, "   PAR_NOX_TIER,", "#if 0\n   PAR_NOX_TIER,\n#endif\n"}};
    QTest::newRow("constants chosen by a switch defined before") << QList<HeaderChange>{
        {global, "#define PARAMETER_OFFSET_1024 0",
         "#define PARAMETER_OFFSET_1024 0\n#define ENGINE_FAMILY_V 1"},
        {dc, "#define NO_OF_VARIABLES 60",
         "#if defined(ENGINE_FAMILY_V)\n#define NO_OF_VARIABLES 60\n#elif "
         "defined(ENGINE_FAMILY_L)\n#define NO_OF_VARIABLES 50\n#else\n#error no engine "
         "family\n#endif"}};
    // INT16_MIN comes from the system header included here, and the scan must give it the same
    // value C does.
    QTest::newRow("the limits of <stdint.h>") << QList<HeaderChange>{
        {global, "#define GLOBAL_H", "#define GLOBAL_H\n#include <stdint.h>"},
        {global, "#define CAN_NODE_MASK 0x7F",
         "#define CAN_NODE_MASK 0x7F\n#define PAR_VALUE_UNDEFINED INT16_MIN"}};
    QTest::newRow("a header included before its turn, its guard keeping its turn empty")
        << QList<HeaderChange>{
               {global, "#define GLOBAL_H", "#define GLOBAL_H\n#include \"library.h\""}};
    QTest::newRow("#pragma once in place of a guard") << QList<HeaderChange>{
        {global, "#define GLOBAL_H", "#define GLOBAL_H\n#include \"library.h\""},
        {library, "#ifndef LIBRARY_H", "#pragma once"},
        {library, "#define LIBRARY_H", ""},
        {library, "#endif", ""}};
    QTest::newRow("macros of members' names that name each other") << QList<HeaderChange>{
        {global, "// scanStart: global constants",
         "enum { MODE_X = 0, MODE_Y = 0 };\n// scanStart: global constants\n"
         "#define MODE_X (MODE_Y + 0u)\n#define MODE_Y (MODE_X - 1 < 0 ? 5 : MODE_X)"}};
    // CHAIN_B_i is i + 1, so CHAIN_B_200 is 201; CHAIN_F_200 is 3 and each lower one adds 2, so
    // CHAIN_F_0 is 3 + 2 * 200 = 403 and CHAIN_TOTAL is 201 * 1000 + 403 = 201403.
    QString chains;
    for (int i = 0; i <= 200; ++i) {
        chains += i == 0
                      ? QStringLiteral("#define CHAIN_B_0 1\n")
                      : QStringLiteral("#define CHAIN_B_%1 (CHAIN_B_%2 + 1)\n").arg(i).arg(i - 1);
        chains += i == 200
                      ? QStringLiteral("#define CHAIN_F_200 3\n")
                      : QStringLiteral("#define CHAIN_F_%1 (CHAIN_F_%2 + 2)\n").arg(i).arg(i + 1);
    }
    // The chains are defined at PARAMETER_OFFSET_1024 in global.h, while CHAIN_TOTAL sits in a
    // section added before the file's last #endif.
    QTest::newRow("long chains of constants in brackets, the last used first")
        << QList<HeaderChange>{
               {global, "#endif",
                "// scanStart: global types\n"
                "enum { CHAIN_TOTAL = CHAIN_B_200 * 1000 + CHAIN_F_0 };\n// scanEnd\n#endif"},
               {global, "#define PARAMETER_OFFSET_1024 0",
                "#define PARAMETER_OFFSET_1024 0\n" + chains}};
    // TWO_SIZES expands where it is used, so while u32 is a macro for char, SIZE_NARROW is 910 + 2
    // = 912 and SIZE_ONE is 921; SIZE_WIDE takes the size of the typedef, 908 with a four-byte
    // unsigned int.
    QTest::newRow("a type's name made a macro after values that name the type")
        << QList<HeaderChange>{
               {global, "#define PARAMETER_OFFSET_1024 0",
                "#define PARAMETER_OFFSET_1024 0\n#define ONE_SIZE sizeof(u32)\n"
                "#define TWO_SIZES (ONE_SIZE * 2)"},
               {global, "#endif",
                "// scanStart: global types\nenum { SIZE_WIDE = 900 + TWO_SIZES };\n#define u32 "
                "char\nenum { SIZE_NARROW = 910 + TWO_SIZES, SIZE_ONE = 920 + ONE_SIZE };\n"
                "#undef u32\n// scanEnd\n#endif"}};
    // NO_OF_BANKS * CYL_PER_BANK gives 14, the value the replaced line had.
    QTest::newRow("a constant of macros defined outside the sections") << QList<HeaderChange>{
        {global, "#define MAX_NO_OF_CYL 14", "#define MAX_NO_OF_CYL (NO_OF_BANKS * CYL_PER_BANK)"},
        {global, "// scanStart: global constants",
         "#define NO_OF_BANKS 2\n#define CYL_PER_BANK 7\n"
         "// scanStart: global constants"}};
}

// The changed sample headers are written to a temporary folder and must give the compiler's ids
// and the unchanged plant's arrays.
void CCompilerIdsTest::samplePlantWrittenAsControlSoftwareIsWritten() {
    QFETCH(QList<HeaderChange>, changes);
    QTemporaryDir folder;
    for (const char* name : kHeaderNames) {
        QFile in(QStringLiteral(PXU_SAMPLE_HEADERS "/") + QLatin1String(name));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QString text = QString::fromLatin1(in.readAll());
        for (const HeaderChange& change : std::as_const(changes)) {
            if (change.file != QLatin1String(name))
                continue;
            // A from text that is not in the header fails the row, so a change cannot silently
            // miss.
            QVERIFY2(text.contains(change.from), qPrintable(change.from));
            text.replace(change.from, change.to);
        }
        QFile out(folder.filePath(QLatin1String(name)));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(text.toLatin1()) >= 0);
    }
    // The changes add or take no array: the plant's arrays stay, whatever lies between a
    // member and its comment.
    QStringList arrays;
    // The unchanged sample is checked first and its arrays recorded; the changed set is then held
    // to that same list, whatever its comments now say.
    QVERIFY(differences(QStringLiteral(PXU_SAMPLE_HEADERS), false, nullptr, &arrays).isEmpty());
    QVERIFY(!arrays.isEmpty());
    const QString differing = differences(folder.path(), false, &arrays);
    QVERIFY2(differing.isEmpty(), qPrintable(differing));
}

// Seeds run from PXU_HEADER_SEED (default 1) for PXU_HEADER_SEED_COUNT seeds (default 12).
void CCompilerIdsTest::randomHeaderSetsGiveTheCompilersIds() {
    const quint64 first = environmentNumber("PXU_HEADER_SEED", 1);
    const quint64 count = environmentNumber("PXU_HEADER_SEED_COUNT", 12);
    for (quint64 seed = first; seed < first + count; ++seed) {
        QTemporaryDir folder;
        const RandomHeaders headers = randomHeaders(seed);
        QVERIFY(writeHeaderSet(folder.path(),
                               {headers.global, headers.library, headers.dataContainer}));
        // Strict: a warning from the generated headers fails the seed.
        const QString differing = differences(folder.path(), true, &headers.arrays);
        if (!differing.isEmpty()) {
            // The failing seed's headers are kept on disk, and their folder is named in the
            // message.
            folder.setAutoRemove(false);
            QFAIL(qPrintable(QStringLiteral("seed %1 (headers in %2): %3")
                                 .arg(seed)
                                 .arg(folder.path(), differing)));
        }
    }
    qInfo("%llu seeds from %llu", count, first);
}

void CCompilerIdsTest::macroHeaderSetsGiveTheCompilersIds() {
    const quint64 first = environmentNumber("PXU_MACRO_SEED", 1);
    // Default of 20 seeds from seed 1; judged counts the seeds the scan matched.
    const quint64 count = environmentNumber("PXU_MACRO_SEED_COUNT", 20);
    quint64 judged = 0;
    for (quint64 seed = first; seed < first + count; ++seed) {
        QTemporaryDir folder;
        const MacroHeaders headers = macroHeaders(seed);
        const QList<QByteArray> texts{headers.global, headers.library, headers.dataContainer};
        QVERIFY(writeHeaderSet(folder.path(), texts));
        // Not strict, so the compiler's warnings alone fail nothing here.
        const QString differing = differences(folder.path(), false);
        if (differing.isEmpty()) {
            ++judged;
            continue;
        }
        // The generator knows no values: what it writes may overflow, and the compiler
        // refuses it; so must the scan. A signed result outside its type or a shift by the
        // width the compiler only warns of, and the scan refuses.
        QString compilerFailure;
        // A scratch fixture holds the program built from the constants' names alone, to learn
        // whether the compiler refuses these headers.
        DcFixture scratch;
        compilerValues(folder.path(), constantNames(texts), scratch.folder(), false,
                       compilerFailure);
        // A differing seed passes only when the scan itself failed and either the compiler failed
        // too or the scan's message names an overflow or a shift count.
        if (differing.startsWith(QLatin1String("the scan failed")) &&
            (!compilerFailure.isEmpty() || differing.contains(QLatin1String(" overflows ")) ||
             differing.contains(QLatin1String("the shift count"))))
            continue;
        folder.setAutoRemove(false);
        QFAIL(qPrintable(
            QStringLiteral("seed %1 (headers in %2): %3").arg(seed).arg(folder.path(), differing)));
    }
    qInfo("%llu of %llu seeds from %llu judged by the C compiler", judged, count, first);
    // The compiler takes most of them: the scan must have given its ids.
    QVERIFY(judged * 4 >= count * 3);
}

void CCompilerIdsTest::preprocessorCornersGiveTheCompilersIds_data() {
    // Only dataContainer.h varies; the other two headers are fixed in the test below.
    QTest::addColumn<QByteArray>("text"); // of dataContainer.h

    // __LINE__ after #line directives, both directly and through a macro, must give the compiler's
    // numbers.
    QTest::newRow("#line sets the line __LINE__ gives")
        << QByteArray("#define HERE __LINE__\n// scanStart: global types\n"
                      "enum { A = __LINE__,\n#line 500\nB = __LINE__, C = HERE,\n"
                      "#line 20 \"other.h\"\nD = __LINE__\n#line 7\n, E = HERE };\n"
                      "// scanEnd\n");
    QTest::newRow("__LINE__ in a macro's value is the line of the macro's use")
        << QByteArray("#define HERE __LINE__\n#define THERE (__LINE__)\n#define AT(x) __LINE__\n"
                      "#define ID(x) x\n// scanStart: global types\n"
                      "enum { A = HERE, B = HERE\n, C = THERE + 0, D = 1 + HERE,\nE = AT(\n1\n),\n"
                      "F = ID(__LINE__\n), G = AT\n(2), H = ID(\n HERE) };\n// scanEnd\n");
    QTest::newRow("__LINE__ in a call that an object-like macro begins is that macro's line")
        << QByteArray("#define SUM(x, y) ((x) + (y))\n#define PLUS SUM\n#define ID(x) x\n"
                      "#define LINE_PLUS ID\n#define HERE __LINE__\n// scanStart: global types\n"
                      "enum { A = PLUS(\n__LINE__,\n__LINE__), B = LINE_PLUS(\n__LINE__ + HERE),\n"
                      "C = SUM(HERE,\n__LINE__) };\n// scanEnd\n");
    // Each member is the sizeof of a stringized text, so the length, and with it any blank the
    // scan keeps or drops, shows in the id.
    QTest::newRow("# of macros keeps the blanks before them")
        << QByteArray("#define S(x) #x\n#define XS(x) S(x)\n#define MAJOR 1\n#define MINOR 2\n"
                      "#define EMPTY\n#define EMPTYF()\n#define ID(x) x\n#define P 1+2\n"
                      "#define VERSION XS(MAJOR . MINOR)\n// scanStart: global types\n"
                      "enum { A = sizeof XS(MAJOR.MINOR), B = sizeof VERSION,\n"
                      "C = sizeof XS(a EMPTY+b), D = sizeof XS(a EMPTY EMPTY b),\n"
                      "E = sizeof XS(a EMPTYF()+b), F = sizeof XS(a ID(b)c),\n"
                      "G = sizeof XS(a ID( b )c), H = sizeof XS(ID(a)ID( b)),\n"
                      "I = sizeof XS(- MAJOR), J = sizeof XS(P P), K = sizeof XS(-P) };\n"
                      "// scanEnd\n");
    // SUM is both a member and a function-like macro: TOTAL followed by arguments expands to the
    // call, alone it is the member.
    QTest::newRow("a macro that names a macro with parameters, also a member's name")
        << QByteArray("enum { SUM = 1 };\n#define SUM(x, y) ((x) + (y))\n#define TOTAL SUM\n"
                      "// scanStart: global types\nenum { A = TOTAL(2, 3), B = TOTAL + 1,\n"
                      "C = 2 * TOTAL (4, 5) };\n// scanEnd\n");
}

// global.h is guarded and defines G_ONE, library.h defines L_ONE, and each row's text becomes
// dataContainer.h.
void CCompilerIdsTest::preprocessorCornersGiveTheCompilersIds() {
    QFETCH(QByteArray, text);
    QTemporaryDir folder;
    QVERIFY(writeHeaderSet(
        folder.path(), {"#ifndef GLOBAL_H\n#define GLOBAL_H\n// scanStart: global constants\n"
                        "#define G_ONE 1\n// scanEnd\n#endif\n",
                        "// scanStart: global constants\n#define L_ONE 1\n// scanEnd\n", text}));
    const QString differing = differences(folder.path(), false);
    QVERIFY2(differing.isEmpty(), qPrintable(differing));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(CCompilerIdsTest)
#include "c_compiler_ids_test.moc"
