/*
 * Runs SDO reads and writes end to end through rig.can against simulated modules on a CanRig bus.
 * The rig's simulated clock moves on while a call waits, so tests can check both result codes and
 * the frames heard on the bus, with their times. Modules are switched between application and
 * bootloader node ids. Data-container sections are prepared through info blocks before program
 * data is written or read. Module faults stage each error path: silence, slow or short answers,
 * lost or failing segments, and aborts. A bare sim::SdoServer over Store covers sizes the modules
 * themselves refuse.
 */
#include "can_rig.h"
#include "sim/info_block.h"
#include "sim/sdo_server.h"

#include <QtTest>
#include <algorithm>

using namespace pxu;
using namespace pxu::can;
using namespace pxu::test;

namespace {

constexpr int kModule = 2;
constexpr quint8 kApplication = 0x22; // S-Bus: 0x20 + module
constexpr quint8 kBootloader = 0x72;  // S-Bus: 0x70 + module
constexpr quint16 kInfoBlock = 0x5FFE;
constexpr quint16 kProgramData = 0x1F50;
// Serves both as the sub-index of the info block and program data objects and as the module's
// section number in setSection and section.
constexpr quint8 kDataContainer = 4;

// With bytes cut to a char, i * 13 alone repeats every 256 bytes. The added i / 256 shifts each
// 256-byte run, so i = 256 gives seed + 1 where i = 0 gave seed, and a misplaced chunk shows up.
QByteArray pattern(int n, int seed = 3) {
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char(seed + i * 13 + i / 256);
    return bytes;
}

// The info block that makes the module take the image as its data container's program data.
QByteArray infoBlockFor(const QByteArray& image) {
    return sim::makeInfoBlock(kDataContainer, {"DC_TEST", 3, "Feb 02 2026", 0xC0000}, image);
}

// The module in its bootloader takes the info block of the image, as before a data download.
bool infoBlockWritten(CanRig& rig, const QByteArray& image) {
    // The info block is always written with the normal flag, never as a block transfer.
    return rig.can.writeSdo(kBootloader, kInfoBlock, kDataContainer, infoBlockFor(image), true,
                            false) == 1;
}

// None passes neither transfer flag to writeSdo or readSdo. Normal sets the first flag and Block
// the second.
enum class Flags { None, Normal, Block };

// How an earlier transfer failed while the module still had frames about it to send.
enum class Earlier { lateAnswer, lateAbort, abortedInSubBlock };

// Data for an object of the given size, written or stored so that the module takes it.
struct Object {
    quint8 node;
    quint16 index;
    quint8 subIndex;
    QByteArray data;
};

// Picks an object by size. 4 bytes is an application object; the two info-block sizes are info
// blocks; any other size is program data of that length. For uploads it also stores the section in
// the module so a read has something to return. For downloads it only builds the data.
Object objectOfSize(sim::Module& module, int size, bool forUpload) {
    switch (size) {
    case 4:
        return forUpload ? Object{kApplication, 0x1018, 1, QByteArray("\xA5\0\0\0", 4)}
                         : Object{kApplication, 0x1005, 0, QByteArray("\x80\0\0\x40", 4)};
    case sim::kInfoBlockSize: {
        // The info block is built for a 1000-byte image. For an upload, that image is stored with
        // it so the section stays consistent.
        const QByteArray block = infoBlockFor(pattern(1000));
        if (forUpload)
            module.setSection(kDataContainer, block, pattern(1000));
        return Object{kBootloader, kInfoBlock, kDataContainer, block};
    }
    case sim::kHardwareInfoBlockSize: {
        const QByteArray block = sim::makeHardwareInfoBlock({});
        if (forUpload)
            module.setSection(sim::kHardwareSection, block, {});
        return Object{kBootloader, kInfoBlock, sim::kHardwareSection, block};
    }
    default: {
        const QByteArray image = pattern(size);
        const QByteArray block = infoBlockFor(image);
        if (forUpload) {
            module.setSection(kDataContainer, block, image);
            // Sets the module's uploadChunk to the whole size for program data reads.
            module.config().uploadChunk = size;
        }
        // A program data object carries the image, not its info block.
        return Object{kBootloader, kProgramData, kDataContainer, image};
    }
    }
}

// A node whose one object keeps whatever is written, of any size.
class Store : public sim::ObjectAccess {
public:
    sim::SdoAbort read(quint16, quint8, QByteArray& value) override {
        value = stored;
        return sim::SdoAbort::None;
    }
    sim::SdoAbort checkWrite(quint16, quint8, std::optional<qint64>) override {
        return sim::SdoAbort::None;
    }
    sim::SdoAbort write(quint16, quint8, const QByteArray& value) override {
        stored = value;
        return sim::SdoAbort::None;
    }
    QByteArray stored;
};

} // namespace

