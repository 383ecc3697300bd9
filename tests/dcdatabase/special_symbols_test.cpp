/*
 * Checks how SpecialSymbols writes plant and software information into a data-container database
 * and how it logs each write. Every test gets a sample plant database from DcFixture and runs one
 * DcJob on it through onSymbols, with a SpecialSymbols bound to a RecordingSink. It then compares
 * the sink's log lines, the job's failure text, the changed flag and the values read back with
 * queryValue, specialText or dumpDatabase. A text symbol spans four dcEnums rows named with the
 * suffixes 1 to 4, each holding four characters packed as group packs them. A number symbol is one
 * row. When a job fails, the database dump stays as it was before, so that job's earlier writes
 * are gone too.
 */
#include "core/srecord_file.h"
#include "dc_fixture.h"
#include "dcdatabase/dc_schema.h"
#include "dcdatabase/special_symbols.h"
#include "platform/crc/crc.h"
#include "support/scripted_dialogs.h"

#include <QtTest>

using namespace pxu;
using namespace pxu::dc;
using namespace pxu::test;

namespace {

// The values of a text symbol's rows 1 to 4.
QVariantList rowValues(const QString& file, const QString& symbol) {
    QVariantList values;
    // Row names are the symbol with a digit from 1 to 4 appended, so PAR_SWINFO_HULL_NO_ reads
    // PAR_SWINFO_HULL_NO_1 up to PAR_SWINFO_HULL_NO_4. Each pass appends one value, so the list
    // always has four entries.
    for (int k = 1; k <= 4; ++k)
        values << queryValue(file, "SELECT value FROM dcEnums WHERE name = ?",
                             {symbol + QString::number(k)});
    return values;
}

// Holds what one job on the symbols left behind. failure is DcJob::run's message when the job
// failed, changed is SpecialSymbols::changed() as read at the end of the body, and lines are the
// sink's log lines in order.
struct Run {
    std::optional<QString> failure;
    bool changed = false;
    QStringList lines;
};

// Runs body inside a single DcJob on file, with a SpecialSymbols bound to that job and to a
// recording sink. changed is read inside the callback, while symbols still exists. The lines are
// copied only after run returns, so they also hold what the sink received after the body.
Run onSymbols(const QString& file, const std::function<void(SpecialSymbols&)>& body) {
    Run run;
    RecordingSink sink;
    run.failure = DcJob::run(file, [&](DcJob& job) {
        SpecialSymbols symbols(job, sink);
        body(symbols);
        run.changed = symbols.changed();
    });
    run.lines = sink.lines;
    return run;
}

// Packs up to four characters into one row value, first character in the low byte: group('A', 'B')
// is 0x41 | 0x42 << 8 = 0x4241. Missing characters count as 0, so a short last row ends in zero
// bytes. d is widened to quint32 before its shift because a byte of 128 or more moved up by 24
// bits would overflow int; the cast to qint32 then makes such a value negative.
constexpr qint32 group(char a, char b = 0, char c = 0, char d = 0) {
    return qint32(quint8(a) | quint8(b) << 8 | quint8(c) << 16 | quint32(quint8(d)) << 24);
}

} // namespace

// Each slot builds its own DcFixture and sample database file.
class SpecialSymbolsTest : public QObject {
    Q_OBJECT
private slots:
    void textGoesFourCharactersARow_data();
    void textGoesFourCharactersARow();
    void textTooLongIsCutAndTold();
    void textWithoutFirstRowWritesNothing();
    void sameTextWritesNoRow();
    void characterThatCannotBeStoredWritesNoRow_data();
    void characterThatCannotBeStoredWritesNoRow();
    void highCharacterReadsBackWithoutBit7();
    void numbers_data();
    void numbers();
    void numberThatIsNoNumberFailsTheJob();
    void plantInformationCopied_data();
    void plantInformationCopied();
    void emptyPlantInfoFieldLeavesItsSymbolAndTheCopyGoesOn_data();
    void emptyPlantInfoFieldLeavesItsSymbolAndTheCopyGoesOn();
    void softwareInformationFromScanAndApplication();
    void softwareInformationMissing();
    void applicationFileThatIsNoSRecordFileSaysWhy();
    void dcVersion_data();
    void dcVersion();
};

