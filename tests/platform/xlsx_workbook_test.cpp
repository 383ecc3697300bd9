/*
 * Checks the xlsx reading code by building workbooks with WorkbookWriter or writeZip, saving them
 * into a temporary directory and reading them back through Workbook, readWorksheet and
 * parseCellReference. initTestCase saves one shared signal list whose dcEnums sheet holds a cell
 * of every kind, and the data-driven tests reopen it for each row. The other tests build their own
 * packages, often replacing single parts with hand-written XML, to reach layouts that the writer
 * does not produce itself. The refusal tests expect exact error text, or its start, naming the
 * file, the part and the line.
 */
#include "platform/xlsx/cell_reference.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/workbook_writer.h"
#include "platform/xlsx/worksheet_reader.h"
#include "platform/xlsx/zip_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace pxu::xlsx;

// Qt Test fixture: each slot with a _data twin runs once per row added there, fetching the columns
// by name.
class XlsxWorkbookTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every other slot, so the shared workbook path in m_signalList is set before
    // any test reads it.
    void initTestCase();
    void cellsReadAsTheSpreadsheetGivesThem_data();
    void cellsReadAsTheSpreadsheetGivesThem();
    void sheetsAreFoundByNameWhateverTheirOrder();
    void sheetPartsAreFoundThroughTheRelations_data();
    void sheetPartsAreFoundThroughTheRelations();
    void usedRangeIsTheLastRowAndColumnWithAValue_data();
    void usedRangeIsTheLastRowAndColumnWithAValue();
    void readsPartsWrittenOtherwise();
    void formulaSavedWithoutItsValueIsAnEmptyCell_data();
    void formulaSavedWithoutItsValueIsAnEmptyCell();
    void dateCellsReadAsTheNumberOtherWritersStore_data();
    void dateCellsReadAsTheNumberOtherWritersStore();
    void sheetOfMoreCellsThanItMayHoldIsRefused();
    void packageThatWouldFillTheMemoryIsRefused_data();
    void packageThatWouldFillTheMemoryIsRefused();
    void refusesFilesThatAreNoReadableWorkbook_data();
    void refusesFilesThatAreNoReadableWorkbook();
    void cellReferencesCountColumnsPastZ_data();
    void cellReferencesCountColumnsPastZ();

private:
    // Saves into the temporary directory under name, overwriting any earlier file of that name,
    // and returns the full path.
    QString save(const WorkbookWriter& writer, const QString& name = QStringLiteral("t.xlsx"));
    // Saves under a fixed name and returns the file's bytes, so callers can embed a whole package
    // as test data.
    QByteArray bytesOf(const WorkbookWriter& writer);

    // Owns the directory all saved workbooks go to; it and the files in it go away when the
    // fixture is destroyed.
    QTemporaryDir m_dir;
    // Path of the workbook written in initTestCase, reopened by several tests instead of being
    // rebuilt.
    QString m_signalList;
};

QString XlsxWorkbookTest::save(const WorkbookWriter& writer, const QString& name) {
    const QString path = m_dir.filePath(name);
    QString error;
    // A failed save ends the whole run with qFatal rather than failing one row, since later checks
    // would only read a missing file.
    if (!writer.save(path, &error))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
    return path;
}

