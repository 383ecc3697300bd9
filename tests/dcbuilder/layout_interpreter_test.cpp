/*
 * Tests the layout interpreter dc::g_buildBinFile through runPass, on small plants whose dcBinFile
 * rows come from the local row helper. Each test makes a fresh DcFixture database with smallPlant
 * and runs one pass in build or read mode from a start address. It then checks the bytes, the end
 * address and the sink's lines, and for reads also the symbol values written back. The data-driven
 * tests pair a layout with the expected image, a warning, or the last line of a refusal. m_dialogs
 * is cleared before every test, and buildsFields expects no dialog to have been shown.
 */
#include "dcbuilder/build_bin_file.h"
#include "image_fixture.h"
#include "support/scripted_dialogs.h"

#include <QFile>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

// One layout row as the VALUES of dcBinFile.
QString row(int step, const QString& content, const QString& value, int width,
            const QString& cls = {}, const QString& loops = {}, int goTo = 0,
            const QString& varGroup = {}) {
    // Empty texts become SQL NULL rather than '', so the default arguments leave class, group,
    // value and loops NULL. The texts are not escaped, so they must not hold a quote.
    const auto text = [](const QString& t) {
        return t.isEmpty() ? QStringLiteral("NULL") : u'\'' + t + u'\'';
    };
    // Arguments fill the columns in order: step, class, varGroup, content, value, noOfBytes,
    // loops, goto. A goTo of 0 gives NULL. For example, row(2, "value", "TABLE_", 4, "PARAMETER",
    // {}, 1, "GLB") gives (2, 'PARAMETER', 'GLB', 'value', 'TABLE_', 4, NULL, 1).
    return QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8)")
        .arg(step)
        .arg(text(cls), text(varGroup), text(content), text(value))
        .arg(width)
        .arg(text(loops))
        .arg(goTo == 0 ? QStringLiteral("NULL") : QString::number(goTo));
}

// Joins the tuples for smallPlant's single INSERT.
QString rows(const QStringList& list) {
    return list.join(QStringLiteral(", "));
}

} // namespace

class LayoutInterpreterTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and data row, so dialogs from one case do not carry into the
    // next.
    void init() { m_dialogs.clear(); }
    void buildsFields_data();
    void buildsFields();
    void wrappedNumbersAreWarnedAbout_data();
    void wrappedNumbersAreWarnedAbout();
    void cutHeaderTextsAreWarnedAbout_data();
    void cutHeaderTextsAreWarnedAbout();
    void loops_data();
    void loops();
    void refusals_data();
    void refusals();
    void imageBeyondWhatS28ReachesFails();
    void readsFieldsBackIntoTheSymbols();
    void loopOfNoPassWritesAndReadsNoRecord_data();
    void loopOfNoPassWritesAndReadsNoRecord();
    void readPastTheEndFailsAndWritesNothing();
    void stepLog_data();
    void stepLog();

private:
    ScriptedDialogs m_dialogs;
};

