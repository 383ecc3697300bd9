#include "dc_fixture.h"
#include "dcdatabase/header_parser.h"
#include "dcdatabase/job_failure.h"
#include "scan_fixture.h"
#include "support/scripted_dialogs.h"

#include <QtTest>

using namespace pxu;
using namespace pxu::dc;
using namespace pxu::test;

namespace {

// The four results of one parse, compared by the test functions; failure stays empty when
// scanSource and finish both complete.
struct Parsed {
    // Each stored row as rowText renders it, in the order ScanRows returns them.
    QStringList rows;
    // Sink lines left after parse drops the per-file "Scan file" line and the count summary, so
    // only lines such as warnings remain.
    QStringList lines;
    // Texts reported by the scripted dialogs that exist for the duration of the parse, e.g. "C is
    // not found in DB" when a value names an unknown name.
    QStringList boxes;
    // Text of the JobFailure caught, or "not opened" when scanSource returns false.
    QString failure;
};

// Parses the text as a header file of that name with the line counter preset.
Parsed parse(const QByteArray& text, const QString& name = QStringLiteral("dataContainer.h"),
             int preset = 0) {
    // The directory and the file in it are removed when dir goes out of scope, after the parse has
    // read them, so each call starts from a fresh directory even when the name repeats.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    // A short write would make the case compare against text the parser never saw, so the run
    // aborts instead of failing one case.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes the bytes before the parser opens the same path.
    file.close();

    // Kept alive across the whole parse; its collected texts are read into boxes only at the end.
    ScriptedDialogs dialogs;
    RecordingSink sink;
    ScanRows rows;
    // The parser writes rows into rows and messages into sink, so both must outlive it; all three
    // are locals destroyed together.
    HeaderParser parser(rows, sink);
    Parsed parsed;
    try {
        int counter = preset;
        // finish runs only after the file opened; a false return is recorded as a plain text
        // rather than thrown.
        if (!parser.scanSource(path, counter))
            parsed.failure = QStringLiteral("not opened");
        else
            parser.finish();
    } catch (const JobFailure& failure) {
        // A JobFailure from either scanSource or finish ends the parse. Rows stored before it are
        // still collected below, though the failure cases compare only failure and boxes.
        parsed.failure = failure.text();
    }
    // The rows are rendered after the try, so partial output is available whether or not the parse
    // failed.
    for (const ScanRow& row : rows.rows())
        parsed.rows << rowText(row);
    // Static, so the pattern is compiled once. It is anchored with exactly six leading blanks, so
    // only the summary line is dropped and not a warning that happens to mention counts.
    static const QRegularExpression counts(
        QStringLiteral("^      \\d+ enums and \\d+ defines scanned$"));
    // std::as_const keeps the range-for from detaching the sink's list.
    for (const QString& line : std::as_const(sink.lines)) {
        // Both filtered lines appear on every scan that opens the file, so keeping them would
        // force every expected list of lines to repeat them.
        if (!line.startsWith(QLatin1String("   Scan file ")) && !counts.match(line).hasMatch())
            parsed.lines << line;
    }
    parsed.boxes = dialogs.texts();
    return parsed;
}

// The text parses into the rows without a failure, a box or a line.
void compareQuietParse(const QByteArray& text, const QStringList& rows) {
    // Uses the default name dataContainer.h and preset 0, so the expected rows count lines from 1
    // of the text.
    const Parsed parsed = parse(text);
    QCOMPARE(parsed.failure, QString());
    QCOMPARE(parsed.rows, rows);
    // Any dialog text or leftover sink line fails the case, so a parse that gives the right rows
    // but also warns does not pass.
    QCOMPARE(parsed.boxes, QStringList());
    QCOMPARE(parsed.lines, QStringList());
}

QByteArray section(const char* name, const char* lines) {
    return QByteArray("// scanStart: ") + name + "\n" + lines + "\n// scanEnd\n";
}

QByteArray constants(const char* lines) {
    return section("global constants", lines);
}

// An enumeration in a parameters section: "typedef enum" on line 2, "{" on line 3, the
// members from line 4 on, then "} t;".
QByteArray enumeration(const char* members) {
    return section("global parameters", QByteArray("typedef enum\n{\n") + members + "\n} t;");
}

} // namespace

// QtTest runs each slot with a _data twin once per newRow, fetching that row's columns; the last
// four slots run once.
class HeaderParserTest : public QObject {
    Q_OBJECT
private slots:
    void definesGiveConstants_data();
    void definesGiveConstants();
    void enumerationsGiveMembers_data();
    void enumerationsGiveMembers();
    void membersTakeTheCommentThatDescribesThem_data();
    void membersTakeTheCommentThatDescribesThem();
    void sectionsChooseTheScanner_data();
    void sectionsChooseTheScanner();
    void sectionTextsAreComparedWithoutSurroundingBlanks_data();
    void sectionTextsAreComparedWithoutSurroundingBlanks();
    void blockCommentsAreCommentsWhereverTheyEnd_data();
    void blockCommentsAreCommentsWhereverTheyEnd();
    void conditionalsAreTakenAsCTakesThem_data();
    void conditionalsAreTakenAsCTakesThem();
    void whatTheDataContainerCannotTakeIsWarned_data();
    void whatTheDataContainerCannotTakeIsWarned();
    void inputTheScanCannotTakeFailsWithFileAndLine_data();
    void inputTheScanCannotTakeFailsWithFileAndLine();
    void lineCounterStartsFromThePreset();
    void linesEndInCrLfOrLfAndReadAsLatin1();
    void fileWithoutSectionIsRefused();
    void missingFileIsNotOpened();
};