// The rows hold four characters each, in order. Text shorter than 16 characters leaves the later
// rows 0, and empty text zeroes all four. 'ABCDEFG' fills row 1 with ABCD and row 2 with E, F, G
// and a zero byte.
void SpecialSymbolsTest::textGoesFourCharactersARow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("rows");
    QTest::newRow("ABCDEFG") << "ABCDEFG"
                             << QVariantList{group('A', 'B', 'C', 'D'), group('E', 'F', 'G'), 0, 0};
    QTest::newRow("empty") << "" << QVariantList{0, 0, 0, 0};
    QTest::newRow("sixteen") << "DORN Update Tool"
                             << QVariantList{group('D', 'O', 'R', 'N'), group(' ', 'U', 'p', 'd'),
                                             group('a', 't', 'e', ' '), group('T', 'o', 'o', 'l')};
}

void SpecialSymbolsTest::textGoesFourCharactersARow() {
    QFETCH(QString, text);
    QFETCH(QVariantList, rows);
    DcFixture fixture;
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"));
    QString label;
    const Run run =
        onSymbols(file, [&](SpecialSymbols& s) { s.setString(text, alias::hullNo, label); });
    QVERIFY(!run.failure);
    // setString fills label with the symbol name and ' = ', and logs that label indented by six
    // spaces and followed by the text.
    QCOMPARE(label, QStringLiteral("PAR_SWINFO_HULL_NO_ = "));
    QCOMPARE(run.lines, QStringList{"      PAR_SWINFO_HULL_NO_ = " + text});
    // The stored rows are read both directly and through specialText, so the packing and the
    // reading back must agree.
    QCOMPARE(rowValues(file, QStringLiteral("PAR_SWINFO_HULL_NO_")), rows);
    QCOMPARE(specialText(file, alias::hullNo), text);
}

void SpecialSymbolsTest::textTooLongIsCutAndTold() {
    DcFixture fixture;
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"));
    QString label;
    const Run run = onSymbols(file, [&](SpecialSymbols& s) {
        s.setString(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), alias::manufacNo, label);
    });
    // The full text is logged first, then a second line tells where it was cut.
    QCOMPARE(
        run.lines,
        (QStringList{"      PAR_SWINFO_MANUFAC_NO_ = ABCDEFGHIJKLMNOPQRST",
                     "      PAR_SWINFO_MANUFAC_NO_ = cut to 16 characters: ABCDEFGHIJKLMNOP"}));
    QCOMPARE(specialText(file, alias::manufacNo), QStringLiteral("ABCDEFGHIJKLMNOP"));
}

void SpecialSymbolsTest::textWithoutFirstRowWritesNothing() {
    DcFixture fixture;
    // The sample without the symbol's first row; its other three rows stay.
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"),
                                             QStringLiteral("DELETE FROM dcEnums WHERE name = "
                                                            "'PAR_SWINFO_IMO_SW_NO_1';"));
    const QString before = dumpDatabase(file);
    QString label;
    const Run run = onSymbols(file, [&](SpecialSymbols& s) {
        s.setString(QStringLiteral("IMO-1"), alias::imoSwNo, label);
    });
    // When the first row is missing, setString logs that and still logs the text, but it writes
    // nothing and specialText gives an empty string.
    QCOMPARE(run.lines,
             (QStringList{
                 "      PAR_SWINFO_IMO_SW_NO_ = Parameter PAR_SWINFO_IMO_SW_NO_ not found in DC!",
                 "      PAR_SWINFO_IMO_SW_NO_ = IMO-1"}));
    QVERIFY(!run.changed);
    QCOMPARE(dumpDatabase(file), before);
    QCOMPARE(specialText(file, alias::imoSwNo), QString());
}

void SpecialSymbolsTest::sameTextWritesNoRow() {
    DcFixture fixture;
    // The sample's hull number already holds 'DORN Update Tool', so writing the same text logs one
    // line, writes no row and leaves changed false.
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"));
    const QString before = dumpDatabase(file);
    QString label;
    const Run run = onSymbols(file, [&](SpecialSymbols& s) {
        s.setString(QStringLiteral("DORN Update Tool"), alias::hullNo, label);
    });
    QVERIFY(!run.changed);
    QCOMPARE(run.lines.size(), 1);
    QCOMPARE(dumpDatabase(file), before);
}