void LayoutInterpreterTest::buildsFields_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("start");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("end");
    // The 4-byte field is aligned to a multiple of 4. Start 6 gets two stuffing bytes to reach 8,
    // then 4660 = 0x1234 is written big-endian as 00 00 12 34, ending at 12.
    QTest::newRow("address 6 before a 4-byte step")
        << row(1, "n", "4660", 4) << 6 << hexBytes("000000000000 0000 00001234") << 12;
    // The 16-byte text is aligned to 16, so start 8 gets eight stuffing bytes. HULL-0815 is padded
    // with spaces to 16 characters, ending at 32.
    QTest::newRow("a 16-character special text at 8")
        << row(1, "hullNo", "DC_SWINFO_HULL_NO_", 16) << 8
        << QByteArray(16, '\0') + "HULL-0815       " << 32;
    QTest::newRow("4660 in two bytes") << row(1, "n", "4660", 2) << 0 << hexBytes("1234") << 2;
    QTest::newRow("-1 in one byte") << row(1, "n", "-1", 1) << 0 << hexBytes("FF") << 1;
    // Only the low byte of -256 is kept, which is 00. The refusals data shows that -257 is
    // refused.
    QTest::newRow("-256 in one byte") << row(1, "n", "-256", 1) << 0 << hexBytes("00") << 1;
    QTest::newRow("hexadecimal in four bytes")
        << row(1, "n", "&H10", 4) << 0 << hexBytes("00000010") << 4;
    // 2.5 gives 2 and 3.5 gives 4, because ties go to the even integer.
    QTest::newRow("halves round to even")
        << rows({row(1, "n", "2.5", 1), row(2, "n", "3.5", 1)}) << 0 << hexBytes("0204") << 2;
    QTest::newRow("a constant by its name")
        << row(1, "n", "THREE", 2) << 0 << hexBytes("0003") << 2;
    // The build number goes as packed BCD, its decimal digits as nibbles. So 123 in four bytes is
    // 00 00 01 23, not 00 00 00 7B. Start 68 is already a multiple of 4.
    QTest::newRow("build 123 at 68") << row(1, "build", "DC_SWINFO_BUILD", 4) << 68
                                     << QByteArray(68, '\0') + hexBytes("00000123") << 72;
    QTest::newRow("build 123 in two bytes")
        << row(1, "build", "DC_SWINFO_BUILD", 2) << 0 << hexBytes("0123") << 2;
    QTest::newRow("a special text of 8 holding ABC")
        << row(1, "engineType", "DC_SWINFO_ENGINE_TYPE_", 8) << 0 << QByteArray("ABC     ") << 8;
    // The 1-byte field ends at 1. The 3-character fupId of PAR_A, the first GLB parameter by id,
    // is aligned to a multiple of 3, so two stuffing bytes come before F-A at 3.
    QTest::newRow("a text of 3 aligned to 3")
        << rows({row(1, "n", "1", 1), row(2, "fupId", "TABLE", 3, "PARAMETER", {}, 0, "GLB")}) << 0
        << QByteArray("\x01\0\0F-A", 6) << 6;
    // With no TABLE step before it, the test expects PAR_A's value 10. That is the first symbol by
    // id from 0 up, even though the step's class is VARIABLE.
    QTest::newRow("a staying TABLE_ step first takes the first row in id order")
        << row(1, "value", "TABLE_", 4, "VARIABLE") << 0 << hexBytes("0000000A") << 4;
}

void LayoutInterpreterTest::buildsFields() {
    QFETCH(QString, layout);
    QFETCH(int, start);
    QFETCH(QByteArray, image);
    QFETCH(int, end);
    DcFixture fixture;
    const QString file = smallPlant(fixture, layout);

    const PassOutcome out = runPass(file, true, "dc", start);

    QVERIFY2(out.ok, qPrintable(out.lines.join(u'\n')));
    QCOMPARE(out.bytes.toHex(' '), image.toHex(' '));
    QCOMPARE(out.address, end);
    QCOMPARE(out.lines, QStringList{"   Build DC-Bin-File"});
    QVERIFY(m_dialogs.shown().isEmpty());
}

void LayoutInterpreterTest::wrappedNumbersAreWarnedAbout_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("image");
    // 300 keeps its low byte 0x2C, 65536 its low two bytes 00 00, and -32769 wraps to 7F FF. Each
    // is stored, with a warning line after the header.
    QTest::newRow("300 in one byte") << "300" << 1 << hexBytes("2C");
    QTest::newRow("65536 in two bytes") << "65536" << 2 << hexBytes("0000");
    QTest::newRow("-32769 in two bytes") << "-32769" << 2 << hexBytes("7FFF");
}

void LayoutInterpreterTest::wrappedNumbersAreWarnedAbout() {
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(QByteArray, image);
    DcFixture fixture;
    // PAR_B is the only ENG parameter, so the ENG TABLE step reads it. The UPDATE swaps in the
    // value under test.
    const QString file = smallPlant(
        fixture, row(1, "value", "TABLE", width, "PARAMETER", {}, 0, "ENG"),
        QStringLiteral("UPDATE dcEnums SET value = %1 WHERE name = 'PAR_B';").arg(value));

    const PassOutcome out = runPass(file, true, "dc", 0);

    QVERIFY(out.ok);
    QCOMPARE(out.bytes, image);
    QCOMPARE(out.lines.size(), 2);
    // The warning shows the stored bytes as spaced upper-case hex, "2C" or "7F FF".
    QCOMPARE(
        out.lines.last(),
        QStringLiteral("      Warning: step 1: PAR_B value = %1 does not fit %2 byte(s) and is "
                       "stored as %3.")
            .arg(value)
            .arg(width)
            .arg(QString::fromLatin1(image.toHex(' ').toUpper())));
}

