/*
 * Tests reading and writing Motorola S-record text through g_sRecToBin, g_binToSRec and the stream
 * parser SRecordReader. Every test gets a fresh temporary folder and error recorder from init, and
 * cleanup fails the test if anything reached the error reporter. Read cases compare the result
 * flag, start address and image against texts written out by hand or built with rec. Write cases
 * compare exact output, refusals that must leave an existing file as it was, and round trips
 * through the reader. When srec_cat is found on the path, two tests exchange files with it in both
 * directions; otherwise they skip.
 */
#include "core/srecord_file.h"
#include "core/srecord_reader.h"
#include "support/recording_error_handler.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace pxu;

namespace {

// One record line with its checksum, for inputs too long to write out by hand.
QByteArray rec(char type, int addressBytes, quint32 address, const QByteArray& data) {
    // The count covers the address bytes, the data and the checksum byte. For rec('1', 2, 0x1234,
    // "\1\2\3") the count is 2 + 3 + 1 = 6. The sum is 6 + 0x12 + 0x34 + 1 + 2 + 3 = 0x52, and
    // 0xFF - 0x52 = 0xAD gives "S1061234010203AD", the abc record below.
    const int count = addressBytes + int(data.size()) + 1;
    unsigned sum = unsigned(count);
    QByteArray line =
        "S" + QByteArray(1, type) + QByteArray::number(count, 16).rightJustified(2, '0');
    line += QByteArray::number(address, 16).rightJustified(2 * addressBytes, '0');
    // Only the addressBytes lowest bytes of the address are summed. Their order does not matter to
    // the sum.
    for (int i = 0; i < addressBytes; ++i)
        sum += (address >> (8 * i)) & 0xFFu;
    for (char c : data)
        sum += uchar(c);
    line += data.toHex();
    // The checksum is the ones' complement of the low byte of the sum, written as two hex digits.
    line += QByteArray::number(0xFFu - (sum & 0xFFu), 16).rightJustified(2, '0');
    // Upper-case hex and CRLF match what g_binToSRec writes, so rec lines can stand beside
    // hand-written ones.
    return line.toUpper() + "\r\n";
}

// Seeded, so a row gets the same bytes on every run and a failure can be repeated.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    // Left uninitialized because the loop overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Consecutive byte values from first, e.g. counting(4, 0x41) is "ABCD".
QByteArray counting(int size, int first = 0) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(first + i));
    return bytes;
}

// Empty when srec_cat is not on the path; the interoperation tests then skip.
QString srecCat() {
    return QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
}

} // namespace

class SRecordTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readGivesImageAndStartAddress_data();
    void readGivesImageAndStartAddress();
    void readRefusesImageBeyond64MiB_data();
    void readRefusesImageBeyond64MiB();
    void readerGivesSameResultWhereverTheTextIsCut();
    void readFailsForMissingFile();
    void failedReadSaysWhichLineAndWhy_data();
    void failedReadSaysWhichLineAndWhy();

    void writeProducesExactRecords_data();
    void writeProducesExactRecords();
    void writeRefusesAddressBeyondFormat_data();
    void writeRefusesAddressBeyondFormat();
    void writeRefusesUnknownFormatAndKeepsOldFile_data();
    void writeRefusesUnknownFormatAndKeepsOldFile();
    void writeIntoMissingFolderFails();
    void readBackGivesWrittenImage_data();
    void readBackGivesWrittenImage();

    void readsWhatSrecCatWrites_data();
    void readsWhatSrecCatWrites();
    void srecCatReadsWhatWeWrite_data();
    void srecCatReadsWhatWeWrite();

private:
    // Valid only between init and cleanup, while m_dir exists.
    QString file(const QString& name) const { return m_dir->filePath(name); }
    QString put(const QString& name, const QByteArray& content) const;
    QByteArray contents(const QString& path) const;

    // A new folder for each test function and row, removed with its files in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::RecordingErrorHandler> m_errors;
};

void SRecordTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_errors = std::make_unique<test::RecordingErrorHandler>();
}

void SRecordTest::cleanup() {
    // Every failure of these files is an expected one: nothing goes to the error reporter.
    QCOMPARE(m_errors->reports().size(), 0);
    // The error recorder goes before the folder, after its reports have been checked.
    m_errors.reset();
    m_dir.reset();
}

QString SRecordTest::put(const QString& name, const QByteArray& content) const {
    QFile f(file(name));
    // A file that cannot be set up stops the whole run, because nothing after it could be trusted.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
    return f.fileName();
}

