/*
 * Tests the reading of binary .xls workbooks in two ways: Workbook::open on files, and
 * BiffCellScan::read on record streams built in memory. Fixtures written with xlwt live under
 * PXU_XLS_FIXTURES, and the tests that use them are skipped when xlwt is missing. The signals
 * workbook is opened once in initTestCase and shared by the cell and sheet tests. Hand-built
 * streams start from workbookRecords, and the tests then patch the sheets' places so that sheets
 * overlap, nest or are listed out of order. Damaged files are made by patching bytes of plain.xls
 * at fixed places in its compound-file header, directory, allocation table and records, and each
 * one must be refused with a known message.
 */
#include "platform/xlsx/biff_cells.h"
#include "platform/xlsx/cell_reference.h"
#include "platform/xlsx/workbook.h"
#include "support/biff_stream.h"
#include "support/xlwt_workbooks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace pxu::xlsx;
using namespace pxu::test;

// Lets SheetOrder be the type of a QTest data column, as used by
// sheetsInOneAnotherAreRefusedHavingReadEachRecordOnce_data.
Q_DECLARE_METATYPE(pxu::test::SheetOrder)

namespace {

// Written by make_xls_fixtures.py; tests that read them are skipped without xlwt.
QString fixture(const char* name) {
    return QStringLiteral(PXU_XLS_FIXTURES "/") + QLatin1String(name);
}

// Written once by a spreadsheet program and kept with the tests (xls/README.md).
QString savedFixture(const char* name) {
    return QStringLiteral(PXU_SAVED_XLS_FIXTURES "/") + QLatin1String(name);
}

// Reads a whole xlwt fixture into memory. A missing file aborts the run with qFatal instead of
// failing one row, because the data functions build rows from these bytes.
QByteArray bytesOf(const char* name) {
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

// The places in a compound file of 512-byte sectors that the damaged copies change.
qsizetype sectorAt(quint32 sector) {
    // The compound-file header fills the first 512 bytes, so sector n starts one sector further
    // on. For example, sector 0 starts at byte 512 and sector 3 starts at byte 2048.
    return (qsizetype(sector) + 1) * 512;
}
quint32 u32At(const QByteArray& bytes, qsizetype at) {
    // Reads the little-endian 32-bit value at byte at. The caller must keep at + 4 within bytes.
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
void putU32(QByteArray& bytes, qsizetype at, quint32 value) {
    // Overwrites four bytes in place, little-endian. The array keeps its size, so at + 4 must lie
    // within it.
    qToLittleEndian(value, bytes.data() + at);
}
qsizetype workbookEntry(const QByteArray& bytes) {
    // Finds the UTF-16LE name "Workbook", which begins that stream's directory entry. Only the
    // first match is used, and -1 is returned if there is none.
    return bytes.indexOf(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
}
// The stream "Workbook" under another name.
QByteArray renamed(QByteArray bytes, const QString& name) {
    // Rewrites the 64-byte name field of the Workbook entry and then the 16-bit name length that
    // follows it. That length counts bytes including the terminating zero: "Book" gives (4 + 1) *
    // 2 = 10.
    const qsizetype entry = workbookEntry(bytes);
    QByteArray field(64, '\0');
    std::memcpy(field.data(), name.utf16(), size_t(name.size()) * 2);
    bytes.replace(entry, 64, field);
    qToLittleEndian(quint16((name.size() + 1) * 2), bytes.data() + entry + 64);
    return bytes;
}

// The globals of a workbook whose worksheets of these (two-letter) names all begin right after
// them, and the first record of such a sheet.
std::pair<QByteArray, QByteArray> workbookRecords(std::initializer_list<const char*> names) {
    // The globals' first record: the version and kind words, then 12 zero bytes. A record is a
    // 4-byte header followed by its data, so this record takes 20 bytes.
    QByteArray globals = biffRecord(0x0809, biffWords({0x0600, 0x0005}, 2) + QByteArray(12, '\0'));
    QList<qsizetype> entries;
    for (const char* name : names) {
        // Remembers where each entry record starts so its sheet's place can be filled in once the
        // size of the globals is known.
        entries << globals.size();
        // Each entry's data holds four bytes for the sheet's place, then three bytes and a flag
        // byte (2 is the name's length), then the two-letter name. Each entry record is therefore
        // 14 bytes.
        globals += biffRecord(0x0085, QByteArray(4, '\0') + QByteArray("\0\0\2\0", 4) + name);
    }
    globals += biffRecord(0x000A, {});
    // Every entry is pointed at the byte just past the globals' last record, so all sheets start
    // at the same place. With one name, the globals are 20 + 14 + 4 = 38 bytes, and the place is
    // written at byte 24.
    for (const qsizetype entry : entries)
        putU32(globals, entry + 4, quint32(globals.size()));
    // Returns the globals and a single sheet's first record. Callers append their sheet records
    // after it and often patch places through the constants 20 + 4 and 20 + 4 + 14.
    return {globals, biffRecord(0x0809, biffWords({0x0600, 0x0010}, 2) + QByteArray(12, '\0'))};
}

} // namespace

class XlsWorkbookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cellsReadAsTheSpreadsheetGivesThem_data();
    void cellsReadAsTheSpreadsheetGivesThem();
    void sharedTextsReadInEveryForm_data();
    void sharedTextsReadInEveryForm();
    void textsThatFallOnTheEndsOfRecordsAreRead();
    void sheetReachingTheLastCellHoldsOnlyItsCells();
    void sheetsAreFoundByNameWhateverTheirOrder();
    void readsAWorkbookStreamKeptInTheMiniStream();
    void formatIsToldByTheContentNotTheName();
    void numbersPackedForARunOfCellsAreRead();
    void textsInTheCellsOwnRecordsAreRead();
    void sheetsThatShareTheirRecordsAreRefused_data();
    void sheetsThatShareTheirRecordsAreRefused();
    void sheetsListedOutOfTheirOrderAreRead();
    void sheetsInOneAnotherAreRefusedHavingReadEachRecordOnce_data();
    void sheetsInOneAnotherAreRefusedHavingReadEachRecordOnce();
    void workbookOfMoreCellsThanItMayHoldIsRefused();
    void listsLongerThanAWorkbooksAreRefused_data();
    void listsLongerThanAWorkbooksAreRefused();
    void olderFormatsAreToldAsOlderAlsoWithoutACompoundFile_data();
    void olderFormatsAreToldAsOlderAlsoWithoutACompoundFile();
    void refusesWorkbooksItCannotRead_data();
    void refusesWorkbooksItCannotRead();

private:
    // A file "list.xls" of that content.
    QString saved(const QByteArray& content);

    // Holds list.xls. Every call to saved overwrites that same file, so each test row writes its
    // own content before opening it.
    QTemporaryDir m_dir;
    // Opened once in initTestCase and then only read, by cellsReadAsTheSpreadsheetGivesThem and
    // sheetsAreFoundByNameWhateverTheirOrder.
    Workbook m_signals;
};

// Writes content to the one file list.xls, truncating what an earlier row left there. A failed
// open or write aborts the run.
QString XlsWorkbookTest::saved(const QByteArray& content) {
    const QString path = m_dir.filePath(QStringLiteral("list.xls"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Without xlwt the fixture does not exist, so m_signals stays closed. Every test that reads it
// skips first.
void XlsWorkbookTest::initTestCase() {
    if (PXU_HAVE_XLWT)
        QVERIFY2(m_signals.open(fixture("signals.xls")), qPrintable(m_signals.lastError()));
}

// Expected texts follow the spreadsheet's own display: at most 15 significant digits, no ".0" on
// whole numbers, and an exponent from 1E15 on. Dates, times and percents read as their plain
// numbers, while errors, uncalculated formulas and missing cells read as an empty text.
void XlsWorkbookTest::cellsReadAsTheSpreadsheetGivesThem_data() {
    PXU_SKIP_WITHOUT_XLWT();
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");

    auto row = [](const char* name, const char* cell, const QString& text) {
        QTest::newRow(name) << QString::fromLatin1(cell) << text;
    };
    row("header", "A1", QStringLiteral("name"));
    row("shared text", "A2", QStringLiteral("PAR_SPEED"));
    row("shared text used twice", "A3", QStringLiteral("PAR_SPEED"));
    row("blanks kept", "A4", QStringLiteral("  padded  "));
    row("digits as text stay text", "A5", QStringLiteral("0012"));
    row("control character and no escapes", "A6", QStringLiteral("ctrl\x01 and _x0041_ kept"));
    row("characters beyond Latin-1", "A7", QStringLiteral("Ümlaut € ♥"));
    row("line break", "A8", QStringLiteral("two\r\nlines"));
    row("packed whole number", "C2", QStringLiteral("1500"));
    row("15 significant digits", "C3", QStringLiteral("0.3"));
    row("packed hundredths", "C4", QStringLiteral("-12.5"));
    row("no trailing .0", "C5", QStringLiteral("2"));
    row("a third", "C6", QStringLiteral("0.333333333333333"));
    row("small number", "C7", QStringLiteral("1E-05"));
    row("whole number from 1E15 on", "C8", QStringLiteral("1E+15"));
    row("large number", "C9", QStringLiteral("1.23456789012346E+17"));
    row("minus zero", "C10", QStringLiteral("0"));
    // Packed whole numbers keep 30 bits after the 2-bit shift, so they run from -2^29 = -536870912
    // up to 2^29 - 1. The next row, 2^29, has to be stored as a full double.
    row("smallest packed whole number", "C11", QStringLiteral("-536870912"));
    row("whole number too large to pack", "C12", QStringLiteral("536870912"));
    row("beyond 32 bits", "C13", QStringLiteral("2147483648"));
    row("packed hundredths of a large number", "C14", QStringLiteral("70000.25"));
    row("date is its day number", "C15", QStringLiteral("46027"));
    row("date and time", "C16", QStringLiteral("46027.5210069444"));
    row("time of day", "C17", QStringLiteral("0.25"));
    row("number format left out", "C18", QStringLiteral("12.5"));
    row("percent is its fraction", "C19", QStringLiteral("0.25"));
    row("Boolean true", "D2", QStringLiteral("True"));
    row("Boolean false", "D3", QStringLiteral("False"));
    row("error cell", "E2", QString());
    row("another error cell", "E3", QString());
    row("error of code 0", "E4", QString());
    row("formula number", "F2", QStringLiteral("3000"));
    row("formula text", "F3", QStringLiteral("PAR_SPEED!"));
    row("formula Boolean true", "F4", QStringLiteral("True"));
    row("formula error", "F5", QString());
    row("formula never calculated", "F6", QString());
    row("formula text over several records", "F7", QStringLiteral("Zähler ♥ ").repeated(700));
    row("formula Boolean false", "F8", QStringLiteral("False"));
    row("formula number of 17 digits", "F9", QStringLiteral("3"));
    row("missing cell", "D9", QString());
    row("column AB", "AB12", QStringLiteral("AB12"));
    // Column IV is column 256, the last one this format has, which is why lastColumn of dcEnums is
    // 256.
    row("last column", "IV12", QStringLiteral("256"));
    // A place far past every stored cell must read as empty text rather than fail.
    row("beyond the values", "BB1000", QString());
}

// Sheets are looked up by their exact name. parseCellReference turns a name such as "AB12" into
// the one-based row and column that cellText takes.
void XlsWorkbookTest::cellsReadAsTheSpreadsheetGivesThem() {
    QFETCH(QString, cell);
    QFETCH(QString, text);

    const Worksheet* sheet = m_signals.sheet(QStringLiteral("dcEnums"));
    QVERIFY(sheet);
    const auto place = parseCellReference(cell);
    QVERIFY(place);
    QCOMPARE(sheet->cellText(place->row, place->column), text);
}

// Mixes the kept file empty_texts.xls, written by a spreadsheet program and present even without
// xlwt, with the xlwt file texts.xls.
void XlsWorkbookTest::sharedTextsReadInEveryForm_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");

    auto row = [](const char* name, const QString& file, const char* sheet, const char* cell,
                  const QString& text) {
        QTest::newRow(name) << file << QString::fromLatin1(sheet) << QString::fromLatin1(cell)
                            << text;
    };
    // A spreadsheet program writes empty texts into the shared list, which xlwt does not. These
    // rows check that an empty entry does not shift the texts that follow it.
    const QString saved = savedFixture("empty_texts.xls");
    row("empty text", saved, "dcEnums", "C2", QString());
    row("number beside an empty text", saved, "dcEnums", "B2", QStringLiteral("750"));
    row("text after an empty one", saved, "dcEnums", "A3", QStringLiteral("PAR_IDLE"));
    row("text of two-byte characters", saved, "dcEnums", "C3", QStringLiteral("Leerlauf ♥"));
    row("empty text used twice", saved, "dcEnums", "B4", QString());
    row("formatted text", saved, "dcEnums", "C4", QStringLiteral("rated speed in rpm"));
    row("empty text of another sheet", saved, "alarmEnums", "B2", QString());
    row("last text", saved, "alarmEnums", "A2", QStringLiteral("ALM_OVERSPEED"));

    const QString texts = fixture("texts.xls");
    row("text written over", texts, "texts", "A1", QStringLiteral("written over"));
    row("long text over several records", texts, "texts", "A2",
        QStringLiteral("Latin text ").repeated(1000));
    row("long two-byte text over several records", texts, "texts", "A3",
        QStringLiteral("Zähler ♥ ").repeated(2000));
    row("formatting runs left out", texts, "texts", "A4", QStringLiteral("rated speed in rpm"));
    row("phonetic reading left out", texts, "texts", "A5", QStringLiteral("漢字"));
    row("after the long texts", texts, "texts", "A6", QStringLiteral("after the long texts"));
    row("long text of one-byte characters, then two-byte ones", texts, "texts", "A7",
        QStringLiteral("Latin first ").repeated(700) + QStringLiteral("then ♥ ").repeated(300));
    row("long text of two-byte characters, then one-byte ones", texts, "texts", "A8",
        QStringLiteral("Zähler ♥ ").repeated(1000) + QStringLiteral("then Latin ").repeated(1500));
}

void XlsWorkbookTest::sharedTextsReadInEveryForm() {
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QString, text);

    // Only rows that read an xlwt fixture are skipped. The kept file's rows always run.
    if (file.startsWith(QLatin1String(PXU_XLS_FIXTURES)))
        PXU_SKIP_WITHOUT_XLWT();
    Workbook workbook;
    QVERIFY2(workbook.open(file), qPrintable(workbook.lastError()));
    QVERIFY(workbook.sheet(sheet));
    const auto place = parseCellReference(cell);
    // Opening a new Workbook for each row keeps every file's sheets apart from m_signals.
    QCOMPARE(workbook.sheet(sheet)->cellText(place->row, place->column), text);
}

// Texts with formatting runs and with phonetic readings, 500 of each, so that the ends of the
// records of the list of texts fall within their characters, their runs, between the
// characters and the reading and between texts.
void XlsWorkbookTest::textsThatFallOnTheEndsOfRecordsAreRead() {
    PXU_SKIP_WITHOUT_XLWT();
    Workbook workbook;
    QVERIFY2(workbook.open(fixture("texts.xls")), qPrintable(workbook.lastError()));
    const Worksheet* sheet = workbook.sheet(QStringLiteral("texts"));
    QVERIFY(sheet);
    // Rows 2 to 501 hold text with runs in column B (2) and text with a reading in column C (3).
    // Only the characters are expected back, so runs and readings must be skipped even where a
    // record ends inside them.
    for (int n = 1; n <= 500; ++n) {
        QCOMPARE(sheet->cellText(n + 1, 2),
                 QStringLiteral("rich %1 part%2 end").arg(n).arg(QString(n % 5, u'!')));
        QCOMPARE(sheet->cellText(n + 1, 3), QStringLiteral("名前 %1").arg(n));
    }
    // 500 texts with runs, 500 with readings, and the eight cells A1 to A8 of
    // sharedTextsReadInEveryForm give 1008 cells.
    QCOMPARE(sheet->cellCount(), 1008);
}

void XlsWorkbookTest::sheetReachingTheLastCellHoldsOnlyItsCells() {
    PXU_SKIP_WITHOUT_XLWT();
    Workbook workbook;
    QVERIFY2(workbook.open(fixture("last_cell.xls")), qPrintable(workbook.lastError()));
    const Worksheet* sheet = workbook.sheet(QStringLiteral("dcEnums"));
    QVERIFY(sheet);
    QCOMPARE(sheet->cellText(1, 1), QStringLiteral("name"));
    // Row 65536 and column 256 are the largest one-based places, so the sheet's last cell must be
    // read without wrapping.
    QCOMPARE(sheet->cellText(65536, 256), QStringLiteral("last cell"));
    QCOMPARE(sheet->cellText(65535, 256), QString());
    QCOMPARE(sheet->lastRow(), 65536);
    QCOMPARE(sheet->lastColumn(), 256);
    // Only A1 and the last cell are stored. The large last row and column must not stand for the
    // number of cells held.
    QCOMPARE(sheet->cellCount(), 2);
}

void XlsWorkbookTest::sheetsAreFoundByNameWhateverTheirOrder() {
    PXU_SKIP_WITHOUT_XLWT();
    // Names come back in the workbook's listed order, which here is not alphabetical.
    QCOMPARE(m_signals.sheetNames(),
             QStringList({QStringLiteral("Info"), QStringLiteral("alarmEnums"),
                          QStringLiteral("dcEnums")}));
    QCOMPARE(m_signals.sheet(QStringLiteral("Info"))->cellText(1, 1),
             QStringLiteral("not this sheet"));
    QCOMPARE(m_signals.sheet(QStringLiteral("alarmEnums"))->cellText(1, 1),
             QStringLiteral("alarms"));
    // Lookup is case-sensitive: "dcenums" finds nothing.
    QCOMPARE(m_signals.sheet(QStringLiteral("dcenums")), nullptr);
    const Worksheet* sheet = m_signals.sheet(QStringLiteral("dcEnums"));
    QCOMPARE(sheet->lastRow(), 19);
    QCOMPARE(sheet->lastColumn(), 256);
}

// The fixture is small enough that its Workbook stream sits in the compound file's mini stream
// instead of in ordinary sectors.
void XlsWorkbookTest::readsAWorkbookStreamKeptInTheMiniStream() {
    PXU_SKIP_WITHOUT_XLWT();
    Workbook workbook;
    QVERIFY2(workbook.open(fixture("mini_stream.xls")), qPrintable(workbook.lastError()));
    const Worksheet* sheet = workbook.sheet(QStringLiteral("dcEnums"));
    QVERIFY(sheet);
    QCOMPARE(sheet->cellText(2, 1), QStringLiteral("PAR_SPEED"));
    QCOMPARE(sheet->cellText(2, 2), QStringLiteral("750"));
}

void XlsWorkbookTest::formatIsToldByTheContentNotTheName() {
    PXU_SKIP_WITHOUT_XLWT();
    const QString path = m_dir.filePath(QStringLiteral("saved as.xlsx"));
    // The .xlsx name over .xls content must still open as .xls, so the reader chooses the format
    // from the bytes.
    QVERIFY(QFile::copy(fixture("plain.xls"), path));
    Workbook workbook;
    QVERIFY2(workbook.open(path), qPrintable(workbook.lastError()));
    QCOMPARE(workbook.sheet(QStringLiteral("dcEnums"))->cellText(1, 1), QStringLiteral("name"));
}

// Spreadsheet programs write a row's run of numbers as one record, which xlwt never does:
// its records are made here.
void XlsWorkbookTest::numbersPackedForARunOfCellsAreRead() {
    // Structured bindings unpack the globals of one sheet, S1, and that sheet's first record.
    const auto [globals, sheetBof] = workbookRecords({"S1"});
    // Row 4 from column B: 7 whole, 1.5 as a double's upper half, 12.34 in hundredths, and
    // a double's upper half in hundredths (1234.5 / 100).
    const QByteArray run = biffWords({3, 1}, 2) + biffWords({0}, 2) + biffWords({7 << 2 | 2}, 4) +
                           biffWords({0}, 2) + biffWords({0x3FF80000}, 4) + biffWords({0}, 2) +
                           biffWords({1234 << 2 | 3}, 4) + biffWords({0}, 2) +
                           biffWords({0x40934A01}, 4) + biffWords({4}, 2);
    const QByteArray stream = globals + sheetBof + biffRecord(0x00BD, run) + biffRecord(0x000A, {});

    BiffCellScan scan;
    QCOMPARE(scan.read(stream), BiffCellScan::Result::Read);
    QCOMPARE(scan.sheets().size(), 1);
    QCOMPARE(scan.sheets()[0].name, QStringLiteral("S1"));
    QStringList cells;
    for (const BiffCell& cell : scan.sheets()[0].cells)
        cells << cellReference(cell.row, cell.column) + u'=' + cell.text;
    QCOMPARE(cells, QStringList({"B4=7", "C4=1.5", "D4=12.34", "E4=12.345"}));

    // Dropping five bytes removes the 4-byte end record and the run's last byte, so the sheet
    // stops before its end.
    QCOMPARE(scan.read(stream.left(stream.size() - 5)), BiffCellScan::Result::Damaged);
    QCOMPARE(scan.problem(), QStringLiteral("sheet \"S1\" is cut short"));
}

// Texts held in their cells' own records, as writers other than xlwt and the spreadsheet
// programs write them: one byte or two a character, a text with its formatting runs after it.
void XlsWorkbookTest::textsInTheCellsOwnRecordsAreRead() {
    const auto [globals, sheetBof] = workbookRecords({"S1"});
    // Row 0, column 0, format 0, a 2-byte length of 4, then flag 0 for one byte per character,
    // followed by "name".
    const QByteArray narrow = biffWords({0, 0, 0}, 2) + biffWords({4}, 2) + QByteArray("\0name", 5);
    const QString heart = QStringLiteral("Zähler ♥");
    // Flag 1 marks two bytes per character. The length counts characters (8), not bytes, so the
    // reader must read 16 bytes.
    QByteArray wide = biffWords({1, 0, 0}, 2) + biffWords({quint32(heart.size())}, 2) + '\1';
    for (const QChar c : heart)
        wide += biffWords({c.unicode()}, 2);
    // Row 1, column 1, 11 one-byte characters, then a count of 2 and two runs of four bytes each.
    // The expected text has no trace of those runs.
    const QByteArray rich = biffWords({1, 1, 0}, 2) + biffWords({11}, 2) +
                            QByteArray("\0rated speed", 12) + biffWords({2}, 2) +
                            biffWords({0, 1, 6, 0}, 2);
    const QByteArray stream = globals + sheetBof + biffRecord(0x0204, narrow) +
                              biffRecord(0x0204, wide) + biffRecord(0x00D6, rich) +
                              biffRecord(0x000A, {});

    BiffCellScan scan;
    QCOMPARE(scan.read(stream), BiffCellScan::Result::Read);
    QStringList cells;
    for (const BiffCell& cell : scan.sheets()[0].cells)
        cells << cellReference(cell.row, cell.column) + u'=' + cell.text;
    QCOMPARE(cells, QStringList({"A1=name", "A2=" + heart, "B2=rated speed"}));
}

// Read once for each, one sheet's cells would fill memory many times over what the file holds.
void XlsWorkbookTest::sheetsThatShareTheirRecordsAreRefused_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("problem");

    // A cell record at row 0, column 0 holding the packed whole number 7.
    const QByteArray cell =
        biffRecord(0x027E, biffWords({0, 0, 0}, 2) + biffWords({7 << 2 | 2}, 4));
    const QByteArray end = biffRecord(0x000A, {});
    // Both entries point at the same byte just past the globals, so S1 and S2 are the same
    // records.
    auto [globals, sheetBof] = workbookRecords({"S1", "S2"});
    QTest::newRow("two sheets at one place")
        << globals + sheetBof + cell + end << QStringLiteral("sheets \"S1\" and \"S2\" overlap");
    QTest::newRow("one inside the other, the outer listed first")
        << nestedSheetsStream(3, 10, SheetOrder::OutermostFirst)
        << QStringLiteral("sheets \"1\" and \"2\" overlap");
    QTest::newRow("one inside the other, the inner listed first")
        << nestedSheetsStream(3, 10, SheetOrder::InnermostFirst)
        << QStringLiteral("sheets \"1\" and \"2\" overlap");

    // S1 begins within a text of S2, with a first record that ends where the text does: read
    // on its own, S2 would go on into the cell that S1 read before.
    const QByteArray text = biffWords({1, 0, 0}, 2) + biffWords({20}, 2) + '\0' + sheetBof;
    QByteArray stream = globals + sheetBof + biffRecord(0x0204, text) + cell + end;
    const qsizetype entries = 20 + 4; // the workbook's first record, then each entry's place
    // The text record starts after the globals and S2's first record. Its 4-byte header and 9
    // bytes of data come before the characters, so S1 begins on the embedded first record.
    putU32(stream, entries, quint32(globals.size() + sheetBof.size() + 4 + 9));
    QTest::newRow("a sheet within a text of another, listed first")
        << stream << QStringLiteral("sheets \"S1\" and \"S2\" overlap");
    stream = globals + sheetBof + cell + end;
    // The second entry starts 14 bytes after the first, so this places S2 at byte 0, the globals'
    // own first record.
    putU32(stream, entries + 14, 0);
    QTest::newRow("a sheet at the workbook's own first record")
        << stream << QStringLiteral("sheet \"S2\" overlaps the workbook's list of sheets");
}

void XlsWorkbookTest::sheetsThatShareTheirRecordsAreRefused() {
    QFETCH(QByteArray, stream);
    QFETCH(QString, problem);

    BiffCellScan scan;
    QCOMPARE(scan.read(stream), BiffCellScan::Result::Damaged);
    QCOMPARE(scan.problem(), problem);
    // Every record takes at least four bytes, so this bound holds only if no record was read more
    // than once.
    QVERIFY(scan.recordsRead() <= stream.size() / 4);
}

void XlsWorkbookTest::sheetsListedOutOfTheirOrderAreRead() {
    const auto [globals, sheetBof] = workbookRecords({"S1", "S2"});
    // A cell at A1 whose packed whole number is value.
    auto cell = [](quint32 value) {
        return biffRecord(0x027E, biffWords({0, 0, 0}, 2) + biffWords({value << 2 | 2}, 4));
    };
    const QByteArray first = sheetBof + cell(1) + biffRecord(0x000A, {});
    QByteArray stream = globals + first + sheetBof + cell(2) + biffRecord(0x000A, {});
    // S1 is pointed at the second sheet's records while S2 keeps the first place. Sheets therefore
    // follow their listed order, not their order in the stream.
    putU32(stream, 20 + 4, quint32(globals.size() + first.size()));

    BiffCellScan scan;
    QCOMPARE(scan.read(stream), BiffCellScan::Result::Read);
    QCOMPARE(scan.sheets().size(), 2);
    QCOMPARE(scan.sheets()[0].cells[0].text, QStringLiteral("2"));
    QCOMPARE(scan.sheets()[1].cells[0].text, QStringLiteral("1"));
    // Each of the two cells is read once, even though the sheets are read in the reverse of their
    // order in the stream.
    QCOMPARE(scan.cellsRead(), 2);
}

void XlsWorkbookTest::sheetsInOneAnotherAreRefusedHavingReadEachRecordOnce_data() {
    QTest::addColumn<int>("sheets");
    QTest::addColumn<int>("cells");
    QTest::addColumn<SheetOrder>("order");

    QTest::newRow("1000 sheets of 10952 cells, the outer listed first")
        << 1000 << 10952 << SheetOrder::OutermostFirst;
    QTest::newRow("1000 sheets of 10952 cells, the inner listed first")
        << 1000 << 10952 << SheetOrder::InnermostFirst;
    QTest::newRow("2000 sheets of 16384 cells, the inner listed first")
        << 2000 << 16384 << SheetOrder::InnermostFirst;
}

// Read sheet by sheet, each of these would hold every cell again: millions of cells from a
// file of some hundred kilobytes.
void XlsWorkbookTest::sheetsInOneAnotherAreRefusedHavingReadEachRecordOnce() {
    QFETCH(int, sheets);
    QFETCH(int, cells);
    QFETCH(SheetOrder, order);

    const QByteArray stream = nestedSheetsStream(sheets, cells, order);
    // compoundFileOf wraps the stream so that Workbook::open reaches it through the compound file,
    // the same path a saved workbook takes.
    const QString path = saved(compoundFileOf(stream));
    Workbook workbook;
    QVERIFY(!workbook.open(path));
    // The message names the file, then the scan's problem after "is damaged: ".
    QCOMPARE(workbook.lastError(),
             QStringLiteral("\"%1\" is damaged: sheets \"1\" and \"2\" overlap").arg(path));

    // What the reader held: no record read twice, no cell but those of the one sheet read
    // whole, a few megabytes.
    BiffCellScan scan;
    QCOMPARE(scan.read(stream), BiffCellScan::Result::Damaged);
    QVERIFY(scan.recordsRead() <= stream.size() / 4);
    // Only the sheet read whole before the overlap was found has its cells counted.
    QCOMPARE(scan.cellsRead(), cells);
}

void XlsWorkbookTest::workbookOfMoreCellsThanItMayHoldIsRefused() {
    const QByteArray stream =
        nestedSheetsStream(1, int(kMaxWorkbookCells) + 1, SheetOrder::OutermostFirst);
    BiffCellScan scan;
    QCOMPARE(scan.read(stream), BiffCellScan::Result::Damaged);
    QCOMPARE(scan.problem(),
             QStringLiteral("its sheets hold more than %1 cells").arg(kMaxWorkbookCells));
    // The limit is checked between rows, so up to one row of 256 cells may be read past it.
    QVERIFY(scan.cellsRead() <= kMaxWorkbookCells + 256); // stopped within a row
}

void XlsWorkbookTest::listsLongerThanAWorkbooksAreRefused_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("problem");

    const QByteArray bof =
        biffRecord(0x0809, biffWords({0x0600, 0x0005}, 2) + QByteArray(12, '\0'));
    const QByteArray eof = biffRecord(0x000A, {});
    // Three bytes of the stream an empty text each, a text taking some dozen bytes.
    const quint32 texts = quint32(kMaxWorkbookCells) + 1;
    // 2700 empty texts of three zero bytes each fill one record with 8100 bytes of texts.
    const QByteArray emptyTexts = QByteArray(3 * 2700, '\0');
    // The list's first record: number of uses and number of texts, each four bytes, both
    // kMaxWorkbookCells + 1, then its first 2700 texts.
    QByteArray list = biffRecord(0x00FC, biffWords({texts, texts}, 4) + emptyTexts);
    // Records carrying the list on add 2700 texts each until at least kMaxWorkbookCells + 1 texts
    // are written.
    for (quint32 n = 2700; n < texts; n += 2700)
        list += biffRecord(0x003C, emptyTexts);
    QTest::newRow("more shared texts than cells a workbook may hold")
        << bof + list + eof
        << QStringLiteral("its list of texts holds more than %1 texts").arg(kMaxWorkbookCells);
    // Chart sheets, of which only the entries are read.
    const QByteArray chart =
        biffRecord(0x0085, QByteArray(4, '\0') + QByteArray("\0\2\1\0", 4) + 'c');
    QTest::newRow("more sheets than a workbook may list")
        << bof + chart.repeated(int(kMaxWorkbookSheets) + 1) + eof
        << QStringLiteral("it lists more than %1 sheets").arg(kMaxWorkbookSheets);
}

void XlsWorkbookTest::listsLongerThanAWorkbooksAreRefused() {
    QFETCH(QByteArray, stream);
    QFETCH(QString, problem);

    BiffCellScan scan;
    QCOMPARE(scan.read(stream), BiffCellScan::Result::Damaged);
    QCOMPARE(scan.problem(), problem);
    // Refused while the globals are being read, before any sheet is kept.
    QVERIFY(scan.sheets().isEmpty());
}

void XlsWorkbookTest::olderFormatsAreToldAsOlderAlsoWithoutACompoundFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // "%1" is the file's path