Q_DECLARE_METATYPE(Flags)
Q_DECLARE_METATYPE(Earlier)

class SdoTransferTest : public QObject {
    Q_OBJECT
private slots:
    void downloadReachesModule_data();
    void downloadReachesModule();
    void uploadReturnsModuleData_data();
    void uploadReturnsModuleData();
    void downloadOfOddSizeReachesServer_data();
    void downloadOfOddSizeReachesServer();
    void downloadRefusedByModuleFailsWithItsAbort_data();
    void downloadRefusedByModuleFailsWithItsAbort();
    void silentNodeTimesOutAndIsAborted_data();
    void silentNodeTimesOutAndIsAborted();
    void writeToNodeZeroSpendsTimeout();
    void timeoutCountsPerAnswer();
    void uploadBeyondOneMebibyteIsRefused();
    void blockDownloadAcknowledgedShortForEverIsAborted();
    void blockDownloadAnsweredMidSubBlockGoesOnFromTheGap_data();
    void blockDownloadAnsweredMidSubBlockGoesOnFromTheGap();
    void transferWaitsForFramesQueuedBeforeIt();
    void abortOfModuleIsNamed();
    void framesAboutAnEarlierTransferDoNotEndTheNext_data();
    void framesAboutAnEarlierTransferDoNotEndTheNext();
    void frameOfOtherNodeDuringTransferGoesToQueue();
};

void SdoTransferTest::downloadReachesModule_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<int>("firstCommand");
    QTest::newRow("4 bytes, no flag: expedited") << 4 << Flags::None << 0x23;
    QTest::newRow("4 bytes, normal: expedited") << 4 << Flags::Normal << 0x23;
    QTest::newRow("44 bytes, no flag: segmented") << 44 << Flags::None << 0x21;
    QTest::newRow("44 bytes, normal: segmented") << 44 << Flags::Normal << 0x21;
    QTest::newRow("44 bytes, block") << 44 << Flags::Block << 0xC2;
    QTest::newRow("312 bytes, normal: segmented") << 312 << Flags::Normal << 0x21;
    QTest::newRow("312 bytes, block") << 312 << Flags::Block << 0xC2;
    QTest::newRow("8192 bytes, normal: segmented") << 8192 << Flags::Normal << 0x21;
    QTest::newRow("8192 bytes, block") << 8192 << Flags::Block << 0xC2;
}

void SdoTransferTest::downloadReachesModule() {
    QFETCH(int, size);
    QFETCH(Flags, flags);
    QFETCH(int, firstCommand);
    CanRig rig;
    sim::Module& module = rig.modules.module(kModule);
    // Only the 4-byte objects live on the application node; every other size needs the bootloader.
    module.setMode(size == 4 ? sim::Mode::Application : sim::Mode::Bootloader);
    QVERIFY(rig.open());
    const Object object = objectOfSize(module, size, false);
    if (object.index == kProgramData) {
        // Program data is taken only after the section's info block.
        QCOMPARE(rig.can.writeSdo(kBootloader, kInfoBlock, kDataContainer,
                                  infoBlockFor(object.data), true, false),
                 1);
    }
    // Cleared so that framesOn sees only the transfer under test.
    rig.heard.clear();

    const qint32 r = rig.can.writeSdo(object.node, object.index, object.subIndex, object.data,
                                      flags == Flags::Normal, flags == Flags::Block);

    QCOMPARE(r, result::kSuccess);
    QCOMPARE(rig.can.lastAbortCode(), SdoAbort::None);
    const QList<CanFrame> requests = rig.framesOn(0x600 + object.node);
    QVERIFY(!requests.isEmpty());
    // The first request byte shows the mode chosen: 4 bytes go as 0x23 even with no flag, larger
    // data goes as 0x21 unless Block asks for 0xC2.
    QCOMPARE(int(requests.first().data[0]), firstCommand);
    if (object.index == kProgramData)
        QCOMPARE(module.section(kDataContainer).image, object.data);
    else if (object.index == kInfoBlock)
        QCOMPARE(module.section(object.subIndex).infoBlock, object.data);
}

