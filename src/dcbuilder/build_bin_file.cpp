/*
 * Runs the layout interpreter over a database as one job. In build mode it fills an image's bytes
 * from the database; in read mode it writes the image's bytes back into the database.
 * g_buildBinFile clears the image and the step log on a first pass, runs the pass inside
 * DcJob::run, writes the step log when asked, and reports a failure to the message sink.
 * buildBinFileParts chains the "dc" pass and the appended "alarm" pass on one running address, and
 * the alarm pass runs only when the dc pass succeeded.
 */
#include "build_bin_file.h"

#include "core/sprintf.h"
#include "dcdatabase/dc_job.h"
#include "layout_interpreter.h"
#include "special_symbol_source.h"

#include <QFile>
#include <QFileInfo>

namespace pxu::dc {

namespace {

// An empty path on either side counts as the same database, so an empty specialSymbols takes the
// symbols from the job's own database; otherwise the absolute paths are compared.
bool sameFile(const QString& a, const QString& b) {
    return a.isEmpty() || b.isEmpty() ||
           QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

bool g_buildBinFile(const QString& database, DcImage& binFile, bool build, const QString& prefix,
                    qint32& address, MessageSink& caller, bool append,
                    const QString& specialSymbols, std::optional<FileWriteFailure>* unwritable) {
    caller.updateProgress(0, false);
    caller.addMessage(sprintf(build ? QStringLiteral("   Build {*}-Bin-File")
                                    : QStringLiteral("   Read {*}-Bin-File"),
                              prefix.toUpper()));
    if (!append) {
        if (build) {
            binFile.bytes.clear();
            QFile::remove(binFile.path);
        }
        binFile.stepLog.clear();
        binFile.fromTemplate = {};
        QFile::remove(binFile.stepLogPath());
    }

    // The pass advances this copy. The caller's address takes the new value only after success, so
    // a failed pass leaves it unchanged.
    qint32 running = address;
    const auto failure = DcJob::run(
        database,
        [&](DcJob& job) {
            // Only these two prefixes have tables in the image; any other prefix fails the job
            // before a field is read or written.
            if (prefix != QLatin1String("dc") && prefix != QLatin1String("alarm"))
                failJob(sprintf(QStringLiteral("'{*}' is no part of the image."), prefix));
            std::optional<DcJob> symbolsJob;
            DcJob* symbolsOn = &job;
            // A second job is opened only when building from a different file. Reading gives the
            // interpreter no symbol source at all.
            if (build && !sameFile(database, specialSymbols)) {
                symbolsJob.emplace();
                if (!symbolsJob->begin(specialSymbols))
                    failJob(symbolsJob->lastError());
                symbolsOn = &*symbolsJob;
            }
            SpecialSymbolSource source(*symbolsOn, caller);
            LayoutInterpreter interpreter(job, binFile, caller, build ? &source : nullptr);
            interpreter.pass(prefix, running);
        },
        unwritable);
    // The step log is the debug mode's extra: the pass does not fail for it.
    if (binFile.logSteps) {
        // The step log is written after a failed pass too.
        if (const auto stepLogFailure = writeStepLog(binFile))
            caller.addMessage(QStringLiteral("      ") + stepLogFailure->text());
    }
    caller.updateProgress(0, false);
    if (failure) {
        // A database that could not be written is the caller's to tell: it knows the file
        // by the name the user knows.
        if (!unwritable || !*unwritable)
            caller.addMessage(QStringLiteral("      ") + *failure);
        return false;
    }
    address = running;
    return true;
}

bool buildBinFileParts(const QString& database, DcImage& binFile, bool build, MessageSink& caller,
                       const QString& specialSymbols, std::optional<FileWriteFailure>* unwritable) {
    qint32 address = 0;
    return g_buildBinFile(database, binFile, build, QStringLiteral("dc"), address, caller, false,
                          specialSymbols, unwritable) &&
           g_buildBinFile(database, binFile, build, QStringLiteral("alarm"), address, caller, true,
                          specialSymbols, unwritable);
}

} // namespace pxu::dc
