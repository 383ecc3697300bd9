/*
 * Runs the reconstruction. reconstructDC locks the working folder, asks before replacing an
 * existing result, and passes the work to reconstructInto. reconstructInto converts the uploaded
 * S-record file to bytes and reads the build number from them. It then makes a scratch copy of
 * that build's template in the upload folder and fills it from the image through
 * buildBinFileParts. Finally it checks the hull number and places the copy under the result name.
 * Each failing step adds its lines (some also show a box) and returns false, so no result is
 * placed. cannotWrite is the shared exit for files that cannot be written.
 */
#include "build_bin_file.h"
#include "core/dialog_service.h"
#include "core/file_names.h"
#include "core/file_write_failure.h"
#include "core/folder_lock.h"
#include "core/globals.h"
#include "core/msg_box.h"
#include "core/sprintf.h"
#include "core/srecord_file.h"
#include "dc_reconstruction.h"
#include "dc_template.h"
#include "dcdatabase/dc_database_check.h"
#include "dcdatabase/special_symbols.h"
#include "download_file_build.h"
#include "image_fields.h"
#include "mainwindow/log_lines.h"
#include "scratch_copy.h"

#include <QDir>
#include <QFileInfo>

// The reconstruction's job: the uploaded image read into a copy of its build's template.
namespace pxu {

namespace {

// Where the image carries its build number, as packed BCD.
constexpr int kBuildAt = 68;
// Four bytes, so the field covers bytes 68 to 71 inclusive.
constexpr int kBuildBytes = 4;

} // namespace

void DcReconstruction::reconstructDC() {
    addMessage(logOpeningLine(QStringLiteral("DC RECONSTRUCTION ")));
    // The result goes into the plant folder's upload folder, where another session may work.
    FolderLock lock;
    // acquire returns a reason when the lock is refused and nothing when it is taken. A refusal
    // ends the job before the upload is read.
    if (const auto refusal = lock.acquire(g_workDir)) {
        addMessage(QStringLiteral("  Error: ") + *refusal);
        addMessage(logClosingLine());
        g_errorMsgBox(*refusal, {}, true);
        return;
    }
    const QString result = g_fullName(g_uploadDir, m_view.resultName);
    // Choosing Cancel leaves the existing file untouched and ends the job before the upload is
    // read.
    if (QFileInfo::exists(result) &&
        !g_warningMsgBox(QStringLiteral("Result file \r") + result +
                             QStringLiteral("\r already exists. Replace?"),
                         {}, true, int(BoxButtons::OkCancel))) {
        addMessage(QStringLiteral("  DC Reconstruction cancelled"));
        return;
    }
    QStringList fromTemplate;
    // The lines saying what came from the template follow the success line, and only on success.
    if (reconstructInto(result, fromTemplate)) {
        addMessage(QStringLiteral("DataContainer reconstruction finished successfully."));
        for (const QString& line : std::as_const(fromTemplate))
            addMessage(line);
    }
    addMessage(logClosingLine());
}

bool DcReconstruction::reconstructInto(const QString& result, QStringList& fromTemplate) {
    QByteArray image;
    qint32 start = 0;
    // The converter's own reason goes on a second line, after the upload's native path.
    if (QString why; !g_sRecToBin(m_upload, image, start, &why)) {
        addMessage(QStringLiteral("  Error: could not convert s19 File to binary data"));
        addMessage(QStringLiteral("  ") + QDir::toNativeSeparators(m_upload) +
                   QStringLiteral(": ") + why);
        return false;
    }
    // An image shorter than 72 bytes cannot hold the build field; for example, a 70-byte image
    // stops here.
    if (image.size() < kBuildAt + kBuildBytes) {
        addMessage(sprintf(QStringLiteral("  Error: the uploaded data has {*} bytes: too short for "
                                          "its build number at bytes 68 to 71."),
                           image.size()));
        return false;
    }
    const QByteArray buildField = image.mid(kBuildAt, kBuildBytes);
    const auto build = dc::numberFromPackedBcd(buildField);
    if (!build) {
        // The field is shown as spaced upper-case hex; for example, bytes 0x0a 0xbc 0x00 0x01
        // appear as "0A BC 00 01".
        addMessage(sprintf(QStringLiteral("  Error: bytes 68 to 71 of the uploaded data ({*}) are "
                                          "no build number in packed BCD."),
                           QString::fromLatin1(buildField.toHex(' ').toUpper())));
        return false;
    }

    const QString templateFile = g_fullName(templateFolder(), dcTemplateName(*build));
    if (!QFileInfo::exists(templateFile)) {
        const QString missing =
            sprintf(QStringLiteral("Error: No database template file available for build Number "
                                   "{*}"),
                    *build);
        addMessage(missing);
        addMessage(QStringLiteral("Expected template file path: \r") + templateFile);
        g_errorMsgBox(missing, {}, true);
        return false;
    }
    // The copy becomes the result: a copy that cannot be written is the result that cannot.
    dc::ScratchCopy scratch(templateFile, g_uploadDir, result);
    // This is checked before isValid, so a copy that could not be written is reported as the
    // result file that cannot be written, not as an unreadable template.
    if (const auto& failure = scratch.writeFailure())
        return cannotWrite(*failure);
    if (!scratch.isValid()) {
        const QString unreadable =
            sprintf(QStringLiteral("Error: the template {*} of build {*} cannot be read: {*}"),
                    QDir::toNativeSeparators(templateFile), *build, scratch.error());
        addMessage(unreadable);
        g_errorMsgBox(unreadable, {}, true);
        return false;
    }

    // Else a damaged template would read as an upload that does not fit it.
    if (const auto why = dc::whyNoDcDatabase(scratch.path())) {
        const QString damaged =
            sprintf(QStringLiteral("Error: the template {*} of build {*} is damaged: {*}."),
                    QDir::toNativeSeparators(templateFile), *build, *why);
        addMessage(damaged);
        g_errorMsgBox(damaged, {}, true);
        return false;
    }

    addMessage(QStringLiteral("Build S19"));
    // Unlike the download build, the image starts out holding the uploaded bytes. The call below
    // gets false and no working copy, and it fills binFile.fromTemplate, which is used once the
    // result is placed.
    dc::DcImage binFile;
    binFile.path = g_fullName(g_uploadDir, dc::kImageFile);
    binFile.bytes = image;
    binFile.logSteps = g_debugMode;
    std::optional<FileWriteFailure> unwritable;
    if (!dc::buildBinFileParts(scratch.path(), binFile, false, *this, {}, &unwritable)) {
        // The scratch copy becomes the result, so the write failure is reported under the result's
        // name. Any other failure means the upload does not fit the template.
        if (unwritable)
            return cannotWrite(FileWriteFailure(result, unwritable->reason()));
        addMessage(sprintf(QStringLiteral("  Error: the uploaded data does not fit the template of "
                                          "build {*}. Reconstructed DC has been discarded."),
                           *build));
        return false;
    }

    // When the hull number cannot be read, it comes back empty and is shown as the uploaded value.
    const QString hull = getHullNo(scratch.path());
    // The comparison is exact and case-sensitive.
    if (hull != g_projectName) {
        const QString text =
            QStringLiteral("Hull Number of the uploaded data is not equal to the hull number of "
                           "this plant.\rUploaded: ") +
            hull + QStringLiteral("\rExpected: ") + g_projectName +
            QStringLiteral("\rReconstructed DC has been discarded.");
        g_errorMsgBox(text, {}, true);
        addMessage(text);
        return false;
    }
    if (!scratch.placeAs(result)) {
        // A failed placing is explained in this order: another program holding the result, then
        // why the result is not writable, and only then the copy's own error.
        if (const auto held = heldByAnotherProgram(scratch.error(), {result}))
            return cannotWrite(*held);
        if (const QString why = whyNotWritable(result); !why.isEmpty())
            return cannotWrite(FileWriteFailure(result, why));
        addMessage(QStringLiteral("  Error: could not copy database file: ") + result);
        addMessage(QStringLiteral("  ") + scratch.error());
        return false;
    }
    fromTemplate = binFile.fromTemplate.lines(dcTemplateName(*build));
    return true;
}

// Always returns false, so callers can end with return cannotWrite(...).
bool DcReconstruction::cannotWrite(const FileWriteFailure& failure) {
    const QString text = QStringLiteral("Error: ") + failure.text() +
                         QStringLiteral(" Reconstructed DC has been discarded.");
    addMessage(text);
    g_errorMsgBox(text, {}, true);
    return false;
}

QString DcReconstruction::getHullNo(const QString& database) {
    QString hull;
    // When the job fails, any hull number it read is dropped and an empty string is returned.
    const auto failure = dc::DcJob::run(database, [&](dc::DcJob& job) {
        hull = dc::SpecialSymbols(job, *this).getString(dc::alias::hullNo);
    });
    return failure ? QString() : hull;
}

} // namespace pxu