void SdoTransferTest::uploadReturnsModuleData_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<int>("firstCommand");
    QTest::newRow("4 bytes, normal") << 4 << Flags::Normal << 0x40;
    QTest::newRow("44 bytes, normal") << 44 << Flags::Normal << 0x40;
    QTest::newRow("44 bytes, block") << 44 << Flags::Block << 0xA0;
    QTest::newRow("312 bytes, normal") << 312 << Flags::Normal << 0x40;
    QTest::newRow("312 bytes, block") << 312 << Flags::Block << 0xA0;
    QTest::newRow("8192 bytes, normal") << 8192 << Flags::Normal << 0x40;
    QTest::newRow("8192 bytes, block") << 8192 << Flags::Block << 0xA0;
    QTest::newRow("8193 bytes, normal") << 8193 << Flags::Normal << 0x40;
    QTest::newRow("8193 bytes, block") << 8193 << Flags::Block << 0xA0;
}

void SdoTransferTest::uploadReturnsModuleData() {
    QFETCH(int, size);
    QFETCH(Flags, flags);
    QFETCH(int, firstCommand);
    CanRig rig;
    sim::Module& module = rig.modules.module(kModule);
    module.setMode(size == 4 ? sim::Mode::Application : sim::Mode::Bootloader);
    QVERIFY(rig.open());
    const Object object = objectOfSize(module, size, true);
    rig.heard.clear();

    // Sentinel values, so the comparisons prove readSdo overwrote both.
    QByteArray data("untouched");
    qint32 length = -1;
    const qint32 r = rig.can.readSdo(object.node, object.index, object.subIndex, data, length,
                                     flags == Flags::Normal, flags == Flags::Block);

    QCOMPARE(r, result::kSuccess);
    QCOMPARE(length, size);
    QCOMPARE(data, object.data);
    QCOMPARE(int(rig.framesOn(0x600 + object.node).first().data[0]), firstCommand);
}

void SdoTransferTest::downloadOfOddSizeReachesServer_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<Flags>("flags");
    QTest::newRow("8193 bytes, normal") << 8193 << Flags::Normal;
    QTest::newRow("8193 bytes, block") << 8193 << Flags::Block;
    QTest::newRow("empty, normal") << 0 << Flags::Normal;
    QTest::newRow("empty, block") << 0 << Flags::Block;
}

void SdoTransferTest::downloadOfOddSizeReachesServer() {
    QFETCH(int, size);
    QFETCH(Flags, flags);
    CanRig rig;
    Store store;
    store.stored = "old";
    std::unique_ptr<sim::SdoServer> server;
    // The lambda captures server by reference before the server exists, because the server needs
    // rig.bus.sender(id) from this very attach.
    const auto id = rig.bus.attach([&server](const CanFrame& f) {
        if (f.id == server->requestId())
            server->receive(f);
    });
    server = std::make_unique<sim::SdoServer>(0x60, rig.time, store, rig.bus.sender(id),
                                              [] { return qint64(200); });
    QVERIFY(rig.open());
    const QByteArray data = pattern(size);

    // Sizes 8193 and 0 reach this server, while the module refuses an 8193-byte image in the next
    // test.
    QCOMPARE(rig.can.writeSdo(0x60, 0x2000, 1, data, flags == Flags::Normal, flags == Flags::Block),
             result::kSuccess);
    QCOMPARE(store.stored, data);
}

void SdoTransferTest::downloadRefusedByModuleFailsWithItsAbort_data() {
    QTest::addColumn<Flags>("flags");
    QTest::newRow("8193 bytes, normal") << Flags::Normal;
    QTest::newRow("8193 bytes, block") << Flags::Block;
}