QByteArray XlsxWorkbookTest::bytesOf(const WorkbookWriter& writer) {
    // Each call overwrites bytes.xlsx, so the bytes are read out before the next call reuses the
    // name.
    QFile file(save(writer, QStringLiteral("bytes.xlsx")));
    // The open result is not checked: the file was just saved by save(), which aborts the run if
    // writing fails.
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A signal list behind an unrelated first sheet, with a cell of every kind.
void XlsxWorkbookTest::initTestCase() {
    // Info and alarmEnums come before dcEnums, so reading dcEnums proves sheets are looked up by
    // name rather than position.
    WorkbookWriter writer;
    // Writer calls return the sheet, so cells can be chained; arguments are row then column, both
    // counted from 1.
    writer.addSheet(QStringLiteral("Info")).text(1, 1, QStringLiteral("not this sheet"));
    writer.addSheet(QStringLiteral("alarmEnums")).text(1, 1, QStringLiteral("alarms"));
    // Rows hold text, columns hold the value kinds: B inline and rich text, C numbers, D Booleans,
    // E errors, F formulas with cached values and one without.
    WorkbookWriter::Sheet& sheet = writer.addSheet(QStringLiteral("dcEnums"));
    sheet.text(1, 1, QStringLiteral("name"))
        .text(2, 1, QStringLiteral("PAR_SPEED"))
        .text(3, 1, QStringLiteral("PAR_SPEED")) // shared twice
        .text(4, 1, QStringLiteral("  padded  "))
        .text(5, 1, QStringLiteral("0012"))
        .text(6, 1, QString())
        .text(7, 1, QStringLiteral("ctrl\x01 and _x0041_ kept"))
        .inlineText(2, 2, QStringLiteral("inline text"))
        .richText(3, 2,
                  {QStringLiteral("Alarm "), QStringLiteral("high"), QStringLiteral(" limit")})
        .number(2, 3, 1500)
        .number(3, 3, 0.1 + 0.2)
        .number(4, 3, -12.5)
        .number(5, 3, 2.0)
        .number(6, 3, 1.0 / 3)
        .number(7, 3, 1e-5)
        .number(8, 3, 1e15)
        .number(9, 3, 123456789012345678.0)
        .number(10, 3, -0.0)
        .boolean(2, 4, true)
        .boolean(3, 4, false)
        .error(2, 5, QStringLiteral("#N/A"))
        .error(3, 5, QStringLiteral("#DIV/0!"))
        .number(2, 6, 3000, QStringLiteral("C2*2"))
        .text(3, 6, QStringLiteral("PAR_SPEED!"), QStringLiteral("A2&\"!\""))
        .boolean(4, 6, true, QStringLiteral("C2>0"))
        .error(5, 6, QStringLiteral("#DIV/0!"), QStringLiteral("1/0"))
        .formula(6, 6, QStringLiteral("C2+1"))
        .text(12, 28, QStringLiteral("AB12"))
        .number(12, 52, 52)
        .number(12, 53, 53);
    // Saved once; every test that needs it opens this same file again with its own Workbook.
    m_signalList = save(writer, QStringLiteral("signals.xlsx"));
}

void XlsxWorkbookTest::cellsReadAsTheSpreadsheetGivesThem_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");

    // Each row gives the cell as an A1 reference and the text cellText is expected to return for
    // it.
    auto row = [](const char* name, const char* cell, const QString& text) {
        QTest::newRow(name) << QString::fromLatin1(cell) << text;
    };
    row("header", "A1", QStringLiteral("name"));
    row("shared string", "A2", QStringLiteral("PAR_SPEED"));
    row("shared string used twice", "A3", QStringLiteral("PAR_SPEED"));
    row("blanks kept", "A4", QStringLiteral("  padded  "));
    row("digits as text stay text", "A5", QStringLiteral("0012"));
    row("empty text", "A6", QString());
    // A control character and a literal _x0041_ must both come back unchanged, so any escaping the
    // writer adds has to be undone exactly once by the reader.
    row("escaped characters", "A7", QStringLiteral("ctrl\x01 and _x0041_ kept"));
    row("inline string", "B2", QStringLiteral("inline text"));
    // The three runs written in initTestCase come back as one string with no separator added.
    row("rich text runs joined", "B3", QStringLiteral("Alarm high limit"));
    row("whole number", "C2", QStringLiteral("1500"));
    // 0.1 + 0.2 is stored as 0.30000000000000004; shown to 15 significant digits it reads 0.3.
    row("15 significant digits", "C3", QStringLiteral("0.3"));
    row("negative fraction", "C4", QStringLiteral("-12.5"));
    row("no trailing .0", "C5", QStringLiteral("2"));
    // 1.0 / 3 cut to 15 significant digits gives fifteen threes after the point.
    row("a third", "C6", QStringLiteral("0.333333333333333"));
    // Small numbers switch to exponent form with a two-digit exponent, as 1e-5 gives 1E-05.
    row("small number", "C7", QStringLiteral("1E-05"));
    row("whole number from 1E15 on", "C8", QStringLiteral("1E+15"));
    // 123456789012345678 keeps 15 significant digits, rounding the last kept 5 up to 6 in
    // 1.23456789012346E+17.
    row("large number", "C9", QStringLiteral("1.23456789012346E+17"));
    // Minus zero reads as plain 0, without a sign.
    row("minus zero", "C10", QStringLiteral("0"));
    row("Boolean true", "D2", QStringLiteral("True"));
    row("Boolean false", "D3", QStringLiteral("False"));
    // Error cells read as empty text, not as their error code.
    row("error cell", "E2", QString());
    row("another error cell", "E3", QString());
    row("formula number", "F2", QStringLiteral("3000"));
    row("formula text", "F3", QStringLiteral("PAR_SPEED!"));
    row("formula Boolean", "F4", QStringLiteral("True"));
    row("formula error", "F5", QString());
    // A formula written with formula() has no cached value, so its cell reads as empty.
    row("formula never calculated", "F6", QString());
    row("missing cell", "D9", QString());
    row("column AB", "AB12", QStringLiteral("AB12"));
    row("column AZ", "AZ12", QStringLiteral("52"));
    row("column BA", "BA12", QStringLiteral("53"));
    // Cells past the sheet's used range read as empty text rather than failing.
    row("beyond the values", "BB1000", QString());
}

void XlsxWorkbookTest::cellsReadAsTheSpreadsheetGivesThem() {
    QFETCH(QString, cell);
    QFETCH(QString, text);

    Workbook workbook;
    QVERIFY2(workbook.open(m_signalList), qPrintable(workbook.lastError()));
    const Worksheet* sheet = workbook.sheet(QStringLiteral("dcEnums"));
    QVERIFY(sheet);
    // parseCellReference returns an optional row and column; an unset result means the reference
    // is not a valid cell.
    const auto place = parseCellReference(cell);
    QVERIFY(place);
    QCOMPARE(sheet->cellText(place->row, place->column), text);
}

