/*
 * Runs the hardware-info-block repair window, whose state lives in an HwInfoBlockRepairView that
 * the form reads after each changed() signal. g_show fills the module and version lists. Choosing
 * a module switches it into its bootloader and reads its block by SDO. Download then checks the
 * bootloader version and the inputs, builds a block from the version's template file, writes it by
 * SDO and polls the loading status until the bootloader has programmed it. m_switchedModule
 * remembers a module whose application this window stopped, so Exit, the start of the shut-down,
 * another choice or a successful repair can start it again. MainWindowBusy keeps the main window
 * locked during every exchange with a module.
 */
#include "hw_info_block_repair.h"

#include "bus/bootloader_node.h"
#include "bus/can_open_master.h"
#include "bus/connection_status.h"
#include "bus/hardware_info_block.h"
#include "bus/info_block_download.h"
#include "bus/lost_channel.h"
#include "bus/mode_change.h"
#include "bus/section_numbers.h"
#include "core/dialog_service.h"
#include "core/error.h"
#include "core/error_boundary.h"
#include "core/file_names.h"
#include "core/form_support.h"
#include "core/msg_box.h"
#include "core/new_file.h"
#include "hw_info_block_fields.h"
#include "hw_info_block_repair_form.h"
#include "log_lines.h"
#include "main_window.h"
#include "platform/clock/clock.h"
#include "window_on_first_use.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace pxu {

namespace {

// Passed to guarded and raise with each procedure name, and set as the object name.
constexpr const char* kObject = "frmHWInfoBlockRepair";
// The byte count for the SDO read, the template read and the SDO write.
constexpr int kBlockSize = HardwareInfoBlock::kSize;
// Interval between loading-status polls while the bootloader programs the block.
constexpr int kStatusPollMs = 50;
constexpr int kWhite = 0xFFFFFF;
constexpr int kLightGreen = 0x80FF80;
constexpr int kLightRed = 0x8080FF;
// Template files are named prefix, version, suffix: "HWInfoBlockVersion12.bin" is listed as
// version "12".
const QString kTemplatePrefix = QStringLiteral("HWInfoBlockVersion");
const QString kTemplateSuffix = QStringLiteral(".bin");
// The job's name in the line a lost channel stops it with: what the channel did not read is
// no answer of the module's.
const QString kRepairJob = QStringLiteral("Repair");
// The controls that take the user's input; the module list and Exit stay apart.
constexpr RepairControl kInputControls[] = {
    RepairControl::cmdDownload,           RepairControl::CmbHWVersion,
    RepairControl::txtHWSerial,           RepairControl::txtProductionDateWeek,
    RepairControl::txtProductionDateYear, RepairControl::cmdCreateFile};

// Writes the line to the main window's message list.
void log(const QString& text) {
    frmMain().addMessage(text);
}

// The module's connection status, compared here against moduleApplicationRunning and
// moduleNotConnected.
qint32 stateOf(int module) {
    return modConnectionStatus::g_getModuleStatus(module);
}

// While the window talks to a module its waits pass window events: the main window stays
// locked meanwhile (unless an operation of its own holds the lock) and an Exit waits.
class MainWindowBusy {
public:
    // The shut-down operation is taken before locking. The lock is taken only when no operation
    // mode holds it already, and m_locked records whether this guard took it.
    MainWindowBusy()
        : m_operation(frmMain().shutDown()) {
        MainWindow& window = frmMain();
        if (!window.lock().operationMode()) {
            window.disableOtherControls(lockModuleOverview);
            m_locked = true;
        }
    }
    // Unlocks only what this guard locked, so an operation's own lock stays in place.
    ~MainWindowBusy() {
        if (m_locked)
            frmMain().enableAllControls();
    }
    // A copy would call enableAllControls a second time.
    MainWindowBusy(const MainWindowBusy&) = delete;
    MainWindowBusy& operator=(const MainWindowBusy&) = delete;

private:
    // Taken from the main window's shut-down and held for the guard's whole life.
    ShutDown::Operation m_operation;
    bool m_locked = false;
};

} // namespace

// Refused: nothing was written. WriteFailed: the write or the loading status failed, so the block
// may be half written. Repaired: the bootloader accepted the block.
enum class HwInfoBlockRepair::Outcome { Refused, WriteFailed, Repaired };

