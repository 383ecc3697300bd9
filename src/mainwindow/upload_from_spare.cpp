/*
 * Runs the spare-module upload from the main window. It checks that a section is ticked and
 * program 0 is enabled, then asks which existing result files may be replaced. It then switches
 * modules that run their application into the bootloader, reads each chosen section over SDO into
 * an S-record file, and restarts the switched modules. uploadFromSpare drives this order:
 * resultFiles collects the targets before any module is touched, uploadBox handles one section's
 * log and file, and uploadSection does the CANopen reads and the CRC check. Every exit re-enables
 * all controls, and a lost channel stops any further step.
 */
#include "upload_from_spare.h"

#include "bus/can_open_master.h"
#include "bus/connection_status.h"
#include "bus/info_block_upload.h"
#include "bus/lost_channel.h"
#include "bus/mode_change.h"
#include "bus/section_numbers.h"
#include "core/config_items.h"
#include "core/error_boundary.h"
#include "core/file_names.h"
#include "core/message_window.h"
#include "core/msg_box.h"
#include "core/sprintf.h"
#include "core/srecord_file.h"
#include "log_lines.h"
#include "main_window.h"
#include "platform/clock/clock.h"
#include "platform/crc/crc.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace pxu {

namespace {

// The pause follows every box index, including unticked and kept ones, so the loop lasts at least
// kSectionBoxCount times this.
constexpr qint64 kPauseAfterBoxMs = 2000;

// Upper-case hexadecimal without leading zeros; a negative value as its 32-bit pattern.
QString hexOf(qint32 value) {
    // The cast to quint32 makes -1 print as FFFFFFFF rather than with a minus sign.
    return QString::number(quint32(value), 16).toUpper();
}

} // namespace

UploadFromSpare::UploadFromSpare(MainWindow& window)
    : m_window(window) {}

void UploadFromSpare::log(const QString& text) {
    m_window.addMessage(text);
}