void SpecialSymbolsTest::characterThatCannotBeStoredWritesNoRow_data() {
    // The reading back and the modules take 7 bits of a character: one of 128 or more would
    // come back as another. No row is written, the rows before it neither.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::newRow("fourth character of the second row")
        << QStringLiteral("ABCDEFG\u00E9") << QStringLiteral("\u00E9");
    QTest::newRow("third character of the first row, which would read back as g")
        << QStringLiteral("Fa\u00E7ade") << QStringLiteral("\u00E7");
    QTest::newRow("first character of the fourth row")
        << QStringLiteral("ABCDEFGHIJKL\u00C1") << QStringLiteral("\u00C1");
}

void SpecialSymbolsTest::characterThatCannotBeStoredWritesNoRow() {
    QFETCH(QString, text);
    QFETCH(QString, character);
    DcFixture fixture;
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"));
    const QString before = dumpDatabase(file);
    QString label;
    const Run run =
        onSymbols(file, [&](SpecialSymbols& s) { s.setString(text, alias::hullNo, label); });
    // The job fails with a message that quotes the symbol, the whole text and the character, and
    // the database dump is unchanged.
    QVERIFY(run.failure);
    QCOMPARE(*run.failure, QStringLiteral("PAR_SWINFO_HULL_NO_ = '%1' cannot be stored: '%2' has "
                                          "a code of 128 or more, and the modules read 7 bits "
                                          "of a character.")
                               .arg(text, character));
    QCOMPARE(dumpDatabase(file), before);
}

void SpecialSymbolsTest::highCharacterReadsBackWithoutBit7() {
    // As an earlier version of the tool stored it.
    DcFixture fixture;
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"));
    // Row 1 gets 0xC1 in its low byte and 'B' in the next. Read back with bit 7 dropped, 0xC1
    // becomes 0x41, which is 'A'.
    execute(file, "UPDATE dcEnums SET value = ? WHERE name = 'PAR_SWINFO_HULL_NO_1'",
            {0xC1 | 'B' << 8});
    // In LIKE, _ matches any one character, so the pattern takes the hull number's rows _1 to _4.
    // All but row 1 are zeroed, so the text ends after two characters.
    execute(file, "UPDATE dcEnums SET value = 0 WHERE name LIKE 'PAR_SWINFO_HULL_NO__'"
                  " AND name <> 'PAR_SWINFO_HULL_NO_1'");
    QCOMPARE(specialText(file, alias::hullNo), QStringLiteral("AB"));
}

void SpecialSymbolsTest::numbers_data() {
    QTest::addColumn<QString>("aliasName");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("read");
    // format goes to getLong for the reading back, and hex goes to setLong for the log line. The
    // bootloader version is logged in hundredths, 312 as 3.12, while getLong with '0.00' gives
    // 312.00. -4660 is also logged as its 16-bit two's complement, 65536 - 4660 = 60876 = 0xEDCC.
    // '&H10' is read as hexadecimal, 16.
    QTest::newRow("bootloader in hundredths")
        << QString(alias::bootloaderVersion) << "312" << false << "0.00" << qint64(312)
        << "      PAR_SWINFO_BOOTLOADER_VERSION = 3.12"
        << "312.00";
    QTest::newRow("build with leading zeros") << QString(alias::build) << "7" << false << "000"
                                              << qint64(7) << "      PAR_SWINFO_BUILD = 7"
                                              << "007";
    QTest::newRow("CRC in the upper half stored negative")
        << QString(alias::crcFirstApplication) << "-4660" << true << "" << qint64(-4660)
        << "      PAR_CRC_FIRST_APPLICATION = -4660  /  0xEDCC"
        << "-4660";
    QTest::newRow("hexadecimal text") << QString(alias::swVersion) << "&H10" << false << "00"
                                      << qint64(16) << "      PAR_SWINFO_SW_VERSION = 16"
                                      << "16";
}