// The constructor hooks shutDownBegins so that a switched module is started again while the bus
// still answers. It then sets up the designed state.
HwInfoBlockRepair::HwInfoBlockRepair(QObject* parent)
    : QObject(parent) {
    setObjectName(QString::fromLatin1(kObject));
    // The unload at the shut-down comes after the log-off, too late for a word to a module.
    if (auto* main = qobject_cast<MainWindow*>(parent))
        connect(main, &MainWindow::shutDownBegins, this,
                [this] { releaseSwitchedModule("Form_Unload"); });
    formLoad();
}

// Both combo boxes hold only "---", and every control is enabled until g_show narrows them.
void HwInfoBlockRepair::formLoad() {
    m_view = HwInfoBlockRepairView{};
    m_view.moduleItems = {QStringLiteral("---")};
    m_view.versionItems = {QStringLiteral("---")};
    m_view.enabled.fill(true);
    m_infoBlock = paddedHwInfoBlock({});
    m_moduleNumber = 0;
    m_serialPresent = false;
    m_applicationWasRunning = false;
}

HwInfoBlockRepairForm* HwInfoBlockRepair::form() const {
    return m_form;
}

// QPointer becomes null once the form is destroyed elsewhere, and the delete then does nothing.
HwInfoBlockRepair::~HwInfoBlockRepair() {
    delete m_form.data();
}

void HwInfoBlockRepair::g_show() {
    guarded(kObject, "g_show", [&] {
        // A window opened anew starts as designed, not as the last repair left it.
        if (!m_loaded)
            formLoad();
        // Only modules that are connected at this moment are listed.
        createModuleList();
        m_templateDir = templateFolder();
        m_view.versionItems = {QStringLiteral("---")};
        // A case-sensitive match sorted by name, so the version list follows the file names'
        // order.
        const QStringList files =
            QDir(m_templateDir)
                .entryList({kTemplatePrefix + QLatin1Char('*') + kTemplateSuffix},
                           QDir::Files | QDir::CaseSensitive, QDir::Name);
        // Strips the prefix and the suffix, leaving the version text as the list item.
        for (const QString& file : files)
            m_view.versionItems << file.mid(kTemplatePrefix.size(), file.size() -
                                                                        kTemplatePrefix.size() -
                                                                        kTemplateSuffix.size());
        m_view.versionIndex = 0;
        // Returns before m_loaded is set, so the window is not shown and the next g_show starts
        // again from formLoad.
        if (files.isEmpty()) {
            g_errorMsgBox(QStringLiteral("Error: No HW info block data files available."));
            return;
        }
        m_view.createFileVisible = g_developMode;
        // Only the module list and Exit stay usable, so a module has to be chosen before any
        // input.
        disableControls(false);
        m_loaded = true;
        emit changed();
        if (widgetsAvailable()) {
            // The form is made once and reused until unload drops it.
            if (!m_form)
                m_form = new HwInfoBlockRepairForm(*this); // deleted by the unload
            showInFront(*m_form);
        }
    });
}

// Example: with moduleItems {"---","2","5"}, index 2 chooses module 5. Index 0, or one out of
// range, gives -1: a switched module is restarted, nothing is read, and only the module list and
// Exit end up enabled.
void HwInfoBlockRepair::cmbModuleNum_Click(int index) {
    const MainWindowBusy busy;
    guarded(kObject, "cmbModuleNum_Click", [&] {
        m_view.moduleIndex = index;
        setColor(kWhite);
        disableControls(false);
        m_serialPresent = false;
        resetInputFields();
        bool readOk = false;
        const bool moduleChosen = index > 0 && index < m_view.moduleItems.size();
        const int chosen = moduleChosen ? m_view.moduleItems[index].toInt() : -1;
        // Leaving a module that this window switched gives it its application back before the next
        // one is touched.
        if (m_switchedModule >= 0 && m_switchedModule != chosen)
            restartSwitchedModule();
        // Nothing is switched on a channel lost before: the line says why.
        if (moduleChosen && !toldChannelLost(kRepairJob)) {
            m_moduleNumber = chosen;
            // A module switched earlier by this window counts as running, although it sits in its
            // bootloader now.
            m_applicationWasRunning =
                stateOf(chosen) == moduleApplicationRunning || m_switchedModule == chosen;
            if (m_applicationWasRunning)
                m_switchedModule = chosen;
            resetInputFields();
            disableControls(true);
            emit changed();
            // Called even when the application was not running, for the single chosen module.
            const bool started = modModeChange::g_startBootloader(
                modModeChange::g_singeTargetSelection(chosen), false);
            if (!toldChannelLost(kRepairJob) && started) {
                qint32 size = kBlockSize;
                QByteArray answer;
                readOk = frmCANopen().g_readSDO(bootloaderReadNode(chosen), kInfoBlockObject,
                                                sectionHardware, size, answer, false, false, false);
                if (readOk)
                    showBlock(answer);
                else if (!toldChannelLost(kRepairJob))
                    g_errorMsgBox(QStringLiteral("Could not upload info block data from module ") +
                                  QString::number(chosen));
            }
        }
        // A successful read opens the inputs. Otherwise only the module list and Exit are enabled.
        enableControls(!readOk);
        emit changed();
    });
}