void XlsxWorkbookTest::sheetsAreFoundByNameWhateverTheirOrder() {
    Workbook workbook;
    QVERIFY(workbook.open(m_signalList));
    // sheetNames keeps the order the workbook lists its sheets in.
    QCOMPARE(workbook.sheetNames(),
             QStringList({QStringLiteral("Info"), QStringLiteral("alarmEnums"),
                          QStringLiteral("dcEnums")}));
    QCOMPARE(workbook.sheet(QStringLiteral("alarmEnums"))->cellText(1, 1),
             QStringLiteral("alarms"));
    QCOMPARE(workbook.sheet(QStringLiteral("dcEnums"))->cellText(1, 1), QStringLiteral("name"));
    // Lookup is case-sensitive: dcenums does not find dcEnums, and unknown names give a null
    // pointer.
    QCOMPARE(workbook.sheet(QStringLiteral("dcenums")), nullptr);
    QCOMPARE(workbook.sheet(QStringLiteral("Sheet1")), nullptr);

    // After close the workbook reports itself closed and lists no sheets.
    workbook.close();
    QVERIFY(!workbook.isOpen());
    QVERIFY(workbook.sheetNames().isEmpty());
}

void XlsxWorkbookTest::sheetPartsAreFoundThroughTheRelations_data() {
    QTest::addColumn<QString>("target");

    // Each target is a different spelling of xl/worksheets/sheet2.xml: relative to the xl folder,
    // rooted at the package, with . and .. segments, or with %32 standing for the digit 2.
    QTest::newRow("relative") << QStringLiteral("worksheets/sheet2.xml");
    QTest::newRow("absolute") << QStringLiteral("/xl/worksheets/sheet2.xml");
    QTest::newRow("dot segments") << QStringLiteral("./worksheets/../worksheets/sheet2.xml");
    QTest::newRow("percent-encoded") << QStringLiteral("worksheets/sheet%32.xml");
}

// The first sheet's relation leads to the second part and the other way round.
void XlsxWorkbookTest::sheetPartsAreFoundThroughTheRelations() {
    QFETCH(QString, target);

    WorkbookWriter writer;
    writer.addSheet(QStringLiteral("dcEnums")).inlineText(1, 1, QStringLiteral("in part 1"));
    writer.addSheet(QStringLiteral("alarmEnums")).inlineText(1, 1, QStringLiteral("in part 2"));
    // Replaces the writer's relations so that rId2 is listed first and names sheet1.xml while rId1
    // names the varied target; the expected texts show the two sheets reading each other's part.
    writer.setPart(
        QStringLiteral("xl/_rels/workbook.xml.rels"),
        QStringLiteral(
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId2\" Target=\"worksheets/sheet1.xml\" Type=\"http://"
            "schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\"/>"
            "<Relationship Id=\"rId1\" Target=\"%1\" Type=\"http://"
            "schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\"/>"
            "</Relationships>")
            .arg(target)
            .toUtf8());

    Workbook workbook;
    QVERIFY2(workbook.open(save(writer)), qPrintable(workbook.lastError()));
    // dcEnums reads "in part 2" only if its relation is matched by Id and the target resolves to
    // sheet2.xml.
    QCOMPARE(workbook.sheet(QStringLiteral("dcEnums"))->cellText(1, 1),
             QStringLiteral("in part 2"));
    QCOMPARE(workbook.sheet(QStringLiteral("alarmEnums"))->cellText(1, 1),
             QStringLiteral("in part 1"));
}

void XlsxWorkbookTest::usedRangeIsTheLastRowAndColumnWithAValue_data() {
    // Each list holds A1 references where a number, an error or an uncalculated formula is
    // written.
    QTest::addColumn<QStringList>("numbersAt");
    QTest::addColumn<QStringList>("errorsAt");
    QTest::addColumn<QStringList>("uncalculatedAt");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastColumn");

    // A sheet with no cells reports row and column 0.
    QTest::newRow("empty sheet") << QStringList() << QStringList() << QStringList() << 0 << 0;
    QTest::newRow("one cell") << QStringList({"C7"}) << QStringList() << QStringList() << 7 << 3;
    // The last row and last column come from different cells: A40 gives row 40 and AB12 gives
    // column 28 (A=1, B=2, 1 * 26 + 2).
    QTest::newRow("row and column from different cells")
        << QStringList({"A40", "AB12"}) << QStringList() << QStringList() << 40 << 28;
    QTest::newRow("error cells hold a value")
        << QStringList({"A1"}) << QStringList({"D9"}) << QStringList() << 9 << 4;
    // An uncalculated formula at Z99 leaves the range at A1, since its cell holds no value.
    QTest::newRow("uncalculated formulas hold none")
        << QStringList({"A1"}) << QStringList() << QStringList({"Z99"}) << 1 << 1;
    // XFD1048576 is the largest cell: column X=24, F=6, D=4 gives 24 * 676 + 6 * 26 + 4 = 16384.
    QTest::newRow("last cell of a sheet")
        << QStringList({"XFD1048576"}) << QStringList() << QStringList() << 1048576 << 16384;
}