void LayoutInterpreterTest::cutHeaderTextsAreWarnedAbout_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("warning");
    // Special texts are cut to their field: HULL-0815 keeps its first six characters.
    QTest::newRow("a special text longer than its field")
        << row(1, "hullNo", "DC_SWINFO_HULL_NO_", 6) << QByteArray("HULL-0")
        << "step 1: hullNo = 'HULL-0815' does not fit 6 byte(s) and is stored as 'HULL-0'.";
    // A width of 3 is no number width, so the build number goes as its text '&H123' and is cut to
    // three characters.
    QTest::newRow("a special number of width 3 goes as its text")
        << row(1, "build", "DC_SWINFO_BUILD", 3) << QByteArray("&H1")
        << "step 1: build = '&H123' does not fit 3 byte(s) and is stored as '&H1'.";
}

void LayoutInterpreterTest::cutHeaderTextsAreWarnedAbout() {
    QFETCH(QString, layout);
    QFETCH(QByteArray, image);
    QFETCH(QString, warning);
    DcFixture fixture;
    const PassOutcome out = runPass(smallPlant(fixture, layout), true, "dc", 0);

    QVERIFY2(out.ok, qPrintable(out.lines.join(u'\n')));
    QCOMPARE(out.bytes, image);
    QCOMPARE(out.lines, (QStringList{"   Build DC-Bin-File", "      Warning: " + warning}));
}

void LayoutInterpreterTest::loops_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QByteArray>("image");
    // id (2 bytes), value (4 bytes) of PAR_A and PAR_C: the GLB parameters.
    const QByteArray glb = hexBytes("0400 0000 0000000A 0402 0000 0000001E 0403 0000 00000032");
    // The goto 1 of step 2 returns to step 1 until three passes are done. Each pass writes the id
    // in 2 bytes, two stuffing bytes, then the value in 4 bytes. 0400, 0402 and 0403 are PAR_A,
    // PAR_C and PAR_D with values 10, 30 and 50; PAR_B, in ENG, is skipped.
    QTest::newRow("loops 3 over the GLB parameters")
        << rows({row(1, "id", "TABLE", 2, "PARAMETER", "3", 0, "GLB"),
                 row(2, "value", "TABLE_", 4, "PARAMETER", {}, 1, "GLB")})
        << glb;
    // NO_OF_GLB is 3 in sourceScan, so the result matches the literal count.
    QTest::newRow("the loop count by a constant's name")
        << rows({row(1, "id", "TABLE", 2, "PARAMETER", "NO_OF_GLB", 0, "GLB"),
                 row(2, "value", "TABLE_", 4, "PARAMETER", {}, 1, "GLB")})
        << glb;
    // Trace: 03 at 0, stuffing to 2, id 0400, PAR_A's minValue -1 as FF at 4. Then stuffing at 5,
    // id 0402 at 6, and PAR_C's -3 as FD at 8. Two passes leave PAR_D out.
    QTest::newRow("loops 2 with a step before the body")
        << rows({row(1, "count", "THREE", 1), row(2, "id", "TABLE", 2, "PARAMETER", "2", 0, "GLB"),
                 row(3, "minValue", "TABLE_", 1, "PARAMETER", {}, 2, "GLB")})
        << hexBytes("03 00 0400 FF 00 0402 FD");
    // The second TABLE step restarts at the first VARIABLE, GLB_X, with id 2048 = 0x0800 and value
    // 40 = 0x28.
    QTest::newRow("a later loop starts from the first row again")
        << rows({row(1, "id", "TABLE", 2, "VARIABLE", "1", 1),
                 row(2, "value", "TABLE", 1, "VARIABLE", "1", 2)})
        << hexBytes("0800 28");
    // Two rows share step 1, and goto 1 lands on the later one, the minValue row. So the second
    // pass writes PAR_A's FF again with no new id, then 07.
    QTest::newRow("the last row of the goto's step number is the target")
        << rows({row(1, "id", "TABLE", 2, "PARAMETER", "2", 0, "GLB"),
                 row(1, "minValue", "TABLE_", 1, "PARAMETER", {}, 0, "GLB"),
                 row(2, "n", "7", 1, {}, {}, 1)})
        << hexBytes("0400 FF 07 FF 07");
}

