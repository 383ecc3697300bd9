/*
 * Starts the program and sets up the main window. Form_Load runs load under a shut-down operation
 * and an error guard, and logs off if the window never became visible. load picks the module type
 * and the updater face from the command line, takes the single-instance lock and locates the
 * configuration database. It then reads the section tags, the application type, the blockTransfer
 * item and the base addresses. Each step writes globals such as g_moduleType, g_applType and
 * g_bigMem that later steps read, so their order matters; a failed step or a declined start ends
 * the program through endAtOnce and load returns false.
 */
#include "bus/application_mode.h"
#include "bus/can_open_master.h"
#include "core/config_items.h"
#include "core/error.h"
#include "core/file_check.h"
#include "core/file_names.h"
#include "core/message_window.h"
#include "core/msg_box.h"
#include "core/scratch_files.h"
#include "core/vb_val.h"
#include "main_window.h"
#include "main_window_form.h"
#include "module_type_tables.h"
#include "updater_services.h"

namespace pxu {

namespace {

// A configuration text read as a Boolean: "True", "False" or a number, 0 being False.
bool booleanItem(const QString& item, const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // For example, " 2 " trims to "2" and parses as 2, giving true, and "0.0" gives false. "yes"
    // does not parse and raises error 13, naming the item.
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok)
        raise(13, QStringLiteral("frmMain"),
              QStringLiteral("Type mismatch: the configuration item ") + item +
                  QStringLiteral(" holds \"") + text + QStringLiteral("\", which is no Boolean"));
    return number != 0;
}

} // namespace

// Returns whether the program goes on; it is false once the shut-down has ended.
bool MainWindow::Form_Load() {
    {
        // A shut-down asked for during the start-up's waits runs when it has returned.
        ShutDown::Operation operation(m_shutDown);
        guarded("frmMain", "Form_Load", [&] { load(); });
        // A start-up that returned without its window would leave an invisible process
        // holding the single-instance lock.
        if (!m_view.visible && !m_shutDown.ending())
            g_logOffApplication(true);
    }
    return !m_shutDown.ended();
}

void MainWindow::endAtOnce(int exitCode) {
    m_shutDown.endAtOnce(exitCode);
}