void XlsxWorkbookTest::usedRangeIsTheLastRowAndColumnWithAValue() {
    QFETCH(QStringList, numbersAt);
    QFETCH(QStringList, errorsAt);
    QFETCH(QStringList, uncalculatedAt);
    QFETCH(int, lastRow);
    QFETCH(int, lastColumn);

    WorkbookWriter writer;
    WorkbookWriter::Sheet& sheet = writer.addSheet(QStringLiteral("S"));
    // Each reference is parsed twice and dereferenced unchecked; every reference in the data rows
    // is a valid cell.
    for (const QString& cell : numbersAt)
        sheet.number(parseCellReference(cell)->row, parseCellReference(cell)->column, 1);
    for (const QString& cell : errorsAt)
        sheet.error(parseCellReference(cell)->row, parseCellReference(cell)->column,
                    QStringLiteral("#REF!"));
    for (const QString& cell : uncalculatedAt)
        sheet.formula(parseCellReference(cell)->row, parseCellReference(cell)->column,
                      QStringLiteral("A1"));

    Workbook workbook;
    QVERIFY2(workbook.open(save(writer)), qPrintable(workbook.lastError()));
    QCOMPARE(workbook.sheet(QStringLiteral("S"))->lastRow(), lastRow);
    QCOMPARE(workbook.sheet(QStringLiteral("S"))->lastColumn(), lastColumn);
}

// Prefixed elements, rows and cells without addresses, phonetic hints, an escaped line
// break, and package relations that do not name the workbook part.
void XlsxWorkbookTest::readsPartsWrittenOtherwise() {
    WorkbookWriter writer;
    writer.addSheet(QStringLiteral("dcEnums"));
    writer.setPart(QStringLiteral("_rels/.rels"), "<Relationships/>");
    // Every element carries the x: prefix, so the reader must match by namespace, not by the bare
    // tag name.
    writer.setPart(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:sheetData><x:row><x:c><x:v>1</x:v></x:c><x:c t=\"inlineStr\"><x:is>"
        "<x:r><x:t>two_x000D_</x:t></x:r><x:r><x:t xml:space=\"preserve\"> lines</x:t></x:r>"
        "<x:rPh sb=\"0\" eb=\"1\"><x:t>hint</x:t></x:rPh></x:is></x:c></x:row>"
        "<x:row r=\"5\"><x:c r=\"C5\" s=\"2\"><x:v>2</x:v></x:c><x:c><x:v>3</x:v></x:c></x:row>"
        "<x:row><x:c r=\"B6\" t=\"b\"><x:v>1</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>");

    Workbook workbook;
    QVERIFY2(workbook.open(save(writer)), qPrintable(workbook.lastError()));
    const Worksheet* sheet = workbook.sheet(QStringLiteral("dcEnums"));
    QCOMPARE(sheet->cellText(1, 1), QStringLiteral("1"));
    // The two runs join to "two", a carriage return, and " lines" with its preserved leading
    // blank.
    QCOMPARE(sheet->cellText(1, 2), QStringLiteral("two\r lines"));
    QCOMPARE(sheet->cellText(5, 3), QStringLiteral("2"));
    QCOMPARE(sheet->cellText(5, 4), QStringLiteral("3"));
    QCOMPARE(sheet->cellText(6, 2), QStringLiteral("True"));
    // The range comes from the last row, 6, and the furthest column, D5's 4.
    QCOMPARE(sheet->lastRow(), 6);
    QCOMPARE(sheet->lastColumn(), 4);
}

void XlsxWorkbookTest::formulaSavedWithoutItsValueIsAnEmptyCell_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");

    // Expected texts are UTF-8, so the last row can hold a non-ASCII letter.
    auto row = [](const char* name, const char* cell, const char* text) {
        QTest::newRow(name) << QString::fromLatin1(cell) << QString::fromUtf8(text);
    };
    row("inline header", "A1", "name");
    row("inline text", "A5", "PAR_SPEED");
    row("typed number", "B5", "750");
    row("fraction", "C5", "0.25");
    row("Boolean", "D5", "True");
    row("formula with its value", "E5", "1500");
    // AB5 has an empty v element, AC5 a self-closing one, and AD5 a number type with only a blank;
    // each reads as empty instead of failing to parse.
    row("formula without its value", "AB5", "");
    row("formula with an empty value element", "AC5", "");
    row("number cell with an empty value", "AD5", "");
    row("cell after the empty ones", "AE5", "ünit");
}

// Written as a scripting library writes workbooks: inline strings, no shared-strings part,
// and formulas saved with an empty value, since the library calculates nothing.
void XlsxWorkbookTest::formulaSavedWithoutItsValueIsAnEmptyCell() {
    QFETCH(QString, cell);
    QFETCH(QString, text);

    // Its own file name, so this package does not overwrite the writer-built ones saved as t.xlsx.
    const QString path = m_dir.filePath(QStringLiteral("scripted.xlsx"));
    QString error;
    // writeZip packs the listed parts under their names as given, with no part added by a writer,
    // so the package holds exactly these five parts.
    QVERIFY2(
        writeZip(
            path,
            {{QStringLiteral("[Content_Types].xml"),
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/"
              "vnd.openxmlformats-package.relationships+xml\"/><Override PartName=\"/xl/"
              "workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
              "spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
              "worksheet+xml\"/></Types>"},
             {QStringLiteral("_rels/.rels"),
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
              "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats."
              "org/officeDocument/2006/relationships/officeDocument\" "
              "Target=\"xl/workbook.xml\"/></Relationships>"},
             {QStringLiteral("xl/workbook.xml"),
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<sheets><sheet name=\"dcEnums\" sheetId=\"1\" state=\"visible\" r:id=\"rId1\"/>"
              "</sheets></workbook>"},
             {QStringLiteral("xl/_rels/workbook.xml.rels"),
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
              "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats."
              "org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"/xl/worksheets/sheet1.xml\"/></Relationships>"},
             {QStringLiteral("xl/worksheets/sheet1.xml"),
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<dimension ref=\"A1:AE5\"/><sheetData>"
              "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c></row>"
              "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>PAR_SPEED</t></is></c>"
              "<c r=\"B5\" t=\"n\"><v>750</v></c><c r=\"C5\" t=\"n\"><v>0.25</v></c>"
              "<c r=\"D5\" t=\"b\"><v>1</v></c><c r=\"E5\"><f>B5*2</f><v>1500</v></c>"
              "<c r=\"AB5\"><f>B5*2</f><v></v></c><c r=\"AC5\"><f>C5*2</f><v/></c>"
              "<c r=\"AD5\" t=\"n\"><v> </v></c>"
              "<c r=\"AE5\" t=\"inlineStr\"><is><t>\xC3\xBCnit</t></is></c></row>"
              "</sheetData></worksheet>"}},
            &error),
        qPrintable(error));

    Workbook workbook;
    QVERIFY2(workbook.open(path), qPrintable(workbook.lastError()));
    const Worksheet* sheet = workbook.sheet(QStringLiteral("dcEnums"));
    QVERIFY(sheet);
    const auto place = parseCellReference(cell);
    QCOMPARE(sheet->cellText(place->row, place->column), text);
    // AE is 26 + 5 = 31; the empty cells before it do not stop AE5's text from setting the last
    // column.
    QCOMPARE(sheet->lastColumn(), 31);
}

