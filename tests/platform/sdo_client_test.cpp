/*
 * Drives SdoClient through SDO downloads and uploads without a bus. The client's send callback
 * appends each frame to m_sent. runScript feeds scripted server answers through receive and moves
 * a fake clock through advanceTo. Each test then reads outcome, abortCode, uploaded, busy or
 * deadlineUs. Every test builds a fresh client, so no transfer state carries over between rows,
 * while m_nowUs keeps running across tests. The timing tests derive deadlines from a worst-case
 * frame of 135 bits plus a 200 ms wait for the answer, and check that frames still queued ahead
 * push the deadline out, including those of an aborted transfer.
 */
#include "platform/can/sdo_client.h"

#include <QtTest>

using namespace pxu::can;

namespace {

constexpr quint8 kNode = 5;
const sdo::Multiplexer kObject{0x1F50, 0x01};

// Yields bytes 1, 2, 3 up to n, so counting(10) is 01 to 0a as written in the scripts. Values wrap
// past 255 because each one is cut to a char.
QByteArray counting(int n) {
    QByteArray data;
    for (int i = 0; i < n; ++i)
        data.append(char(i + 1));
    return data;
}

// Renders the id in three hex digits, then a colon and the frame's length bytes, e.g. "605:23 50
// 1f 01 01 02 03 04". runScript compares sent frames in this form.
QString hexOf(const CanFrame& frame) {
    QStringList bytes;
    for (int i = 0; i < frame.length; ++i)
        bytes << QStringLiteral("%1").arg(frame.data[i], 2, 16, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(frame.id, 3, 16, QLatin1Char('0')).arg(bytes.join(' '));
}

CanFrame answer(const QString& hex) {
    // Answers always come on kAnswerBase + kNode with length 8. Bytes the hex leaves out stay zero
    // from the value-initialised data, so "s 20" becomes 20 followed by seven zeros.
    CanFrame frame{sdo::kAnswerBase + kNode, 8, {}};
    const QStringList bytes = hex.split(' ', Qt::SkipEmptyParts);
    for (int i = 0; i < bytes.size(); ++i)
        frame.data[i] = quint8(bytes[i].toUInt(nullptr, 16));
    return frame;
}

} // namespace

// The client against a scripted server: each step either expects the client's next frame
// ("c 23 50 1f ...", the 0x605 request padded to eight bytes), feeds a server answer
// ("s 60 50 1f ...") or lets time pass ("t 250", milliseconds).
class SdoClientTest : public QObject {
    Q_OBJECT
private slots:
    void downloadFollowsProtocol_data();
    void downloadFollowsProtocol();
    void uploadFollowsProtocol_data();
    void uploadFollowsProtocol();
    void everyAnswerHasItsOwnTimeout();
    void waitIncludesBusTimeOfTheFramesBefore();
    void earlyAcknowledgementWaitsForTheWholeQueue();
    void wholeAcknowledgementEmptiesTheQueue();
    void nextTransferWaitsForTheFramesOfAnAbortedOne();

private:
    void runScript(const QStringList& steps);
    void addCase(const char* name, SdoMode mode, int size, const QStringList& steps,
                 SdoOutcome outcome, SdoAbort abort);