bool MainWindow::load() {
    m_line = CommandLine::parse(m_arguments);
    frmCANopen().setNoCan(m_line.noCan);
    g_debugMode = m_line.debug;
    // The flags are checked in order, so kev wins over toq and toq wins over pxu.
    if (m_line.kev) {
        g_KEVMode = true;
        g_moduleType = QStringLiteral("KEV");
    } else if (m_line.toq) {
        g_TOQMode = true;
        g_moduleType = QStringLiteral("TOQ");
    } else if (m_line.pxu) {
        // The full loader for the PXU modules: overview, upload, repair and the tools.
        g_moduleType = QStringLiteral("PXU");
    } else {
        // With no mode flag, the program runs as the updater face with every menu hidden.
        g_moduleType = QStringLiteral("PXU");
        g_applUpdate = true;
        m_view.updaterFace = true;
        m_view.mnuModuleControlVisible = false;
        m_view.mnuViewVisible = false;
        m_view.mnuDcBuilderVisible = false;
        m_view.mnuToolsVisible = false;
        m_view.mnuFileVisible = false;
        m_view.mnuHelpVisible = false;
    }
    g_developMode = m_line.develop;

    // The lock is taken after the mode globals are set but before any configuration is read; a
    // second instance ends with exit code 1.
    if (!m_instanceLock.acquire()) {
        g_errMsgBox(QStringLiteral("PXU Loader is already running!"));
        endAtOnce(1);
        return false;
    }

    // findConfigDatabase has already ended the program when it returns false.
    if (!findConfigDatabase())
        return false;
    if (!g_iniGlobals()) {
        endAtOnce(1);
        return false;
    }
    initWindow();

    // Clears the per-module flags and the message list before this start-up's steps fill them.
    m_bootloaderVersionChange.fill(false);
    m_moduleUpdated.fill(false);
    m_messages.clear();

    // The load-file check finds a file's box by its section number, so the numbers come
    // first.
    writeSectionTags();
    readApplicationType();
    // Every application type other than applTypeDorn shows the ZENT-6183 text.
    g_productText =
        g_applType == applTypeDorn ? QStringLiteral("(D)ORN") : QStringLiteral("ZENT-6183");

    // Only the full loaders outside develop mode ask this question; "No" ends the program with
    // exit code 0.
    if (!g_applUpdate && !g_developMode) {
        const bool yes =
            frmMessage2().questionMsgBox(g_getUserMessage(1), QStringLiteral("Question"),
                                         QStringLiteral("Yes"), QStringLiteral("No"), true);
        if (!yes) {
            endAtOnce(0);
            return false;
        }
    }

    enableAllControls();
    m_view.fraEngineRunningVisible = false;

    // A malformed item is reported; "Continue" goes on with the item's default.
    bool blockTransfer = false;
    // blockTransfer starts false, the value the "0" default gives. It keeps that value when the
    // guarded read is abandoned.
    guarded("frmMain", "Form_Load", [&] {
        blockTransfer = booleanItem(QStringLiteral("blockTransfer"),
                                    g_getMiscItem(QStringLiteral("blockTransfer"), 0));
    });
    frmCANopen().setBlockTransfer(blockTransfer);
    showWindow();

    // Without CAN, load returns here, so module visibility, g_bigMem, the base addresses and the
    // connection are never set up.
    if (frmCANopen().g_noCan()) {
        frmMessage2().addMessage(QStringLiteral("no CAN initialising ..."));
        frmMessage2().closeMsgBox(1000);
        // The updater face tells it in its own list and starts no sequencer.
        if (g_applUpdate && m_updater)
            m_updater->showUpdater();
        return true;
    }

    setModuleVisibility();
    // g_bigMem depends on the application load file's start address, and readBaseAddresses on the
    // next line reads it, so these two lines must stay in this order.
    g_bigMem = modApplicationMode::g_getApplStartAddr(m_loadFiles.boxes(sectionBoxAppl).emhText) >=
               kBigMemStart;
    readBaseAddresses();

    if (kevOrToq()) {
        m_view.caption += QStringLiteral("     for ") + g_moduleType;
    } else if (g_applType == applTypeZent) {
        // For ZENT, the BL2 section box can be used only when the program is not on the M-Bus.
        m_selection.setSectionEnabled(sectionBoxBL2, !g_mBusMode);
    }
    emit changed();

    if (g_applUpdate) {
        if (m_updater)
            m_updater->showUpdater();
    } else {
        bool ok = false;
        initConnection(false, g_applType == applTypeLorx, ok);
        // initConnection can end the program; user rights are set only when it has not.
        if (!programEnding())
            setUserRights();
    }
    frmMessage2().unload();
    return true;
}

// Sets the path globals from the located configuration. It stops with exit code 1 if the
// configuration database fails its check. Otherwise it deletes the *.rep files and leftover
// scratch files and warns about any that could not be deleted.
bool MainWindow::findConfigDatabase() {
    bool usable = false;
    guarded("frmMain", "findConfigDatabase", [&] {
        const ConfigLocation where = locateConfigDatabase(m_line, m_folders);
        g_toolName = where.toolName;
        g_installDir = where.installDir;
        g_configDbPath = where.configDbPath;
        // Any result other than checkFileOk ends the program before g_workDir and g_uploadDir are
        // assigned.
        if (g_checkFile(g_configDbPath, true, true) != checkFileOk) {
            endAtOnce(1);
            return;
        }
        g_workDir = where.workDir;
        g_uploadDir = where.uploadDir;
        QStringList kept = deleteMatchingFiles(g_workDir, QStringLiteral("*.rep"));
        // Copies that jobs killed with this program left; they are no one's work.
        for (const QString& folder : {g_workDir, g_uploadDir, templateFolder()})
            kept << removeLeftoverScratchFiles(folder);
        if (!kept.isEmpty())
            g_warningMsgBox(QStringLiteral("These files could not be deleted:\r") +
                                kept.join(QLatin1Char('\r')),
                            {}, false, 0);
        m_loadFiles.setDirectory(g_workDir);
        g_projectName = g_toolName;
        usable = true;
    });
    // usable is still false both after a failed check and after an error caught by guarded;
    // endAtOnce is skipped only when the shut-down has already ended.
    if (!usable && !m_shutDown.ended())
        endAtOnce(1);
    return usable;
}