void XlsxWorkbookTest::dateCellsReadAsTheNumberOtherWritersStore_data() {
    // Pasted into the workbookPr element; empty leaves the 1900 system in force.
    QTest::addColumn<QString>("properties"); // of the workbook: its date system
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("text");

    auto row = [](const char* name, const char* properties, const char* date, const char* text) {
        QTest::newRow(name) << QString::fromLatin1(properties) << QString::fromLatin1(date)
                            << QString::fromLatin1(text);
    };
    // 10:30 is 10.5 hours of 24, giving the fraction 0.4375 added to the day 45366.
    row("date and time in UTC", "", "2024-03-15T10:30:00.000Z", "45366.4375");
    row("date alone", "", "2024-03-15", "45366");
    row("time of day alone", "", "10:30:00", "0.4375");
    row("time of day with its designator", "", "T10:30", "0.4375");
    // Ten hours alone is 10 / 24, shown to 15 significant digits.
    row("hours alone", "", "T10", "0.416666666666667");
    row("basic format", "", "20240315T103000", "45366.4375");
    // 12:30:15 is 45015 seconds of 86400, giving the fraction .5210069444 after rounding.
    row("seconds", "", "2026-01-05T12:30:15", "46027.5210069444");
    // The comma works as a decimal point: 37800.5 of 86400 seconds.
    row("fraction of a second after a comma", "", "10:30:00,5", "0.437505787037037");
    // A fraction on the minute: 630.5 minutes of 1440.
    row("fraction of a minute", "", "T10:30.5", "0.437847222222222");
    // The zone offset is dropped, not applied: 10:30 at +02:00 gives the same serial as 10:30 UTC.
    row("zone passed over", "", "2024-03-15T10:30:00+02:00", "45366.4375");
    row("zone of the basic format", "", "20240315T1030-0500", "45366.4375");
    // 24:00 ends the day, so it reads as the next day's serial with no fraction.
    row("end of the day", "", "2024-03-15T24:00:00", "45367");
    row("first day", "", "1900-01-01", "1");
    row("last day before the day that never was", "", "1900-02-28", "59");
    // The 1900 system counts a February 29 that never was as 60, so March 1 is 61, not 60.
    row("first day after it", "", "1900-03-01", "61");
    row("day before the first stays text", "", "1899-12-31", "1899-12-31");
    // The day the 1900 system counts though it never was.
    row("day that never was", "", "1900-02-29", "60");
    row("day that never was, with a time", "", "1900-02-29T12:00:00Z", "60.5");
    row("day that never was from 1904 stays text", "date1904=\"1\"", "1900-02-29", "1900-02-29");
    // Years as ISO 8601 widens them, as writers of years before 0 or after 9999 do.
    row("year 0 stays text", "", "0000-01-01", "0000-01-01");
    row("year before 0 stays text", "", "-000001-01-01T00:00:00.000Z",
        "-000001-01-01T00:00:00.000Z");
    row("widened year", "", "+002024-03-15T10:30:00Z", "45366.4375");
    row("last day", "", "9999-12-31", "2958465");
    row("day after the last stays text", "", "+010000-01-01T00:00:00.000Z",
        "+010000-01-01T00:00:00.000Z");
    // In the 1904 system the same day is 1462 days fewer: 45366 - 1462 = 43904.
    row("from 1904", "date1904=\"1\"", "2024-03-15T10:30:00.000Z", "43904.4375");
    // The attribute also accepts true as well as 1.
    row("from 1904, said as true", "date1904=\"true\"", "2024-03-15", "43904");
    // The first day of the 1904 system is day 0, not 1.
    row("first day from 1904", "date1904=\"1\"", "1904-01-01", "0");
    row("time of day alone from 1904", "date1904=\"1\"", "10:30", "0.4375");
    row("day before 1904 stays text", "date1904=\"1\"", "1903-12-31", "1903-12-31");
    // date1904 set to 0 keeps the 1900 system, the same serial as when the attribute is absent.
    row("dates from 1900, said", "date1904=\"0\"", "2024-03-15", "45366");
}