void HeaderParserTest::definesGiveConstants_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("hexadecimal") << constants("#define A 0x1F")
                                 << QStringList{"A=31 CONSTANT/~ {~|~} @2"};
    // Values at and above 16 bits keep their full size: 0x8000 is 32768, 0xFFFF is 65535 and
    // 0x00010000 is 65536, with none of them wrapped to a negative 16-bit number.
    QTest::newRow("hexadecimal of 16 bits and more is positive")
        << constants("#define A 0x8000\n#define B 0xFFFF\n#define C 0x00010000")
        << QStringList{"A=32768 CONSTANT/~ {~|~} @2", "B=65535 CONSTANT/~ {~|~} @3",
                       "C=65536 CONSTANT/~ {~|~} @4"};
    // 017 is octal, 1 * 8 + 7 = 15. 'A' is 65 and '\n' is 10. '\xFF' is expected as -1, the byte
    // 255 read as a signed char.
    QTest::newRow("octal and character constants")
        << constants("#define A 017\n#define B 'A'\n#define C '\\n'\n#define D '\\xFF'")
        << QStringList{"A=15 CONSTANT/~ {~|~} @2", "B=65 CONSTANT/~ {~|~} @3",
                       "C=10 CONSTANT/~ {~|~} @4", "D=-1 CONSTANT/~ {~|~} @5"};
    // Suffixes change only the type, not the value: 0x7FU is 127, (1UL << 12) is 4096 and 5ll is
    // 5.
    QTest::newRow("unsigned and long suffixes")
        << constants("#define A 14u\n#define B 0x7FU\n#define C (1UL << 12)\n#define D 5ll")
        << QStringList{"A=14 CONSTANT/~ {~|~} @2", "B=127 CONSTANT/~ {~|~} @3",
                       "C=4096 CONSTANT/~ {~|~} @4", "D=5 CONSTANT/~ {~|~} @5"};
    // (14 + 1) / 2 = 7. -7 / 2 truncates to -3, not -4, and -7 % 2 is -1, which keeps (a / b) * b
    // + a % b equal to a: -3 * 2 + -1 = -7.
    QTest::newRow("division truncates toward zero")
        << constants(
               "#define A 14\n#define B ((A + 1) / 2)\n#define C (-7 / 2)\n#define D (-7 % 2)")
        << QStringList{"A=14 CONSTANT/~ {~|~} @2", "B=7 CONSTANT/~ {~|~} @3",
                       "C=-3 CONSTANT/~ {~|~} @4", "D=-1 CONSTANT/~ {~|~} @5"};
    // 0u - 1 wraps to 4294967295, so comparing it with 0 gives 1. In -1 / 2u the -1 converts to
    // 4294967295, and halving that gives 2147483647.
    QTest::newRow("unsigned arithmetic wraps")
        << constants("#define A (0u - 1 > 0)\n#define B (-1 / 2u)")
        << QStringList{"A=1 CONSTANT/~ {~|~} @2", "B=2147483647 CONSTANT/~ {~|~} @3"};
    // C precedence groups A as (0x0F & ~0x3) | (0x30 ^ 0x10) = 0x0C | 0x20 = 0x2C = 44. B is (1 &&
    // 2) || 0 = 1. C takes A >> 1 = 22 because 44 > 20.
    QTest::newRow("bit, logical and conditional operators")
        << constants("#define A (0x0F & ~0x3 | 0x30 ^ 0x10)\n#define B (!0 && 2 || 0)\n"
                     "#define C (A > 20 ? A >> 1 : -1)")
        << QStringList{"A=44 CONSTANT/~ {~|~} @2", "B=1 CONSTANT/~ {~|~} @3",
                       "C=22 CONSTANT/~ {~|~} @4"};
    // A stands for its unbracketed text, so B is 1 + 2 * 3 = 7, not 9.
    QTest::newRow("a macro is its text, as C expands it")
        << constants("#define A 1 + 2\n#define B A * 3")
        << QStringList{"A=3 CONSTANT/~ {~|~} @2", "B=7 CONSTANT/~ {~|~} @3"};
    // Casts truncate to the target width: (u16)0x12345 keeps 0x2345 = 9029, (signed char)200 is
    // 200 - 256 = -56, (int)2.5 drops the fraction, and (unsigned short)-1 is 65535. The text
    // holds no typedef of u16, yet the cast is expected to work.
    QTest::newRow("casts to integer types")
        << constants("#define A (u16)7\n#define B (u16)0x12345\n#define C (signed char)200\n"
                     "#define D (int)2.5\n#define E (unsigned short)-1")
        << QStringList{"A=7 CONSTANT/~ {~|~} @2", "B=9029 CONSTANT/~ {~|~} @3",
                       "C=-56 CONSTANT/~ {~|~} @4", "D=2 CONSTANT/~ {~|~} @5",
                       "E=65535 CONSTANT/~ {~|~} @6"};
    QTest::newRow("casts to the integer types a typedef names")
        << section("global types", "typedef unsigned short WORD, UINT16;\ntypedef WORD REG;\n"
                                   "typedef enum { E_A } e_t;\n"
                                   "typedef enum { P_A = 200 } __attribute__((packed)) p_t;") +
               constants("#define A ((WORD)-1)\n#define B ((REG)70000 + (UINT16)-2)\n"
                         "#define C ((e_t)-1 > 0)\n#define D ((p_t)-1)")
        << QStringList{"E_A=0 ?/~ {|} @4",
                       "P_A=200 ?/~ {|} @5",
                       "A=65535 CONSTANT/~ {~|~} @8",
                       "B=69998 CONSTANT/~ {~|~} @9",
                       "C=1 CONSTANT/~ {~|~} @10",
                       "D=255 CONSTANT/~ {~|~} @11"};
    // Tabs separate tokens as blanks do, and an indented "#  define" is still a directive. The
    // trailing line comment is not part of B, which is 1 << 4 = 16.
    QTest::newRow("tabs, blanks and a # apart from its directive")
        << constants("#define\tPARAMETER_OFFSET_1024\t0\n  #  define\tB\t(1 <<\t4)\t// b")
        << QStringList{"PARAMETER_OFFSET_1024=0 CONSTANT/~ {~|~} @2", "B=16 CONSTANT/~ {~|~} @3"};
    QTest::newRow("continued over two lines")
        << constants("#define A 1 + \\\n        2") << QStringList{"A=3 CONSTANT/~ {~|~} @3"};
    // Blanks and a tab after the backslash still make it a continuation, giving the same value and
    // line as the plain case.
    QTest::newRow("continued by a backslash with blanks after it")
        << constants("#define A 1 + \\ \t\n        2") << QStringList{"A=3 CONSTANT/~ {~|~} @3"};
    QTest::newRow("lines ended by a CR alone")
        << QByteArray("// scanStart: global constants\r#define A 1\r\r\n#define B 2\r// scanEnd\r")
        << QStringList{"A=1 CONSTANT/~ {~|~} @2", "B=2 CONSTANT/~ {~|~} @4"};
    // The UTF-8 byte order mark before the marker is skipped, so the marker still counts as
    // starting in the first column.
    QTest::newRow("a byte order mark before the first marker")
        << QByteArray("\xEF\xBB\xBF") + constants("#define A 1")
        << QStringList{"A=1 CONSTANT/~ {~|~} @2"};
    // The continuation joins the two halves into LONG_NAME, and B finds the macro by that joined
    // name.
    QTest::newRow("continued inside a name")
        << constants("#define LONG_NA\\\nME 5\n#define B LONG_NAME")
        << QStringList{"LONG_NAME=5 CONSTANT/~ {~|~} @3", "B=5 CONSTANT/~ {~|~} @4"};
    // A string value is no integer; the constants section writes no row for it and raises no
    // failure or warning.
    QTest::newRow("quoted text gives no row") << constants("#define A \"abc\"") << QStringList();
    QTest::newRow("quoted text that reads as a number gives none either")
        << constants("#define A \"12\"") << QStringList();
    QTest::newRow("an enumeration of a constants section gives names, but no rows")
        << constants("typedef enum { MODE_A = 3, MODE_B = sizeof(MODE_A), MODE_C } mode_t;\n"
                     "#define DEFAULT_MODE (MODE_A + 1)")
        << QStringList{"DEFAULT_MODE=4 CONSTANT/~ {~|~} @3"};
    // In a constants section only the FIRST_ prefix changes the class; LAST_X stays CONSTANT,
    // unlike LAST_ in an enumeration.
    QTest::newRow("FIRST_ is an instruction, LAST_ a constant")
        << constants("#define FIRST_X 1\n#define LAST_X 2")
        << QStringList{"FIRST_X=1 INSTRUCTION/~ {~|~} @2", "LAST_X=2 CONSTANT/~ {~|~} @3"};
    QTest::newRow("a macro's value follows the macros it names")
        << section("global types",
                   "enum { X = 5 };\n#define X X\n#define Y (X + 1)\n#define Z (Y + X)\n"
                   "enum { A = X, B = Z };\n#define ONE 1\n#define TWO (ONE + 1)\n"
                   "enum { D = TWO };\n#undef ONE\n#define ONE 10") +
               constants("#define C TWO")
        << QStringList{"X=5 ?/~ {|} @2", "A=5 ?/~ {|} @6", "B=11 ?/~ {|} @6", "D=2 ?/~ {|} @9",
                       "C=11 CONSTANT/~ {~|~} @14"};
    QTest::newRow("a macro of a member's name and value: the member's row alone")
        << section("alarms", "enum { M = 3 };") +
               constants("#define M (1 + 2)\nenum { K = 4 };\n#define K 4u\n#define N (M + K)")
        << QStringList{"M=3 ?/~ {|} @2", "K=4 CONSTANT/~ {~|~} @7", "N=7 CONSTANT/~ {~|~} @8"};
    // In X's value, Y expands to (X - 1 < 0 ? 5 : X) with the inner X left unexpanded, so it is
    // the member 0: -1 < 0 picks 5. In Y's value, X expands to (Y + 0u) with the inner Y as member
    // 0, so it is unsigned 0. Then 0u - 1 is not below 0, and Y is 0.
    QTest::newRow("macros of members' names that name each other: none expanded inside itself")
        << QByteArray("enum { X = 0, Y = 0 };\n") +
               constants("#define X (Y + 0u)\n#define Y (X - 1 < 0 ? 5 : X)")
        << QStringList{"X=5 CONSTANT/~ {~|~} @3", "Y=0 CONSTANT/~ {~|~} @4"};
    // Redefining a macro with the same tokens, differing only in blanks, is accepted as C accepts
    // it, and gives no second row.
    QTest::newRow("the same definition again gives no second row")
        << constants("#define A (1 + 2)\n#define A  (1 +  2)")
        << QStringList{"A=3 CONSTANT/~ {~|~} @2"};
    QTest::newRow("other lines, other directives and lines outside the markers pass")
        << QByteArray("#define OUT (1 / 0)\n") +
               constants("#include \"x.h\"\n#pragma once\nint x;\n// #define B 2\n#define C 3")
        << QStringList{"C=3 CONSTANT/~ {~|~} @7"};
    QTest::newRow("a macro of braces that no enumeration takes passes")
        << section("global variables", "#define INIT { 1, 2 }\nconst int t[2] = INIT;") +
               constants("#define C 3")
        << QStringList{"C=3 CONSTANT/~ {~|~} @6"};
    // Trigraphs inside strings whose size no value takes raise none of the trigraph failures that
    // later cases expect.
    QTest::newRow("a trigraph in a text no value takes the size of")
        << QByteArray("#pragma message(\"sure?\?!\")\nstatic const char banner[] = \"v1?\?)\";\n") +
               constants("#define TEXT \"(?\?)\"\n#define A 1")
        << QStringList{"A=1 CONSTANT/~ {~|~} @5"};
    QTest::newRow("defined again after #undef: one row, of the value where it is used")
        << constants("#define A 1\n#define B (A + 1)\n#undef A\n#define A 5")
        << QStringList{"A=5 CONSTANT/~ {~|~} @5", "B=6 CONSTANT/~ {~|~} @3"};
    QTest::newRow("a value replaced before any use is never evaluated, as C does not")
        << constants("#define A (LATER + 1)\n#define B (1 / 0)\n#define C __LINE__") +
               "#undef A\n#undef B\n#undef C\n#define A 5\n#define B 6\n#define C 7\n"
        << QStringList{"A=5 CONSTANT/~ {~|~} @2", "B=6 CONSTANT/~ {~|~} @3",
                       "C=7 CONSTANT/~ {~|~} @4"};
    QTest::newRow("macros with parameters, \"#\", \"##\" and __VA_ARGS__, as C expands them")
        << section("global types", "#define BIT(n) (1u << (n))\n#define CAT(a, b) a ## b\n"
                                   "#define PICK(a, ...) (a + TIMES(__VA_ARGS__))\n"
                                   "#define STR(x) #x\n#define TWICE(x) ((x) * 2)\n"
                                   "#define TIMES(a, b) (a * b)") +
               constants("#define STEP BIT(12)\n#define HEX CAT(0x, 1F)\n"
                         "#define ALL PICK(1, 2, 3)\n#define LEN sizeof(STR(BIT(1)))\n"
                         "#define NESTED TWICE(TWICE(STEP))")
        << QStringList{"STEP=4096 CONSTANT/~ {~|~} @10", "HEX=31 CONSTANT/~ {~|~} @11",
                       "ALL=7 CONSTANT/~ {~|~} @12", "LEN=7 CONSTANT/~ {~|~} @13",
                       "NESTED=16384 CONSTANT/~ {~|~} @14"};
    // NO_OF_CYL names MAX_CYL, which is defined only after the section, and the values are taken
    // with it: 3 * 14 = 42 and 64 + 42 = 106.
    QTest::newRow("a macro written before the macros it names: C expands it where it is used")
        << constants("#define NO_OF_PARAMETERS (NO_OF_GLB + NO_OF_CYL)\n#define NO_OF_GLB 64\n"
                     "#define NO_OF_CYL (3 * MAX_CYL)") +
               "#define MAX_CYL 14\n"
        << QStringList{"NO_OF_PARAMETERS=106 CONSTANT/~ {~|~} @2",
                       "NO_OF_GLB=64 CONSTANT/~ {~|~} @3", "NO_OF_CYL=42 CONSTANT/~ {~|~} @4"};
    QTest::newRow("a default overridden outside the sections: the value after the headers")
        << constants("#define MAX_NO_OF_CYL 14\n#define NO_OF_PAR (3 * MAX_NO_OF_CYL)") +
               "#undef MAX_NO_OF_CYL\n#define MAX_NO_OF_CYL 12\n" +
               section("global types", "enum { CYL_A = MAX_NO_OF_CYL };")
        << QStringList{"MAX_NO_OF_CYL=12 CONSTANT/~ {~|~} @2", "NO_OF_PAR=36 CONSTANT/~ {~|~} @3",
                       "CYL_A=12 ?/~ {|} @8"};
    QTest::newRow("the standard headers' names")
        << QByteArray("#include <stdint.h>\n#include <limits.h>\n#include \"stdbool.h\"\n"
                      "#include <stddef.h>\n#include <stdint.h>\n#include \"other.h\"\n") +
               constants("#define A INT16_MIN\n#define B UINT16_MAX\n#define C INT_MIN\n"
                         "#define D (true + (uint16_t)-1 + sizeof(size_t))\n"
                         "#define E UINT64_C(0x100000000) >> 32")
        << QStringList{"A=-32768 CONSTANT/~ {~|~} @8", "B=65535 CONSTANT/~ {~|~} @9",
                       "C=-2147483648 CONSTANT/~ {~|~} @10", "D=65544 CONSTANT/~ {~|~} @11",
                       "E=1 CONSTANT/~ {~|~} @12"};
    QByteArray grow("#define GROW_0 1\n");
    for (int i = 1; i <= 17; ++i)
        grow += QStringLiteral("#define GROW_%1 GROW_%2 + GROW_%2\n").arg(i).arg(i - 1).toLatin1();
    QTest::newRow("a chain of macros that C expands to more than 65536 tokens")
        << grow + section("global types", "enum { GROWN = GROW_17 };")
        << QStringList{"GROWN=131072 ?/~ {|} @20"};
    QByteArray bracketed;
    QStringList bracketedRows;
    // K_i is (K_{i-1} + 1), so K_i = i + 1 on line i + 2, and K_200 sits inside 200 levels of
    // brackets.
    for (int i = 0; i <= 200; ++i) {
        bracketed += i == 0
                         ? QByteArray("#define K_0 1\n")
                         : QStringLiteral("#define K_%1 (K_%2 + 1)\n").arg(i).arg(i - 1).toLatin1();
        bracketedRows
            << QStringLiteral("K_%1=%2 CONSTANT/~ {~|~} @%3").arg(i).arg(i + 1).arg(i + 2);
    }
    QTest::newRow(
        "a chain of 200 constants, each the one before in brackets, as deep as C reads it")
        << constants(bracketed.constData()) << bracketedRows;
    QTest::newRow("the last of that chain used before the others")
        << section("global types", bracketed + "enum { LAST = K_200 };")
        << QStringList{"LAST=201 ?/~ {|} @203"};
    QByteArray forward;
    QStringList forwardRows;
    for (int i = 0; i <= 200; ++i) {
        forward += i == 200
                       ? QByteArray("#define F_200 1\n")
                       : QStringLiteral("#define F_%1 (F_%2 + 1)\n").arg(i).arg(i + 1).toLatin1();
        forwardRows
            << QStringLiteral("F_%1=%2 CONSTANT/~ {~|~} @%3").arg(i).arg(201 - i).arg(i + 2);
    }
    QTest::newRow("a chain of 200 constants, each the one after in brackets")
        << constants(forward.constData()) << forwardRows;
    QByteArray doubling("#define D_0 1\n");
    for (int i = 1; i <= 30; ++i)
        doubling += QStringLiteral("#define D_%1 (D_%2 + D_%2)\n").arg(i).arg(i - 1).toLatin1();
    QTest::newRow("bracketed macros each twice the one before, beyond what an expansion may hold")
        << section("global types", doubling + "enum { DOUBLED = D_30 };")
        << QStringList{"DOUBLED=1073741824 ?/~ {|} @33"};
    QTest::newRow("a macro of another section writes no row, but is known after it")
        << section("global types", "#define BASE 0x100\nenum { A = BASE + 1 };") +
               constants("#define B BASE\n#undef BASE\n#define BASE 7\n#define C BASE")
        << QStringList{"A=257 ?/~ {|} @3", "B=7 CONSTANT/~ {~|~} @6", "BASE=7 CONSTANT/~ {~|~} @8",
                       "C=7 CONSTANT/~ {~|~} @9"};
}

