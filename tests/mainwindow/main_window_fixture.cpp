/*
 * Helpers shared by the main window tests. resetProgramState closes records and unloads objects,
 * deletes what they queued for deletion, then sets every global the tests touch back to a fixed
 * default and re-initialises the download, heartbeat and login state. Workspace owns a folder
 * holding a copy of the config database, points the PXU_LOCK_FILE variable into it for its
 * lifetime, and writes files, folders and SQL into it. Program hands a workspace's folders and a
 * /db= argument to the main window and clears the bus hooks when destroyed.
 */
#include "main_window_fixture.h"

#include "bus/auto_download.h"
#include "bus/bus_hooks.h"
#include "bus/can_open_master.h"
#include "bus/connection_status.h"
#include "bus/heart_beat_control.h"
#include "core/config_items.h"
#include "core/globals.h"
#include "core/message_window.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace pxu::test {

// Records and the CAN interface are closed before the message window is unloaded; sending the
// DeferredDelete events then deletes objects queued with deleteLater before the globals are reset.
void resetProgramState() {
    closeConfigRecordsets();
    unloadCanOpen();
    frmMessage2().unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_toolName = QStringLiteral("DORN Update Tool");
    g_projectName.clear();
    g_configDbPath.clear();
    g_installDir.clear();
    g_workDir.clear();
    g_uploadDir.clear();
    g_moduleType = QStringLiteral("PXU");
    g_KEVMode = g_TOQMode = g_debugMode = g_developMode = g_applUpdate = false;
    g_applType = applTypeZent;
    g_applFileProblem.clear();
    g_productText.clear();
    g_bigMem = false;
    g_baseAdrAppl = g_baseAdrDC = g_baseAdrFPGA = 0;
    g_mBusMode = false;
    g_canInterfaceVersion.clear();
    g_forceFpgaDownload = true;
    g_moduleDetected = false;
    modHeartBeatControl::g_initialise();
    modAutoDownload::g_initialise();
    modAutoDownload::resetLogin();
    modConnectionStatus::resetAutoLogin();
}

// copyFile returns empty on failure, which fails the test and names the source database.
Workspace::Workspace() {
    QVERIFY2(!copyFile(QStringLiteral(PXU_CONFIG_DB), QLatin1String(kConfigName)).isEmpty(),
             PXU_CONFIG_DB);
    qputenv("PXU_LOCK_FILE", path(QStringLiteral("pxuloader.lock")).toLocal8Bit());
}

Workspace::~Workspace() {
    qunsetenv("PXU_LOCK_FILE");
}

QString Workspace::path(const QString& name) const {
    return QDir(m_dir.path()).filePath(name);
}

// Opens a new connection to the copied database for each statement and fails the test with the
// database's last error.
void Workspace::execute(const QString& sql, const QVariantList& values) {
    db::Database database;
    QVERIFY2(database.open(configDb()), qPrintable(database.lastError()));
    QVERIFY2(database.execute(sql, values), qPrintable(database.lastError()));
}

void Workspace::setMiscItem(const QString& item, const QString& value) {
    execute(QStringLiteral("DELETE FROM miscellaneous WHERE item = ?"), {item});
    execute(QStringLiteral("INSERT INTO miscellaneous (item, value) VALUES (?, ?)"), {item, value});
}

// Creates the parent folders, copies the file and returns its path, or empty when the copy fails;
// the copy is given owner read and write rights.
QString Workspace::copyFile(const QString& from, const QString& name) const {
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).path());
    if (!QFile::copy(from, file))
        return {};
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

// Copies the workspace database into the named subfolder and returns that folder, or empty on
// failure.
QString Workspace::configFolder(const QString& name) const {
    if (copyFile(configDb(), name + u'/' + QLatin1String(kConfigName)).isEmpty())
        return {};
    return path(name);
}

// Returns empty when the file cannot be opened or not all of content is written; a valid modified
// time is set after the write is closed, through a reopened file.
QString Workspace::writeFile(const QString& name, const QByteArray& content,
                             const QDateTime& modified) {
    const QString file = path(name);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        return {};
    out.close();
    if (modified.isValid()) {
        QFile stamp(file);
        stamp.open(QIODevice::ReadWrite);
        stamp.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return file;
}

StartFolders Workspace::folders() const {
    StartFolders folders;
    folders.programDir = path(QStringLiteral("program"));
    folders.defaultInstallDir = path(QStringLiteral("default"));
    folders.ideRoot = path(QStringLiteral("ide"));
    return folders;
}

// Start folders are the program, default and ide subfolders of the workspace; a /db= argument
// naming the workspace folder is added unless the caller gave one.
Program::Program(const Workspace& workspace, QStringList arguments) {
    window.setStartFolders(workspace.folders());
    const bool hasDb = std::any_of(arguments.begin(), arguments.end(), [](const QString& a) {
        return a.startsWith(QStringLiteral("/db="));
    });
    if (!hasDb)
        arguments << QStringLiteral("/db=") + workspace.folder();
    window.setArguments(arguments);
}

Program::~Program() {
    clearBusHooks();
}

} // namespace pxu::test