// Beside each date cell a number cell holds the serial number, as most writers store dates.
void XlsxWorkbookTest::dateCellsReadAsTheNumberOtherWritersStore() {
    QFETCH(QString, properties);
    QFETCH(QString, date);
    QFETCH(QString, text);

    WorkbookWriter writer;
    writer.addSheet(QStringLiteral("dcEnums"));
    writer.setPart(QStringLiteral("xl/workbook.xml"),
                   QStringLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/"
                                  "spreadsheetml/2006/main\" xmlns:r=\"http://schemas."
                                  "openxmlformats.org/officeDocument/2006/relationships\">"
                                  "<workbookPr %1/><sheets><sheet name=\"dcEnums\" sheetId=\"1\" "
                                  "r:id=\"rId1\"/></sheets></workbook>")
                       .arg(properties)
                       .toUtf8());
    // The expected text is a serial number when it starts with a digit and holds no dash; dates
    // kept as text fail this, and years written with a sign start with + or - and fail it too.
    const bool serial = text.front().isDigit() && !text.contains(u'-');
    // B1 carries the serial as a plain number cell; when no serial is expected it holds 0 and is
    // not checked.
    writer.setPart(QStringLiteral("xl/worksheets/sheet1.xml"),
                   QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/"
                                  "spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
                                  "<c r=\"A1\" t=\"d\"><v>%1</v></c>"
                                  "<c r=\"B1\" s=\"1\"><v>%2</v></c></row></sheetData></worksheet>")
                       .arg(date, serial ? text : QStringLiteral("0"))
                       .toUtf8());

    Workbook workbook;
    QVERIFY2(workbook.open(save(writer)), qPrintable(workbook.lastError()));
    const Worksheet* sheet = workbook.sheet(QStringLiteral("dcEnums"));
    QCOMPARE(sheet->cellText(1, 1), text);
    // The date cell and the stored number must give identical text, so t="d" cells read just as
    // their serial numbers do.
    if (serial)
        QCOMPARE(sheet->cellText(1, 2), text);
}

void XlsxWorkbookTest::sheetOfMoreCellsThanItMayHoldIsRefused() {
    // The cells have no addresses, so they fill A1, B1 and C1 of row 1.
    const QByteArray xml = "<worksheet><sheetData><row><c><v>1</v></c><c><v>2</v></c>"
                           "<c><v>3</v></c></row></sheetData></worksheet>";
    // No shared strings: every cell here holds its value directly.
    const QStringList strings;
    Worksheet sheet;
    QString error;
    // The last option is a cell limit: three cells with a limit of 3 are read.
    QVERIFY2(readWorksheet(xml, {strings, DateSystem::From1900, 3}, sheet, &error),
             qPrintable(error));
    Worksheet smaller;
    // The same three cells with a limit of 2 are refused.
    QVERIFY(!readWorksheet(xml, {strings, DateSystem::From1900, 2}, smaller, &error));
    // The message names kMaxWorkbookCells, not the limit passed in, and is prefixed with the XML
    // line.
    QCOMPARE(error, QStringLiteral("line 1: the workbook's sheets hold more than %1 cells")
                        .arg(kMaxWorkbookCells));
}

void XlsxWorkbookTest::packageThatWouldFillTheMemoryIsRefused_data() {
    // An empty workbook part leaves the writer's own xl/workbook.xml in place.
    QTest::addColumn<QByteArray>("workbook"); // the workbook part, or empty
    QTest::addColumn<QByteArray>("sharedStrings");
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("error"); // "%1" is the file's path

    const QByteArray head = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/"
                            "officeDocument/2006/relationships\"><sheets>";
    // Every entry names rId1, so each listed sheet points at the same worksheet part.
    const QByteArray sheetEntry = "<sheet name=\"s\" r:id=\"rId1\"/>";
    const QByteArray tail = "</sheets></workbook>";
    const QByteArray cell = "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData>"
                            "</worksheet>";
    // Each part a few kilobytes packed: what they unpack to counts, in all parts together.
    const QByteArray megabyte = "<worksheet>" + QByteArray(1 << 20, ' ') + "</worksheet>";
    // 300 sheets all reading the one-megabyte part add up to some 300 MB unpacked, over the 256 MB
    // the error names.
    QTest::newRow("a part of one megabyte read for each of 300 sheets")
        << head + sheetEntry.repeated(300) + tail << QByteArray("<sst/>") << megabyte
        << "\"%1\" is damaged: xl/worksheets/sheet1.xml: the workbook's parts unpack to more "
           "than 256 MB";
    // One sheet past kMaxWorkbookSheets is refused while the workbook part is read, before any
    // sheet.
    QTest::newRow("more sheets than a workbook may list")
        << head + sheetEntry.repeated(int(kMaxWorkbookSheets) + 1) + tail << QByteArray("<sst/>")
        << QByteArray("<worksheet/>")
        << "\"%1\" is damaged: xl/workbook.xml, line 1: the workbook lists more than " +
               QString::number(kMaxWorkbookSheets) + " sheets";
    // Five bytes of the part an empty text each, a text taking some dozen bytes.
    QTest::newRow("more shared strings than cells a workbook may hold")
        << QByteArray()
        << "<sst>" + QByteArray("<si/>").repeated(int(kMaxWorkbookCells) + 1) + "</sst>" << cell
        << "\"%1\" is damaged: xl/sharedStrings.xml, line 1: the workbook holds more than " +
               QString::number(kMaxWorkbookCells) + " shared strings";
}