// Each row must match with no warning, no box and no failure.
void HeaderParserTest::definesGiveConstants() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, rows);
    compareQuietParse(text, rows);
}

// Members give rows with their value, their class, and in braces the number and text taken from
// the comment that describes them; "@" is the line where the member's comma or the closing brace
// falls.
void HeaderParserTest::enumerationsGiveMembers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("rows");

    // PAR_A's comment "12; First" splits into the number 12 and the text First. PAR_B counts on
    // from the explicit 5 to 6. PAR_ members in the parameters section take PARAMETER/GLB.
    const QStringList fiveSixSeven{"PAR_A=5 PARAMETER/GLB {12|First} @4",
                                   "PAR_B=6 PARAMETER/GLB {|} @5"};
    QTest::newRow("last member without comma ends at the brace")
        << enumeration("PAR_A = 5, // 12; First\nPAR_B,\nPAR_C")
        << fiveSixSeven + QStringList{"PAR_C=7 PARAMETER/GLB {|} @7"};
    QTest::newRow("trailing comma adds no member")
        << enumeration("PAR_A = 5, // 12; First\nPAR_B,\nPAR_C,")
        << fiveSixSeven + QStringList{"PAR_C=7 PARAMETER/GLB {|} @6"};
    // In an enumeration, FIRST_ and LAST_ give INSTRUCTION, NUM_DLY_ gives DELAY_INST, names
    // ending in _INVALID and names starting with NUM_ give CONSTANT, and any other name gives "?".
    QTest::newRow("classes by name")
        << enumeration("FIRST_X,\nLAST_X,\nA_INVALID,\nNUM_DLY_A,\nNUM_A,\nPAR_INVALID,\nOTHER,")
        << QStringList{"FIRST_X=0 INSTRUCTION/~ {|} @4",
                       "LAST_X=1 INSTRUCTION/~ {|} @5",
                       "A_INVALID=2 CONSTANT/~ {|} @6",
                       "NUM_DLY_A=3 DELAY_INST/~ {|} @7",
                       "NUM_A=4 CONSTANT/~ {|} @8",
                       "PAR_INVALID=5 CONSTANT/~ {|} @9",
                       "OTHER=6 ?/~ {|} @10"};
    // Values count on from the last explicit one, so E follows D = 1 << 3 = 8 and becomes 9.
    QTest::newRow("values from members, hexadecimal and shifts")
        << enumeration("A = 3,\nB = A + 1,\nC = 0x10,\nD = 1 << 3,\nE,")
        << QStringList{"A=3 ?/~ {|} @4", "B=4 ?/~ {|} @5", "C=16 ?/~ {|} @6", "D=8 ?/~ {|} @7",
                       "E=9 ?/~ {|} @8"};
    QTest::newRow("X=5 and X =5 are members as any")
        << enumeration("A=5,\nB =7,\nC= B+1,")
        << QStringList{"A=5 ?/~ {|} @4", "B=7 ?/~ {|} @5", "C=8 ?/~ {|} @6"};
    QTest::newRow("member written over two lines")
        << enumeration("A // 3; split\n   = 40,\nB,")
        << QStringList{"A=40 ?/~ {3|split} @5", "B=41 ?/~ {|} @6"};
    // Tabs around the comma are blanks. ENG_GAIN_I counts on to 1101 while its comment number is
    // 1102, so the comment number never sets the value.
    QTest::newRow("members indented with tabs")
        << enumeration("\tENG_GAIN_P = 1100,\t\t// 1101; Gain\n\tENG_GAIN_I\t,\t// 1102; I")
        << QStringList{"ENG_GAIN_P=1100 ?/~ {1101|Gain} @4", "ENG_GAIN_I=1101 ?/~ {1102|I} @5"};
    QTest::newRow("several members on one line")
        << enumeration("ALM_DLY_1S, ALM_DLY_2S, ALM_DLY_5S, ALM_DLY_10S,\nNEXT")
        << QStringList{"ALM_DLY_1S=0 DELAY_INST/~ {|} @4", "ALM_DLY_2S=1 DELAY_INST/~ {|} @4",
                       "ALM_DLY_5S=2 DELAY_INST/~ {|} @4", "ALM_DLY_10S=3 DELAY_INST/~ {|} @4",
                       "NEXT=4 ?/~ {|} @6"};
    // A blank or tab after "{" changes nothing, and the second enumeration counts from 0 again.
    QTest::newRow("brace followed by a blank or a tab")
        << section("global types", "typedef enum\n{ \nA,\n} s;\ntypedef enum\n{\t\nB,\n} t;")
        << QStringList{"A=0 ?/~ {|} @4", "B=0 ?/~ {|} @8"};
    QTest::newRow("brace on the typedef line, members on the brace lines")
        << section("global types", "typedef enum {\nA,\n} s;\ntypedef enum { B, C } t;")
        << QStringList{"A=0 ?/~ {|} @3", "B=0 ?/~ {|} @5", "C=1 ?/~ {|} @5"};
    QTest::newRow("tagged enumeration without typedef")
        << section("global types", "enum parImo_tag {\n   IMO_A = 3,\n   IMO_B\n};")
        << QStringList{"IMO_A=3 ?/~ {|} @3", "IMO_B=4 ?/~ {|} @5"};
    QTest::newRow("one line, declarator after it")
        << section("global types", "  typedef\tenum\tmode_tag\t{\tM_A\t=\t-1\t,\tM_B\t}\tmode_t ;")
        << QStringList{"M_A=-1 ?/~ {|} @2", "M_B=0 ?/~ {|} @2"};
    QTest::newRow("the name of an enumeration type is no enumeration")
        << section("global types", "typedef enum tag tag_t;\nstruct s { enum tag t; int x; };\n"
                                   "enum tag { A };")
        << QStringList{"A=0 ?/~ {|} @4"};
    QTest::newRow("attributes of the compiler before the braces")
        << section("global types", "typedef enum __attribute__((packed)) { A = 1, B } s;\n"
                                   "enum __attribute__ ((__packed__)) tag { C };")
        << QStringList{"A=1 ?/~ {|} @2", "B=2 ?/~ {|} @2", "C=0 ?/~ {|} @3"};
    QTest::newRow("an enumeration inside a structure")
        << section("global types", "struct s {\n int x;\n enum { INNER_A = 2, INNER_B } mode;\n};")
        << QStringList{"INNER_A=2 ?/~ {|} @4", "INNER_B=3 ?/~ {|} @4"};
    // "<%" and "%>" stand for the braces, as C reads digraphs.
    QTest::newRow("braces written as digraphs") << section("global types", "enum <% A, B %>;")
                                                << QStringList{"A=0 ?/~ {|} @2", "B=1 ?/~ {|} @2"};
    QTest::newRow("a new enumeration counts from 0")
        << section("global types", "typedef enum\n{\nA = 7,\n} s;\ntypedef enum\n{\nB,\n} t;")
        << QStringList{"A=7 ?/~ {|} @4", "B=0 ?/~ {|} @8"};
    // STEP is 0x10u = 16, so A = 16, B = 16 * 16 = 256 and C = (256 >> 2) % 3 = 64 % 3 = 1.
    QTest::newRow("values from the members of earlier enumerations and from macros")
        << section("global types", "#define STEP 0x10u\nenum { A = STEP };\nenum { B = A * "
                                   "STEP, C = (B >> 2) % 3 };")
        << QStringList{"A=16 ?/~ {|} @3", "B=256 ?/~ {|} @4", "C=1 ?/~ {|} @4"};
    QTest::newRow("a #define between members counts from its line on")
        << enumeration("A = 1,\n#define NEXT_VALUE 10\nB = NEXT_VALUE,")
        << QStringList{"A=1 ?/~ {|} @4", "B=10 ?/~ {|} @6"};
    QTest::newRow("a macro is expanded where it stands, before an #undef after it")
        << section("global types", "#define PLUS +\n#define SUM 1 + 1\nenum { X = 1 PLUS\n"
                                   "#undef PLUS\n2, Y = SUM\n#undef SUM\n* 3 };")
        << QStringList{"X=3 ?/~ {|} @6", "Y=4 ?/~ {|} @8"};
    QTest::newRow("a macro that brings the braces, or the whole enumeration, as C reads it")
        << section("global types", "#define BEGIN {\nenum BEGIN A };\n#define BODY { B, C }\n"
                                   "#define DECLARE typedef enum BODY\nDECLARE t;")
        << QStringList{"A=0 ?/~ {|} @3", "B=0 ?/~ {|} @6", "C=1 ?/~ {|} @6"};
    QTest::newRow("members that macros bring, and make with \"##\"")
        << section("global types", "#define MEMBERS(p) p##_A = 1, p##_B\n#define LIST PRE_C,\n"
                                   "enum {\nMEMBERS(PRE), // 2; b\nLIST // 3; c\n};")
        << QStringList{"PRE_A=1 ?/~ {|} @5", "PRE_B=2 ?/~ {2|b} @5", "PRE_C=3 ?/~ {3|c} @6"};
    QTest::newRow("a comma before an empty __VA_ARGS__, \"#\" of a string, __LINE__")
        << section("global types",
                   "#define PICK2(a, b, ...) (b)\n#define FIRST_OR(x, ...) PICK2(x, ## "
                   "__VA_ARGS__, 9)\n#define STR(x) #x\n#define XSTR(x) STR(x)\n"
                   "enum { A = FIRST_OR(1), B = FIRST_OR(1, 5), C = sizeof XSTR(__LINE__),\n"
                   "D = sizeof(STR( a  \"b\\\\\" )), E = __LINE__ };")
        << QStringList{"A=9 ?/~ {|} @6", "B=5 ?/~ {|} @6", "C=2 ?/~ {|} @6", "D=8 ?/~ {|} @7",
                       "E=7 ?/~ {|} @7"};
    QTest::newRow("__LINE__ in a macro's value: the line where the macro is used")
        << section("global types", "#define HERE __LINE__\n#define NEXT (HERE + 1)\n"
                                   "enum { A = HERE,\nB = NEXT,\nC = HERE * 10 + NEXT };")
        << QStringList{"A=4 ?/~ {|} @4", "B=6 ?/~ {|} @5", "C=67 ?/~ {|} @6"};
    // With u32 counted as 4 bytes, A = 8. After u32 becomes a macro for char, SZ expands again
    // where it is used: B = 1 and C = 2.
    QTest::newRow("a type's name made a macro after a value that names the type")
        << section("global types", "#define SZ sizeof(u32)\n#define TOTAL (SZ * 2)\n"
                                   "enum { A = TOTAL };\n#define u32 char\n"
                                   "enum { B = SZ, C = TOTAL };")
        << QStringList{"A=8 ?/~ {|} @4", "B=1 ?/~ {|} @6", "C=2 ?/~ {|} @6"};
    // Once an enumeration has begun, a scanEnd line inside it is just a comment, which here
    // describes B.
    QTest::newRow("an enumeration begun in a section is read to its end")
        << section("global types", "enum {\nA,\n// scanEnd\nB,\n};")
        << QStringList{"A=0 ?/~ {|} @3", "B=1 ?/~ {|scanEnd} @5"};
    // A scanStart line inside an open enumeration is likewise a comment and starts no section.
    QTest::newRow("scanStart line inside an enumeration is a comment")
        << section("global types", "typedef enum\n{\nA,\n// scanStart: alarms\nB,\n} t;")
        << QStringList{"A=0 ?/~ {|} @4", "B=1 ?/~ {|scanStart: alarms} @6"};
}