    // Frames the client has sent that runScript has not yet matched, oldest first.
    QList<CanFrame> m_sent;
    std::unique_ptr<SdoClient> m_client;
    // Fake clock in microseconds. Only "t" steps and explicit start times move it, and it is never
    // reset between tests.
    qint64 m_nowUs = 0;
};

void SdoClientTest::runScript(const QStringList& steps) {
    for (const QString& step : steps) {
        // Each step is one letter, a space, then its argument, so mid(2) skips both.
        const QString arg = step.mid(2);
        if (step.startsWith('s')) {
            m_client->receive(answer(arg), m_nowUs);
        } else if (step.startsWith('t')) {
            // "t" steps are in milliseconds: "t 250" adds 250 000 us, then advanceTo lets the
            // client check its deadline.
            m_nowUs += arg.toLongLong() * 1000;
            m_client->advanceTo(m_nowUs);
        } else {
            // Every sent frame is compared at its full eight bytes and in send order. The
            // expectation is therefore padded with 00 up to eight bytes.
            QVERIFY2(!m_sent.isEmpty(), qPrintable("no frame sent, expected " + arg));
            QStringList expected = arg.split(' ', Qt::SkipEmptyParts);
            while (expected.size() < 8)
                expected << QStringLiteral("00");
            QCOMPARE(hexOf(m_sent.takeFirst()), QStringLiteral("605:") + expected.join(' '));
        }
    }
    // A frame left over means the client sent more than the script expected, such as an extra
    // segment or an abort.
    QVERIFY2(m_sent.isEmpty(), qPrintable("unexpected frame " + hexOf(m_sent.value(0))));
}

void SdoClientTest::downloadFollowsProtocol_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<quint32>("abort");
    const auto row = [](const char* name, SdoMode mode, int size, QStringList steps,
                        SdoOutcome outcome, SdoAbort abort = SdoAbort::None) {
        QTest::newRow(name) << int(mode) << size << steps << int(outcome) << quint32(abort);
    };
    // Expedited rows carry the data in the request itself, so one answer ends the transfer.
    row("expedited 1 byte", SdoMode::Normal, 1, {"c 2f 50 1f 01 01", "s 60 50 1f 01"},
        SdoOutcome::Done);
    row("expedited 4 bytes", SdoMode::Normal, 4, {"c 23 50 1f 01 01 02 03 04", "s 60 50 1f 01"},
        SdoOutcome::Done);
    // Ten bytes go out as a first segment of seven (01 to 07) and a last of three (08 to 0a). The
    // two segment answers alternate 20 and 30.
    row("segmented 10 bytes", SdoMode::Normal, 10,
        {"c 21 50 1f 01 0a", "s 60 50 1f 01", "c 00 01 02 03 04 05 06 07", "s 20", "c 19 08 09 0a",
         "s 30"},
        SdoOutcome::Done);
    row("segmented empty", SdoMode::Normal, 0,
        {"c 21 50 1f 01 00", "s 60 50 1f 01", "c 0f", "s 20"}, SdoOutcome::Done);
    // The second segment answer repeats 20 instead of alternating. The client sends the abort
    // itself, so the outcome is Failed; Aborted is kept for an abort received from the server, as
    // in the "server aborts" row.
    row("segment answer with stale toggle", SdoMode::Normal, 10,
        {"c 21 50 1f 01 0a", "s 60 50 1f 01", "c 00 01 02 03 04 05 06 07", "s 20", "c 19 08 09 0a",
         "s 20", "c 80 50 1f 01 00 00 03 05"},
        SdoOutcome::Failed, SdoAbort::ToggleBit);
    // An answer naming sub-object 0x1F51 arrives before the real one. The transfer must ignore it
    // and finish on the answer naming kObject.
    row("late answer to another object is passed over", SdoMode::Normal, 2,
        {"c 2b 50 1f 01 01 02", "s 60 51 1f 01", "s 60 50 1f 01"}, SdoOutcome::Done);
    // Until the server answers the request, what names another object is about an earlier
    // transfer: its late answer or abort, or a server's answer to its frames still queued.
    row("late abort of another object is passed over", SdoMode::Normal, 2,
        {"c 2b 50 1f 01 01 02", "s 80 51 1f 01 00 00 02 06", "s 60 50 1f 01"}, SdoOutcome::Done);
    // An upload answer for 0x1018 and a stray "s 20" come before the real answer, and neither ends
    // the download.
    row("late upload answer of another object is passed over", SdoMode::Normal, 2,
        {"c 2b 50 1f 01 01 02", "s 43 18 10 01 a5 00 00 00", "s 20", "s 60 50 1f 01"},
        SdoOutcome::Done);
    // In block mode too, an abort naming object 0 and an answer to 0x1F51 precede the block
    // initiate answer without ending the transfer.
    row("late answers before a block download's are passed over", SdoMode::Block, 4,
        {"c c2 50 1f 01 04", "s 80 00 00 00 01 00 04 05", "s 60 51 1f 01", "s a0 50 1f 01 7f",
         "c 81 01 02 03 04", "s a2 01 7f", "c cd", "s a1"},
        SdoOutcome::Done);
    // The server's abort code ends the transfer as Aborted, and the client sends nothing after it.
    row("server aborts", SdoMode::Normal, 10, {"c 21 50 1f 01 0a", "s 80 50 1f 01 22 00 00 08"},
        SdoOutcome::Aborted, SdoAbort::NotStoredDeviceState);
    // This answer names the right object but carries an unexpected command, so the client aborts
    // with CommandSpecifier.
    row("wrong command answers the request", SdoMode::Normal, 4,
        {"c 23 50 1f 01 01 02 03 04", "s 43 50 1f 01", "c 80 50 1f 01 01 00 04 05"},
        SdoOutcome::Failed, SdoAbort::CommandSpecifier);
    // 20 bytes fill segments of seven, seven and six. The last segment's first byte is 83 rather
    // than 03. The acknowledgement of 3 segments lets the client send the block end.
    row("block 20 bytes", SdoMode::Block, 20,
        {"c c2 50 1f 01 14", "s a0 50 1f 01 7f", "c 01 01 02 03 04 05 06 07",
         "c 02 08 09 0a 0b 0c 0d 0e", "c 83 0f 10 11 12 13 14", "s a2 03 7f", "c c5", "s a1"},
        SdoOutcome::Done);
    // The initiate answer limits sub-blocks to two segments. When the server acknowledges only
    // one, the client resends bytes 08 to 0e as sequence 1 and goes on from there.
    row("block repeats what the server missed", SdoMode::Block, 30,
        {"c c2 50 1f 01 1e", "s a0 50 1f 01 02", "c 01 01 02 03 04 05 06 07",
         "c 02 08 09 0a 0b 0c 0d 0e", "s a2 01 02", "c 01 08 09 0a 0b 0c 0d 0e",
         "c 02 0f 10 11 12 13 14 15", "s a2 02 7f", "c 01 16 17 18 19 1a 1b 1c", "c 82 1d 1e",
         "s a2 02 7f", "c d5", "s a1"},
        SdoOutcome::Done);
    // 20 bytes in three segments; the server takes none of them, again and again.
    const QStringList subBlock{"c 01 01 02 03 04 05 06 07", "c 02 08 09 0a 0b 0c 0d 0e",
                               "c 83 0f 10 11 12 13 14"};
    // The loop builds kMaxSubBlockResends rounds of the same sub-block, each acknowledged with 0
    // segments taken.
    QStringList resent{"c c2 50 1f 01 14", "s a0 50 1f 01 7f"};
    for (int i = 0; i < SdoClient::kMaxSubBlockResends; ++i)
        resent << subBlock << "s a2 00 7f";
    // One more sending after the resends is still accepted once the server takes all 3 segments.
    row("block sent again 8 times, then taken", SdoMode::Block, 20,
        resent + subBlock + QStringList{"s a2 03 7f", "c c5", "s a1"}, SdoOutcome::Done);
    // Here that extra sending is acknowledged short again, so the client gives up with
    // SequenceNumber instead of resending.
    row("block acknowledged short a 9th time is aborted", SdoMode::Block, 20,
        resent + subBlock + QStringList{"s a2 02 7f", "c 80 50 1f 01 03 00 04 05"},
        SdoOutcome::Failed, SdoAbort::SequenceNumber);
    // A block size of 0 in the initiate answer is refused with BlockSize.
    row("block size zero is refused", SdoMode::Block, 20,
        {"c c2 50 1f 01 14", "s a0 50 1f 01 00", "c 80 50 1f 01 02 00 04 05"}, SdoOutcome::Failed,
        SdoAbort::BlockSize);
    // After "t 199" the client still waits. The next millisecond reaches 200 ms after the request,
    // and the Timeout abort goes out at exactly that point.
    row("silent node", SdoMode::Normal, 4,
        {"c 23 50 1f 01 01 02 03 04", "t 199", "t 1", "c 80 50 1f 01 00 00 04 05"},
        SdoOutcome::TimedOut, SdoAbort::Timeout);
}