QByteArray SRecordTest::contents(const QString& path) const {
    QFile f(path);
    // An unreadable file gives an empty array, which then fails the comparison with the expected
    // text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SRecordTest::readGivesImageAndStartAddress_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<QByteArray>("bytes");

    // The S9 terminator with address 0: count 3, sum 3, checksum 0xFC.
    const QByteArray s9 = "S9030000FC\r\n";
    const QByteArray abc = "S1061234010203AD\r\n";
    // Expected image of every failing row; together with start -1 it shows that a failed read
    // leaves both reset.
    const QByteArray none;

    QTest::newRow("header ignored even with a wrong checksum")
        << "S0060000484452FF\r\n" + abc + s9 << true << 0x1234 << QByteArray("\1\2\3");
    // The first record fills 0x1000 to 0x100F and the next starts at 0x1020, so the image holds 16
    // data bytes, 16 zero bytes and "ABCD", 36 in all.
    QTest::newRow("gap filled with zero bytes")
        << rec('2', 3, 0x1000, counting(16, 1)) + rec('2', 3, 0x1020, counting(4, 0x41)) +
               "S804000000FB\r\n"
        << true << 0x1000 << counting(16, 1) + QByteArray(16, '\0') + "ABCD";
    QTest::newRow("record at the end of the previous data follows it")
        << rec('1', 2, 0x100, "\xAA") + rec('1', 2, 0x101, "\xBB") + s9 << true << 0x100
        << QByteArray("\xAA\xBB");
    // S1, S3 and S2 records each start where the previous data ended, and an S7 terminator ends
    // records that are mostly S1.
    QTest::newRow("types mixed, any terminator")
        << rec('1', 2, 0x10, "\1\2") + rec('3', 4, 0x12, "\3") + rec('2', 3, 0x13, "\4") +
               "S70500000000FA\r\n"
        << true << 0x10 << QByteArray("\1\2\3\4");
    QTest::newRow("lower-case hex")
        << "S1061234010203ad\r\n" + s9 << true << 0x1234 << QByteArray("\1\2\3");
    // S5 and S6 lines are malformed yet accepted, and the bare "S9" still ends the file.
    QTest::newRow("count and terminator records not examined")
        << "S5\r\n" + abc + "S6zz\r\nS9\r\n"
        << true << 0x1234 << QByteArray("\1\2\3");
    QTest::newRow("lines after the terminator not read") << abc + s9 + "garbage\r\n\r\n"
                                                         << true << 0x1234 << QByteArray("\1\2\3");
    QTest::newRow("characters after the checksum ignored")
        << QByteArray("S1061234010203AD  \r\n") + s9 << true << 0x1234 << QByteArray("\1\2\3");
    QTest::newRow("LF line ends") << QByteArray(abc + s9).replace("\r\n", "\n") << true << 0x1234
                                  << QByteArray("\1\2\3");
    QTest::newRow("CR line ends") << QByteArray(abc + s9).replace("\r\n", "\r") << true << 0x1234
                                  << QByteArray("\1\2\3");
    QTest::newRow("terminator without line end")
        << abc + "S9030000FC" << true << 0x1234 << QByteArray("\1\2\3");
    // The start 0xFFFFFFF0 comes back as the qint32 with the same bit pattern, -16.
    QTest::newRow("start address above 0x7FFFFFFF")
        << rec('3', 4, 0xFFFFFFF0, "\x5A") + s9 << true << qint32(0xFFFFFFF0) << QByteArray("\x5A");

    // Its bytes would land right after the previous ones, at the wrong address.
    QTest::newRow("record below the previous data")
        << rec('1', 2, 0x2000, "\1\2\3\4") + rec('1', 2, 0x1000, "\5\6") + s9 << false << -1
        << none;
    // 0x2003 lies inside 0x2000 to 0x2003, so the bytes would overlap earlier data.
    QTest::newRow("record inside the previous data")
        << rec('1', 2, 0x2000, "\1\2\3\4") + rec('1', 2, 0x2003, "\5\6") + s9 << false << -1
        << none;
    // A second record at the same address is refused rather than overwriting the first.
    QTest::newRow("record at the previous record's address")
        << rec('1', 2, 0x100, "\xAA") + rec('1', 2, 0x100, "\xBB") + s9 << false << -1 << none;
    // A file with only a header and a terminator holds no image and fails.
    QTest::newRow("no data") << "S00600004844521B\r\n" + s9 << false << -1 << none;
    QTest::newRow("no terminator") << abc << false << -1 << none;
    QTest::newRow("empty file") << QByteArray() << false << -1 << none;
    // A blank line before the terminator fails, unlike the blank line after it in the row above
    // that is never read.
    QTest::newRow("blank line before the terminator") << abc + "\r\n" + s9 << false << -1 << none;
    QTest::newRow("line not starting with S") << abc + " " + s9 << false << -1 << none;
    QTest::newRow("checksum mismatch")
        << QByteArray("S1061234010203AE\r\n") + s9 << false << -1 << none;
    QTest::newRow("unknown record type") << abc + "SX030000FC\r\n" + s9 << false << -1 << none;
    QTest::newRow("S alone") << abc + "S\r\n" + s9 << false << -1 << none;
    QTest::newRow("non-hex digit in the data")
        << QByteArray("S10612340102G3AD\r\n") + s9 << false << -1 << none;
    QTest::newRow("non-hex digit in the count")
        << QByteArray("S1 61234010203AD\r\n") + s9 << false << -1 << none;
    QTest::newRow("line too short for its count")
        << QByteArray("S1061234010203\r\n") + s9 << false << -1 << none;
    QTest::newRow("line cut in the count") << QByteArray("S1\r\n") + s9 << false << -1 << none;
    // An S3 record needs 4 address bytes plus the checksum, a count of at least 5, so a count of 4
    // is refused.
    QTest::newRow("count too small for the address")
        << QByteArray("S3041234B5\r\n") + s9 << false << -1 << none;
}