// Compares rows and lines but not boxes or failures beyond the empty check.
void HeaderParserTest::enumerationsGiveMembers() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, rows);
    const Parsed parsed = parse(text);
    QCOMPARE(parsed.failure, QString());
    QCOMPARE(parsed.rows, rows);
    QCOMPARE(parsed.lines, QStringList());
}

void HeaderParserTest::membersTakeTheCommentThatDescribesThem_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("rows");

    // "2.5 ; Two and a half " gives both parts trimmed. "0; zero" gives no number, so the whole
    // comment is text. "?x" is taken as the number part. A comment without a semicolon is all
    // text, and E's text is cut to its first 50 characters.
    QTest::newRow("comments: a number, zero, a question mark, no semicolon, too long")
        << enumeration("A, // 2.5 ; Two and a half \nB, // 0; zero\nC, // ?x; unknown\n"
                       "D, // plain, text\n"
                       "E, // 1;123456789012345678901234567890123456789012345678901234567890")
        << QStringList{"A=0 ?/~ {2.5|Two and a half} @4", "B=1 ?/~ {|0; zero} @5",
                       "C=2 ?/~ {?x|unknown} @6", "D=3 ?/~ {|plain, text} @7",
                       "E=4 ?/~ {1|12345678901234567890123456789012345678901234567890} @8"};
    // A sign, a point or "&H" at the start gives no number, so the whole comment is text, while
    // "0.5" is a number.
    QTest::newRow("a comment that begins with a sign, a point or &H begins with no number")
        << enumeration("A, // +24V; supply\nB, // .5 s; delay\nC, // &H10; hex\nD, // 0.5; half")
        << QStringList{"A=0 ?/~ {|+24V; supply} @4", "B=1 ?/~ {|.5 s; delay} @5",
                       "C=2 ?/~ {|&H10; hex} @6", "D=3 ?/~ {0.5|half} @7"};
    QTest::newRow("tabs around the parts are white space")
        << enumeration("A, //\t1101;\tGain\t") << QStringList{"A=0 ?/~ {1101|Gain} @4"};
    // A comment on a line of its own describes the next member, even across a blank line. C's
    // comment on its own line describes C.
    QTest::newRow("comment line describes the next member")
        << enumeration("A,\n// 7; told before\n\nB,\nC, // 8; own")
        << QStringList{"A=0 ?/~ {|} @4", "B=1 ?/~ {7|told before} @7", "C=2 ?/~ {8|own} @8"};
    // The line-3 comment describes A, the first member after it. The line-5 comment describes C,
    // the last member before it on that line, and B gets neither.
    QTest::newRow("a line holding several members: the last before the comment")
        << enumeration("// 1; first\nA, B, C, // 3; third\nD")
        << QStringList{"A=0 ?/~ {1|first} @5", "B=1 ?/~ {|} @5", "C=2 ?/~ {3|third} @5",
                       "D=3 ?/~ {|} @7"};
    QTest::newRow("comment between name and comma")
        << enumeration("A /* 4; a */ ,\nB // 5; b\n,\nC")
        << QStringList{"A=0 ?/~ {4|a} @4", "B=1 ?/~ {5|b} @6", "C=2 ?/~ {|} @8"};
    // Two block comments before B give both texts, "x   y".
    QTest::newRow("a comment before the member on its line")
        << enumeration("/* 100002; Oil low */ A,\n/* x */ /* y */ B,")
        << QStringList{"A=0 ?/~ {100002|Oil low} @4", "B=1 ?/~ {|x   y} @5"};
    // B's own comment replaces the one on the line before.
    QTest::newRow("its own comment over the line before")
        << enumeration("A,\n// 1; before\nB, // 2; own")
        << QStringList{"A=0 ?/~ {|} @4", "B=1 ?/~ {2|own} @6"};
    QTest::newRow("a macro that brings a member and its comma: the comments stay in place")
        << section("global types", "#define PAIR 1, C\nenum {\nA = PAIR, // 1; a\n"
                                   "D, // 2; d\nE // 3; e\n};")
        << QStringList{"A=1 ?/~ {|} @4", "C=2 ?/~ {1|a} @4", "D=3 ?/~ {2|d} @5",
                       "E=4 ?/~ {3|e} @7"};
    // Comments on the brace lines describe no member, so A and B get empty braces.
    QTest::newRow("comments of the brace lines describe no member")
        << section("global types", "enum { // 9; all\nA,\nB } t; // 8; none")
        << QStringList{"A=0 ?/~ {|} @3", "B=1 ?/~ {|} @4"};
}