// Week and year keep the values from resetInputFields when the block holds no date.
void HwInfoBlockRepair::showBlock(const QByteArray& block) {
    m_infoBlock = paddedHwInfoBlock(block);
    const HwInfoBlockFields fields = readHwInfoBlockFields(m_infoBlock);
    m_view.serial = fields.serial;
    m_serialPresent = fields.serialPresent;
    if (fields.dateRead) {
        m_view.week = fields.week;
        m_view.year = fields.year;
    }
    // A version without a template is listed all the same, so the user sees it.
    m_view.versionIndex = int(m_view.versionItems.indexOf(fields.version));
    if (m_view.versionIndex < 0) {
        m_view.versionItems << fields.version;
        m_view.versionIndex = int(m_view.versionItems.size()) - 1;
    }
}

void HwInfoBlockRepair::cmdDownload_Click() {
    const MainWindowBusy busy;
    guarded(kObject, "cmdDownload_Click", [&] {
        disableControls(true);
        emit changed();
        log(logClosingLine());
        log(QStringLiteral("   Repairing Infoblock of PXU ") + QString::number(m_moduleNumber));
        const Outcome outcome = repair();
        // Also after an earlier write failure cleared m_switchedModule: restoring it here lets the
        // application start again.
        if (outcome == Outcome::Repaired) {
            // Also after an earlier write failed on it: the block is sound now.
            if (m_applicationWasRunning)
                m_switchedModule = m_moduleNumber;
            restartSwitchedModule();
            setColor(kLightGreen);
            log(QStringLiteral("   InfoBlock repaired successfully!"));
            setEnabled(RepairControl::cmdExit, true);
        } else {
            // A block that may be half written is no ground for starting the application.
            if (outcome == Outcome::WriteFailed && m_switchedModule == m_moduleNumber)
                m_switchedModule = -1;
            log(QStringLiteral("   InfoBlock repair failed!"));
            setColor(kLightRed);
            // Reopens the inputs for another attempt on the same module.
            enableControls(false);
        }
        log(logClosingLine());
        // Logged only when the main window still holds the module in its bootloader.
        if (outcome == Outcome::WriteFailed &&
            frmMain().modulesInBootloader().held().at(m_moduleNumber))
            log(leftInBootloaderLine(
                g_moduleType + u' ' + QString::number(m_moduleNumber),
                QStringLiteral("Repair its info block again before its application is started "
                               "(Module Control, Start Application).")));
        emit changed();
    });
}