void SRecordTest::readGivesImageAndStartAddress() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(qint32, start);
    QFETCH(QByteArray, bytes);

    // Starts non-empty, so the failing rows show that the image is emptied rather than left as it
    // was.
    QByteArray image("old");
    qint32 startAddress = 0;
    QCOMPARE(g_sRecToBin(put("in.s19", text), image, startAddress), ok);
    QCOMPARE(startAddress, start);
    QCOMPARE(image, bytes);
}

void SRecordTest::readRefusesImageBeyond64MiB_data() {
    QTest::addColumn<quint32>("secondAddress");
    QTest::addColumn<bool>("ok");

    // The first record sits at 0, so a second record at limit - 1 makes an image of exactly
    // kMaxImageSize bytes.
    const quint32 limit = SRecordReader::kMaxImageSize;
    QTest::newRow("last byte at the limit") << limit - 1 << true;
    QTest::newRow("one byte beyond the limit") << limit << false;
    // An address near 4 GiB would need an image far past the limit from a single stray record.
    QTest::newRow("stray record near the top of memory") << 0xFFFFFF00u << false;
}

void SRecordTest::readRefusesImageBeyond64MiB() {
    QFETCH(quint32, secondAddress);
    QFETCH(bool, ok);

    const QByteArray text =
        rec('3', 4, 0, "\1") + rec('3', 4, secondAddress, "\2") + "S70500000000FA\r\n";
    QByteArray image;
    qint32 start = 0;
    QCOMPARE(g_sRecToBin(put("in.s37", text), image, start), ok);
    if (ok) {
        QCOMPARE(image.size(), SRecordReader::kMaxImageSize);
        QCOMPARE(image.front(), '\1');
        QCOMPARE(image.back(), '\2');
    } else {
        QVERIFY(image.isEmpty());
    }
}

void SRecordTest::readerGivesSameResultWhereverTheTextIsCut() {
    // Mixes CRLF, LF and CR line ends, a header and a terminator with no line end. Every cut,
    // including the one between a CR and its LF, must give the same result as the whole text.
    const QByteArray good = "S0030000FC\r\n" + rec('1', 2, 0x10, "\1\2").replace("\r\n", "\n") +
                            rec('1', 2, 0x14, "\3").replace("\r\n", "\r") +
                            rec('1', 2, 0x15, "\4") + "S9030000FC";
    // Fails because of its blank line, so the failure state must also survive every cut.
    const QByteArray blank = rec('1', 2, 0x10, "\1\2") + "\r\n" + "S9030000FC\r\n";
    for (const QByteArray& text : {good, blank}) {
        SRecordReader whole;
        whole.feed(text);
        whole.finish();
        // Runs from 0 to size, so it covers an empty first feed and an empty second feed.
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            SRecordReader reader;
            reader.feed(QByteArrayView(text).first(cut));
            reader.feed(QByteArrayView(text).sliced(cut));
            reader.finish();
            QCOMPARE(reader.state(), whole.state());
            QCOMPARE(reader.image().start, whole.image().start);
            QCOMPARE(reader.image().bytes, whole.image().bytes);
        }
    }
}

