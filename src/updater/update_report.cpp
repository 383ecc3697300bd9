/*
 * Builds the closing block of the update report and appends it to a text file in the program
 * folder. appendUpdateReport starts from the header lines the run collected, adds one outcome
 * paragraph and a closing banner stamped with the clock's current time. It then rewrites the whole
 * file as its old bytes followed by the new ones.
 */
#include "update_report.h"

#include "core/file_names.h"
#include "core/globals.h"
#include "core/new_file.h"
#include "core/program_info.h"
#include "mainwindow/log_lines.h"
#include "platform/clock/clock.h"

#include <QFile>

namespace pxu {

QString updateReportFile() {
    return g_fullName(programFolder(), g_projectName + QStringLiteral(" Report.txt"));
}

bool appendUpdateReport(const QString& file, const UpdateReport& report, QString* error) {
    QStringList lines(report.headerLines.begin(), report.headerLines.end());
    // The outcomes are tested in this order, so a failed run reports failure even if notNecessary
    // or canceled is also set. Only a failure adds the collected messages, under a details banner.
    if (report.failed) {
        lines << g_productText +
                     QStringLiteral(
                         " Software update failed. Find more details in the report below.")
              << QString()
              << QStringLiteral("------------------------------------- Report Details  "
                                "-------------------------------------");
        lines << report.messages;
        lines << QString();
    } else if (report.notNecessary) {
        lines << g_productText + QStringLiteral(" Software update was not necessary.") << QString();
    } else if (report.canceled) {
        lines << g_productText + QStringLiteral(" Software update was canceled by the user!")
              << QStringLiteral("Software is not updated!") << QString();
    } else {
        lines << g_productText + QStringLiteral(" Software is successfully updated.") << QString();
    }
    lines << QStringLiteral("------------------- ") + g_productText +
                 QStringLiteral(" Update Tool terminated  ") +
                 generalDateTime(clock().currentDateTime()) + QStringLiteral(" -------------------")
          << QString();

    // A missing file leaves old empty. An existing file that cannot be read returns false before
    // anything is written.
    QByteArray old;
    QFile existing(file);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            if (error)
                *error = existing.errorString();
            return false;
        }
        old = existing.readAll();
        existing.close();
    }
    // Lines are joined with CRLF plus a final CRLF and encoded in the local 8-bit encoding. The
    // old bytes are appended to as read, without re-encoding.
    const QByteArray added =
        (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit();
    // error is filled only when a pointer was passed. Both failure paths return false.
    if (const auto failure = writeFileWhole(file, old + added)) {
        if (error)
            *error = failure->reason();
        return false;
    }
    return true;
}

} // namespace pxu