void HeaderParserTest::membersTakeTheCommentThatDescribesThem() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, rows);
    compareQuietParse(text, rows);
}

void HeaderParserTest::sectionsChooseTheScanner_data() {
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("failure");

    const QStringList define{"D=1 CONSTANT/~ {~|~} @2"};
    const QStringList member{"M=0 ?/~ {|} @5"};
    // Failure text when no counted line starts with the marker; it names the file.
    const QString noSection = QStringLiteral(
        "dataContainer.h holds no section of the scan: no line that C reads begins in its first "
        "column with \"// scanStart\"");
    QTest::newRow("global constants")
        << QByteArray("// scanStart: global constants") << define << QString();
    // Each enumeration section gives only the member row, and "Global Parameters" shows that the
    // section text ignores letter case.
    for (const char* name :
         {"global types", "global variables", "alarms", "global on-off-delay", "Global Parameters"})
        QTest::newRow(name) << QByteArray("// scanStart: ") + name << member << QString();
    // Text that names no section, with no section before it, still scans members and skips the
    // define.
    QTest::newRow("unknown text at the start of a file: section 0")
        << QByteArray("// scanStart: something") << member << QString();
    // The marker must start in column 1 and match "scanStart" in its letter case, and one inside a
    // skipped branch does not count.
    QTest::newRow("marker not in the first column: no section")
        << QByteArray(" // scanStart: global constants") << QStringList() << noSection;
    QTest::newRow("marker in other letter case: no section")
        << QByteArray("// ScanStart: global constants") << QStringList() << noSection;
    QTest::newRow("marker in a branch C skips: no section")
        << QByteArray("#if 0\n// scanStart: global constants\n#endif") << QStringList()
        << noSection;
}

void HeaderParserTest::sectionsChooseTheScanner() {
    QFETCH(QByteArray, marker);
    QFETCH(QStringList, rows);
    QFETCH(QString, failure);
    const Parsed parsed = parse(marker + "\n#define D 1\ntypedef enum\n{\nM,\n} t;\n// scanEnd\n");
    QCOMPARE(parsed.failure, failure);
    // Rows are compared only when no failure is expected.
    if (failure.isEmpty())
        QCOMPARE(parsed.rows, rows);
}

void HeaderParserTest::sectionTextsAreComparedWithoutSurroundingBlanks_data() {
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("lines");

    // After the marker line: a #define, then an enumeration.
    const QStringList define{"D=1 CONSTANT/~ {~|~} @3"};
    const QStringList member{"M=0 ?/~ {|} @6"};
    QTest::newRow("trailing blank")
        << QByteArray("// scanStart: global constants ") << define << QStringList();
    QTest::newRow("blanks and tabs around")
        << QByteArray("// scanStart:   global constants \t") << define << QStringList();
    QTest::newRow("no blank after the colon")
        << QByteArray("// scanStart:global constants") << define << QStringList();
    QTest::newRow("letter case and trailing blank of an enumeration section")
        << QByteArray("// scanStart: Global Variables  ") << member << QStringList();
    // The known section names as the warning lists them.
    const QString known = QStringLiteral(
        "global constants, global types, global variables, alarms, global on-off-delay, global "
        "parameters");
    QTest::newRow("unknown text: warned, the section before goes on")
        << QByteArray("// scanStart: global constant") << member
        << QStringList{"      Warning: dataContainer.h, line 2: \"global constant\" names no "
                       "section of the scan (" +
                       known + "): the section before goes on"};
    // A marker without a colon carries the empty text, which is warned the same way.
    QTest::newRow("no text at all")
        << QByteArray("// scanStart") << member
        << QStringList{
               "      Warning: dataContainer.h, line 2: \"\" names no section of the scan (" +
               known + "): the section before goes on"};
}

void HeaderParserTest::sectionTextsAreComparedWithoutSurroundingBlanks() {
    QFETCH(QByteArray, marker);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, lines);
    // An enumeration section first: "the section before".
    const Parsed parsed = parse("// scanStart: global types\n" + marker +
                                "\n#define D 1\ntypedef enum\n{\nM,\n} t;\n// scanEnd\n");
    QCOMPARE(parsed.failure, QString());
    QCOMPARE(parsed.rows, rows);
    QCOMPARE(parsed.lines, lines);
    QCOMPARE(parsed.boxes, QStringList());
}

// Block comments count as comments however many lines they span and wherever they close.
void HeaderParserTest::blockCommentsAreCommentsWhereverTheyEnd_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("over two lines between members")
        << enumeration("A,\n/* 7; told before\n   over two lines */\nB,\nC,")
        << QStringList{"A=0 ?/~ {|} @4", "B=1 ?/~ {7|told before} @7", "C=2 ?/~ {|} @8"};
    QTest::newRow("opened after a member, closed on the next line")
        << enumeration("A, /* 5; first\n     and more */\nB,")
        << QStringList{"A=0 ?/~ {5|first} @4", "B=1 ?/~ {|} @6"};
    QTest::newRow("over three lines, its middle line starred as an array mark")
        << enumeration("A,\n/*\n * n cylinders\n */\nB,")
        << QStringList{"A=0 ?/~ {|} @4", "B=1 ?/~ {|} @8"};
    QTest::newRow("inside a member written over several lines")
        << enumeration("A /* 3; split\n     and told */\n   = 40,\nB,")
        << QStringList{"A=40 ?/~ {3|split} @6", "B=41 ?/~ {|} @7"};
    QTest::newRow("code after its end") << enumeration("/* a,\n b, */ A = 5,\nB,")
                                        << QStringList{"A=5 ?/~ {|a,} @5", "B=6 ?/~ {|} @6"};
    QTest::newRow("between name and value on one line")
        << enumeration("A /* 2; c */ = 5,\nB,")
        << QStringList{"A=5 ?/~ {2|c} @4", "B=6 ?/~ {|} @5"};
    QTest::newRow("around the closing brace")
        << section("global types",
                   "typedef enum\n{\nA,\n/* last\n*/\n} t;\ntypedef enum\n{\nB,\n} u;")
        << QStringList{"A=0 ?/~ {|} @4", "B=0 ?/~ {|} @10"};
    QTest::newRow("around defines")
        << constants("#define A 1 /* one\n#define B 2 */\n#define C 3 /* x */ + 1")
        << QStringList{"A=1 CONSTANT/~ {~|~} @2", "C=4 CONSTANT/~ {~|~} @4"};
    QTest::newRow("opener in a string or a line comment opens none")
        << constants("#define T \"a/*b\"\n#define A 1 // x /* y\n#define B 2")
        << QStringList{"A=1 CONSTANT/~ {~|~} @3", "B=2 CONSTANT/~ {~|~} @4"};
    QTest::newRow("markers inside a block comment are comment")
        << QByteArray("/*\n// scanStart: global constants\n#define A 1\n// scanEnd\n*/\n") +
               constants("#define B 2")
        << QStringList{"B=2 CONSTANT/~ {~|~} @7"};
}

void HeaderParserTest::blockCommentsAreCommentsWhereverTheyEnd() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, rows);
    compareQuietParse(text, rows);
}