void SdoClientTest::downloadFollowsProtocol() {
    QFETCH(int, mode);
    QFETCH(int, size);
    QFETCH(QStringList, steps);
    QFETCH(int, outcome);
    QFETCH(quint32, abort);
    m_sent.clear();
    // A fresh client for each row. Its send callback only records frames so that runScript can
    // compare them.
    m_client = std::make_unique<SdoClient>([this](const CanFrame& f) { m_sent << f; });
    m_client->startDownload(kNode, kObject, counting(size), SdoMode(mode), m_nowUs);
    runScript(steps);
    QCOMPARE(int(m_client->outcome()), outcome);
    QCOMPARE(quint32(m_client->abortCode()), abort);
    // Every row ends its transfer, whether it is Done or not, so the client must be idle
    // afterwards.
    QCOMPARE(m_client->busy(), false);
}

void SdoClientTest::uploadFollowsProtocol_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<quint32>("abort");
    QTest::addColumn<int>("size");
    const auto row = [](const char* name, SdoMode mode, QStringList steps, SdoOutcome outcome,
                        SdoAbort abort, int size) {
        QTest::newRow(name) << int(mode) << steps << int(outcome) << quint32(abort) << size;
    };
    row("expedited 3 bytes", SdoMode::Normal, {"c 40 50 1f 01", "s 47 50 1f 01 01 02 03"},
        SdoOutcome::Done, SdoAbort::None, 3);
    row("segmented 10 bytes", SdoMode::Normal,
        {"c 40 50 1f 01", "s 41 50 1f 01 0a", "c 60", "s 00 01 02 03 04 05 06 07", "c 70",
         "s 19 08 09 0a"},
        SdoOutcome::Done, SdoAbort::None, 10);
    // During an upload, answers and an abort naming other objects, plus a stray "s 20", are passed
    // over until the answer for kObject arrives.
    row("late answers of other objects are passed over", SdoMode::Normal,
        {"c 40 50 1f 01", "s 60 51 1f 01", "s 80 ff 2f 01 00 00 02 06", "s 20",
         "s 47 50 1f 01 01 02 03"},
        SdoOutcome::Done, SdoAbort::None, 3);
    row("late answers before a block upload's are passed over", SdoMode::Block,
        {"c a0 50 1f 01 7f", "s 60 51 1f 01", "s 80 51 1f 01 00 00 02 06", "s c2 50 1f 01 0a",
         "c a3", "s 01 01 02 03 04 05 06 07", "s 82 08 09 0a", "c a2 02 7f", "s d1", "c a1"},
        SdoOutcome::Done, SdoAbort::None, 10);
    // The announced size is one byte over 1 MiB, so the client refuses at once with OutOfMemory
    // before asking for any segment.
    row("segmented size beyond the cap", SdoMode::Normal,
        {"c 40 50 1f 01", "s 41 50 1f 01 01 00 10 00", "c 80 50 1f 01 05 00 04 05"},
        SdoOutcome::Failed, SdoAbort::OutOfMemory, 0);
    // Three bytes are announced, yet the first segment brings seven, so the client aborts with
    // LengthTooHigh.
    row("segmented more than announced", SdoMode::Normal,
        {"c 40 50 1f 01", "s 41 50 1f 01 03", "c 60", "s 00 01 02 03 04 05 06 07",
         "c 80 50 1f 01 12 00 07 06"},
        SdoOutcome::Failed, SdoAbort::LengthTooHigh, 0);
    // Eleven bytes are announced, but the segment marked last leaves the total at ten, so the
    // client aborts with LengthTooLow.
    row("segmented less than announced", SdoMode::Normal,
        {"c 40 50 1f 01", "s 41 50 1f 01 0b", "c 60", "s 00 01 02 03 04 05 06 07", "c 70",
         "s 19 08 09 0a", "c 80 50 1f 01 13 00 07 06"},
        SdoOutcome::Failed, SdoAbort::LengthTooLow, 0);
    row("block 10 bytes", SdoMode::Block,
        {"c a0 50 1f 01 7f", "s c2 50 1f 01 0a", "c a3", "s 01 01 02 03 04 05 06 07",
         "s 82 08 09 0a", "c a2 02 7f", "s d1", "c a1"},
        SdoOutcome::Done, SdoAbort::None, 10);
    // A segment arriving with sequence 2 before sequence 1 is not kept. The client acknowledges 0
    // segments and takes the sub-block again from sequence 1.
    row("block segment out of order is asked again", SdoMode::Block,
        {"c a0 50 1f 01 7f", "s c2 50 1f 01 0a", "c a3", "s 82 08 09 0a", "c a2 00 7f",
         "s 01 01 02 03 04 05 06 07", "s 82 08 09 0a", "c a2 02 7f", "s d1", "c a1"},
        SdoOutcome::Done, SdoAbort::None, 10);
    // The server answers the block request with an expedited answer, and the client accepts it as
    // Done.
    row("block answered by the segmented protocol", SdoMode::Block,
        {"c a0 50 1f 01 7f", "s 4b 50 1f 01 01 02"}, SdoOutcome::Done, SdoAbort::None, 2);
    // Eleven bytes are announced but ten arrive. The mismatch only shows at the block end, which
    // draws a LengthMismatch abort.
    row("block end with a wrong size", SdoMode::Block,
        {"c a0 50 1f 01 7f", "s c2 50 1f 01 0b", "c a3", "s 01 01 02 03 04 05 06 07",
         "s 82 08 09 0a", "c a2 02 7f", "s d1", "c 80 50 1f 01 10 00 07 06"},
        SdoOutcome::Failed, SdoAbort::LengthMismatch, 0);
}