void SRecordTest::readFailsForMissingFile() {
    QByteArray image;
    qint32 start = 0;
    QVERIFY(!g_sRecToBin(file("missing.s19"), image, start));
    // A file that cannot be opened also sets the start to -1.
    QCOMPARE(start, -1);
}

void SRecordTest::failedReadSaysWhichLineAndWhy_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");

    const QByteArray data = rec('1', 2, 0x1000, "\1\2\3");
    QTest::newRow("a text file") << QByteArray("Release notes\r\n")
                                 << "line 1: 'S' expected at column 1, found character 0x52";
    // A full S1 line of this data has 16 characters (S1, count, 4 address digits, 6 data digits,
    // checksum), and the cut copy stops after 10 with no line end.
    QTest::newRow("cut short after its data")
        << data + data.first(10) << "line 2: line of 16 characters expected for count 6, found 10";
    // Two whole records and no terminator; the message counts the lines that were read.
    QTest::newRow("cut short at a line end")
        << data + rec('1', 2, 0x1003, "\4")
        << "terminator record (S7, S8 or S9) expected, found the end of the file after 2 lines";
    QTest::newRow("empty") << QByteArray() << "the file is empty";
    QTest::newRow("saved with a byte-order mark")
        << "\xEF\xBB\xBF" + data + "S9030000FC\r\n"
        << "line 1: 'S' expected at column 1, found the byte-order mark EF BB BF (UTF-8)";
    QTest::newRow("saved as UTF-16") << QByteArray("\xFF\xFES\0001\0", 6)
                                     << "line 1: 'S' expected at column 1, found the byte-order "
                                        "mark FF FE (UTF-16)";
    // chopped(4) takes off the checksum and the CRLF. The right checksum is 0xFF minus (4 + 0x10 +
    // 0x03 + 4 = 0x1B), that is E4.
    QTest::newRow("a bad checksum in the last data record")
        << data + rec('1', 2, 0x1003, "\4").chopped(4) + "00\r\nS9030000FC\r\n"
        << "line 2: checksum E4 expected, found 00";
}

void SRecordTest::failedReadSaysWhichLineAndWhy() {
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);

    QByteArray image;
    qint32 start = 0;
    QString why;
    QVERIFY(!g_sRecToBin(put("in.s19", text), image, start, &why));
    QCOMPARE(why, problem);
    // The same string is reused, so the message for the missing file must replace the previous
    // one.
    QVERIFY(!g_sRecToBin(file("missing.s19"), image, start, &why));
    QVERIFY2(why.startsWith(QStringLiteral("cannot be opened: ")), qPrintable(why));
}

void SRecordTest::writeProducesExactRecords_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("text");

    // 17 bytes at 0x8000 split into a 16-byte record (count 0x13 = 2 + 16 + 1) and a 1-byte record
    // at 0x8010. In every row the terminator's address field is zero, whatever the start.
    QTest::newRow("17 bytes as S19") << counting(17) << 0x8000 << QStringLiteral("S19")
                                     << QByteArray("S1138000000102030405060708090A0B0C0D0E0FF4\r\n"
                                                   "S1048010105B\r\n"
                                                   "S9030000FC\r\n");
    // S28 writes S2 data records with 3-byte addresses and an S8 terminator.
    QTest::newRow("S28 from address 0") << QByteArray("\xAB\xCD\xEF") << 0 << QStringLiteral("S28")
                                        << QByteArray("S207000000ABCDEF91\r\nS804000000FB\r\n");
    // A negative qint32 start is written as its 32-bit pattern.
    QTest::newRow("S37 with the address's bit pattern")
        << QByteArray("\x01\xFE") << qint32(0xFFFFFFF0) << QStringLiteral("S37")
        << QByteArray("S307FFFFFFF001FE0C\r\nS70500000000FA\r\n");
    // Without data, only the terminator is written.
    QTest::newRow("empty image gives the terminator only")
        << QByteArray() << 0x1234 << QStringLiteral("S37") << QByteArray("S70500000000FA\r\n");
}

void SRecordTest::writeProducesExactRecords() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint32, start);
    QFETCH(QString, format);
    QFETCH(QByteArray, text);

    // The old content is longer than the new one, so a file that was not truncated would keep a
    // tail that fails the comparison.
    const QString path = put("out.srec", "old content that is longer than the new one");
    QVERIFY(g_binToSRec(bytes, start, format, path));
    QCOMPARE(contents(path), text);
}