void SdoTransferTest::downloadRefusedByModuleFailsWithItsAbort() {
    QFETCH(Flags, flags);
    CanRig rig;
    sim::Module& module = rig.modules.module(kModule);
    module.setMode(sim::Mode::Bootloader);
    QVERIFY(rig.open());
    const QByteArray image = pattern(8193);
    QVERIFY(infoBlockWritten(rig, image));
    rig.heard.clear();

    // The module refuses this image even though its info block was accepted first.
    QCOMPARE(rig.can.writeSdo(kBootloader, kProgramData, kDataContainer, image,
                              flags == Flags::Normal, flags == Flags::Block),
             result::kGeneralError);

    QCOMPARE(rig.can.lastSdoOutcome(), SdoOutcome::Aborted);
    QCOMPARE(rig.can.lastAbortCode(), SdoAbort::LengthTooHigh);
    // A received abort ends the transfer: the client sends nothing more.
    QCOMPARE(rig.framesOn(0x600 + kBootloader).size(), 1);
    QCOMPARE(rig.framesOn(0x580 + kBootloader).first().data[0], quint8(0x80));
    QVERIFY(module.section(kDataContainer).image.isEmpty());
}

void SdoTransferTest::silentNodeTimesOutAndIsAborted_data() {
    QTest::addColumn<bool>("upload");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QByteArray>("request");
    // Each row gives the exact eight bytes of the request expected on the bus.
    QTest::newRow("expedited download")
        << false << Flags::Normal << QByteArray::fromHex("2305100080000040");
    QTest::newRow("block download")
        << false << Flags::Block << QByteArray::fromHex("c205100004000000");
    QTest::newRow("upload") << true << Flags::Normal << QByteArray::fromHex("4005100000000000");
    QTest::newRow("block upload") << true << Flags::Block
                                  << QByteArray::fromHex("a00510007f000000");
}

void SdoTransferTest::silentNodeTimesOutAndIsAborted() {
    QFETCH(bool, upload);
    QFETCH(Flags, flags);
    QFETCH(QByteArray, request);
    CanRig rig;
    sim::Module& module = rig.modules.module(kModule);
    module.setMode(sim::Mode::Application);
    QVERIFY(rig.open());
    // Silence is switched on only after open, so opening the rig still works.
    module.faults().silent = true;
    rig.heard.clear();
    const qint64 start = rig.time.nowUs();

    QByteArray data;
    qint32 size = 0;
    const bool normal = flags == Flags::Normal, block = flags == Flags::Block;
    const qint32 r = upload ? rig.can.readSdo(kApplication, 0x1005, 0, data, size, normal, block)
                            : rig.can.writeSdo(kApplication, 0x1005, 0,
                                               QByteArray("\x80\0\0\x40", 4), normal, block);
    // The abort is heard only once it has finished on the bus.
    rig.time.runFor(5); // the abort leaves the bus

    QCOMPARE(r, result::kGeneralError);
    QCOMPARE(rig.can.lastSdoOutcome(), SdoOutcome::TimedOut);
    QCOMPARE(rig.can.lastAbortCode(), SdoAbort::Timeout);
    // Exactly the request and the abort: the client does not retry.
    QCOMPARE(rig.heard.size(), 2);
    const auto bytes = [](const CanFrame& f) {
        return QByteArray(reinterpret_cast<const char*>(f.data.data()), f.length);
    };
    QCOMPARE(rig.heard[0].frame.id, 0x622u);
    QCOMPARE(bytes(rig.heard[0].frame), request);
    QCOMPARE(rig.heard[1].frame.id, 0x622u);
    QCOMPARE(bytes(rig.heard[1].frame), QByteArray::fromHex("8005100000000405"));
    // The abort goes out once 200 ms have passed after the request left the bus (the wait
    // ends on a whole millisecond).
    const qint64 abortSentUs = rig.heard[1].atUs - 111 * 8;
    QVERIFY2(abortSentUs - start > 200'000 && abortSentUs - start <= 203'000,
             qPrintable(QString::number(abortSentUs - start)));
}

void SdoTransferTest::writeToNodeZeroSpendsTimeout() {
    CanRig rig;
    rig.modules.setModes(0, 14, sim::Mode::Application);
    QVERIFY(rig.open());
    // From here on the wait for an answer is 500 ms instead of 200.
    QCOMPARE(rig.can.setSdoTimeout(500), 1);
    const qint64 start = rig.time.nowMs();

    // No module answers node 0, so the write spends the whole 500 ms and then aborts.
    QCOMPARE(rig.can.writeSdo(0, 0x1017, 0, QByteArray("\xE8\x03", 2), true, false),
             result::kGeneralError);
    const qint64 spentMs = rig.time.nowMs() - start;
    rig.time.runFor(5);

    QVERIFY(spentMs >= 500 && spentMs < 505);
    // Only the request and the abort appear on 0x600.
    QCOMPARE(rig.framesOn(0x600).size(), 2);
    QCOMPARE(rig.framesOn(0x600).last().data[0], quint8(0x80));
}