void HeaderParserTest::conditionalsAreTakenAsCTakesThem_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("lines");

    // Warnings carry six leading blanks, the file name and the line.
    const QString warning = QStringLiteral("      Warning: dataContainer.h, line %1: %2");
    // Builds the warning for a condition that names macros which no header defines.
    const auto notDefined = [&](int line, const char* condition, const char* names) {
        return warning.arg(line).arg(
            QStringLiteral("\"%1\" takes %2 as not defined, as C does: the headers define no "
                           "macro of that name, the control software's build may")
                .arg(QLatin1String(condition), QLatin1String(names)));
    };
    // B, inside #if 0, is left out, so C takes id 1 instead of 2.
    QTest::newRow("a member in a branch C skips is left out, the ids after it shift")
        << enumeration("A,\n#if 0\nB,\n#endif\nC,")
        << QStringList{"A=0 ?/~ {|} @4", "C=1 ?/~ {|} @8"} << QStringList();
    QTest::newRow("a switch not defined: its branch left out, and told")
        << enumeration("A,\n#ifdef SIM\nB,\n#else\nC,\n#endif")
        << QStringList{"A=0 ?/~ {|} @4", "C=1 ?/~ {|} @8"}
        << QStringList{notDefined(5, "#ifdef SIM", "SIM")};
    QTest::newRow("feature switches defined 0 and 1, and defined()")
        << constants("#define WITH_LUB 0\n#define WITH_IMO 1\n#if WITH_LUB\n#define A 1\n"
                     "#elif WITH_IMO && defined(WITH_LUB) && !defined WITH_NOX\n#define A 2\n"
                     "#else\n#define A 3\n#endif")
        << QStringList{"WITH_LUB=0 CONSTANT/~ {~|~} @2", "WITH_IMO=1 CONSTANT/~ {~|~} @3",
                       "A=2 CONSTANT/~ {~|~} @7"}
        << QStringList{notDefined(6, "#elif WITH_IMO && defined(WITH_LUB) && !defined WITH_NOX",
                                  "WITH_NOX")};
    QTest::newRow("a section inside a switch a section before defines 0 gives nothing")
        << constants("#define WITH_LUB 0") + "#if WITH_LUB\n" + enumeration("PAR_LUB,") +
               "#endif\n" + constants("#define B 2")
        << QStringList{"WITH_LUB=0 CONSTANT/~ {~|~} @2", "B=2 CONSTANT/~ {~|~} @13"}
        << QStringList();
    // The undefined SIM counts as 0. It appears three times but is warned once, and the section
    // inside the #if gives no row.
    QTest::newRow("a condition with a name no macro stands for is 0, and told once")
        << QByteArray("#if (0) || SIM || SIM * 2\n") + constants("#define C 1") + "#endif\n" +
               constants("#define D 2")
        << QStringList{"D=2 CONSTANT/~ {~|~} @7"}
        << QStringList{notDefined(1, "#if (0) || SIM || SIM * 2", "SIM")};
    // H is defined on the next line, so the header guard's #ifndef is not warned.
    QTest::newRow("a name defined later in the headers is not told: a header guard")
        << QByteArray("#ifndef H\n#define H\n") + constants("#define C 1") + "#endif\n"
        << QStringList{"C=1 CONSTANT/~ {~|~} @4"} << QStringList();
    QTest::newRow("conditions are computed as the preprocessor computes them")
        << QByteArray("#if (0)\n") + constants("#define C 1") + "#elif !1 || 1 - 1\n" +
               constants("#define C 2") + "#elif 0xFFFFFFFF < 0 || -1 > 0u\n" +
               constants("#define C 4") + "#elif 1\n" + constants("#define C 5") + "#endif\n"
        << QStringList{"C=4 CONSTANT/~ {~|~} @11"} << QStringList();
    // MEMBER is an enumeration member, which a condition does not see, so it counts as 0 and is
    // warned. FOUR is 4, so the #if holds and A = 4.
    QTest::newRow("macros in a condition, and the members of no enumeration")
        << section("global types", "enum { MEMBER = 5 };\n#define TWICE(x) ((x) * 2)\n"
                                   "#define FOUR TWICE(2)\n#if FOUR == 4 && MEMBER == 0\n"
                                   "enum { A = FOUR };\n#endif")
        << QStringList{"MEMBER=5 ?/~ {|} @2", "A=4 ?/~ {|} @6"}
        << QStringList{notDefined(5, "#if FOUR == 4 && MEMBER == 0", "MEMBER")};
    QTest::newRow("#error and unknown directives in a branch C skips")
        << enumeration("A,\n#ifdef __cplusplus\n#error no C++\n#iffy\n#endif\nB,")
        << QStringList{"A=0 ?/~ {|} @4", "B=1 ?/~ {|} @9"} << QStringList();
    QTest::newRow("a comment keeps its member across a directive")
        << enumeration("A,\n#define STEP 14\n/* 2112; Exhaust temperature * n */\nB = A + STEP,\n"
                       "#undef STEP\n// 2126; Peak pressure\n#pragma pack\nC,")
        << QStringList{"A=0 ?/~ {|} @4", "B=14 ?/~ {2112|Exhaust temperature * n} @7",
                       "C=15 ?/~ {2126|Peak pressure} @11"}
        << QStringList();
    // Directives written inside comments change nothing, and B's trailing comment text "#endif" is
    // its description.
    QTest::newRow("in a comment nothing changes")
        << enumeration("A,\n// #ifdef SIM\n/*\n#else\n*/\nB, /* #endif */")
        << QStringList{"A=0 ?/~ {|} @4", "B=1 ?/~ {|#endif} @9"} << QStringList();
}

void HeaderParserTest::conditionalsAreTakenAsCTakesThem() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, lines);
    const Parsed parsed = parse(text);
    QCOMPARE(parsed.failure, QString());
    QCOMPARE(parsed.rows, rows);
    QCOMPARE(parsed.lines, lines);
    QCOMPARE(parsed.boxes, QStringList());
}

void HeaderParserTest::whatTheDataContainerCannotTakeIsWarned_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("lines");

    const QString warning = QStringLiteral("      Warning: dataContainer.h, line %1: %2");
    // Values are kept as signed 32 bits. 0xFFFFFFFF becomes -1, and 2^40 + 5 keeps only 5.
    QTest::newRow("a value beyond the 32 bits of an id: its low 32 bits")
        << constants("#define A 0xFFFFFFFF\n#define B (1LL << 40 | 5)")
        << QStringList{"A=-1 CONSTANT/~ {~|~} @2", "B=5 CONSTANT/~ {~|~} @3"}
        << QStringList{warning.arg(2).arg("the value 4294967295 of A lies outside the 32 bits "
                                          "of an id: it is stored with its low 32 bits, as -1"),
                       warning.arg(3).arg("the value 1099511627781 of B lies outside the 32 "
                                          "bits of an id: it is stored with its low 32 bits, "
                                          "as 5")};
    // The value checked is the one after the #undef: 0x100000007 keeps 7.
    QTest::newRow("a value beyond them that a definition after an #undef gives")
        << constants("#define LIB_VERSION 12") +
               "#undef LIB_VERSION\n#define LIB_VERSION 0x100000007\n"
        << QStringList{"LIB_VERSION=7 CONSTANT/~ {~|~} @2"}
        << QStringList{warning.arg(2).arg("the value 4294967303 of LIB_VERSION lies outside the "
                                          "32 bits of an id: it is stored with its low 32 bits, "
                                          "as 7")};
    // 0x80000000 = 2147483648 becomes -2147483648.
    QTest::newRow("a member beyond them")
        << enumeration("A = 0x80000000,") << QStringList{"A=-2147483648 ?/~ {|} @4"}
        << QStringList{warning.arg(4).arg("the value 2147483648 of A lies outside the 32 bits "
                                          "of an id: it is stored with its low 32 bits, as "
                                          "-2147483648")};
    QTest::newRow("a macro with parameters")
        << constants("#define MAX(a, b) ((a) > (b) ? (a) : (b))\n#define B 1")
        << QStringList{"B=1 CONSTANT/~ {~|~} @3"}
        << QStringList{warning.arg(2).arg("the macro MAX has parameters: it is no constant and "
                                          "gives no row")};
    // Names that differ only in letter case both give rows, and the later one is warned.
    QTest::newRow("names the database does not tell apart")
        << section("global types", "enum { Mode, MODE };")
        << QStringList{"Mode=0 ?/~ {|} @2", "MODE=1 ?/~ {|} @2"}
        << QStringList{warning.arg(2).arg("MODE has the name of Mode (dataContainer.h, line 2) "
                                          "to the database, which compares names without "
                                          "their letter case")};
}

void HeaderParserTest::whatTheDataContainerCannotTakeIsWarned() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, lines);
    const Parsed parsed = parse(text);
    QCOMPARE(parsed.failure, QString());
    QCOMPARE(parsed.rows, rows);
    QCOMPARE(parsed.lines, lines);
}