void UploadFromSpare::uploadFromSpare() {
    Selection& selection = m_window.selection();
    // The menu entry is disabled before any dialog below, and it comes back only through
    // enableAllControls on each exit.
    m_window.lock().setEnabled(Control::mnuUploadFromSpare, false);
    log(QStringLiteral("Starting Upload of Data from Spare Module"));
    // Used only for exits before any module is switched: nothing needs restarting, only the log is
    // closed and the controls re-enabled.
    const auto refuse = [&](const QString& line) {
        log(line);
        log(logClosingLine());
        m_window.enableAllControls();
    };
    // A lost channel takes no frame: nothing more is read or restarted.
    const auto stopOnLoss = [&] {
        // No loss reported means the caller goes on; on a loss, the progress bar is cleared and
        // the log closed before returning true.
        if (!toldChannelLost(QStringLiteral("Upload")))
            return false;
        m_window.updateProgress(0);
        log(logClosingLine());
        m_window.enableAllControls();
        return true;
    };
    if (stopOnLoss())
        return;

    bool anySection = false;
    // The search stops at the first ticked box.
    for (int k = 0; k < kSectionBoxCount && !anySection; ++k)
        anySection = selection.section(k).value == ticked;
    if (!anySection)
        return refuse(QStringLiteral("  no section selected!"));
    if (!selection.program(0).enabled) {
        g_errorMsgBox(g_getUserMessage(2));
        return refuse(QStringLiteral("  Error: Spare Module is not Connected."));
    }

    // In this case no mode switch is done, and the user must confirm the warning first. Refusing
    // returns before any file dialog.
    const bool spareInBootloader =
        modConnectionStatus::g_getModuleStatus(0) == moduleBootloaderRunning && g_mBusMode;
    if (spareInBootloader &&
        !frmMessage2().questionMsgBox(
            QStringLiteral("Upload of data is only possible, if no other modules are "
                           "connected via S-Bus.Otherwise the upload will interfere with the "
                           "autodownload function. Would you like to continue the upload?"),
            {}, QStringLiteral("Yes"), QStringLiteral("No"), false))
        return refuse(QStringLiteral("  M-Bus upload cancelled."));

    // Asked before any module is switched, so that no module leaves its application for a
    // file the user keeps.
    const std::array<QString, kSectionBoxCount> files = resultFiles();
    // All entries empty means every ticked box had an existing file the user chose to keep, so
    // nothing would be written.
    if (std::all_of(files.cbegin(), files.cend(), [](const QString& f) { return f.isEmpty(); }))
        return refuse(QStringLiteral("  Upload cancelled: every result file is kept."));

    // Marks the modules taken from their application into the bootloader; these are the ones
    // restarted at the end.
    ModuleSelection switched{};
    // Stays false when the spare was already in its bootloader, so the final restart block still
    // runs. It becomes true only if no module is found in its application, and then that block is
    // skipped.
    bool noModuleInApplication = false;
    if (!spareInBootloader) {
        m_window.disableOtherControls(lockStartModules);
        m_window.lock().setHourglass(true);
        noModuleInApplication = true;
        for (int m = 0; m < kModuleCount; ++m) {
            if (modConnectionStatus::g_getModuleStatus(m) == moduleApplicationRunning) {
                switched[m] = true;
                noModuleInApplication = false;
            }
        }
        log(QStringLiteral("   Starting bootloader on all modules."));
        // Only modules marked in switched are asked to start their bootloader.
        if (!modModeChange::g_startBootloader(switched, false)) {
            m_window.setLamp(0, true, kColourRed);
            // The stop line of a lost channel names the cause.
            if (stopOnLoss())
                return;
            log(QStringLiteral("  Upload failed: Could not start Bootloader"));
            // Those that did switch must not keep the engine from running.
            for (int m = 0; m < kModuleCount; ++m)
                switched[m] = switched[m] &&
                              modConnectionStatus::g_getModuleStatus(m) == moduleBootloaderRunning;
            modModeChange::restartSwitched(switched);
            m_window.enableAllControls();
            return;
        }
    }

    m_window.disableOtherControls(lockUpload);
    m_window.lock().setHourglass(true);
    // The selection is narrowed to program 0 for the reads below; nothing in this routine ticks
    // the other programs again.
    selection.setProgram(0, ticked);
    for (int m = 1; m < kModuleCount; ++m)
        selection.setProgram(m, unticked);
    m_window.resetStatus(false);
    m_window.setAbortRequested(false);

    // The result is that of every section uploaded, not only the last one.
    bool anyUploaded = false;
    bool allOk = true;
    for (int k = 0; k < kSectionBoxCount; ++k) {
        if (!files[k].isEmpty()) {
            guarded("frmMain", "uploadFromSpare", [&] {
                QDir().mkdir(g_uploadDir);
                anyUploaded = true;
                // uploadBox stands before the &&, so a failed box does not skip the uploads of
                // later boxes.
                allOk = uploadBox(k, files[k]) && allOk;
            });
        }
        // Checked after each box, uploaded or not, so a lost channel ends the run without
        // restarting any module.
        if (stopOnLoss())
            return;
        clock().sleep(kPauseAfterBoxMs);
    }
    // Green only when at least one file was attempted and none failed; uploadBox sets the red lamp
    // for each failure.
    if (anyUploaded && allOk) {
        m_window.setLamp(0, true, kColourGreen);
        log(QStringLiteral("   Upload finished "));
    }

    if (!noModuleInApplication) {
        // On the M-Bus the spare is started in any case: it was in its application or the
        // user let it wait in its bootloader for this upload.
        if (g_mBusMode)
            switched[0] = true;
        modModeChange::restartSwitched(switched);
        if (stopOnLoss())
            return;
    }
    log(logClosingLine());
    m_window.enableAllControls();
}

// A file that does not exist is taken; an existing one only when the replace warning returns true.
// Unticked boxes stay empty.
std::array<QString, kSectionBoxCount> UploadFromSpare::resultFiles() {
    std::array<QString, kSectionBoxCount> files;
    const Selection& selection = m_window.selection();
    for (int k = 0; k < kSectionBoxCount; ++k) {
        if (selection.section(k).value != ticked)
            continue;
        // Backslashes in the stored name become slashes before it is joined to the upload folder.
        const QString file = g_fullName(
            g_uploadDir, QString(m_window.loadFiles().uploadFileName(k)).replace(u'\\', u'/'));
        if (!QFileInfo::exists(file) ||
            g_warningMsgBox(QStringLiteral("The result file \r") + file +
                                QStringLiteral("\r already exists. Replace it?"),
                            {}, false, int(BoxButtons::OkCancel)))
            files[k] = file;
    }
    return files;
}