void SdoTransferTest::timeoutCountsPerAnswer() {
    // 8192 bytes segmented at 125 kbit/s: over two seconds of bus time, with 200 ms for
    // each answer.
    CanRig rig;
    sim::Module& module = rig.modules.module(kModule);
    module.setMode(sim::Mode::Bootloader);
    QVERIFY(rig.open());
    const QByteArray image = pattern(8192);
    QVERIFY(infoBlockWritten(rig, image));
    const qint64 start = rig.time.nowMs();
    // 8192 bytes in segments of seven need 1171 answered segments, and together these take over
    // two seconds. The success shows there is no overall limit, only one per answer.
    QCOMPARE(rig.can.writeSdo(kBootloader, kProgramData, kDataContainer, image, true, false), 1);
    QVERIFY2(rig.time.nowMs() - start > 2000, qPrintable(QString::number(rig.time.nowMs())));
}

void SdoTransferTest::uploadBeyondOneMebibyteIsRefused() {
    CanRig rig;
    sim::Module& module = rig.modules.module(kModule);
    module.setMode(sim::Mode::Bootloader);
    QVERIFY(rig.open());
    const int size = (1 << 20) + 1;
    // The returned object is not needed; the call only stores the oversize section in the module.
    objectOfSize(module, size, true);

    QByteArray data;
    qint32 length = 0;
    QCOMPARE(rig.can.readSdo(kBootloader, kProgramData, kDataContainer, data, length, false, true),
             result::kGeneralError);
    rig.time.runFor(5);
    QCOMPARE(rig.can.lastAbortCode(), SdoAbort::OutOfMemory);
    // Refused at the announcement: the abort follows the server's first answer.
    QCOMPARE(rig.framesOn(0x600 + kBootloader).size(), 2);
    QCOMPARE(rig.framesOn(0x600 + kBootloader).last().data[0], quint8(0x80));
}

void SdoTransferTest::blockDownloadAcknowledgedShortForEverIsAborted() {
    CanRig rig;
    sim::Module& module = rig.modules.module(kModule);
    module.setMode(sim::Mode::Bootloader);
    QVERIFY(rig.open());
    module.faults().shortBlockAcknowledge = true;
    const Object object = objectOfSize(module, sim::kInfoBlockSize, false);
    rig.heard.clear();

    QCOMPARE(rig.can.writeSdo(object.node, object.index, object.subIndex, object.data, false, true),
             result::kGeneralError);
    rig.time.runFor(5);

    QCOMPARE(rig.can.lastSdoOutcome(), SdoOutcome::Failed);
    QCOMPARE(rig.can.lastAbortCode(), SdoAbort::SequenceNumber);
    QVERIFY2(rig.can.lastErrorText().contains(QStringLiteral("0x05040003")),
             qPrintable(rig.can.lastErrorText()));
    // The first sub-block, 8 sent again, then the abort.
    const QList<CanFrame> acks = rig.framesOn(0x580 + object.node);
    // One acknowledgement of the first sending plus one for each resend, all short.
    QCOMPARE(std::count_if(acks.begin(), acks.end(),
                           [](const CanFrame& f) { return f.data[0] == 0xA2; }),
             1 + SdoClient::kMaxSubBlockResends);
    QCOMPARE(rig.framesOn(0x600 + object.node).last().data[0], quint8(0x80));
    // The info block of the section was not replaced.
    QVERIFY(module.section(object.subIndex).infoBlock != object.data);
}

void SdoTransferTest::blockDownloadAnsweredMidSubBlockGoesOnFromTheGap_data() {
    QTest::addColumn<int>("bitRate");
    QTest::newRow("20 kbit/s") << 20;
    QTest::newRow("50 kbit/s") << 50;
    QTest::newRow("125 kbit/s") << 125;
}