void SpecialSymbolsTest::numbers() {
    QFETCH(QString, aliasName);
    QFETCH(QString, value);
    QFETCH(bool, hex);
    QFETCH(QString, format);
    QFETCH(qint64, stored);
    QFETCH(QString, line);
    QFETCH(QString, read);
    DcFixture fixture;
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"));
    QString label;
    QString back;
    const Run run = onSymbols(file, [&](SpecialSymbols& s) {
        // setLong writes the value and fills label; getLong then reads the same symbol back,
        // formatted, within the same job.
        s.setLong(value, aliasName, label, {}, hex);
        back = s.getLong(aliasName, format);
    });
    QVERIFY(!run.failure);
    QCOMPARE(run.lines, QStringList{line});
    QCOMPARE(back, read);
    // label ends in ' = ', so chopped(3) leaves the symbol name, which is also the name of its
    // single row.
    QCOMPARE(queryValue(file, "SELECT value FROM dcEnums WHERE name = ?", {label.chopped(3)})
                 .toLongLong(),
             stored);
}

void SpecialSymbolsTest::numberThatIsNoNumberFailsTheJob() {
    DcFixture fixture;
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"));
    const QString before = dumpDatabase(file);
    QString label;
    const Run run = onSymbols(file, [&](SpecialSymbols& s) {
        // The text write comes first, so the dump compared after the failing setLong shows that
        // the job's earlier write is dropped as well.
        s.setString(QStringLiteral("X"), alias::hullNo, label);
        // label is setLong's output too, so it starts empty again as it did for setString.
        label.clear();
        s.setLong(QStringLiteral("4a"), alias::build, label, {}, false);
    });
    QVERIFY(run.failure);
    QCOMPARE(dumpDatabase(file), before);
}

void SpecialSymbolsTest::plantInformationCopied_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("epiDbNo");
    // The sample holds HullNo 'DORN Update Tool' and EpiDbNo 'EPI-0815'. Without the EpiDbNo
    // column the other eight items are copied and EPI-0815 stays. With no table or no row,
    // copyPlantInfos returns false and logs nothing.
    QTest::newRow("all nine items")
        << "UPDATE plantInfo SET HullNo = 'H-2231', EpiDbNo = 'E-9';" << true << "E-9";
    QTest::newRow("table without EpiDbNo")
        << "ALTER TABLE plantInfo DROP COLUMN EpiDbNo; UPDATE plantInfo SET HullNo = 'H-2231';"
        << true << "EPI-0815";
    QTest::newRow("no plantInfo") << "DROP TABLE plantInfo;" << false << "EPI-0815";
    QTest::newRow("empty plantInfo") << "DELETE FROM plantInfo;" << false << "EPI-0815";
}

void SpecialSymbolsTest::plantInformationCopied() {
    QFETCH(QString, sql);
    QFETCH(bool, copied);
    QFETCH(QString, epiDbNo);
    DcFixture fixture;
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"), sql);
    bool result = false;
    const Run run = onSymbols(file, [&](SpecialSymbols& s) { result = s.copyPlantInfos(); });
    QVERIFY(!run.failure);
    QCOMPARE(result, copied);
    QCOMPARE(specialText(file, alias::epiDbNo), epiDbNo);
    QCOMPARE(specialText(file, alias::hullNo),
             copied ? QStringLiteral("H-2231") : QStringLiteral("DORN Update Tool"));
    // One log line per copied item: nine with EpiDbNo, eight without it.
    if (!copied)
        QVERIFY(run.lines.isEmpty());
    else
        QCOMPARE(run.lines.size(), epiDbNo == QLatin1String("E-9") ? 9 : 8);
}

void SpecialSymbolsTest::emptyPlantInfoFieldLeavesItsSymbolAndTheCopyGoesOn_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("empty"); // SQL text of the field's content
    QTest::addColumn<QString>("row");   // a dcEnums row of the field's symbol
    // A text field's symbol is checked through its first row; a number field's symbol is a single
    // row named without a digit.
    QTest::newRow("text null") << "HullNo"
                               << "NULL"
                               << "PAR_SWINFO_HULL_NO_1";
    QTest::newRow("text blank") << "EngineType"
                                << "'  '"
                                << "PAR_SWINFO_ENGINE_TYPE_1";
    QTest::newRow("number null") << "Build"
                                 << "NULL"
                                 << "PAR_SWINFO_BUILD";
    QTest::newRow("number blank") << "Bootloader"
                                  << "''"
                                  << "PAR_SWINFO_BOOTLOADER_VERSION";
}