void XlsxWorkbookTest::packageThatWouldFillTheMemoryIsRefused() {
    QFETCH(QByteArray, workbook);
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QByteArray, sheet);
    QFETCH(QString, error);

    WorkbookWriter writer;
    writer.addSheet(QStringLiteral("s"));
    // Only rows with a workbook part replace the one the writer makes for sheet s.
    if (!workbook.isEmpty())
        writer.setPart(QStringLiteral("xl/workbook.xml"), workbook);
    writer.setPart(QStringLiteral("xl/sharedStrings.xml"), sharedStrings);
    writer.setPart(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    const QString path = save(writer, QStringLiteral("hostile.xlsx"));
    // The saved package stays under a megabyte, so the refusal comes from what the parts unpack
    // to, not from the file's size.
    QVERIFY(QFileInfo(path).size() < 1 << 20);

    Workbook opened;
    QVERIFY(!opened.open(path));
    // The whole message is compared exactly, with the path put in for %1.
    QCOMPARE(opened.lastError(), error.arg(path));
    // A refused file leaves no sheets behind.
    QVERIFY(opened.sheetNames().isEmpty());
}

void XlsxWorkbookTest::refusesFilesThatAreNoReadableWorkbook_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    // Only the start of the message is fixed, since what follows the colon comes from the failing
    // parser.
    QTest::addColumn<QString>("error"); // "%1" is the file's path; compared up to its end

    // Neither a text file nor an empty file is a zip, so both get the message that names both
    // formats.
    QTest::newRow("text file") << "list.xlsx" << QByteArray("name;value\r\nPAR_A;1\r\n")
                               << "\"%1\" is not an .xlsx or .xls workbook.";
    QTest::newRow("empty file") << "list.xlsx" << QByteArray()
                                << "\"%1\" is not an .xlsx or .xls workbook.";

    const QString zipPath = m_dir.filePath(QStringLiteral("plain.zip"));
    // The error pointer is null; this zip holds only a text part and no workbook.
    writeZip(zipPath, {{QStringLiteral("readme.txt"), "hello"}}, nullptr);
    QFile zip(zipPath);
    zip.open(QIODevice::ReadOnly);
    QTest::newRow("zip without workbook")
        << "list.xlsx" << zip.readAll() << "\"%1\" is not an .xlsx workbook: it holds no workbook.";

    WorkbookWriter good;
    good.addSheet(QStringLiteral("dcEnums")).text(1, 1, QStringLiteral("name"));
    const QByteArray whole = bytesOf(good);
    // Half the package: whatever of it can be read, the read fails as damaged.
    QTest::newRow("cut short") << "list.xlsx" << whole.left(whole.size() / 2)
                               << "\"%1\" is damaged: ";
    QByteArray changed = whole;
    // Inverts every bit of the middle byte, leaving the size unchanged.
    changed[changed.size() / 2] = char(~changed[changed.size() / 2]);
    QTest::newRow("bytes changed") << "list.xlsx" << changed << "\"%1\" is damaged: ";

    // Builds a valid one-sheet workbook with a single part replaced by the given XML, and returns
    // the package's bytes.
    auto withPart = [&](const char* part, const QByteArray& xml) {
        WorkbookWriter writer;
        writer.addSheet(QStringLiteral("dcEnums")).text(1, 1, QStringLiteral("name"));
        writer.setPart(QString::fromLatin1(part), xml);
        return bytesOf(writer);
    };
    QTest::newRow("broken workbook part")
        << "list.xlsx" << withPart("xl/workbook.xml", "<workbook><sheets>")
        << "\"%1\" is damaged: xl/workbook.xml, line 1: ";
    QTest::newRow("broken relations")
        << "list.xlsx" << withPart("xl/_rels/workbook.xml.rels", "<Relationships")
        << "\"%1\" is damaged: xl/_rels/workbook.xml.rels, line 1: ";
    // The t element is left unclosed when si closes, so the XML is not well formed.
    QTest::newRow("broken shared strings")
        << "list.xlsx" << withPart("xl/sharedStrings.xml", "<sst><si><t>a</si></sst>")
        << "\"%1\" is damaged: xl/sharedStrings.xml, line 1: ";
    QTest::newRow("broken sheet")
        << "list.xlsx"
        << withPart("xl/worksheets/sheet1.xml",
                    "<worksheet>\n<sheetData>\n<row r=\"1\"><c r=\"A1\"><v>1</v></row>")
        << "\"%1\" is damaged: xl/worksheets/sheet1.xml, line 3: ";
    // The relation names sheet9.xml, which the package does not hold; the error names that part.
    QTest::newRow("sheet part missing")
        << "list.xlsx"
        << withPart("xl/_rels/workbook.xml.rels",
                    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet9.xml\" "
                    "Type=\"x/worksheet\"/></Relationships>")
        << "\"%1\" is damaged: xl/worksheets/sheet9.xml: ";
    // The sheet's r:id matches no relation, so the sheet has no part to read.
    QTest::newRow("sheet without relation")
        << "list.xlsx" << withPart("xl/_rels/workbook.xml.rels", "<Relationships/>")
        << "\"%1\" is damaged: sheet \"dcEnums\" has no part";
    // Shared string index 7 lies beyond the strings the part holds; the error names both the cell
    // and the index.
    QTest::newRow("shared string that does not exist")
        << "list.xlsx"
        << withPart("xl/worksheets/sheet1.xml",
                    "<worksheet><sheetData><row><c r=\"B2\" t=\"s\"><v>7</v></c></row>"
                    "</sheetData></worksheet>")
        << "\"%1\" is damaged: xl/worksheets/sheet1.xml, line 1: cell B2 names shared string "
           "\"7\", which does not exist";
    // XFE is one column past XFD, the last column a sheet has.
    QTest::newRow("cell beyond the last column")
        << "list.xlsx"
        << withPart("xl/worksheets/sheet1.xml",
                    "<worksheet><sheetData><row><c r=\"XFE1\"><v>1</v></c></row>"
                    "</sheetData></worksheet>")
        << "\"%1\" is damaged: xl/worksheets/sheet1.xml, line 1: cell \"XFE1\" lies outside a "
           "sheet";
    // A comma is not accepted as the decimal point of a number value, unlike in date values.
    QTest::newRow("number that is none")
        << "list.xlsx"
        << withPart("xl/worksheets/sheet1.xml",
                    "<worksheet><sheetData><row><c r=\"A1\"><v>1,5</v></c></row>"
                    "</sheetData></worksheet>")
        << "\"%1\" is damaged: xl/worksheets/sheet1.xml, line 1: cell A1 holds \"1,5\", which is "
           "no number";
    // Each is refused as a date: for example, an impossible day, hour 25, a dotted day-first form,
    // bare digits with no designator, text after the zone, February 29 of 1901, or a year with too
    // few digits.
    for (const char* date : {"2024-02-30", "2024-03-15T25:00", "15.03.2024", "1030", "10:30Z+",
                             "1901-02-29", "-0001-02-30", "+20240315", "+24-03-15"})
        QTest::newRow(qPrintable(QStringLiteral("date that is none: ") + date))
            << "list.xlsx"
            << withPart("xl/worksheets/sheet1.xml",
                        "<worksheet><sheetData><row><c r=\"A1\" t=\"d\"><v>" + QByteArray(date) +
                            "</v></c></row></sheetData></worksheet>")
            << "\"%1\" is damaged: xl/worksheets/sheet1.xml, line 1: cell A1 holds \"" +
                   QString::fromLatin1(date) + "\", which is no date";
}