// Each failure text starts with the file name, library.h here, and the line. The boxes column
// lists the dialog texts expected with it.
void HeaderParserTest::inputTheScanCannotTakeFailsWithFileAndLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("boxes");

    // No dialog text is expected.
    const QStringList none;
    // A value that names an undefined name fails and reports that name in a box.
    QTest::newRow("name not scanned before")
        << constants("#define B C + 1") << 0
        << "library.h, line 2: 'C + 1' cannot be evaluated: C is not defined before it"
        << QStringList{QStringLiteral("C is not found in DB")};
    // Removing B by #undef does not spare it: its value still names C before C exists.
    QTest::newRow("a value removed, and not defined again, that names no name before it")
        << constants("#define B (C + 1)") + "#undef B\n"
        << 0 << "library.h, line 2: '(C + 1)' cannot be evaluated: C is not defined before it"
        << QStringList{QStringLiteral("C is not found in DB")};
    // Names are matched with their letter case, so max_cyl is not MAX_CYL.
    QTest::newRow("name in other letter case")
        << constants("#define MAX_CYL 14\n#define B max_cyl") << 0
        << "library.h, line 3: 'max_cyl' cannot be evaluated: max_cyl is not defined before it"
        << QStringList{QStringLiteral("max_cyl is not found in DB")};
    QTest::newRow("name used before it is defined")
        << section("alarms", "enum {\nA = B,\nB\n};") << 0
        << "library.h, line 3: the value of A cannot be evaluated: B is not defined before it"
        << QStringList{QStringLiteral("B is not found in DB")};
    // The failure shows the operands after substitution, 7 / 0.
    QTest::newRow("division by zero")
        << constants("#define A 0\n#define B (7 / A)") << 0
        << "library.h, line 3: '(7 / A)' cannot be evaluated: 7 / 0 divides by zero" << none;
    // 2147483647 + 1 overflows int instead of wrapping.
    QTest::newRow("signed overflow")
        << constants("#define A (0x7FFFFFFF + 1)") << 0
        << "library.h, line 2: '(0x7FFFFFFF + 1)' cannot be evaluated: 2147483647 + 1 "
           "overflows int"
        << none;
    // Shifting a 32-bit unsigned int by 32 is refused.
    QTest::newRow("shift by the width")
        << constants("#define A (1u << 32)") << 0
        << "library.h, line 2: '(1u << 32)' cannot be evaluated: the shift count 32 is not "
           "below the 32 bits of unsigned int"
        << none;
    QTest::newRow("floating constant")
        << constants("#define A 1.5E3") << 0
        << "library.h, line 2: '1.5E3' cannot be evaluated: \"1.5E3\" is a floating constant, "
           "no integer"
        << none;
    QTest::newRow("suffix C does not know")
        << constants("#define A 14uu") << 0
        << "library.h, line 2: '14uu' cannot be evaluated: \"14uu\" ends in no integer suffix "
           "of C"
        << none;
    QTest::newRow("define without value")
        << constants("#define A") << 0 << "library.h, line 2: \"#define A\" defines no value"
        << none;
    QTest::newRow("define again with another value")
        << constants("#define A 1\n#define A 2") << 0
        << "library.h, line 3: A is defined again with another value (first at library.h, "
           "line 2)"
        << none;
    // B would follow 2147483647 and so overflows int.
    QTest::newRow("member value overflowing int")
        << section("alarms", "typedef enum\n{\nA = 0x7FFFFFFF,\nB,\n} t;") << 0
        << "library.h, line 5: the value of B overflows int: it follows A = 2147483647" << none;
    QTest::newRow("member value a text")
        << section("alarms", "typedef enum\n{\nA = \"x\",\n} t;") << 0
        << "library.h, line 4: the value of A cannot be evaluated: the string \"x\" is no "
           "integer"
        << none;
    // A name that is already a member in an earlier enumeration fails.
    QTest::newRow("two members of one name")
        << section("alarms", "enum { A };\nenum { A };") << 0
        << "library.h, line 3: the member A is a member already (library.h, line 2)" << none;
    // A member that takes the name of an earlier macro fails, because C would put the macro's
    // value in its place.
    QTest::newRow("member named as a macro")
        << section("alarms", "#define A 1\nenum { A };") << 0
        << "library.h, line 3: the member A has the name of the macro defined at library.h, "
           "line 2, whose value C puts in its place"
        << none;
    // A macro that takes a member's name with a different value fails, because one name holds one
    // id.
    QTest::newRow("macro named as a member, with another value")
        << section("global types", "enum { A };\n#define A 1") << 0
        << "library.h, line 3: A is defined as a macro with another value than the member A "
           "(library.h, line 2, id 0): the data container holds one id for a name"
        << none;
    QTest::newRow("members without a comma between them")
        << section("alarms", "enum {\nA\nB\n};") << 0
        << "library.h, line 4: \",\" or \"}\" expected after the member A, not \"B\"" << none;
    QTest::newRow("enumeration without members")
        << section("alarms", "enum { };") << 0
        << "library.h, line 2: the enumeration has no members" << none;
    QTest::newRow("#error inside a section")
        << constants("#error not for this build") << 0
        << "library.h, line 2: \"#error not for this build\" stops the C compiler" << none;
    QTest::newRow("enumeration open at the end of the file")
        << QByteArray("// scanStart: alarms\n\ntypedef enum\n{\nA,\n// scanEnd\n") << 0
        << "library.h, line 3: the enumeration that begins here is not closed at the end of the "
           "file"
        << none;
    // A continuation on the last line leaves the #define incomplete.
    QTest::newRow("continuation open at the end of the file")
        << QByteArray("// scanStart: global constants\n#define A 1 + \\\n") << 0
        << "library.h, line 2: the #define continued here with \"\\\" is not complete at the end "
           "of the file"
        << none;
    // F(1) expands to 1 after A, where a comma or brace is needed.
    QTest::newRow("a macro's value after a member")
        << section("global types", "#define F(x) x\nenum { A F(1) };") << 0
        << "library.h, line 3: \",\" or \"}\" expected after the member A, not \"1\"" << none;
    QTest::newRow("a macro's call not closed")
        << constants("#define F(x) x\n#define A F(1,") << 0
        << "library.h, line 3: 'F(1,' cannot be evaluated: the arguments of F are not closed"
        << none;
    QTest::newRow("a macro called with too many arguments")
        << constants("#define F(x) (x)\n#define A F(1, 2)") << 0
        << "library.h, line 3: 'F(1, 2)' cannot be evaluated: F takes 1 arguments, not 2" << none;
    QTest::newRow("pasting that gives no token")
        << constants("#define CAT(a, b) a ## b\n#define A CAT(1, +)") << 0
        << "library.h, line 3: 'CAT(1, +)' cannot be evaluated: pasting \"1\" and \"+\" gives "
           "no single token of C"
        << none;
    QTest::newRow("\"#\" before no parameter")
        << constants("#define F(x) # y") << 0
        << "library.h, line 2: \"#define F(x) # y\": \"#\" is not followed by a parameter of the "
           "macro"
        << none;
    QByteArray chain("#define G0 1\n");
    for (int i = 1; i <= 24; ++i)
        chain += QStringLiteral("#define G%1 G%2 + G%2\n").arg(i).arg(i - 1).toLatin1();
    QTest::newRow("a macro that expands beyond the limit")
        << chain + section("alarms", "enum { A = G24 };") << 0
        << "library.h, line 27: the value of A cannot be evaluated: the macros expand to more "
           "than 16777216 tokens"
        << none;
    // D doubles its argument, and the 21 nested calls give 2^21 = 2097152 copies of 1, beyond
    // 1048576.
    QTest::newRow("arguments that expand beyond the limit")
        << section("alarms", "#define D(x) x x\nenum { A = D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D("
                             "D(D(D(D(D(1))))))))))))))))))))) };")
        << 0
        << "library.h, line 3: the value of A cannot be evaluated: the arguments of the macros "
           "expand to more than 1048576 tokens"
        << none;
    // A header that includes itself recurses until the 200-level depth limit.
    QTest::newRow("a header that includes itself")
        << QByteArray("#include \"library.h\"\n") + constants("#define A 1") << 0
        << "library.h, line 1: the files include each other more deeply than 200 levels" << none;
    QTest::newRow("a conditional not closed at the end of the file")
        << QByteArray("#ifndef LIBRARY_H\n") + constants("#define A 1") << 0
        << "library.h, line 1: \"#ifndef LIBRARY_H\" is not closed by an #endif at the end of "
           "the file"
        << none;
    QTest::newRow("#else after #else")
        << QByteArray("#if 1\n#else\n#else\n#endif\n") + constants("#define A 1") << 0
        << "library.h, line 3: \"#else\" follows the #else of line 2" << none;
    QTest::newRow("#endif without #if")
        << constants("#endif") << 0 << "library.h, line 2: \"#endif\" has no #if before it" << none;
    // In a condition, (int) is no cast; the parenthesised name counts as 0, and "1" is left over.
    QTest::newRow("a condition the preprocessor cannot compute")
        << QByteArray("#if (int)1\n#endif\n") + constants("#define A 1") << 0
        << "library.h, line 1: the condition \"#if (int)1\" cannot be evaluated: \"1\" after "
           "the condition"
        << none;
    // The #error inside a branch that is taken stops the scan, here because ENGINE_FAMILY_V is
    // undefined.
    QTest::newRow("#error in a branch C takes")
        << QByteArray("#if !defined(ENGINE_FAMILY_V)\n#error no engine family\n#endif\n") +
               constants("#define A 1")
        << 0 << "library.h, line 2: \"#error no engine family\" stops the C compiler" << none;
    QTest::newRow("block comment open at the end of the file")
        << QByteArray("// scanStart: alarms\n\n/* one\ntwo\n// scanEnd\n") << 0
        << "library.h, line 3: the block comment that begins here is not closed at the end of "
           "the file"
        << none;
    // A trigraph that would form a directive's "#" fails, because its reading depends on the
    // compiler's mode.
    QTest::newRow("trigraph for a directive's \"#\"")
        << constants("#define A 1\n?\?=define B 2") << 0
        << "library.h, line 3: \"?\?=\" is a trigraph, which a C compiler reads as \"#\" or "
           "leaves as written by its mode: the scan cannot know which the control software is "
           "built with"
        << none;
    QTest::newRow("trigraph joining the line after a comment to it")
        << constants("#define A 1 // the first?\?/\n#define B 2") << 0
        << "library.h, line 2: \"?\?/\" is a trigraph, which a C compiler reads as \"\\\" or "
           "leaves as written by its mode: the scan cannot know which the control software is "
           "built with"
        << none;
    // Outside the sections C reads what the sections use; a skipped branch ends where C
    // reads its #endif.
    const QByteArray member = section("alarms", "enum {\nA = X\n};");
    // Outside the sections the joined line would hide #undef X, which changes the X that A takes.
    QTest::newRow("trigraph joining an #undef to a comment outside the sections")
        << "#define X 1\n// a note?\?/\n#undef X\n#define X 2\n" + member << 0
        << "library.h, line 2: \"?\?/\" is a trigraph, which a C compiler reads as \"\\\" or "
           "leaves as written by its mode: the scan cannot know which the control software is "
           "built with"
        << none;
    QTest::newRow("trigraph for a directive's \"#\" outside the sections")
        << "#define X 1\n?\?=undef X\n" + member << 0
        << "library.h, line 2: \"?\?=\" is a trigraph, which a C compiler reads as \"#\" or "
           "leaves as written by its mode: the scan cannot know which the control software is "
           "built with"
        << none;
    // Even inside #if 0, a comment line ending in that trigraph would change where the branch
    // ends.
    QTest::newRow("trigraph ending a comment's line in a branch C skips")
        << "#define X 1\n#if 0\n// a note?\?/\n#else\n#undef X\n#define X 2\n#endif\n" + member << 0
        << "library.h, line 3: \"?\?/\" is a trigraph, which a C compiler reads as \"\\\" or "
           "leaves as written by its mode: the scan cannot know which the control software is "
           "built with"
        << none;
    QTest::newRow("trigraph opening a line in a branch C skips")
        << "#define X 1\n#if 0\n?\?=else\n#undef X\n#define X 2\n#endif\n" + member << 0
        << "library.h, line 3: \"?\?=\" is a trigraph, which a C compiler reads as \"#\" or "
           "leaves as written by its mode: the scan cannot know which the control software is "
           "built with"
        << none;
    // The size of BANNER depends on whether "?\?!" is one character or three.
    QTest::newRow("trigraph in a text whose size a value takes")
        << "#define BANNER \"v1?\?!\"\n" + section("alarms", "enum {\nA = sizeof BANNER\n};") << 0
        << "library.h, line 4: the value of A cannot be evaluated: \"?\?!\" is a trigraph, "
           "which a C compiler reads as \"|\" or leaves as written by its mode: the scan cannot "
           "know which the control software is built with"
        << none;
    QTest::newRow("a section's start joined to the comment before it")
        << QByteArray("// files in C:\\pxu\\\n// scanStart: global constants\n#define A 1\n"
                      "// scanEnd\n")
        << 0
        << "library.h, line 2: this scan marker belongs to the comment of line 1, whose final "
           "\"\\\" joins the two lines: C reads no comment of its own here, and the scan "
           "cannot know whether the marker is meant"
        << none;
    // CR LF, blanks and a tab between the backslash and the marker still join them.
    QTest::newRow("a section's end joined to a definition's comment, CR LF and blanks between")
        << QByteArray("// scanStart: global constants\r\n#define A 1 // see \\\r\n"
                      "  \t// scanEnd\r\n#define B 2\r\n")
        << 0
        << "library.h, line 3: this scan marker belongs to the comment of line 2, whose final "
           "\"\\\" joins the two lines: C reads no comment of its own here, and the scan "
           "cannot know whether the marker is meant"
        << none;
    // A constant whose value is its line of use has no single value.
    QTest::newRow("a constant whose value is the line of its use")
        << constants("#define LINE_OF_USE (__LINE__ + 0)") << 0
        << "library.h, line 2: '(__LINE__ + 0)' is the line or file where the constant is used "
           "(__LINE__, __FILE__), which differs from use to use: the scan cannot know the value "
           "the modules take"
        << none;
    QTest::newRow("a directive between a macro's name and its \"(\"")
        << section("alarms", "#define TWICE(x) (2 * (x))\nenum {\nA = TWICE\n#define N 3\n(N)\n};")
        << 0
        << "library.h, line 4: the value of A cannot be evaluated: TWICE is a macro with "
           "parameters, which C calls only where \"(\" follows its name, before any directive"
        << QStringList{QStringLiteral("TWICE is not found in DB")};
    // The path of __FILE__ is unknown, so its size cannot be taken.
    QTest::newRow("sizeof of __FILE__")
        << section("alarms", "#define S(x) #x\n#define XS(x) S(x)\nenum {\nA = 1,\n"
                             "B = sizeof XS(__FILE__)\n};")
        << 0
        << "library.h, line 6: the value of B cannot be evaluated: the text of __FILE__ is the "
           "path by which the C compiler finds the file, which the scan cannot know"
        << none;
    QTest::newRow("a call a file ends in, outside the sections")
        << QByteArray("#define ID(x) x\n\nint a = ID(1 +\n2\n") << 0
        << "library.h, line 3: the arguments of ID are not closed" << none;
    QTest::newRow("#elifdef, a directive before C23 knows only in a branch it skips")
        << "#define X 1\n#if 0\n#elifdef X\n#undef X\n#define X 2\n#endif\n" + member << 0
        << "library.h, line 3: \"#elifdef X\" is a directive of C23: a C compiler of an "
           "earlier standard skips it in a branch it skips, and refuses it elsewhere; the scan "
           "cannot know which the control software is built with"
        << none;
    // "#line" needs a decimal number, and 0x10 is refused.
    QTest::newRow("#line without a decimal line number")
        << section("alarms", "#line 0x10\nenum {\nA = __LINE__\n};") << 0
        << "library.h, line 2: \"#line 0x10\" gives no line number: a decimal number up to "
           "2147483647"
        << none;
    QTest::newRow("trigraph in a character constant")
        << section("alarms", "enum {\nA = '?\?-'\n};") << 0
        << "library.h, line 3: \"?\?-\" is a trigraph, which a C compiler reads as \"~\" or "
           "leaves as written by its mode: the scan cannot know which the control software is "
           "built with"
        << none;
    QTest::newRow("more lines than the line counter holds")
        << QByteArray("a\nb\nc\nd\n") << 32765
        << "library.h, line 3: more lines than the scan can number: with its line numbers "
           "counted on from 32765, library.h may have at most 2 lines"
        << none;
    // Lines ended by a CR alone are counted the same way.
    QTest::newRow("more lines than the line counter holds, ended by a CR alone")
        << QByteArray("a\rb\rc\rd\r") << 32765
        << "library.h, line 3: more lines than the scan can number: with its line numbers "
           "counted on from 32765, library.h may have at most 2 lines"
        << none;
    // 32767 - 20000 leaves 12767 lines, and 12768 newlines make 12768 lines.
    QTest::newRow("more lines than the line counter holds, counted on from 20000")
        << QByteArray(12768, '\n') << 20000
        << "library.h, line 12768: more lines than the scan can number: with its line numbers "
           "counted on from 20000, library.h may have at most 12767 lines"
        << none;
}