void SdoTransferTest::blockDownloadAnsweredMidSubBlockGoesOnFromTheGap() {
    // Segment 5 is lost: the module acknowledges segments 1 to 4 as soon as segment 6
    // arrives, while the rest of the first sub-block still waits in the client's queue.
    QFETCH(int, bitRate);
    CanRig rig(sim::BusKind::SBus, bitRate);
    sim::Module& module = rig.modules.module(kModule);
    module.setMode(sim::Mode::Bootloader);
    // The bit rate is given both to the simulated bus and to open, so that the client's bus-time
    // estimates match the rig.
    QVERIFY(rig.open(bitRate));
    const QByteArray image = pattern(8192);
    QVERIFY(infoBlockWritten(rig, image));
    module.faults().lostBlockSegment = 5;
    rig.heard.clear();

    const qint32 r =
        rig.can.writeSdo(kBootloader, kProgramData, kDataContainer, image, false, true);

    QVERIFY2(r == result::kSuccess, qPrintable(rig.can.lastErrorText()));
    QCOMPARE(module.section(kDataContainer).image, image);
    // The acknowledgement of segments 1 to 4 passed while the first sub-block was on the bus.
    const QList<CanFrame> answers = rig.framesOn(0x580 + kBootloader);
    // answers.at(0) is the initiate answer, so at(1) is the first acknowledgement, which takes 4
    // segments.
    QCOMPARE(answers.at(1).data[0], quint8(0xA2));
    QCOMPARE(answers.at(1).data[1], quint8(4));
    // Finds the first heard frame with the same id and data. Every frame searched for here was
    // heard, so the result is always valid.
    const auto heardAt = [&rig](const CanFrame& f) {
        return std::find_if(rig.heard.begin(), rig.heard.end(),
                            [&f](const CanRig::Heard& h) {
                                return h.frame.id == f.id && h.frame.data == f.data;
                            })
            ->atUs;
    };
    const QList<CanFrame> requests = rig.framesOn(0x600 + kBootloader);
    // Requests are the initiate frame and then segments 1 to kMaxBlockSize, so at(kMaxBlockSize)
    // is the sub-block's last segment. The acknowledgement is heard before it.
    QVERIFY(heardAt(answers.at(1)) < heardAt(requests.at(sdo::kMaxBlockSize)));
    // After the initiate and the whole first sub-block: segment 5 again, as sequence 1.
    const CanFrame resent = requests.at(1 + sdo::kMaxBlockSize);
    QCOMPARE(resent.data[0], quint8(1));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(resent.data.data()) + 1, 7),
             image.mid(4 * 7, 7));
}

void SdoTransferTest::transferWaitsForFramesQueuedBeforeIt() {
    // 40 frames at 20 kbit/s occupy the bus for about 220 ms, longer than the time-out.
    CanRig rig(sim::BusKind::SBus, 20);
    rig.modules.module(kModule).setMode(sim::Mode::Application);
    QVERIFY(rig.open(20));
    // These frames are queued ahead of the read on 0x300, which no module answers.
    for (int i = 0; i < 40; ++i)
        QCOMPARE(rig.can.sendMessage(0x300, pattern(8, i)), result::kSuccess);

    QByteArray data;
    qint32 size = 0;
    // The read succeeds only if the client starts its answer wait after the queued frames have
    // left.
    const qint32 r = rig.can.readSdo(kApplication, 0x1018, 1, data, size, true, false);

    QVERIFY2(r == result::kSuccess, qPrintable(rig.can.lastErrorText()));
    QCOMPARE(data, QByteArray("\xA5\0\0\0", 4));
}

void SdoTransferTest::abortOfModuleIsNamed() {
    CanRig rig;
    sim::Module& module = rig.modules.module(kModule);
    module.setMode(sim::Mode::Bootloader);
    QVERIFY(rig.open());
    const QByteArray image = pattern(300);
    QVERIFY(infoBlockWritten(rig, image));
    module.faults().abortOnBlock = 1;
    module.faults().abortCode = 0x06040047;

    QCOMPARE(rig.can.writeSdo(kBootloader, kProgramData, kDataContainer, image, false, true),
             result::kGeneralError);

    // Node 114 is kBootloader in decimal. The object is in lower-case hex, followed by the
    // module's code and its text from sdoAbortText.
    QCOMPARE(rig.can.lastErrorText(),
             QStringLiteral("download to node 114 object 0x1f50 sub-index 4: aborted by the node, "
                            "0x06040047 (general internal incompatibility in the device)"));
}

void SdoTransferTest::framesAboutAnEarlierTransferDoNotEndTheNext_data() {
    QTest::addColumn<Earlier>("earlier");
    QTest::addColumn<int>("bitRate");
    QTest::newRow("late answer to a read that timed out") << Earlier::lateAnswer << 125;
    QTest::newRow("late abort of a read that timed out") << Earlier::lateAbort << 125;
    // The module takes each segment still queued behind the one it failed as a request of
    // its own, and answers it.
    QTest::newRow("block download aborted in a sub-block, 20 kbit/s")
        << Earlier::abortedInSubBlock << 20;
    QTest::newRow("block download aborted in a sub-block, 125 kbit/s")
        << Earlier::abortedInSubBlock << 125;
}