void SpecialSymbolsTest::emptyPlantInfoFieldLeavesItsSymbolAndTheCopyGoesOn() {
    QFETCH(QString, field);
    QFETCH(QString, empty);
    QFETCH(QString, row);
    DcFixture fixture;
    const QString file = fixture.samplePlant(
        QStringLiteral("a.mdb"),
        QStringLiteral("UPDATE plantInfo SET %1 = %2, EpiDbNo = 'E-9';").arg(field, empty));
    // The row's value before the copy; an empty field must leave it as it was.
    const QVariant before = queryValue(file, "SELECT value FROM dcEnums WHERE name = ?", {row});
    bool result = false;
    const Run run = onSymbols(file, [&](SpecialSymbols& s) {
        result = s.copyPlantInfos();
        // Checked inside the job, while SpecialSymbols still exists: exactly one field was found
        // empty.
        QCOMPARE(s.emptyPlantInfoFields().size(), 1);
    });
    QVERIFY2(!run.failure, qPrintable(run.failure.value_or(QString())));
    QVERIFY(result);
    QCOMPARE(queryValue(file, "SELECT value FROM dcEnums WHERE name = ?", {row}), before);
    QCOMPARE(specialText(file, alias::epiDbNo), QStringLiteral("E-9")); // the items after it
    // The log names the symbol without its row digit, so the trailing 1 of a text row is cut;
    // number rows have none.
    QString symbol = row;
    if (symbol.endsWith(u'1'))
        symbol.chop(1);
    QVERIFY(run.lines.contains(QStringLiteral("      plantInfo: the field %1 is empty, %2 stays "
                                              "as it is")
                                   .arg(field, symbol)));
    // Nine lines: eight copied items and the notice for the empty field.
    QCOMPARE(run.lines.size(), 9);
}

void SpecialSymbolsTest::softwareInformationFromScanAndApplication() {
    DcFixture fixture;
    // The APPL_VERSION id in sourceScan becomes the software version that is written, 4 here.
    const QString file = fixture.samplePlant(
        QStringLiteral("a.mdb"), QStringLiteral("UPDATE sourceScan SET id = 4 WHERE name = "
                                                "'APPL_VERSION';"));
    // An application whose CRC lies in the upper half of the 16-bit range.
    QByteArray image;
    // 64 bytes of i * 7, then two zero bytes, the last of which is varied below.
    for (int i = 0; i < 64; ++i)
        image.append(char(i * 7));
    image.append(char(0));
    image.append(char(0));
    // The condition is tested before each change of the last byte, so pad 0 leaves the image as
    // built. pad counts up until CrcCalculation with start value 0 gives 0x8000 or more.
    for (int pad = 0; quint16(CrcCalculation(image.constData(), qint32(image.size()), 0)) < 0x8000;
         ++pad)
        image[image.size() - 1] = char(pad);
    const quint16 crc = quint16(CrcCalculation(image.constData(), qint32(image.size()), 0));
    // Writes the image as an S-record file at address 0x30000 into the folder that setSwInfos is
    // given.
    QVERIFY(g_binToSRec(image, 0x30000, QStringLiteral("S28"),
                        fixture.path(QStringLiteral("PXU_Application.S19"))));
    SwInfoOutcome outcome;
    const Run run =
        onSymbols(file, [&](SpecialSymbols& s) { outcome = s.setSwInfos(fixture.folder()); });
    QVERIFY(!run.failure);
    QVERIFY(outcome.swVersionFound && outcome.developerNoFound);
    QVERIFY(run.changed);
    // The log shows the CRC in decimal and as four upper-case hex digits, padded with zeros.
    const QString hex = QString::number(crc, 16).toUpper().rightJustified(4, u'0');
    QCOMPARE(
        run.lines,
        (QStringList{
            "   Write SW-Infos", "      PAR_SWINFO_SW_VERSION = 4",
            "      PAR_SWINFO_DEVELOPER_NO = 1305",
            QStringLiteral("      PAR_CRC_FIRST_APPLICATION = %1  /  0x%2").arg(crc).arg(hex)}));
    QCOMPARE(queryValue(file, "SELECT value FROM dcEnums WHERE name = 'PAR_CRC_FIRST_APPLICATION'")
                 .toInt(),
             int(crc));
}