void XlsxWorkbookTest::refusesFilesThatAreNoReadableWorkbook() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    Workbook workbook;
    // A good workbook is opened first, so the checks below show that a failed open also drops what
    // was open before.
    QVERIFY(workbook.open(m_signalList));
    QVERIFY(!workbook.open(path));
    // The error must start with the row's text; the full message is printed when the check fails.
    QVERIFY2(workbook.lastError().startsWith(error.arg(path)), qPrintable(workbook.lastError()));
    // The failed open leaves the workbook closed with no sheet names, not still holding the
    // earlier file.
    QVERIFY(!workbook.isOpen());
    QVERIFY(workbook.sheetNames().isEmpty());
}

void XlsxWorkbookTest::cellReferencesCountColumnsPastZ_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("row");
    // Column 0 marks a reference that must not parse; row is then not compared.
    QTest::addColumn<int>("column"); // 0: no cell

    auto row = [](const char* reference, int row, int column) {
        QTest::newRow(reference) << QString::fromLatin1(reference) << row << column;
    };
    row("A1", 1, 1);
    row("Z9", 9, 26);
    // Letters count as digits from 1 to 26 with no zero: AA is 1 * 26 + 1 = 27.
    row("AA10", 10, 27);
    row("AB12", 12, 28);
    row("AZ1", 1, 52);
    row("BA1", 1, 53);
    // ZZ is 26 * 26 + 26 = 702, so the first three-letter column AAA is 703.
    row("ZZ1", 1, 702);
    row("AAA1", 1, 703);
    row("XFD1048576", 1048576, 16384);
    // One column past XFD is refused.
    row("XFE1", 1, 0);
    // One row past 1048576 is refused.
    row("A1048577", 1048577, 0);
    // Row 0, letters after digits, a missing row and text after the row are all refused.
    row("A0", 0, 0);
    row("1A", 1, 0);
    row("A", 0, 0);
    row("A1B", 1, 0);
}

void XlsxWorkbookTest::cellReferencesCountColumnsPastZ() {
    QFETCH(QString, reference);
    QFETCH(int, row);
    QFETCH(int, column);

    const auto place = parseCellReference(reference);
    // Parsing succeeds exactly for rows whose expected column is not 0.
    QCOMPARE(place.has_value(), column != 0);
    if (!place)
        return;
    QCOMPARE(place->row, row);
    QCOMPARE(place->column, column);
    // Writing the parsed row and column back must give the original reference, so both directions
    // agree.
    QCOMPARE(cellReference(row, column), reference);
}

// Runs the tests with a QCoreApplication, since none of them need a GUI.
QTEST_GUILESS_MAIN(XlsxWorkbookTest)
#include "xlsx_workbook_test.moc"