bool UploadFromSpare::uploadBox(int box, const QString& file) {
    const SectionBoxState& state = m_window.selection().section(box);
    log(QStringLiteral("    Uploading ") + state.caption);
    m_window.resetStatus(true);
    QByteArray data;
    qint32 length = 0;
    qint32 codeStart = 0;
    // length and codeStart are outputs; data holds Code Length bytes, of which the first length
    // are valid.
    bool ok = uploadSection(state.tag, data, length, codeStart);
    m_window.updateProgress(0);
    if (ok) {
        std::optional<FileWriteFailure> unwritable;
        // Only the first length bytes are written, and Code Start becomes the S-record base
        // address.
        ok = g_binToSRec(data.left(length), codeStart, QStringLiteral("S28"), file, &unwritable);
        if (!ok) {
            log(QStringLiteral("  Error: Could not Save uploaded S19 File."));
            // A write failure may come without a reason, in which case only the generic line is
            // logged.
            if (unwritable) {
                log(QStringLiteral("  ") + unwritable->text());
                g_errorMsgBox(unwritable->text());
            }
        }
    } else {
        m_window.setLamp(0, true, kColourRed);
        log(QStringLiteral("   Upload of ") + state.caption + QStringLiteral(" has failed "));
    }
    return ok;
}

bool UploadFromSpare::uploadSection(int section, QByteArray& data, qint32& length,
                                    qint32& codeStart) {
    bool result = false;
    guarded("frmMain", "uploadSection", [&] {
        m_window.lock().setEnabled(Control::cmdModuleState, false);
        m_window.lock().setEnabled(Control::cmdDownload, false);
        CanOpenMaster& master = frmCANopen();
        const quint8 node = quint8(g_cobIdBootloader);
        length = 0;

        QByteArray block;
        qint32 size = 0;
        // The info block is read as one SDO from the bootloader node; the section tag is cast to a
        // byte as sub-index.
        if (!master.g_readSDO(node, kInfoBlockObject, quint8(section), size, block))
            return;
        // Offsets 28, 32 and 36 of the block hold Code Start, Code Length and the checksum as
        // 32-bit values.
        codeStart = modUpload::g_byteArrayToLong(block, 28);
        const qint32 codeLength = modUpload::g_byteArrayToLong(block, 32);
        const qint32 codeChecksum = modUpload::g_byteArrayToLong(block, 36);
        // An erased or damaged block reads -1 or anything: only what an S2 file can hold.
        if (codeStart < 0 || codeLength < 0 || qint64(codeStart) + codeLength > kAddressRange) {
            log(sprintf(QStringLiteral("Upload refused: invalid info block (Code Start 0x{*}, "
                                       "Code Length {*})."),
                        hexOf(codeStart), codeLength));
            return;
        }
        // The buffer is sized to Code Length once, and each chunk is copied in at offset length.
        data = QByteArray(codeLength, '\0');

        bool lastRead = false;
        bool failed = false;
        do {
            clock().doEvents();
            QByteArray chunk;
            qint32 n = 0;
            lastRead = master.g_readSDO(node, kProgramDataObject, quint8(section), n, chunk);
            if (lastRead) {
                // An empty answer before all bytes are in ends the loop as a failure instead of
                // reading again.
                if (chunk.isEmpty() && length < codeLength) {
                    log(QStringLiteral("Upload failed: the module sent no more data."));
                    failed = true;
                } else if (qint64(length) + chunk.size() > codeLength) {
                    g_errorMsgBox(QStringLiteral(
                        "Length of uploaded data is higher than specified in infoBlock"));
                    failed = true;
                } else {
                    std::copy(chunk.cbegin(), chunk.cend(), data.begin() + length);
                    length += qint32(chunk.size());
                }
            }
            // A Code Length of 0 shows 0 progress instead of dividing by zero. The loop then runs
            // once, and any non-empty chunk counts as an overshoot.
            m_window.updateProgress(codeLength > 0 ? float(length) / float(codeLength) : 0.0);
        } while (length < codeLength && lastRead && !failed && !m_window.g_abortRequested() &&
                 !m_window.programEnding());

        // Result stays false for a failed read, an overshoot, Abort, or a loop that ended short,
        // such as when the program is ending.
        if (!lastRead || failed || m_window.g_abortRequested() || length < codeLength)
            return;
        // The CRC covers exactly the received bytes, starts at 0, and is compared with the info
        // block's checksum.
        const qint32 crc = CrcCalculation32(data.constData(), length, 0);
        result = crc == codeChecksum;
        if (result)
            return;
        log(QStringLiteral("Upload CRC check failed.  Uploaded: ") + hexOf(crc) +
            QStringLiteral(" Infoblock: ") + hexOf(codeChecksum));
        // After a CRC mismatch only the data container can still succeed, and only if the user
        // picks Keep Data.
        if (section == sectionDataContainer)
            result = frmMessage2().questionMsgBox(
                QStringLiteral("The CRC check of the uploaded Data Container has failed. This may "
                               "be due to parameter changes that have been made since the "
                               "download. Would you like to keep the uploaded Data?"),
                QStringLiteral("Upload CRC Warning"), QStringLiteral("Keep Data"),
                QStringLiteral("Discard Data"), true);
    });
    return result;
}

} // namespace pxu
