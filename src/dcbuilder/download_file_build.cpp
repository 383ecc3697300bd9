/*
 * Builds the download S-record file from a data-container database in a fixed order. First, one
 * database job stores the alarm-list indexes and the parameter-group CRCs. Next, a software-check
 * table sets the application and FPGA load files beside the IMO group's CRC and length. Then
 * buildBinFileParts assembles the image, and writeDownloadFile turns it into S28 records named
 * after the image's path. Each step adds its lines and returns false on failure; buildDownloadFile
 * then adds kCannotBeBuilt. A write failure is also passed out through unwritable when the caller
 * supplies it.
 */
#include "download_file_build.h"

#include "build_bin_file.h"
#include "core/byte_conversions.h"
#include "core/file_names.h"
#include "core/globals.h"
#include "core/sprintf.h"
#include "core/srecord_file.h"
#include "core/vb_val.h"
#include "dcdatabase/alarm_list_indexes.h"
#include "dcdatabase/dc_job.h"
#include "group_crc.h"
#include "platform/crc/crc.h"

#include <QFile>

namespace pxu::dc {

namespace {

// Length and CRC of a load file of the software check; nothing when it cannot be read.
struct LoadFileCheck {
    // Kept as text so that an unreadable file can show "-" and "----" in the table's columns.
    QString length;
    QString crc;
    // Lines printed under the table; empty when the file was read.
    QStringList problem;
};

// The four hexadecimal digits after "0x".
QString hex4(qint32 value) {
    return g_toHex(value).mid(2);
}

QString column6(const QString& text) {
    // Pads on the left to six characters and keeps the rightmost six: "123" becomes "   123", and
    // "1234567" becomes "234567".
    return text.rightJustified(6, u' ').right(6);
}

LoadFileCheck checkLoadFile(const QString& folder, const QString& name) {
    // The name is matched ignoring case, and the file's actual spelling is used from here on.
    const QString found = existingIgnoringCase(folder, name);
    if (found.isEmpty())
        return {QStringLiteral("-"),
                QStringLiteral("----"),
                {sprintf(QStringLiteral("      {*} not found -> length and CRC unknown!"), name)}};
    QByteArray bytes;
    qint32 start = 0;
    if (QString why; !g_sRecToBin(g_fullName(folder, found), bytes, start, &why))
        return {
            QStringLiteral("-"),
            QStringLiteral("----"),
            {sprintf(QStringLiteral("      {*} cannot be read -> length and CRC unknown!"), found),
             QStringLiteral("         ") + why}};
    // The length is the converted data's byte count, and the CRC is computed over all of it with
    // seed 0.
    return {QString::number(bytes.size()),
            hex4(CrcCalculation(bytes.constData(), qint32(bytes.size()), 0)),
            {}};
}

// The alarm-list index step and the parameter-group CRCs both change the version built:
// one job, so that it holds both or, when the build fails or is killed, neither.
bool storeIndexesAndCrcs(const QString& database, MessageSink& sink, qint32& imoCrc,
                         qint32& imoLength, std::optional<FileWriteFailure>* unwritable) {
    // unwritable is handed to the job run. A failure text from the run is added as one indented
    // line.
    const auto failure = DcJob::run(
        database,
        [&](DcJob& job) {
            finishAlarmListIndexes(resolveAlarmListIndexes(job, sink), sink);
            sink.addMessage(QStringLiteral("   PARA-CRC values        CRC      LEN"));
            // Each group adds its own line through buildCrc. Only the group numbered kImoCrcGroup
            // is kept for the software check; when none matches, both values stay 0.
            for (const CrcGroup& group : kCrcGroupsInBuildOrder) {
                QString label = crcGroupLabel(group.name);
                qint32 crc = 0;
                qint32 length = 0;
                buildCrc(job, group.number, label, crc, length, sink);
                if (group.number == kImoCrcGroup) {
                    imoCrc = crc;
                    imoLength = length;
                }
            }
        },
        unwritable);
    if (failure)
        sink.addMessage(QStringLiteral("      ") + *failure);
    return !failure;
}

// This step only reports: it never fails the build, even when both load files are missing.
void softwareCheck(const QString& folder, qint32 imoCrc, qint32 imoLength, MessageSink& sink) {
    sink.addMessage(QStringLiteral(" "));
    sink.addMessage(QStringLiteral("   ZENT-6183 Software check"));
    sink.addMessage(QStringLiteral("                    -App.-  --IMO-  -FPGA-"));
    const LoadFileCheck application = checkLoadFile(folder, kApplicationFile);
    const LoadFileCheck fpga = checkLoadFile(folder, kFpgaFile);
    sink.addMessage(sprintf(QStringLiteral("      Data Length = {*}  {*}  {*}"),
                            column6(application.length), column6(QString::number(imoLength)),
                            column6(fpga.length)));
    // Each CRC value is four hex digits after "0x", or "----" when the file is unknown.
    sink.addMessage(sprintf(QStringLiteral("      CRC Value   = 0x{*}  0x{*}  0x{*}"),
                            application.crc, hex4(imoCrc), fpga.crc));
    // Problem lines come after both rows, the application file's first.
    for (const LoadFileCheck* file : {&application, &fpga}) {
        for (const QString& line : file->problem)
            sink.addMessage(line);
    }
    sink.addMessage(QStringLiteral(" "));
    sink.addMessage(QString(82, u'-'));
}

bool writeDownloadFile(const DownloadFileBuild& build, const DcImage& image, MessageSink& sink,
                       std::optional<FileWriteFailure>* unwritable) {
    sink.addMessage(QStringLiteral("   Build S-Rec-file"));
    if (g_debugMode) {
        // In debug mode the binary image is written and a write failure is only logged. Otherwise
        // any image file in the folder is removed.
        if (const auto failure = writeImageFile(image.path, image.bytes))
            sink.addMessage(QStringLiteral("      ") + failure->text());
    } else {
        QFile::remove(image.path);
    }
    const auto start = parseHexText(build.startAdr);
    // A negative or non-hex start address is refused before the image is checked.
    if (!start || *start < 0) {
        sink.addMessage(sprintf(QStringLiteral("      The start address '{*}' is no hexadecimal "
                                               "number."),
                                build.startAdr));
        return false;
    }
    if (image.bytes.isEmpty()) {
        sink.addMessage(QStringLiteral("      The image is empty."));
        return false;
    }
    // S28 addresses reach 0xFFFFFF. For example, start 0xFF0000 (16711680) with 65536 bytes ends
    // at 16777216 and fits, while 65537 bytes is refused.
    if (*start + image.bytes.size() > kMaxImageBytes) {
        sink.addMessage(sprintf(QStringLiteral("      The image of {*} bytes from {*} goes beyond "
                                               "the addresses of S28 records."),
                                image.bytes.size(), build.startAdr));
        return false;
    }
    // The image path's last three characters become "S19"; for example, PXU_DATA.bin becomes
    // PXU_DATA.S19.
    const QString target = image.path.chopped(3) + QStringLiteral("S19");
    std::optional<FileWriteFailure> failure;
    if (!g_binToSRec(image.bytes, qint32(*start), QStringLiteral("S28"), target, &failure)) {
        // When the converter fails without a reason, a generic one names the target.
        if (!failure)
            failure.emplace(target, QStringLiteral("its records could not be made"));
        sink.addMessage(QStringLiteral("      ") + failure->text());
        if (unwritable)
            *unwritable = failure;
        return false;
    }
    return true;
}

bool buildSteps(const DownloadFileBuild& build, MessageSink& sink,
                std::optional<FileWriteFailure>* unwritable) {
    sink.addMessage(QStringLiteral("Build DC-S19-File out of ") + build.database);
    sink.addMessage(QStringLiteral(" "));
    qint32 imoCrc = 0;
    qint32 imoLength = 0;
    // The indexes and CRCs are stored before the image is built from the same database.
    if (!storeIndexesAndCrcs(build.database, sink, imoCrc, imoLength, unwritable))
        return false;
    softwareCheck(build.sourceFolder, imoCrc, imoLength, sink);

    DcImage image;
    image.path = g_fullName(build.sourceFolder, kImageFile);
    image.logSteps = g_debugMode;
    sink.addMessage(QStringLiteral("Build S19"));
    std::optional<FileWriteFailure> cannotWrite;
    if (!buildBinFileParts(build.database, image, true, sink, build.workingCopy, &cannotWrite)) {
        // Only a write failure adds a line here and is passed out.
        if (cannotWrite) {
            sink.addMessage(QStringLiteral("      ") + cannotWrite->text());
            if (unwritable)
                *unwritable = cannotWrite;
        }
        return false;
    }
    // The S-record file is written only after the image has been built completely.
    return writeDownloadFile(build, image, sink, unwritable);
}

} // namespace

bool buildDownloadFile(const DownloadFileBuild& what, MessageSink& sink,
                       std::optional<FileWriteFailure>* unwritable) {
    // Every failing step has already added its own lines; this adds only the closing line.
    if (buildSteps(what, sink, unwritable))
        return true;
    sink.addMessage(kCannotBeBuilt);
    return false;
}

} // namespace pxu::dc
