#include "desktop.h"

#include "msg_box.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace pxu {

namespace {
UrlOpener g_opener;
ProgramStarter g_starter;
} // namespace

bool openUrl(const QUrl& url) {
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

bool openFileOrTell(const QString& file) {
    // The desktop would only say that it cannot open it.
    if (!QFileInfo(file).isFile()) {
        g_informationMsgBox(QStringLiteral("The file does not exist:\r\n") +
                            QDir::toNativeSeparators(file));
        return false;
    }
    if (openUrl(QUrl::fromLocalFile(file)))
        return true;
    // The box says what the user can do instead: the reports are text, the builder's report a
    // page.
    const QString suffix = QFileInfo(file).suffix();
    const bool page = suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0 ||
                      suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0;
    g_informationMsgBox(QStringLiteral("The desktop has no program to open the file:\r\n") +
                        QDir::toNativeSeparators(file) +
                        (page ? QStringLiteral("\r\nOpen it with a web browser.")
                              : QStringLiteral("\r\nOpen it with a text editor.")));
    return false;
}

bool startProgram(const QString& program, const QStringList& arguments) {
    return g_starter ? g_starter(program, arguments) : QProcess::startDetached(program, arguments);
}

void setUrlOpener(UrlOpener opener) {
    g_opener = std::move(opener);
}

void setProgramStarter(ProgramStarter starter) {
    g_starter = std::move(starter);
}

} // namespace pxu