void SdoClientTest::uploadFollowsProtocol() {
    QFETCH(int, mode);
    QFETCH(QStringList, steps);
    QFETCH(int, outcome);
    QFETCH(quint32, abort);
    QFETCH(int, size);
    m_sent.clear();
    m_client = std::make_unique<SdoClient>([this](const CanFrame& f) { m_sent << f; });
    m_client->startUpload(kNode, kObject, SdoMode(mode), m_nowUs);
    runScript(steps);
    QCOMPARE(int(m_client->outcome()), outcome);
    QCOMPARE(quint32(m_client->abortCode()), abort);
    // uploaded is compared only for Done rows, because failed rows carry size 0.
    if (SdoOutcome(outcome) == SdoOutcome::Done)
        QCOMPARE(m_client->uploaded(), counting(size));
}

void SdoClientTest::everyAnswerHasItsOwnTimeout() {
    m_sent.clear();
    m_client = std::make_unique<SdoClient>([this](const CanFrame& f) { m_sent << f; });
    m_client->startDownload(kNode, kObject, counting(10), SdoMode::Normal, m_nowUs);
    // Two answers 150 ms apart: 300 ms in all, more than one time-out, and no abort.
    runScript({"c 21 50 1f 01 0a", "t 150", "s 60 50 1f 01", "c 00 01 02 03 04 05 06 07", "t 150",
               "s 20", "c 19 08 09 0a", "t 199"});
    // At 199 ms after the last segment the client still waits, which shows the 200 ms restarts
    // with each answer.
    QVERIFY(m_client->busy());
    runScript({"t 1", "c 80 50 1f 01 00 00 04 05"});
    QCOMPARE(m_client->outcome(), SdoOutcome::TimedOut);
}