void SdoTransferTest::framesAboutAnEarlierTransferDoNotEndTheNext() {
    QFETCH(Earlier, earlier);
    QFETCH(int, bitRate);
    CanRig rig(sim::BusKind::SBus, bitRate);
    sim::Module& module = rig.modules.module(kModule);
    module.setMode(sim::Mode::Bootloader);
    QVERIFY(rig.open(bitRate));
    const QByteArray image = pattern(8192);
    QVERIFY(infoBlockWritten(rig, image));
    QByteArray data;
    qint32 size = 0;
    switch (earlier) {
    case Earlier::lateAnswer:
    case Earlier::lateAbort:
        // Answers come 250 ms late, more than the 200 ms wait, so the read times out and its
        // answer or abort arrives during the next transfer.
        module.faults().slowAnswerUs = 250'000;
        QCOMPARE(rig.can.readSdo(kBootloader, earlier == Earlier::lateAnswer ? 0x1018 : 0x2FFF, 1,
                                 data, size, true, false),
                 result::kGeneralError);
        QCOMPARE(rig.can.lastSdoOutcome(), SdoOutcome::TimedOut);
        module.faults().slowAnswerUs = 0;
        break;
    case Earlier::abortedInSubBlock:
        // The module fails at segment 5 and ends the download with a Hardware abort while more
        // segments are still queued.
        module.faults().failingBlockSegment = 5;
        QCOMPARE(rig.can.writeSdo(kBootloader, kProgramData, kDataContainer, image, false, true),
                 result::kGeneralError);
        QCOMPARE(rig.can.lastAbortCode(), SdoAbort::Hardware);
        module.faults().failingBlockSegment = 0;
        break;
    }

    // At once, transfers of other objects: each ends with its own answer.
    qint32 r = rig.can.writeSdo(kBootloader, 0x1017, 0, QByteArray("\xE8\x03", 2), true, false);
    QVERIFY2(r == result::kSuccess, qPrintable(rig.can.lastErrorText()));
    r = rig.can.readSdo(kBootloader, 0x1017, 0, data, size, true, false);
    QVERIFY2(r == result::kSuccess, qPrintable(rig.can.lastErrorText()));
    QCOMPARE(data, QByteArray("\xE8\x03", 2));
    r = rig.can.readSdo(kBootloader, kInfoBlock, kDataContainer, data, size, true, false);
    QVERIFY2(r == result::kSuccess, qPrintable(rig.can.lastErrorText()));
    QCOMPARE(data, infoBlockFor(image));
}

void SdoTransferTest::frameOfOtherNodeDuringTransferGoesToQueue() {
    CanRig rig;
    rig.modules.module(kModule).setMode(sim::Mode::Bootloader);
    QVERIFY(rig.open());
    // Module 3 starts in the application during the download, so its frames arrive while the SDO
    // transfer runs.
    rig.modules.module(3).setMode(sim::Mode::Application); // boot-up, then a beat a second
    const QByteArray image = pattern(8192);
    QVERIFY(infoBlockWritten(rig, image));
    QCOMPARE(rig.can.writeSdo(kBootloader, kProgramData, kDataContainer, image, true, false), 1);

    QList<int> module3;
    qint32 cobId = 0, waiting = 0;
    QByteArray data;
    // Drains the receive queue. Every frame must be at 0x700 or above, so no SDO answer leaked
    // into it.
    while (rig.can.readMessage(cobId, data, waiting) == result::kSuccess) {
        QVERIFY2(cobId >= 0x700, qPrintable(QString::number(cobId, 16)));
        // 0x723 is 0x700 plus 0x23, module 3's application node by the S-Bus rule in
        // kApplication's comment.
        if (cobId == 0x723)
            module3 << quint8(data.at(0));
    }
    // Boot-up and two heartbeats of module 3 in the two seconds, and no SDO answer.
    QCOMPARE(module3, (QList<int>{0, 5, 5}));
}

QTEST_GUILESS_MAIN(SdoTransferTest)
#include "sdo_transfer_test.moc"
