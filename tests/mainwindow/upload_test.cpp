// "Upload From Spare" of the PXU type's full loader against the simulated spare module: the
// sections into S-record files, CRC checks, the result file's question, the refusals and
// the answers that end an upload.
#include "core/new_file.h"
#include "core/srecord_file.h"
#include "download_rig.h"
#include "sim/checksums.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <cerrno>
#include <optional>

using namespace pxu;
using namespace pxu::test;

namespace {

// Logged only when no section of the upload failed, as crcMismatch and earlierFailedSectionEndsRed
// show. Tests check for its presence to tell a full success from an upload with a failed section,
// so the spaces around the words must match the log exactly.
const QString kUploadFinished = QStringLiteral("   Upload finished ");

// A section's info block claiming another code checksum than the code has.
QByteArray withChecksum(const QByteArray& block, quint32 checksum) {
    // Writes the big-endian word at offset 36 of a copy and then reseals the block, so the block
    // is still accepted while the code checksum it claims is wrong. crcMismatch expects exactly
    // this claimed value after "Infoblock:" in its log line.
    QByteArray changed = block;
    sim::writeBe32(changed, 36, checksum);
    sim::sealInfoBlock(changed);
    return changed;
}

// Follows the same pattern for the code start at offset 28 and the code length at offset 32, both
// big-endian. Resealing keeps the block itself acceptable, so these two values alone decide
// whether the upload is refused or runs short or long.
QByteArray withStartAndLength(const QByteArray& block, quint32 start, quint32 length) {
    QByteArray changed = block;
    sim::writeBe32(changed, 28, start);
    sim::writeBe32(changed, 32, length);
    sim::sealInfoBlock(changed);
    return changed;
}

// The full loader with the spare and two cylinders (or up to lastModule).
struct UploadRig {
    // Builds the loader for the named type on the chosen bus, with modules 0 to lastModule on it.
    // Module 0 is the spare, which spare() returns.
    explicit UploadRig(sim::BusKind kind = sim::BusKind::SBus, int lastModule = 2)
        : r(kind, QStringLiteral("PXU"), lastModule) {
        r.forceFpga(false);
        r.window.g_checkFileExist(g_moduleType, true);
    }
    // Connects and then empties the message list, so each test's log() starts with the upload's
    // own first line. It returns false when the connection fails, which lets QVERIFY stop the
    // test.
    bool start() {
        if (!r.connect(r.rig.modules.kind() == sim::BusKind::MBus ? 0 : 2))
            return false;
        r.window.messages().clear();
        return true;
    }
    sim::Module& spare() { return r.rig.modules.module(0); }
    // Result files land in the workspace's Upload folder, for example "Upload/PXU_DATA.S19".
    QString uploaded(const QString& name) const { return r.workspace.path("Upload/" + name); }
    // The file's image and start address; empty when it cannot be read.
    static QPair<QByteArray, qint32> read(const QString& file) {
        QByteArray image;
        qint32 start = -1;
        g_sRecToBin(file, image, start);
        return {image, start};
    }
    // Returns the mode of each module from 0 to last, in module order, so a whole bus can be
    // compared at once.
    QList<sim::Mode> modes(int last) {
        QList<sim::Mode> out;
        for (int m = 0; m <= last; ++m)
            out << r.rig.modules.module(m).mode();
        return out;
    }
    // The SDO uploads the tool asked the spare's bootloader for: index and sub-index.
    QList<QPair<int, int>> reads(quint8 node) const {
        // Scans every frame the rig has heard since it was built, not just one test step, so
        // callers count matches over the whole run.
        QList<QPair<int, int>> out;
        for (const BusRig::Heard& h : r.rig.heard) {
            const can::CanFrame& f = h.frame;
            // Uses CANopen's command byte. 0x40 under the mask 0xE0 is an initiate upload request,
            // and 0xA0 under the mask 0xE3 is a block upload initiate. Segment requests are left
            // out, so each read counts once however many segments follow.
            const bool initiate = (f.data[0] & 0xE0) == 0x40 || (f.data[0] & 0xE3) == 0xA0;
            // Requests go to COB-ID 0x600 plus the node. The index sits little-endian in bytes 1
            // and 2 and the sub-index in byte 3, so the bytes 50 1F 04 give (0x1F50, 4).
            if (f.id == 0x600u + node && initiate)
                out << qMakePair(int(f.data[1] | f.data[2] << 8), int(f.data[3]));
        }
        return out;
    }