// Rows are not compared here, only the failure and the boxes.
void HeaderParserTest::inputTheScanCannotTakeFailsWithFileAndLine() {
    QFETCH(QByteArray, text);
    QFETCH(int, preset);
    QFETCH(QString, failure);
    QFETCH(QStringList, boxes);
    // The name library.h shows up in every failure text.
    const Parsed parsed = parse(text, QStringLiteral("library.h"), preset);
    QCOMPARE(parsed.failure, failure);
    QCOMPARE(parsed.boxes, boxes);
}

void HeaderParserTest::lineCounterStartsFromThePreset() {
    const Parsed parsed = parse(enumeration("A,\nB"), QStringLiteral("library.h"), 20000);
    QCOMPARE(parsed.rows, (QStringList{"A=0 ?/~ {|} @20004", "B=1 ?/~ {|} @20006"}));
}

void HeaderParserTest::linesEndInCrLfOrLfAndReadAsLatin1() {
    const Parsed parsed = parse(QByteArray("// scanStart: alarms\r\ntypedef enum\r\n{\r\n"
                                           "A, // 1; Temp\xE9rature\r\nB,\n}\r\n// scanEnd\n"
                                           "// scanStart: global constants\r\n"
                                           "#define C 1 + \\\r\n 2\r\n"));
    QCOMPARE(parsed.failure, QString());
    QCOMPARE(parsed.rows, (QStringList{QStringLiteral("A=0 ?/~ {1|Temp\u00E9rature} @4"),
                                       QStringLiteral("B=1 ?/~ {|} @5"),
                                       QStringLiteral("C=3 CONSTANT/~ {~|~} @10")}));
}

void HeaderParserTest::fileWithoutSectionIsRefused() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("global.h"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(path).open(QIODevice::WriteOnly);
    RecordingSink sink;
    ScanRows rows;
    int counter = 10000;
    QString failure;
    try {
        // Called directly rather than through parse, so the sink's "Scan file" line stays and can
        // be compared.
        HeaderParser(rows, sink).scanSource(path, counter);
    } catch (const JobFailure& error) {
        failure = error.text();
    }
    QCOMPARE(failure, QStringLiteral("global.h holds no section of the scan: no line that C "
                                     "reads begins in its first column with \"// scanStart\""));
    // The empty file is reported in the sink before the failure.
    QCOMPARE(sink.lines, (QStringList{"   Scan file " + path, "      " + path + " is empty"}));
}

void HeaderParserTest::missingFileIsNotOpened() {
    RecordingSink sink;
    ScanRows rows;
    int counter = 0;
    // A missing file returns false instead of throwing, and only the scan-file line is written.
    QVERIFY(!HeaderParser(rows, sink).scanSource(QStringLiteral("/nonexistent/x.h"), counter));
    QCOMPARE(sink.lines, QStringList{"   Scan file /nonexistent/x.h"});
}

// Builds main with only a QCoreApplication. The .moc include supplies the meta-object code for a
// Q_OBJECT class declared in this source.
QTEST_GUILESS_MAIN(HeaderParserTest)
#include "header_parser_test.moc"