// Shows every module row with a green lamp. Once the application type is known,
// setModuleVisibility hides the lamps and the rows past the last one shown.
void MainWindow::initWindow() {
    guarded("frmMain", "initWindow", [&] {
        m_view.fraModuleStateVisible = false;
        m_view.mnuViewVisible = g_debugMode && !g_applUpdate;
        for (int m = 0; m < kModuleCount; ++m) {
            auto& row = m_view.rows[m];
            // Row 0 is captioned "Sp"; the other rows show their module number.
            row.caption = m == 0 ? QStringLiteral("Sp") : QString::number(m);
            row.captionVisible = true;
            m_selection.setStateBoxesVisible(m, true);
            m_selection.setProgramVisible(m, true);
            row.lampVisible = true;
            row.lampColour = kColourGreen;
        }
        if (kevOrToq()) {
            m_view.mnuUploadFromSpareVisible = false;
            m_view.mnuToolsVisible = false;
            m_view.mnuDcBuilderVisible = false;
            m_view.cmdModuleStateVisible = false;
        }
        emit changed();
    });
}

// A tag of -1 means the module type does not offer that section.
void MainWindow::writeSectionTags() {
    const SectionTags tags = sectionTags(g_moduleType);
    for (int i = 0; i < kSectionBoxCount; ++i) {
        m_selection.setSectionTag(i, tags[i]);
        // A section the module type does not offer has no box.
        m_selection.setSectionVisible(i, tags[i] != -1);
    }
}

// The updater reads applType from the configuration, where only "DORN" gives Dorn and anything
// else gives Zent. The full loader takes the type from the application load file and keeps a
// problem text for a missing or faulty file.
void MainWindow::readApplicationType() {
    if (g_applUpdate) {
        if (g_getMiscItem(QStringLiteral("applType"), QStringLiteral("ZENT")) ==
            QLatin1String("DORN")) {
            g_applType = applTypeDorn;
            const QString caption = QStringLiteral("(D)ORN Update Tool");
            m_view.caption = caption;
            if (m_updater)
                m_updater->setToolCaption(caption);
        } else {
            g_applType = applTypeZent;
        }
        return;
    }
    g_checkFileExist(g_moduleType, false);
    const QString file = m_loadFiles.boxes(sectionBoxAppl).emhText;
    QString problem;
    g_applType = modApplicationMode::g_checkAppFileType(file, &problem);
    // "---" is the box text when no application load file was found.
    if (file == QLatin1String("---"))
        g_applFileProblem = QStringLiteral("no application load file was found");
    else
        g_applFileProblem = problem.isEmpty() ? QString() : file + QStringLiteral(": ") + problem;
}

void MainWindow::readBaseAddresses() {
    const BaseAddresses addresses = pxu::readBaseAddresses(g_bigMem);
    g_baseAdrDC = addresses.dc;
    g_baseAdrFPGA = addresses.fpga;
    g_baseAdrAppl = addresses.appl;
}

void MainWindow::setModuleVisibility() {
    guarded("frmMain", "setModuleVisibility", [&] {
        const int last = lastShownRow(g_applType);
        for (int m = 0; m < kModuleCount; ++m) {
            // Rows 0 to last are shown; for example, last = 3 shows the Sp row and rows 1 to 3.
            const bool shown = m <= last;
            m_view.rows[m].captionVisible = shown;
            m_selection.setStateBoxesVisible(m, shown);
            m_selection.setProgramVisible(m, shown);
            m_view.rows[m].lampVisible = false;
        }
        m_view.fraModuleStateVisible = true;
        emit changed();
    });
}

void MainWindow::showWindow() {
    m_view.visible = true;
    // The form is created on the first call and reused on later calls.
    if (!m_form)
        m_form = std::make_unique<MainWindowForm>(*this);
    m_form->showFace();
    emit changed();
}

} // namespace pxu