void SdoClientTest::waitIncludesBusTimeOfTheFramesBefore() {
    m_sent.clear();
    m_client = std::make_unique<SdoClient>([this](const CanFrame& f) { m_sent << f; });
    m_client->setBitRate(125);
    // The data is one byte over 127 full segments, so the first sub-block is a full 127 segments
    // and the transfer does not end with it.
    m_client->startDownload(kNode, kObject, counting(127 * 7 + 1), SdoMode::Block, m_nowUs);
    m_client->receive(answer("a0 50 1f 01 7f"), m_nowUs);
    // 127 worst-case frames at 125 kbit/s take 137.16 ms before the wait begins.
    QCOMPARE(m_client->deadlineUs() - m_nowUs, 200'000 + 127 * 135 * 8);
    m_sent.clear();
}

// At 20 kbit/s a worst-case frame takes 6.75 ms.
constexpr qint64 kFrameUs20 = 135 * 1000 / 20;

void SdoClientTest::earlyAcknowledgementWaitsForTheWholeQueue() {
    m_client = std::make_unique<SdoClient>([](const CanFrame&) {});
    m_client->setBitRate(20);
    // 127 * 7 = 889 bytes, exactly one full sub-block.
    m_client->startDownload(kNode, kObject, counting(127 * 7), SdoMode::Block, 0);
    m_client->receive(answer("a0 50 1f 01 7f"), 10'000);
    // 10 000 + 127 * 6 750 = 867 250 us, the time the whole sub-block is estimated to leave the
    // bus.
    const qint64 subBlockLeavesUs = 10'000 + 127 * kFrameUs20;
    // Segments 1 to 4 taken while most of the sub-block still waits: 123 segments go again
    // behind them.
    m_client->receive(answer("a2 04 7f"), 45'000);
    // 867 250 + 123 * 6 750 + 200 000 = 1 897 500 us: the resent segments queue behind the unsent
    // rest of the first sending.
    QCOMPARE(m_client->deadlineUs(), subBlockLeavesUs + 123 * kFrameUs20 + 200'000);
    // One microsecond before that deadline the client must still be busy.
    m_client->advanceTo(m_client->deadlineUs() - 1);
    QVERIFY(m_client->busy());
}

void SdoClientTest::wholeAcknowledgementEmptiesTheQueue() {
    // The bus is faster than its worst case: a sub-block acknowledged whole has left, and
    // the wait for the next counts from the acknowledgement, not from the estimate.
    m_client = std::make_unique<SdoClient>([](const CanFrame&) {});
    m_client->setBitRate(20);
    // Two full sub-blocks, so the whole acknowledgement starts a second one.
    m_client->startDownload(kNode, kObject, counting(2 * 127 * 7), SdoMode::Block, 0);
    m_client->receive(answer("a0 50 1f 01 7f"), 10'000);
    m_client->receive(answer("a2 7f 7f"), 720'000);
    // 720 000 + 857 250 + 200 000 = 1 777 250 us. The estimate restarts at the acknowledgement
    // instead of carrying on from 867 250.
    QCOMPARE(m_client->deadlineUs(), 720'000 + 127 * kFrameUs20 + 200'000);
}

void SdoClientTest::nextTransferWaitsForTheFramesOfAnAbortedOne() {
    m_client = std::make_unique<SdoClient>([](const CanFrame&) {});
    m_client->setBitRate(20);
    m_client->startDownload(kNode, kObject, counting(127 * 7), SdoMode::Block, 0);
    m_client->receive(answer("a0 50 1f 01 7f"), 10'000);
    // The server aborts at 45 ms while most of the sub-block is still queued.
    m_client->receive(answer("80 50 1f 01 00 00 06 06"), 45'000);
    QCOMPARE(m_client->outcome(), SdoOutcome::Aborted);
    const qint64 subBlockLeavesUs = 10'000 + 127 * kFrameUs20;

    // The request waits behind the rest of the aborted sub-block and as many answers of the
    // server to those segments, for an upload and for a segmented download alike; its answer
    // shows that the queue has left.
    const qint64 leftOverUs = subBlockLeavesUs - 45'000;
    m_client->startUpload(kNode, kObject, SdoMode::Normal, 46'000);
    // 867 250 + 822 250 + 6 750 + 200 000 = 1 896 250 us.
    QCOMPARE(m_client->deadlineUs(), subBlockLeavesUs + leftOverUs + kFrameUs20 + 200'000);
    m_client->receive(answer("41 50 1f 01 0a"), 900'000);
    // The answer at 900 000 shows the queue has gone, so the deadline becomes 900 000 + 6 750 +
    // 200 000 = 1 106 750 us.
    QCOMPARE(m_client->deadlineUs(), 900'000 + kFrameUs20 + 200'000);
    // The request of the upload given up may still draw its answer.
    m_client->cancel();
    m_client->startDownload(kNode, kObject, counting(10), SdoMode::Normal, 901'000);
    // Counting again from the last answer: 900 000 + 3 * 6 750 + 200 000 = 1 120 250 us.
    QCOMPARE(m_client->deadlineUs(), 900'000 + 3 * kFrameUs20 + 200'000);
}

QTEST_GUILESS_MAIN(SdoClientTest)
#include "sdo_client_test.moc"