    DownloadRig r;
};

} // namespace

class UploadTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before and cleanup after each test function and each data row, so no
    // program state carries over from one test to the next.
    void init() { resetProgramState(); }
    void cleanup() { resetProgramState(); }
    void applicationAndDataContainerBecomeS28Files();
    void crcMismatch_data();
    void crcMismatch();
    void earlierFailedSectionEndsRed();
    void existingFileAnsweredCancelIsNeitherReadNorWritten_data();
    void existingFileAnsweredCancelIsNeitherReadNorWritten();
    void fullDiskKeepsTheEarlierFileAndIsToldInOneBox();
    void implausibleInfoBlockIsRefused_data();
    void implausibleInfoBlockIsRefused();
    void wrongAmountOfDataFails_data();
    void wrongAmountOfDataFails();
    void emptySectionBecomesAnEmptyFile();
    void abortFailsEveryRemainingSection();
    void noSectionOrNoSpareChangesNothing();
    void spareInBootloaderOnTheMBusAsksFirst_data();
    void spareInBootloaderOnTheMBusAsksFirst();
    void mBusCylindersGetTheirApplicationBackThroughTheSpare();
    void failedBootloaderStartGivesTheSwitchedModulesTheirApplicationBack();
};

void UploadTest::applicationAndDataContainerBecomeS28Files() {
    // Default rig: S-Bus, the spare plus modules 1 and 2, with both the application and the data
    // container ticked below.
    UploadRig u;
    QVERIFY(u.start());
    u.r.tickSection(sectionBoxAppl);
    u.r.tickSection(sectionBoxDC);
    // Taken after setup, so the elapsed-time check below measures the upload alone.
    const qint64 startMs = u.r.rig.time.nowMs();

    u.r.window.mnuUploadFromSpare_Click();

    // On the simulated spare, section 6 is the application and section 4 the data container. Each
    // file must read back to the exact stored image and to the start address of its section.
    const auto application = u.read(u.uploaded("PXU_APPL.S19"));
    QCOMPARE(application.first, u.spare().section(6).image);
    QCOMPARE(application.second, 0x30000);
    const auto container = u.read(u.uploaded("PXU_DATA.S19"));
    QCOMPARE(container.first, u.spare().section(4).image);
    QCOMPARE(container.second, 0xC0000);
    QFile file(u.uploaded("PXU_DATA.S19"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // S2 lines carry 24-bit addresses, and an S8 line ends an S-record file with a 24-bit start
    // address. The leading newline shows that neither is the file's first line.
    QVERIFY(text.contains("\nS2") && text.contains("\nS8"));

    const QStringList log = u.r.log();
    // The bootloader is started on every module, not only the spare, before any section is
    // uploaded. After the sections, the application is started again.
    QCOMPARE(log.mid(0, 6),
             (QStringList{"Starting Upload of Data from Spare Module",
                          "   Starting bootloader on all modules.", "   Start bootloader",
                          "      PXU 0: ok", "      PXU 1: ok", "      PXU 2: ok"}));
    QCOMPARE(log.mid(6, 4), (QStringList{"    Uploading Application", "    Uploading DataCont.",
                                         kUploadFinished, "   Start application"}));
    // A line of 82 dashes closes each operation's log.
    QVERIFY(log.last().startsWith(QString(82, u'-')));
    QVERIFY(u.r.window.row(0).lampVisible);
    // Row 0 is the spare. Its lamp is shown and its status is good because every section
    // succeeded.
    QVERIFY(u.r.window.g_downloadStatusOk(0));
    for (int m = 0; m <= 2; ++m)
        QCOMPARE(u.r.rig.modules.module(m).mode(), sim::Mode::Application);
    QCOMPARE(u.r.window.selection().program(0).value, int(ticked));
    QCOMPARE(u.r.window.selection().program(1).value, int(unticked));
    // Every box of the array costs its 2 s, ticked or not.
    QVERIFY(u.r.rig.time.nowMs() - startMs >= 5 * 2000);
    // The lock leaves operation mode and the upload menu is enabled again, so a second upload
    // could follow.
    QVERIFY(!u.r.window.lock().operationMode());
    QVERIFY(u.r.window.lock().enabled(Control::mnuUploadFromSpare));
}

void UploadTest::crcMismatch_data() {
    // There are three rows. A bad data container is either kept by "Yes" or discarded by "No". A
    // bad application gets no second question and is always dropped.
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("data container kept") << int(sectionBoxDC) << int(WindowAnswer::Yes) << true;
    QTest::newRow("data container discarded")
        << int(sectionBoxDC) << int(WindowAnswer::No) << false;
    QTest::newRow("application") << int(sectionBoxAppl) << int(WindowAnswer::None) << false;
}

void UploadTest::crcMismatch() {
    QFETCH(int, box);
    QFETCH(int, answer);
    QFETCH(bool, kept);
    UploadRig u;
    // Maps the ticked box to the spare's section: the data container lives in section 4, the
    // application in section 6.
    const int section = box == sectionBoxDC ? 4 : 6;
    const sim::StoredSection stored = u.spare().section(section);
    // 0x8000ABCD differs from the image's real CRC, so the check after the upload must fail. The
    // untouched copy in stored is used for the comparisons below.
    u.spare().setSection(section, withChecksum(stored.infoBlock, 0x8000ABCD), stored.image);
    QVERIFY(u.start());
    u.r.tickSection(box);
    u.r.rig.dialogs.answerWindow(WindowAnswer::Yes); // the bootloader start's question
    // Only the data container rows queue a second answer, for the CRC warning. The application row
    // queues none because that warning never comes for it.
    if (answer != int(WindowAnswer::None))
        u.r.rig.dialogs.answerWindow(WindowAnswer(answer));
    const QString name = box == sectionBoxDC ? "PXU_DATA.S19" : "PXU_APPL.S19";
    const QString caption = box == sectionBoxDC ? "DataCont." : "Application";

    u.r.window.mnuUploadFromSpare_Click();

    const QStringList log = u.r.log();
    // The uploaded CRC is printed as upper-case hex without leading zeros, as QString::number
    // gives it, next to the claimed value. A CRC of 0x0012ABCD, for example, would appear as
    // 12ABCD.
    const QString crcLine =
        QStringLiteral("Upload CRC check failed.  Uploaded: %1 Infoblock: 8000ABCD")
            .arg(QString::number(sim::crc32(stored.image), 16).toUpper());
    QVERIFY2(log.contains(crcLine), qPrintable(log.join(u'\n')));
    // The start of the bootloader asks first, in every case.
    const QList<MessageWindowRequest>& windows = u.r.rig.dialogs.windows();
    QCOMPARE(windows.size(), box == sectionBoxDC ? 2 : 1);
    if (box == sectionBoxDC) {
        QCOMPARE(windows.last().title, QStringLiteral("Upload CRC Warning"));
        QCOMPARE(windows.last().yesCaption, QStringLiteral("Keep Data"));
        QCOMPARE(windows.last().noCaption, QStringLiteral("Discard Data"));
        QVERIFY(windows.last().text.startsWith(
            QStringLiteral("The CRC check of the uploaded Data Container has failed. ")));
    }
    // kept follows the answer. "Keep Data" leaves the file, a good status and the finish line.
    // "Discard Data" and a bad application leave no file, a bad status and the failure line
    // instead.
    QCOMPARE(QFile::exists(u.uploaded(name)), kept);
    if (kept)
        QCOMPARE(u.read(u.uploaded(name)).first, stored.image);
    QCOMPARE(u.r.window.g_downloadStatusOk(0), kept);
    QVERIFY(u.r.window.row(0).lampVisible);
    QCOMPARE(log.contains(kUploadFinished), kept);
    QCOMPARE(log.contains("   Upload of " + caption + " has failed "), !kept);
}

void UploadTest::earlierFailedSectionEndsRed() {
    UploadRig u;
    const sim::StoredSection application = u.spare().section(6);
    // A claimed checksum of 1 makes the application fail its CRC check, while the data container
    // after it uploads normally.
    u.spare().setSection(6, withChecksum(application.infoBlock, 1), application.image);
    QVERIFY(u.start());
    u.r.tickSection(sectionBoxAppl);
    u.r.tickSection(sectionBoxDC);

    u.r.window.mnuUploadFromSpare_Click();

    const QStringList log = u.r.log();
    QVERIFY(log.contains(QStringLiteral("   Upload of Application has failed ")));
    // The later section is still written, but one failed section is enough to keep the finish line
    // out of the log and the status bad.
    QVERIFY(QFile::exists(u.uploaded("PXU_DATA.S19")));
    QVERIFY(!QFile::exists(u.uploaded("PXU_APPL.S19")));
    QVERIFY(!log.contains(kUploadFinished));
    QVERIFY(u.r.window.row(0).lampVisible);
    QVERIFY(!u.r.window.g_downloadStatusOk(0));
}

void UploadTest::existingFileAnsweredCancelIsNeitherReadNorWritten_data() {
    QTest::addColumn<bool>("alsoApplication");
    QTest::newRow("beside another section") << true;
    QTest::newRow("the only section") << false;
}

void UploadTest::existingFileAnsweredCancelIsNeitherReadNorWritten() {
    QFETCH(bool, alsoApplication);
    UploadRig u;
    // writeFile returns the full path of the file it wrote, and the replace question quotes that
    // path.
    const QString old = u.r.workspace.writeFile("Upload/PXU_DATA.S19", "old\n");
    QVERIFY(u.start());
    u.r.tickSection(sectionBoxDC);
    if (alsoApplication)
        u.r.tickSection(sectionBoxAppl);
    // Cancel is the answer to the box asking whether to replace the existing file.
    u.r.rig.dialogs.answer(BoxAnswer::Cancel);
    // The question comes first, while every module still runs its application. The modes
    // are taken at the first box, whether or not the bootloader start's question came before.
    std::optional<QList<sim::Mode>> modesAtQuestion;
    for (int i = 0; i < 2; ++i) {
        u.r.rig.dialogs.whileShown([&] {
            // The optional keeps only the first capture, made while exactly one box is shown.
            if (!modesAtQuestion && u.r.rig.dialogs.shown().size() == 1)
                modesAtQuestion = u.modes(2);
        });
    }
    // Marks where the bus traffic stood before the click, so toolFrames(from) below holds only
    // what the upload sent.
    const qsizetype from = u.r.rig.heard.size();
    const qint64 startMs = u.r.rig.time.nowMs();

    u.r.window.mnuUploadFromSpare_Click();

    QCOMPARE(u.r.rig.dialogs.texts(),
             QStringList{"The result file \r" + old + "\r already exists. Replace it?"});
    QCOMPARE(modesAtQuestion, std::optional(QList<sim::Mode>(3, sim::Mode::Application)));
    // Neither index is ever asked of node 0x70, so nothing of the cancelled section was read from
    // the spare.
    QVERIFY(!u.reads(0x70).contains(qMakePair(0x5FFE, 4)));
    QVERIFY(!u.reads(0x70).contains(qMakePair(0x1F50, 4)));
    QFile file(old);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old\n"));
    const QStringList log = u.r.log();
    QVERIFY(!log.contains(QStringLiteral("    Uploading DataCont.")));
    QCOMPARE(u.modes(2), QList<sim::Mode>(3, sim::Mode::Application));
    QVERIFY(u.r.window.lock().enabled(Control::mnuUploadFromSpare));
    // With the application also ticked, the upload goes on without the cancelled section and still
    // spends 2 s on each of the five boxes.
    if (alsoApplication) {
        QCOMPARE(u.read(u.uploaded("PXU_APPL.S19")).first, u.spare().section(6).image);
        QVERIFY(log.contains(kUploadFinished));
        QVERIFY(u.r.rig.time.nowMs() - startMs >= 5 * 2000);
        return;
    }
    // Nothing left to upload: no module is taken out of its application.
    QCOMPARE(log.mid(0, 2), (QStringList{"Starting Upload of Data from Spare Module",
                                         "  Upload cancelled: every result file is kept."}));
    QVERIFY(log.last().startsWith(QString(82, u'-')));
    // No frame at all went out, so the bus and every module were left alone.
    QVERIFY(u.r.toolFrames(from).isEmpty());
    QVERIFY(u.r.rig.dialogs.windows().isEmpty());
}

void UploadTest::fullDiskKeepsTheEarlierFileAndIsToldInOneBox() {
    // Counts the runs in which the injected error actually hit a write.
    int failures = 0;
    // Each run fails the write numbered step with ENOSPC, starting from the first write. The loop
    // stops at the first run whose writes all come before that number. The bound of 20 steps turns
    // an endless loop into a failed test.
    for (int step = 0;; ++step) {
        QVERIFY2(step < 20, "the upload never writes its file whole");
        UploadRig u;
        const QString old = u.r.workspace.writeFile("Upload/PXU_DATA.S19", "old\n");
        QVERIFY(u.start());
        u.r.tickSection(sectionBoxDC);
        u.r.rig.dialogs.answer(BoxAnswer::Ok); // the earlier file is replaced
        injectWriteFailure(step, ENOSPC);
        u.r.window.mnuUploadFromSpare_Click();
        // Records whether the write numbered step was reached in this run. The injection is
        // cleared right after, so it cannot reach the next rig.
        const bool failed = injectedWriteFailureCame();
        clearInjectedWriteFailure();
        // The first text is the replace question answered Ok above, so any further texts are error
        // boxes.
        const QStringList boxes = u.r.rig.dialogs.texts().mid(1);
        if (!failed) {
            QCOMPARE(boxes, QStringList());
            // A run without a failure shows that the earlier file was replaced by the spare's data
            // container image.
            QCOMPARE(u.read(old).first, u.spare().section(4).image);
            break;
        }
        ++failures;
        const QString told = old + QStringLiteral(" cannot be written: the disk is full.");
        // Exactly one box names the file and the full disk, and the log carries the same text
        // indented by two spaces.
        QCOMPARE(boxes, QStringList{told});
        QVERIFY(u.r.log().contains(QStringLiteral("  ") + told));
        QFile file(old);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old\n"));
        // Only the result file stays in the folder: whichever write failed, no partly written file
        // is left beside it.
        QCOMPARE(QDir(u.r.workspace.path("Upload")).entryList(QDir::Files),
                 QStringList{"PXU_DATA.S19"});
    }
    // Without a single failing run, the loop would have proved nothing about a full disk.
    QVERIFY(failures > 0);
}

void UploadTest::implausibleInfoBlockIsRefused_data() {
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<QString>("line");
    // All ones as start and length, as an erased block would read. The length is printed as a
    // signed number, so 0xFFFFFFFF shows as -1.
    QTest::newRow("erased block") << 0xFFFFFFFFu << 0xFFFFFFFFu
                                  << "Upload refused: invalid info block (Code Start 0xFFFFFFFF, "
                                     "Code Length -1).";
    // 0x80000000 has its top bit set, so read as signed it is -2147483648 and counts as negative.
    QTest::newRow("negative length") << 0xC0000u << 0x80000000u
                                     << "Upload refused: invalid info block (Code Start 0xC0000, "
                                        "Code Length -2147483648).";
    // S2 records hold 24-bit addresses, up to 0xFFFFFF. A start of 0xFFF000 plus 0x2000 bytes
    // reaches 0x1001000, which is past that range.
    QTest::newRow("beyond the S2 address range")
        << 0xFFF000u << 0x2000u
        << "Upload refused: invalid info block (Code Start 0xFFF000, Code Length 8192).";
}

void UploadTest::implausibleInfoBlockIsRefused() {
    QFETCH(quint32, start);
    QFETCH(quint32, length);
    QFETCH(QString, line);
    UploadRig u;
    const sim::StoredSection stored = u.spare().section(4);
    u.spare().setSection(4, withStartAndLength(stored.infoBlock, start, length), stored.image);
    QVERIFY(u.start());
    u.r.tickSection(sectionBoxDC);

    u.r.window.mnuUploadFromSpare_Click();

    const QStringList log = u.r.log();
    const qsizetype at = log.indexOf(line);
    // Requires more than finding the line: it must come after the operation's first line.
    QVERIFY2(at > 0, qPrintable(log.join(u'\n')));
    // The section's failure line follows the refusal directly.
    QCOMPARE(log.at(at + 1), QStringLiteral("   Upload of DataCont. has failed "));
    // The refusal comes before any data is requested from the spare.
    QVERIFY(!u.reads(0x70).contains(qMakePair(0x1F50, 4)));
    QVERIFY(!QFile::exists(u.uploaded("PXU_DATA.S19")));
    QVERIFY(!u.r.window.g_downloadStatusOk(0));
}

void UploadTest::wrongAmountOfDataFails_data() {
    QTest::addColumn<int>("imageBytes");
    QTest::addColumn<int>("claimedBytes");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("boxes");
    // Nothing stands behind an info block that claims 100 bytes. Only the log line reports this,
    // and no box is shown.
    QTest::newRow("no data at all")
        << 0 << 100 << "Upload failed: the module sent no more data." << QStringList{};
    // 12000 bytes against a claimed 10000 ends in a box and the section's failure line.
    QTest::newRow("more than the info block says")
        << 12000 << 10000 << "   Upload of DataCont. has failed "
        << QStringList{"Length of uploaded data is higher than specified in infoBlock"};
}

void UploadTest::wrongAmountOfDataFails() {
    QFETCH(int, imageBytes);
    QFETCH(int, claimedBytes);
    QFETCH(QString, line);
    QFETCH(QStringList, boxes);
    UploadRig u;
    const QByteArray image = newImage(imageBytes, 16);
    // makeInfoBlock builds a block that matches the image, and then only the claimed length is
    // changed; the start 0xC0000 stays as made.
    const QByteArray block =
        withStartAndLength(sim::makeInfoBlock(4, {"DC_V0001", 1, "Jan 05 2026", 0xC0000}, image),
                           0xC0000, quint32(claimedBytes));
    u.spare().setSection(4, block, image);
    QVERIFY(u.start());
    u.r.tickSection(sectionBoxDC);

    u.r.window.mnuUploadFromSpare_Click();

    const QStringList log = u.r.log();
    QVERIFY2(log.contains(line), qPrintable(log.join(u'\n')));
    QVERIFY(log.contains(QStringLiteral("   Upload of DataCont. has failed ")));
    QCOMPARE(u.r.rig.dialogs.texts(), boxes);
    // Neither row writes a result file.
    QVERIFY(!QFile::exists(u.uploaded("PXU_DATA.S19")));
    // The loop ended at the first wrong answer: one read of data more than the image has.
    QVERIFY(u.reads(0x70).count(qMakePair(0x1F50, 4)) <= 2);
}

void UploadTest::emptySectionBecomesAnEmptyFile() {
    UploadRig u;
    // An info block for an empty image, with an empty image behind it.
    u.spare().setSection(4, sim::makeInfoBlock(4, {"DC_V0001", 1, "Jan 05 2026", 0xC0000}, {}), {});
    QVERIFY(u.start());
    u.r.tickSection(sectionBoxDC);

    u.r.window.mnuUploadFromSpare_Click();

    const QStringList log = u.r.log();
    QVERIFY2(log.contains(kUploadFinished), qPrintable(log.join(u'\n')));
    QFile file(u.uploaded("PXU_DATA.S19"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds no data record and begins with its S8 end line, and no box complains about
    // the empty section.
    QVERIFY(file.readAll().startsWith("S8"));
    QVERIFY(u.r.rig.dialogs.texts().isEmpty());
    QVERIFY(u.r.window.g_downloadStatusOk(0));
}

void UploadTest::abortFailsEveryRemainingSection() {
    UploadRig u;
    QVERIFY(u.start());
    u.r.tickSection(sectionBoxAppl);
    u.r.tickSection(sectionBoxDC);
    // Abort while the application's first data block comes in.
    bool pressed = false;
    // The hook sees every frame on the bus. The first frame to 0x670 whose index bytes are 0x50
    // and 0x1F presses Abort, once, while the application's upload is under way.
    u.r.rig.bus.attach([&](const can::CanFrame& f) {
        if (!pressed && f.id == 0x670 && f.data[1] == 0x50 && f.data[2] == 0x1F) {
            pressed = true;
            u.r.window.cmdAbort_Click();
        }
    });

    u.r.window.mnuUploadFromSpare_Click();

    QVERIFY(pressed);
    const QStringList log = u.r.log();
    QVERIFY(log.contains(QStringLiteral("   Upload of Application has failed ")));
    QVERIFY(log.contains(QStringLiteral("   Upload of DataCont. has failed ")));
    // Abort ends the loop after that single request. The data container, not yet begun, fails as
    // well without any request of its own.
    QCOMPARE(u.reads(0x70).count(qMakePair(0x1F50, 4)), 1);
    QVERIFY(!u.r.window.g_downloadStatusOk(0));
    // The abort request is cleared once the upload has ended.
    QVERIFY(!u.r.window.g_abortRequested());
}

void UploadTest::noSectionOrNoSpareChangesNothing() {
    UploadRig u;
    // The result is not checked, because the spare is switched off right after.
    u.r.connect(2);
    u.spare().setMode(sim::Mode::Off);
    // Waits up to 5000 ms of rig time until the grid shows the spare's program cell as disabled.
    QVERIFY(
        u.r.rig.time.runUntil([&] { return !u.r.window.selection().program(0).enabled; }, 5000));
    u.r.window.messages().clear();
    const qsizetype from = u.r.rig.heard.size();

    // With nothing ticked, this refusal comes before the connection check.
    u.r.window.mnuUploadFromSpare_Click();
    QCOMPARE(u.r.log().mid(0, 2),
             (QStringList{"Starting Upload of Data from Spare Module", "  no section selected!"}));

    u.r.tickSection(sectionBoxDC);
    u.r.window.messages().clear();
    // Once a section is ticked, the upload reaches the next check. It finds the spare missing and
    // shows user message 2 in a box.
    u.r.window.mnuUploadFromSpare_Click();
    QCOMPARE(u.r.log().mid(0, 2), (QStringList{"Starting Upload of Data from Spare Module",
                                               "  Error: Spare Module is not Connected."}));
    QCOMPARE(u.r.rig.dialogs.texts(), QStringList{g_getUserMessage(2)});
    QVERIFY(u.r.log().last().startsWith(QString(82, u'-')));
    // Neither refusal sent a frame, and the menu entry stays enabled.
    QVERIFY(u.r.toolFrames(from).isEmpty());
    QVERIFY(u.r.window.lock().enabled(Control::mnuUploadFromSpare));
}

void UploadTest::spareInBootloaderOnTheMBusAsksFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void UploadTest::spareInBootloaderOnTheMBusAsksFirst() {
    QFETCH(bool, yes);
    UploadRig u(sim::BusKind::MBus);
    // On the M-Bus, the spare already sits in its bootloader before the click.
    u.spare().setMode(sim::Mode::Bootloader);
    QVERIFY(u.start());
    u.r.tickSection(sectionBoxDC);
    u.r.rig.dialogs.answerWindow(yes ? WindowAnswer::Yes : WindowAnswer::No);

    u.r.window.mnuUploadFromSpare_Click();

    // The first window is this warning about other modules, asked before anything else on this
    // path.
    QCOMPARE(u.r.rig.dialogs.windows().first().text,
             QStringLiteral("Upload of data is only possible, if no other modules are connected "
                            "via S-Bus.Otherwise the upload will interfere with the autodownload "
                            "function. Would you like to continue the upload?"));
    const QStringList log = u.r.log();
    // The bootloader is not started on all modules here, whatever the answer.
    QVERIFY(!log.contains(QStringLiteral("   Starting bootloader on all modules.")));
    if (!yes) {
        QCOMPARE(log.mid(0, 2), (QStringList{"Starting Upload of Data from Spare Module",
                                             "  M-Bus upload cancelled."}));
        // "No" leaves the spare in its bootloader, while "Yes" uploads and then starts the spare's
        // application.
        QCOMPARE(u.spare().mode(), sim::Mode::Bootloader);
        return;
    }
    QCOMPARE(u.read(u.uploaded("PXU_DATA.S19")).first, u.spare().section(4).image);
    QVERIFY(log.contains(kUploadFinished));
    QCOMPARE(u.spare().mode(), sim::Mode::Application);
}

void UploadTest::mBusCylindersGetTheirApplicationBackThroughTheSpare() {
    // M-Bus rig with the spare and six cylinders, modules 1 to 6.
    UploadRig u(sim::BusKind::MBus, 6);
    QVERIFY(u.r.connect(6));
    u.r.window.messages().clear();
    u.r.tickSection(sectionBoxDC);

    u.r.window.mnuUploadFromSpare_Click();

    const QStringList log = u.r.log();
    QVERIFY2(log.contains(kUploadFinished), qPrintable(log.join(u'\n')));
    QCOMPARE(u.read(u.uploaded("PXU_DATA.S19")).first, u.spare().section(4).image);
    // The commands the spare was given: the cylinders to their bootloader, its own start
    // (no cylinder), then the cylinders' start through its application.
    QList<QPair<int, int>> commands;
    for (const auto& written : u.r.rig.service.writtenSymbols()) {
        // Only the spare's writes of its module state symbol count. Each value is split into its
        // low and high 16 bits, with the low half listed first.
        if (written.module == 0 && written.id == u.r.spare->ids().moduleStateRw)
            commands << qMakePair(int(written.value & 0xFFFF), int(written.value >> 16));
    }
    QCOMPARE(commands, (QList<QPair<int, int>>{{0x7E, 0x0001}, {0, 0x0002}, {0x7E, 0x0002}}));
    QCOMPARE(u.modes(6), QList<sim::Mode>(7, sim::Mode::Application));
    // The grid shows it: "BL" unticked, the application ticked.
    const Selection& grid = u.r.window.selection();
    // Polls the grid for up to 1000 ms of rig time, so the check waits until the grid shows every
    // module back in its application.
    QVERIFY(u.r.rig.time.runUntil(
        [&] {
            for (int m = 0; m <= 6; ++m) {
                if (grid.applicationRunning(m) != ticked || grid.bootLoaderRunning(m) != unticked)
                    return false;
            }
            return true;
        },
        1000));
    // The last start line is the one after the upload. Each of the six cylinders reports ok after
    // it, and the spare is not listed.
    const qsizetype started = log.lastIndexOf(QStringLiteral("   Start application"));
    QCOMPARE(log.mid(started + 1, 6),
             (QStringList{"      PXU 1: ok", "      PXU 2: ok", "      PXU 3: ok",
                          "      PXU 4: ok", "      PXU 5: ok", "      PXU 6: ok"}));
    QVERIFY(log.last().startsWith(QString(82, u'-')));
    QVERIFY(!u.r.window.lock().operationMode());
}

void UploadTest::failedBootloaderStartGivesTheSwitchedModulesTheirApplicationBack() {
    UploadRig u;
    QVERIFY(u.start());
    u.r.tickSection(sectionBoxDC);
    // Module 1 falls silent: the bootloader start ends there, after modules 0 and 2 left
    // their application.
    u.r.rig.modules.module(1).faults().silent = true;

    u.r.window.mnuUploadFromSpare_Click();

    const QStringList log = u.r.log();
    const qsizetype failed =
        log.indexOf(QStringLiteral("  Upload failed: Could not start Bootloader"));
    QVERIFY2(failed > 0, qPrintable(log.join(u'\n')));
    // Module 1, not heard since it was told to switch, is named as left in its bootloader.
    QCOMPARE(log.mid(failed + 1), (QStringList{"   Start application", "      PXU 0: ok",
                                               "      PXU 2: ok", leftInBootloaderLine("PXU 1")}));
    // Modules 0 and 2 are back in their application, although no section was uploaded.
    QCOMPARE(u.r.rig.modules.module(0).mode(), sim::Mode::Application);
    QCOMPARE(u.r.rig.modules.module(2).mode(), sim::Mode::Application);
    QVERIFY(!QFile::exists(u.uploaded("PXU_DATA.S19")));
    QVERIFY(!u.r.window.g_downloadStatusOk(0));
    QVERIFY(!u.r.window.lock().operationMode());
}

// QTEST_MAIN creates the Qt application object and runs each private slot as a test.
QTEST_MAIN(UploadTest)
#include "upload_test.moc"