void LayoutInterpreterTest::loops() {
    QFETCH(QString, layout);
    QFETCH(QByteArray, image);
    DcFixture fixture;
    const QString file = smallPlant(fixture, layout);

    const PassOutcome out = runPass(file, true, "dc", 0);

    QVERIFY2(out.ok, qPrintable(out.lines.join(u'\n')));
    QCOMPARE(out.bytes.toHex(' '), image.toHex(' '));
}

void LayoutInterpreterTest::refusals_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("line");
    // A three-parameter GLB loop followed by a second loop over steps 3 and 4. Counts like 4, -1
    // or an unknown name make the first loop fail.
    const auto loopBody = [](const QString& loops) {
        return rows({row(1, "id", "TABLE", 2, "PARAMETER", loops, 0, "GLB"),
                     row(2, "value", "TABLE_", 4, "PARAMETER", {}, 1, "GLB"),
                     row(3, "n", "1", 1, "", "2"), row(4, "n", "2", 1, {}, {}, 3)});
    };
    // Texts from the symbols are not padded, unlike the special texts, so one shorter than its
    // field is refused.
    QTest::newRow("ABC in a text of 8")
        << row(1, "fupId", "TABLE", 8, "VARIABLE") << "UPDATE dcEnums SET fupId = 'ABC';"
        << "Step 1 (fupId): the text 'ABC' is shorter than its 8 characters.";
    QTest::newRow("an unknown constant") << row(1, "n", "NO_SUCH", 2) << ""
                                         << "Step 1 (n): ID NO_SUCH not found";
    // Only CONSTANT rows of sourceScan name numbers, so the PARAMETER FOUR is not found.
    QTest::newRow("a parameter is no constant") << row(1, "n", "FOUR", 2) << ""
                                                << "Step 1 (n): ID FOUR not found";
    QTest::newRow("a missing special number")
        << row(1, "build", "DC_SWINFO_BUILD", 4)
        << "DELETE FROM dcEnums WHERE name = 'PAR_SWINFO_BUILD';"
        << "Step 1 (build): the special symbol DC_SWINFO_BUILD is not found or has no value.";
    QTest::newRow("a special number without value")
        << row(1, "build", "DC_SWINFO_BUILD", 4)
        << "UPDATE dcEnums SET value = NULL WHERE name = 'PAR_SWINFO_BUILD';"
        << "Step 1 (build): the special symbol DC_SWINFO_BUILD is not found or has no value.";
    QTest::newRow("a missing special text")
        << row(1, "hullNo", "DC_SWINFO_HULL_NO_", 16)
        << "DELETE FROM dcEnums WHERE name LIKE 'PAR_SWINFO_HULL_NO_%';"
        << "Step 1 (hullNo): the special symbol DC_SWINFO_HULL_NO_ is not found.";
    // 123 has three digits, which need two BCD bytes, but one byte holds only two digits.
    QTest::newRow("a build number of more digits than its field holds")
        << row(1, "build", "DC_SWINFO_BUILD", 1) << ""
        << "Step 1 (build): DC_SWINFO_BUILD = 123 has more digits than 1 bytes hold.";
    QTest::newRow("a negative build number")
        << row(1, "build", "DC_SWINFO_BUILD", 4)
        << "UPDATE dcEnums SET value = -5 WHERE name = 'PAR_SWINFO_BUILD';"
        << "Step 1 (build): DC_SWINFO_BUILD = -5 is negative: no packed BCD.";
    QTest::newRow("a width of 0") << row(1, "n", "1", 0) << ""
                                  << "Step 1 (n): the width 0 is no width of a field.";
    // The width column is NULL here, so the message shows an empty width.
    QTest::newRow("no width") << "(1, NULL, NULL, 'n', '1', NULL, NULL, NULL)"
                              << ""
                              << "Step 1 (n): the width  is no width of a field.";
    QTest::newRow("no further symbol")
        << loopBody("4") << ""
        << "Step 1 (id): no further symbol of class PARAMETER in group GLB.";
    // The goto needs the loops count on step 1 to be accepted. The jump then fails because step 9
    // does not exist.
    QTest::newRow("a goto to no step")
        << rows({row(1, "n", "1", 1, {}, "2"), row(2, "n", "1", 1, {}, {}, 9)}) << ""
        << "Step 2 (n): goto 9: there is no step 9.";
    QTest::newRow("a value that is no number")
        << row(1, "value", "TABLE", 4, "VARIABLE")
        << "UPDATE dcEnums SET value = 'x1' WHERE name = 'GLB_X';"
        << "Step 1 (value): 'x1' is no number of 32 bits.";
    // 4294967296 is 2^32, one past the highest unsigned 32-bit number.
    QTest::newRow("a value beyond 32 bits")
        << row(1, "value", "TABLE", 4, "VARIABLE")
        << "UPDATE dcEnums SET value = 4294967296 WHERE name = 'GLB_X';"
        << "Step 1 (value): '4294967296' is no number of 32 bits.";
    QTest::newRow("an empty value") << row(1, "value", "TABLE", 2, "VARIABLE")
                                    << "UPDATE dcEnums SET value = NULL WHERE name = 'GLB_X';"
                                    << "Step 1 (value): the value is empty.";
    // -256 is the lowest a byte keeps; below it, the step is refused rather than wrapped.
    QTest::newRow("-257 in one byte") << row(1, "n", "-257", 1) << ""
                                      << "Step 1 (n): -257 does not fit its byte.";
    QTest::newRow("loops -1") << loopBody("-1") << ""
                              << "Step 1 (id): the loop count -1 gives no pass.";
    QTest::newRow("loops 0 and no step that ends the loop")
        << row(1, "n", "1", 1, {}, "0") << ""
        << "Step 1 (n): the loop count 0 gives no pass, and no step ends the loop with goto 1.";
    QTest::newRow("an unknown loop constant") << loopBody("NO_SUCH") << ""
                                              << "Step 1 (id): ID NO_SUCH not found";
    QTest::newRow("a goto without a loop count")
        << rows({row(1, "n", "1", 1), row(2, "n", "2", 1, {}, {}, 1)}) << ""
        << "Step 2 (n): goto 1 without a loop count.";
    // Both gotos lead back to step 1. After step 4 the pass would reach step 1 again with the same
    // count, which is reported as a layout that never ends.
    QTest::newRow("steps that never end")
        << rows({row(1, "n", "1", 1, {}, "2"), row(2, "n", "2", 1, {}, {}, 1),
                 row(3, "n", "3", 1, {}, "2"), row(4, "n", "4", 1, {}, {}, 1)})
        << ""
        << "Step 1 (n): the layout's steps never end: the jumps come round to this step with "
           "the same loop count again.";
    // The content column names a column of the symbol table, and a missing one is refused.
    QTest::newRow("a column the symbols lack") << row(1, "nope", "TABLE", 2, "VARIABLE") << ""
                                               << "Step 1 (nope): dcEnums has no column nope.";
}