void SRecordTest::writeRefusesAddressBeyondFormat_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("ok");

    // 0xFFF0 + 16 bytes ends at 0xFFFF exactly; one byte more would need address 0x10000.
    QTest::newRow("S19 up to FFFF") << QStringLiteral("S19") << 0xFFF0 << 16 << true;
    QTest::newRow("S19 past FFFF") << QStringLiteral("S19") << 0xFFF0 << 17 << false;
    QTest::newRow("S19 start past FFFF") << QStringLiteral("S19") << 0x10000 << 1 << false;
    QTest::newRow("S28 up to FFFFFF") << QStringLiteral("S28") << 0xFFFFF0 << 16 << true;
    QTest::newRow("S28 past FFFFFF") << QStringLiteral("S28") << 0xFFFFF0 << 17 << false;
    QTest::newRow("S37 up to FFFFFFFF")
        << QStringLiteral("S37") << qint32(0xFFFFFFF0) << 16 << true;
    QTest::newRow("S37 past FFFFFFFF")
        << QStringLiteral("S37") << qint32(0xFFFFFFF0) << 17 << false;
}

void SRecordTest::writeRefusesAddressBeyondFormat() {
    QFETCH(QString, format);
    QFETCH(qint32, start);
    QFETCH(int, size);
    QFETCH(bool, ok);

    const QByteArray old = "S9030000FC\r\n";
    const QString path = put("out.srec", old);
    // The same old content serves every row, so a refusal can be seen to leave the file untouched.
    QCOMPARE(g_binToSRec(counting(size), start, format, path), ok);
    if (ok) {
        QByteArray image;
        qint32 readStart = 0;
        // Accepted writes are read back to show that the edge addresses survive.
        QVERIFY(g_sRecToBin(path, image, readStart));
        QCOMPARE(readStart, start);
        QCOMPARE(image, counting(size));
    } else {
        QCOMPARE(contents(path), old);
    }
}

void SRecordTest::writeRefusesUnknownFormatAndKeepsOldFile_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("S20") << QStringLiteral("S20");
    // Format names are matched exactly; lower case is refused like an unknown format.
    QTest::newRow("lower case") << QStringLiteral("s19");
    QTest::newRow("empty") << QString();
}

void SRecordTest::writeRefusesUnknownFormatAndKeepsOldFile() {
    QFETCH(QString, format);

    const QByteArray old = "S1061234010203AD\r\nS9030000FC\r\n";
    const QString path = put("out.srec", old);
    QVERIFY(!g_binToSRec(counting(4), 0x100, format, path));
    QCOMPARE(contents(path), old);

    const QString fresh = file("fresh.srec");
    // A refused format must not create the target file either.
    QVERIFY(!g_binToSRec(counting(4), 0x100, format, fresh));
    QVERIFY(!QFile::exists(fresh));
}

void SRecordTest::writeIntoMissingFolderFails() {
    // Parent folders are not created, so the write fails.
    QVERIFY(!g_binToSRec(counting(4), 0x100, QStringLiteral("S28"),
                         file(QStringLiteral("no/such/folder/out.s28"))));
}

void SRecordTest::readBackGivesWrittenImage_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<QByteArray>("bytes");

    // 0xFFFF is the last address that S19 can hold.
    QTest::newRow("S19 one byte") << QStringLiteral("S19") << 0xFFFF << QByteArray("\x42");
    QTest::newRow("S19 one record") << QStringLiteral("S19") << 0x8000 << randomBytes(16, 1);
    // 1000 bytes fill 62 records of 16 and leave 8 for the last one.
    QTest::newRow("S28 partial last record")
        << QStringLiteral("S28") << 0x10100 << randomBytes(1000, 2);
    // 0x80000000 is negative as a qint32, and 4099 bytes also end with a partial record.
    QTest::newRow("S37 high address")
        << QStringLiteral("S37") << qint32(0x80000000) << randomBytes(4099, 3);
    // Lines cut by the file's read blocks; the image fills megabytes of room taken at once.
    QTest::newRow("S28 of 3 MiB") << QStringLiteral("S28") << 0x1000 << randomBytes(3 << 20, 4);
}