void SpecialSymbolsTest::softwareInformationMissing() {
    DcFixture fixture;
    // Both constants are removed and no application file is written, so each of the three items
    // logs why it is missing.
    const QString file = fixture.samplePlant(
        QStringLiteral("a.mdb"),
        QStringLiteral(
            "DELETE FROM sourceScan WHERE name IN ('APPL_VERSION', 'APPL_DEVELOPER_NO');"));
    SwInfoOutcome outcome;
    const Run run =
        onSymbols(file, [&](SpecialSymbols& s) { outcome = s.setSwInfos(fixture.folder()); });
    QVERIFY(!outcome.swVersionFound && !outcome.developerNoFound);
    QVERIFY(!run.changed);
    QCOMPARE(
        run.lines,
        (QStringList{"   Write SW-Infos", "      SW-version not found -> check datacontainer.h!",
                     "      SW-developer-number not found -> check datacontainer.h!",
                     "      PXU_application.s19 not found -> Appl-CRC cannot be calculated!"}));
}

void SpecialSymbolsTest::applicationFileThatIsNoSRecordFileSaysWhy() {
    DcFixture fixture;
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"));
    QFile application(fixture.path(QStringLiteral("PXU_application.s19")));
    QVERIFY(application.open(QIODevice::WriteOnly));
    application.write("Release notes of build 41\r\n");
    application.close();
    const Run run = onSymbols(file, [&](SpecialSymbols& s) { s.setSwInfos(fixture.folder()); });
    // Only the last two lines are checked: the missing-file line and, indented further, the
    // reader's reason with the character's code.
    QCOMPARE(run.lines.mid(run.lines.size() - 2),
             (QStringList{"      PXU_application.s19 not found -> Appl-CRC cannot be calculated!",
                          "         PXU_application.s19: line 1: 'S' expected at column 1, found "
                          "character 0x52"}));
}

void SpecialSymbolsTest::dcVersion_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("stored");
    // The sample holds 7 both as DAT_DC_VERSION in sourceScan and as the dcVersion row of
    // dcBinFile. A missing constant leaves the stored 7. A missing layout row leaves nothing to
    // read, so the query gives an empty string.
    QTest::newRow("already equal")
        << "" << QStringList{"   Write DC-version 7 into DC", " "} << "7";
    QTest::newRow("changed") << "UPDATE sourceScan SET id = 8 WHERE name = 'DAT_DC_VERSION';"
                             << QStringList{"   Write DC-version 8 into DC", " "} << "8";
    QTest::newRow("constant missing")
        << "DELETE FROM sourceScan WHERE name = 'DAT_DC_VERSION';"
        << QStringList{"   DC-version not found -> check datacontainer.h!"} << "7";
    QTest::newRow("layout row missing")
        << "DELETE FROM dcBinFile WHERE content = 'dcVersion';"
        << QStringList{"   dcVersion not found -> check PXUdatacontainer.mdb!"} << QString();
}

void SpecialSymbolsTest::dcVersion() {
    QFETCH(QString, sql);
    QFETCH(QStringList, lines);
    QFETCH(QString, stored);
    DcFixture fixture;
    const QString file = fixture.samplePlant(QStringLiteral("a.mdb"), sql);
    const QString before = dumpDatabase(file);
    const Run run = onSymbols(file, [&](SpecialSymbols& s) { s.setDcVersion(); });
    QVERIFY(!run.failure);
    // setDcVersion leaves changed false, even when it writes 8 over 7.
    QVERIFY(!run.changed);
    QCOMPARE(run.lines, lines);
    QCOMPARE(queryValue(file, "SELECT value FROM dcBinFile WHERE content = 'dcVersion'").toString(),
             stored);
    // The dump is compared only where 7 stays, that is for the rows 'already equal' and 'constant
    // missing'.
    if (stored == QLatin1String("7"))
        QCOMPARE(dumpDatabase(file), before);
}

QTEST_MAIN(SpecialSymbolsTest)
#include "special_symbols_test.moc"