void LayoutInterpreterTest::refusals() {
    QFETCH(QString, layout);
    QFETCH(QString, sql);
    QFETCH(QString, line);
    DcFixture fixture;
    const QString file = smallPlant(fixture, layout, sql);

    const PassOutcome out = runPass(file, true, "dc", 0);

    // Only the last line is compared, since earlier lines hold the header.
    QVERIFY(!out.ok);
    QCOMPARE(out.lines.constLast(), QStringLiteral("      ") + line);
}

void LayoutInterpreterTest::imageBeyondWhatS28ReachesFails() {
    DcFixture fixture;
    const QString file = smallPlant(fixture, rows({row(1, "n", "1", 1), row(2, "m", "2", 4)}));
    // Step 1 fills byte 0xFFFFFE. Step 2 aligns to 0x1000000 and would need four bytes past it,
    // beyond 16 MiB.
    const PassOutcome out = runPass(file, true, "dc", 0xFFFFFE);
    QVERIFY(!out.ok);
    QCOMPARE(out.lines.last(), QStringLiteral("      Step 2 (m): the image grows beyond 16 MiB."));
}

void LayoutInterpreterTest::readsFieldsBackIntoTheSymbols() {
    DcFixture fixture;
    const QString file = smallPlant(
        fixture,
        rows({row(1, "n", "1", 1), row(2, "value", "TABLE", 2, "PARAMETER", "2", 0, "GLB"),
              row(3, "minValue", "TABLE_", 1, "PARAMETER", {}, 0, "GLB"),
              row(4, "fupId", "TABLE_", 3, "PARAMETER", {}, 2, "GLB"),
              row(5, "value", "TABLE", 4, "VARIABLE"), row(6, "build", "DC_SWINFO_BUILD", 4)}));
    // 01; PAR_A: FF FF, FF, "A=1"; PAR_C: 7F FE, 80, "C=3"; GLB_X: FF FF FF FE; the build
    // number, which is not read back. Stuffing bytes between them.
    const QByteArray image =
        hexBytes("01 00 FFFF FF 00 413D31 00 7FFE 80 0000 433D33 0000 FFFFFFFE 00000123");

    // Read mode walks the same layout over the given bytes and writes each field into its symbol's
    // column. The end 28 is the length of the image.
    const PassOutcome out = runPass(file, false, "dc", 0, image);

    QVERIFY2(out.ok, qPrintable(out.lines.join(u'\n')));
    QCOMPARE(out.lines.first(), QStringLiteral("   Read DC-Bin-File"));
    QCOMPARE(out.address, 28);
    QCOMPARE(out.bytes, image);
    // Two bytes FFFF read back as -1 and 7FFE as 32766, and FFFFFFFE gives -2. PAR_B, in ENG, and
    // PAR_D, beyond the loop's two passes, keep 20 and 50.
    QCOMPARE(queryColumn(file,
                         "SELECT value FROM dcEnums WHERE name IN ('PAR_A', 'PAR_B', 'PAR_C', "
                         "'PAR_D', 'GLB_X') ORDER BY id"),
             (QVariantList{-1, 20, 32766, 50, -2}));
    // The 1-byte minValue reads unsigned here: FF gives 255 and 80 gives 128.
    QCOMPARE(queryColumn(file, "SELECT minValue FROM dcEnums WHERE name IN ('PAR_A', 'PAR_C') "
                               "ORDER BY id"),
             (QVariantList{255, 128}));
    QCOMPARE(queryColumn(file, "SELECT fupId FROM dcEnums WHERE name IN ('PAR_A', 'PAR_C') "
                               "ORDER BY id"),
             (QVariantList{"A=1", "C=3"}));
    // The value read back is stored as an integer, not as text.
    QCOMPARE(queryValue(file, "SELECT typeof(value) FROM dcEnums WHERE name = 'PAR_A'").toString(),
             QStringLiteral("integer"));
}