void SRecordTest::readBackGivesWrittenImage() {
    QFETCH(QString, format);
    QFETCH(qint32, start);
    QFETCH(QByteArray, bytes);

    const QString path = file("round.srec");
    QVERIFY(g_binToSRec(bytes, start, format, path));
    QByteArray image;
    qint32 readStart = 0;
    QVERIFY(g_sRecToBin(path, image, readStart));
    QCOMPARE(readStart, start);
    QCOMPARE(image, bytes);
}

void SRecordTest::readsWhatSrecCatWrites_data() {
    QTest::addColumn<int>("addressLength");
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<quint32>("start");

    QTest::newRow("S19, 1 byte a record") << 2 << 1 << 0x0100u;
    QTest::newRow("S19, 32 bytes a record") << 2 << 32 << 0x1000u;
    QTest::newRow("S28, 16 bytes a record") << 3 << 16 << 0x10100u;
    QTest::newRow("S28, 250 bytes a record") << 3 << 250 << 0x123456u;
    QTest::newRow("S37, 7 bytes a record") << 4 << 7 << 0x00030000u;
    QTest::newRow("S37, 64 bytes a record") << 4 << 64 << 0xF0000000u;
}

void SRecordTest::readsWhatSrecCatWrites() {
    if (srecCat().isEmpty())
        QSKIP("srec_cat is not installed");
    QFETCH(int, addressLength);
    QFETCH(int, recordSize);
    QFETCH(quint32, start);

    // The start doubles as the seed, so each row has different data.
    const QByteArray bytes = randomBytes(5000, start);
    const QString bin = put("in.bin", bytes);
    const QString srec = file("peer.srec");
    // The same hex text gives srec_cat both the offset of the data and the execution start
    // address.
    const QString startText = QStringLiteral("0x%1").arg(start, 0, 16);
    QProcess peer;
    // srec_cat reads the binary at the offset and writes Motorola records with the row's address
    // length, record size and a header record.
    peer.start(srecCat(), {bin, QStringLiteral("-Binary"), QStringLiteral("-offset"), startText,
                           QStringLiteral("-o"), srec, QStringLiteral("-Motorola"),
                           QStringLiteral("-address-length=%1").arg(addressLength),
                           QStringLiteral("-obs=%1").arg(recordSize), QStringLiteral("-header"),
                           QStringLiteral("peer header"),
                           QStringLiteral("-execution-start-address=%1").arg(startText)});
    // Waits at most 30 seconds; a stalled srec_cat fails the row instead of hanging it.
    QVERIFY(peer.waitForFinished(30000));
    QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());

    QByteArray image;
    qint32 readStart = 0;
    QVERIFY(g_sRecToBin(srec, image, readStart));
    // Compared as unsigned because the last row's start is above 0x7FFFFFFF.
    QCOMPARE(quint32(readStart), start);
    QCOMPARE(image, bytes);
}

void SRecordTest::srecCatReadsWhatWeWrite_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<int>("size");

    // No size is a multiple of 16, and 70000 bytes from 0x10100 need the 24-bit addresses of S28.
    QTest::newRow("S19") << QStringLiteral("S19") << 0x8000u << 4097;
    QTest::newRow("S28") << QStringLiteral("S28") << 0x10100u << 70000;
    QTest::newRow("S37") << QStringLiteral("S37") << 0xA0000010u << 33;
}

void SRecordTest::srecCatReadsWhatWeWrite() {
    if (srecCat().isEmpty())
        QSKIP("srec_cat is not installed");
    QFETCH(QString, format);
    QFETCH(quint32, start);
    QFETCH(int, size);

    const QByteArray bytes = randomBytes(size, start);
    const QString srec = file("ours.srec");
    QVERIFY(g_binToSRec(bytes, qint32(start), format, srec));

    // Shifted back by our start address, the peer's binary holds exactly our bytes.
    const QString bin = file("peer.bin");
    QProcess peer;
    // The negative offset moves our start address back to 0, so the binary begins with our first
    // byte.
    peer.start(srecCat(), {srec, QStringLiteral("-Motorola"), QStringLiteral("-offset"),
                           QStringLiteral("-0x%1").arg(start, 0, 16), QStringLiteral("-o"), bin,
                           QStringLiteral("-Binary")});
    QVERIFY(peer.waitForFinished(30000));
    QVERIFY2(peer.exitCode() == 0, peer.readAllStandardError().constData());
    QCOMPARE(contents(bin), bytes);
}

// QTEST_GUILESS_MAIN: these tests use only files and processes and need no GUI application.
QTEST_GUILESS_MAIN(SRecordTest)
#include "srecord_test.moc"