    const QString older = QStringLiteral(
        "\"%1\" is a workbook of the binary format before 1997 (BIFF5 or older), which cannot "
        "be read: save it as .xlsx.");
    // The first record (BOF) of each, then one cell and the last record.
    auto stream = [](quint16 bof, std::initializer_list<quint32> data) {
        return biffRecord(bof, biffWords(data, 2)) +
               biffRecord(0x0203, biffWords({0, 0, 0}, 2) + QByteArray(8, '\0')) +
               biffRecord(0x000A, {});
    };
    QTest::newRow("BIFF2 worksheet") << stream(0x0009, {0x0002, 0x0010}) << older;
    QTest::newRow("BIFF2 chart") << stream(0x0009, {0x0002, 0x0020}) << older;
    QTest::newRow("BIFF3 worksheet") << stream(0x0209, {0x0000, 0x0010, 0x0000}) << older;
    QTest::newRow("BIFF3 macro sheet") << stream(0x0209, {0x0000, 0x0040, 0x0000}) << older;
    QTest::newRow("BIFF4 worksheet") << stream(0x0409, {0x0000, 0x0010, 0x0000}) << older;
    QTest::newRow("BIFF4 workbook") << stream(0x0409, {0x0000, 0x0100, 0x0000}) << older;
    QTest::newRow("BIFF5 stream alone")
        << stream(0x0809, {0x0500, 0x0005, 0x0000, 0x0000}) << older;
    // A BIFF4 stream is still told as older when it is wrapped in a compound file.
    QTest::newRow("BIFF4 in a compound file")
        << compoundFileOf(stream(0x0409, {0x0000, 0x0100, 0x0000})) << older;