HwInfoBlockRepair::Outcome HwInfoBlockRepair::repair() {
    const int module = m_moduleNumber;
    if (m_applicationWasRunning)
        modModeChange::g_startBootloader(modModeChange::g_singeTargetSelection(module), false);
    const quint8 node = bootloaderReadNode(module);
    double version = 0;
    // When the version cannot be read it stays 0 and is refused below.
    frmCANopen().g_getBootLoaderVersion(node, version);
    if (toldChannelLost(kRepairJob))
        return Outcome::Refused;
    // Rounding guards against a value like 3.1 giving 309.999… when multiplied by 100. So 3.10
    // gives 310 and passes, while 3.09 gives 309 and is refused.
    if (qRound(version * 100) < 310) {
        g_errorMsgBox(QStringLiteral("Wrong Bootloader version detected. Bootloader version for "
                                     "HW Infoblock repair has to be 3.10 or above!"));
        return Outcome::Refused;
    }

    // An index out of range gives an empty version, which inputsValid refuses.
    const QString hw = m_view.versionIndex >= 0 && m_view.versionIndex < m_view.versionItems.size()
                           ? m_view.versionItems[m_view.versionIndex].trimmed()
                           : QString();
    const QString templateFile =
        QDir(m_templateDir).filePath(kTemplatePrefix + hw + kTemplateSuffix);
    if (!inputsValid(hw, templateFile))
        return Outcome::Refused;

    QFile file(templateFile);
    QByteArray templateBlock;
    if (file.open(QIODevice::ReadOnly))
        templateBlock = file.read(kBlockSize);
    // Catches both a failed open and a read error.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        g_errorMsgBox(QStringLiteral("Error: Could not open data file for the selected HW "
                                     "Version:") +
                      templateFile);
        return Outcome::Refused;
    }

    // The validated production date is written back to the fields the way it goes into the block.
    // Example: week "7" becomes twoDigits(7), while an unparsable value would give 0.
    const int week = int(wholeNumber(m_view.week, 1, 52).value_or(0));
    const int year = int(wholeNumber(m_view.year, 1980, 2079).value_or(0));
    m_view.week = twoDigits(week);
    m_view.year = QString::number(year);
    const QByteArray block = repairedHwInfoBlock(
        templateBlock, qint32(wholeNumber(hw, 1, std::numeric_limits<qint32>::max()).value_or(0)),
        serialNumber(m_view.serial).value_or(0), week, year);
    emit changed();

    if (!frmCANopen().g_writeSDO(node, kInfoBlockObject, sectionHardware, kBlockSize, block, false,
                                 0)) {
        // A lost channel has already logged why, so no box is shown.
        if (toldChannelLost(kRepairJob))
            return Outcome::WriteFailed;
        g_errorMsgBox(QStringLiteral("Info block download failed: Could not write SDO."));
        return Outcome::WriteFailed;
    }
    // The bootloader programs the block meanwhile; the windows go on painting.
    const qint64 startMs = clock().nowMs();
    // The loop waits while the status stays loadingDataAccepted, for at most kStatusWaitMs (15000
    // ms), and stops early when the program ends. doEvents keeps the windows painting.
    while (modDownload::g_getLoadingStatus(module, true) == modDownload::loadingDataAccepted &&
           clock().nowMs() - startMs < kStatusWaitMs && !frmMain().programEnding()) {
        clock().sleep(kStatusPollMs);
        clock().doEvents();
    }
    if (toldChannelLost(kRepairJob))
        return Outcome::WriteFailed;
    // Anything other than loadingInfoBlockAccepted counts as a failed write, and this includes a
    // timeout.
    if (modDownload::g_getLoadingStatus(module, true) != modDownload::loadingInfoBlockAccepted) {
        g_errorMsgBox(QStringLiteral("Info block download failed: Loading Status Failure."));
        return Outcome::WriteFailed;
    }
    return Outcome::Repaired;
}

// Every check runs, so each fault gets its own box. The final confirmation is asked only when all
// checks pass and the block already held a serial number; Cancel refuses the repair.
bool HwInfoBlockRepair::inputsValid(const QString& hw, const QString& templateFile) {
    bool ok = true;
    if (!wholeNumber(hw, 1, std::numeric_limits<qint32>::max())) {
        g_errorMsgBox(QStringLiteral("Please Select the HW version."));
        ok = false;
    }
    if (!QFileInfo(templateFile).isFile()) {
        g_errorMsgBox(QStringLiteral(
            "Info block template file for the selected hardware version does not exist."));
        ok = false;
    }
    if (!serialNumber(m_view.serial)) {
        g_errorMsgBox(QStringLiteral("Please enter a HW Serial number."));
        ok = false;
    }
    if (!validateProductionDate(m_view.week, m_view.year)) {
        g_errorMsgBox(QStringLiteral("Please enter a valid production date."));
        ok = false;
    }
    if (ok && m_serialPresent)
        ok = g_warningMsgBox(QStringLiteral("Do you want do download the info block?"), {}, false,
                             int(BoxButtons::OkCancel));
    return ok;
}

// Saves m_infoBlock as read from the module, or as padded by formLoad. A true result from
// writeFileWhole raises error 75 with the window's name.
void HwInfoBlockRepair::cmdCreateFile_Click() {
    guarded(kObject, "cmdCreateFile_Click", [&] {
        const QString path =
            QDir(m_templateDir).filePath(QStringLiteral("UploadedHWInfoBlock.bin"));
        if (writeFileWhole(path, m_infoBlock))
            raise(75, QString::fromLatin1(kObject), QStringLiteral("Path/File access error"));
        g_warningMsgBox(QStringLiteral("Uploaded Data Have been saved to file: ") +
                            QDir::toNativeSeparators(path),
                        {}, false, int(BoxButtons::OkCancel));
    });
}