void LayoutInterpreterTest::loopOfNoPassWritesAndReadsNoRecord_data() {
    QTest::addColumn<QString>("loops");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("loops 0") << "0"
                             << "2   id: loops 0: steps 2 to 3 skipped";
    QTest::newRow("a loop constant of 0") << "NO_OF_LUB"
                                          << "2   id: loops NO_OF_LUB = 0: steps 2 to 3 skipped";
}

void LayoutInterpreterTest::loopOfNoPassWritesAndReadsNoRecord() {
    QFETCH(QString, loops);
    QFETCH(QString, logLine);
    DcFixture fixture;
    // A loop over the group LUB, which has no parameters, between a field and the GLB loop.
    const QString file = smallPlant(
        fixture,
        rows({row(1, "n", "7", 1), row(2, "id", "TABLE", 2, "PARAMETER", loops, 0, "LUB"),
              row(3, "value", "TABLE_", 4, "PARAMETER", {}, 2, "LUB"),
              row(4, "id", "TABLE", 2, "PARAMETER", "NO_OF_GLB", 0, "GLB"),
              row(5, "value", "TABLE_", 4, "PARAMETER", {}, 4, "GLB")}),
        "INSERT INTO sourceScan VALUES ('NO_OF_LUB', 0, 'CONSTANT');");

    // With no pass, steps 2 and 3 write nothing. After 07 come a stuffing byte and the three GLB
    // records, each id aligned to 2 and each value to 4, ending at 24.
    const PassOutcome built = runPass(file, true, "dc", 0, {}, true);
    QVERIFY2(built.ok, qPrintable(built.lines.join(u'\n')));
    QCOMPARE(built.bytes.toHex(' '),
             hexBytes("07 00 0400 0000000A 0402 0000 0000001E 0403 0000 00000032").toHex(' '));
    QCOMPARE(built.address, 24);
    QFile log(fixture.path(QStringLiteral("PXU_DATA.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log lines are separated by CRLF. The skip line comes between step 1's entry and the
    // stuffing line.
    QCOMPARE(QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n")).mid(0, 3),
             (QStringList{"1   n: 7    ", logLine, "stuffingbytes 1"}));
    log.close();

    // The GLB values, each one higher, read back as 11, 31 and 51, so the skipped LUB loop
    // consumed no bytes.
    const PassOutcome read =
        runPass(file, false, "dc", 0,
                hexBytes("07 00 0400 0000000B 0402 0000 0000001F 0403 0000 00000033"), true);
    QVERIFY2(read.ok, qPrintable(read.lines.join(u'\n')));
    QCOMPARE(read.address, 24);
    QCOMPARE(queryColumn(file, "SELECT value FROM dcEnums WHERE class = 'PARAMETER' AND "
                               "varGroup = 'GLB' AND id >= 0 ORDER BY id"),
             (QVariantList{11, 31, 51}));
    // The read pass writes the skip line to the log too.
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromLatin1(log.readAll()).contains(logLine + QStringLiteral("\r\n")));
}

void LayoutInterpreterTest::readPastTheEndFailsAndWritesNothing() {
    DcFixture fixture;
    const QString file = smallPlant(fixture, rows({row(1, "value", "TABLE", 2, "VARIABLE"),
                                                   row(2, "minValue", "TABLE_", 4, "VARIABLE")}));
    // The database is dumped beforehand to show that step 1's field, though read well, is not
    // written when a later step fails.
    const QString before = dumpDatabase(file);

    const PassOutcome out = runPass(file, false, "dc", 0, hexBytes("0001 0000 0002"));

    QVERIFY(!out.ok);
    // Step 1 reads bytes 0 to 1, and the 4-byte step 2 aligns to 4, so it needs bytes 4 to 7 of a
    // 6-byte image.
    QCOMPARE(out.lines.last(), QStringLiteral("      Step 2 (minValue): the image ends at byte "
                                              "6; the field needs bytes 4 to 7."));
    QCOMPARE(dumpDatabase(file), before);
}

void LayoutInterpreterTest::stepLog_data() {
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("build");
    QTest::newRow("build with /debug") << true << true;
    QTest::newRow("build without /debug") << false << true;
    QTest::newRow("read without /debug") << false << false;
}

void LayoutInterpreterTest::stepLog() {
    QFETCH(bool, debug);
    QFETCH(bool, build);
    DcFixture fixture;
    const QString file =
        smallPlant(fixture, rows({row(1, "n", "1", 2), row(2, "value", "TABLE", 4, "VARIABLE")}));
    const QString log = fixture.path(QStringLiteral("PXU_DATA.txt"));
    // An old log is written first. With the step log on it must be replaced, not appended to, and
    // with it off it must be gone.
    QFile old(log);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an old step log\r\n");
    old.close();

    // In read mode these bytes give n = 1 in two bytes, two stuffing bytes, and GLB_X's value 40
    // (0x28).
    const PassOutcome out = runPass(file, build, "dc", 0, hexBytes("0001 0000 00000028"), debug);

    QVERIFY(out.ok);
    QCOMPARE(QFile::exists(log), debug);
    if (debug) {
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(),
                 QByteArray("1   n: 1    \r\nstuffingbytes 2\r\n2   value: 40    GLB_X\r\n"));
    }
}

QTEST_MAIN(LayoutInterpreterTest)
#include "layout_interpreter_test.moc"