    const QString none = QStringLiteral("\"%1\" is not an .xlsx or .xls workbook.");
    // Version 0x0600 on its own, outside a compound file, is not taken as an .xls workbook, unlike
    // the older versions above.
    QTest::newRow("BIFF8 stream alone") << stream(0x0809, {0x0600, 0x0005, 0x0000, 0x0000}) << none;
    QTest::newRow("first record of no known kind") << stream(0x0009, {0x0002, 0x0011}) << none;
    // A first record with only one word of data is too short to tell its version.
    QTest::newRow("first record cut short") << stream(0x0009, {0x0002}) << none;
}

void XlsWorkbookTest::olderFormatsAreToldAsOlderAlsoWithoutACompoundFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    const QString path = saved(content);
    Workbook workbook;
    QVERIFY(!workbook.open(path));
    QCOMPARE(workbook.lastError(), error.arg(path));
}

void XlsWorkbookTest::refusesWorkbooksItCannotRead_data() {
    PXU_SKIP_WITHOUT_XLWT();
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // "%1" is the file's path; compared up to its end

    const QString encrypted = QStringLiteral("\"%1\" is encrypted: save it without a password.");
    const QString older = QStringLiteral(
        "\"%1\" is a workbook of the binary format before 1997 (BIFF5 or older), which cannot "
        "be read: save it as .xlsx.");
    QTest::newRow("encrypted") << bytesOf("encrypted.xls") << encrypted;
    // Both fixtures are expected to give the same message asking for the file to be saved without
    // a password.
    QTest::newRow("obfuscated") << bytesOf("obfuscated.xls") << encrypted;
    const QByteArray plain = bytesOf("plain.xls");
    // A compound file whose stream is named "EncryptedPackage" is counted as encrypted.
    QTest::newRow("encrypted .xlsx")
        << renamed(plain, QStringLiteral("EncryptedPackage")) << encrypted;
    QTest::newRow("version 5 of the format") << bytesOf("biff5.xls") << older;
    // The plain workbook with its stream renamed "Book" must be told as the older format by that
    // name alone.
    QTest::newRow("stream of version 5") << renamed(plain, QStringLiteral("Book")) << older;
    const QString nested = QStringLiteral("\"%1\" is damaged: sheets \"1\" and \"2\" overlap");
    QTest::newRow("sheets in one another, the outer listed first")
        << bytesOf("nested_outer_first.xls") << nested;
    QTest::newRow("sheets in one another, the inner listed first")
        << bytesOf("nested_inner_first.xls") << nested;
    QTest::newRow("no workbook stream") << renamed(plain, QStringLiteral("WordDocument"))
                                        << "\"%1\" is not an .xls workbook: it holds no workbook.";

    // Only the message's start is fixed, because where half the file ends decides which part is
    // found broken.
    QTest::newRow("cut short") << plain.left(plain.size() / 2) << "\"%1\" is damaged: ";
    QTest::newRow("header alone") << plain.left(512) << "\"%1\" is damaged: it holds no sectors";
    QTest::newRow("zeros after the signature")
        << plain.left(8) + QByteArray(1016, '\0')
        << "\"%1\" is damaged: its compound file header is broken";

    QByteArray changed = plain;
    // 0x4C holds the first allocation-table sector in the compound-file header. Pointing it far
    // past the file breaks the table.
    putU32(changed, 0x4C, 0x7FFFFFF0);
    QTest::newRow("allocation table beyond the file")
        << changed << "\"%1\" is damaged: its allocation table is broken";
    changed = plain;
    // 0x30 holds the directory's first sector in the header.
    putU32(changed, 0x30, 0x7FFFFFF0);
    QTest::newRow("directory beyond the file")
        << changed << "\"%1\" is damaged: its directory is broken";

    // A directory entry holds its stream's starting sector 116 bytes in, so this is the Workbook
    // stream's first sector.
    const quint32 workbookStart = u32At(plain, workbookEntry(plain) + 116);
    changed = plain;
    // The Workbook stream's first sector is made to name itself as its next sector in the
    // allocation table, so following the chain would never end.
    putU32(changed, sectorAt(u32At(plain, 0x4C)) + 4 * workbookStart, workbookStart);
    QTest::newRow("sectors in a loop")
        << changed << "\"%1\" is damaged: the sectors of its stream \"Workbook\" are broken";
    changed = plain;
    // Overwrites the first record's 4-byte header, so the stream no longer starts with a first
    // record (BOF).
    putU32(changed, sectorAt(workbookStart), 0x00100002);
    QTest::newRow("stream of other records")
        << changed << "\"%1\" is damaged: its workbook stream does not begin as a workbook";
    changed = plain;
    // The name match starts at dcEnums' length byte. Six bytes back is the start of the entry's
    // 4-byte place, which is set past the end of the stream.
    putU32(changed, changed.indexOf(QByteArray("\x07\0dcEnums", 9)) - 6, 0xFFFFFF);
    QTest::newRow("sheet elsewhere")
        << changed << "\"%1\" is damaged: sheet \"dcEnums\" is not where the workbook says";

    // The list of texts: record type, size, number of uses, number of texts, then the texts.
    const qsizetype texts = plain.indexOf(QByteArray("\xFC\0", 2));
    changed = plain;
    qToLittleEndian(quint16(0x7FFF), changed.data() + texts + 12);
    QTest::newRow("text longer than its list")
        << changed << "\"%1\" is damaged: its list of texts is broken";
    changed = plain;
    changed[texts + 14] = 0x0C; // runs and a reading said to follow, which are not there
    QTest::newRow("text without its runs")
        << changed << "\"%1\" is damaged: its list of texts is broken";
    // A text cell: record type, size, row, column, format, then the text's place in the list.
    changed = plain;
    // A text cell's header reads type 0x00FD with 10 bytes of data. Ten bytes in, past the header
    // and the row, column and format, lies its 4-byte index into the list, which is set to 2 here.
    putU32(changed, plain.indexOf(QByteArray("\xFD\0\x0A\0", 4)) + 10, 2);
    QTest::newRow("text beyond the list")
        << changed
        << "\"%1\" is damaged: sheet \"dcEnums\", cell A1 names a text that its list of texts "
           "does not hold";
}

void XlsWorkbookTest::refusesWorkbooksItCannotRead() {
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    const QString path = saved(content);
    Workbook workbook;
    // Opening plain.xls first checks that a failed open also drops the workbook already held.
    QVERIFY(workbook.open(fixture("plain.xls")));
    QVERIFY(!workbook.open(path));
    // The row's message is compared as a prefix, and the full message is printed when it does not
    // match.
    QVERIFY2(workbook.lastError().startsWith(error.arg(path)), qPrintable(workbook.lastError()));
    QVERIFY(!workbook.isOpen());
    QVERIFY(workbook.sheetNames().isEmpty());
}

QTEST_GUILESS_MAIN(XlsWorkbookTest)
#include "xls_workbook_test.moc"