void HwInfoBlockRepair::cmdExit_Click() {
    releaseSwitchedModule("cmdExit_Click");
    unload();
}

// Returns before locking anything when no module was switched, so Exit and the shut-down start
// nothing.
void HwInfoBlockRepair::releaseSwitchedModule(const char* procedure) {
    if (m_switchedModule < 0)
        return;
    const MainWindowBusy busy;
    guarded(kObject, procedure, [&] { restartSwitchedModule(); });
}

// Clearing m_loaded makes the next g_show start from formLoad. The form is detached before hiding
// it and deleted later, so a call coming from the form's own handler returns first.
void HwInfoBlockRepair::unload() {
    guarded(kObject, "Form_Unload", [&] {
        m_loaded = false;
        if (HwInfoBlockRepairForm* form = m_form) {
            m_form = nullptr;
            form->hide();
            form->deleteLater();
        }
    });
}

void HwInfoBlockRepair::setVersionIndex(int index) {
    m_view.versionIndex = index;
}

void HwInfoBlockRepair::setSerial(const QString& text) {
    m_view.serial = text;
}

void HwInfoBlockRepair::setWeek(const QString& text) {
    m_view.week = text;
}

void HwInfoBlockRepair::setYear(const QString& text) {
    m_view.year = text;
}

// The input controls are always disabled. With alsoModuleAndExit set, the module list and Exit are
// disabled too.
void HwInfoBlockRepair::disableControls(bool alsoModuleAndExit) {
    if (alsoModuleAndExit) {
        setEnabled(RepairControl::cmdExit, false);
        setEnabled(RepairControl::cmbModuleNum, false);
    }
    for (RepairControl c : kInputControls)
        setEnabled(c, false);
}

// The module list and Exit are always enabled. The input controls are enabled as well unless
// onlyModuleAndExit is set.
void HwInfoBlockRepair::enableControls(bool onlyModuleAndExit) {
    if (!onlyModuleAndExit) {
        for (RepairControl c : kInputControls)
            setEnabled(c, true);
    }
    setEnabled(RepairControl::cmdExit, true);
    setEnabled(RepairControl::cmbModuleNum, true);
}

// Lists the module numbers from 0 to kModuleCount - 1 whose status is anything but
// moduleNotConnected. It clears the choice and also runs whenever the list takes focus.
void HwInfoBlockRepair::createModuleList() {
    m_view.moduleItems = {QStringLiteral("---")};
    for (int m = 0; m < kModuleCount; ++m) {
        if (stateOf(m) != moduleNotConnected)
            m_view.moduleItems << QString::number(m);
    }
    m_view.moduleIndex = -1;
    emit changed();
}

void HwInfoBlockRepair::setColor(int colour) {
    m_view.serialColour = colour;
}

// The same values as the view's defaults.
void HwInfoBlockRepair::resetInputFields() {
    m_view.week = QStringLiteral("01");
    m_view.year = QStringLiteral("1980");
    m_view.serial = QStringLiteral("---");
    m_view.versionIndex = 0;
}

// m_switchedModule is cleared before anything is sent, so a second call, even one re-entered
// through the event loop, starts nothing twice.
void HwInfoBlockRepair::restartSwitchedModule() {
    const int module = std::exchange(m_switchedModule, -1);
    if (module < 0)
        return;
    // A lost channel tells no state and starts nothing: the list says the module may stay
    // in its bootloader.
    const auto lost = [module] {
        return toldChannelLost(QStringLiteral("Start application of PXU ") +
                               QString::number(module));
    };
    // The channel is checked before the start and again after it, so a loss during the start is
    // told as well.
    if (!lost() && stateOf(module) != moduleApplicationRunning) {
        // Whatever the lamp of an earlier download says: this window stopped the application.
        modModeChange::g_startApplication(modModeChange::g_singeTargetSelection(module), true);
        lost();
    }
    // If the main window still holds the module in its bootloader, the closing line names it.
    if (frmMain().modulesInBootloader().held().at(module))
        frmMain().tellModulesLeft();
}

HwInfoBlockRepair& frmHWInfoBlockRepair() {
    // At the shut-down the module was given back before the log-off: the window only closes.
    return windowOnFirstUse(UnloadSlot::hwInfoBlockRepair, &HwInfoBlockRepair::unload);
}

} // namespace pxu
