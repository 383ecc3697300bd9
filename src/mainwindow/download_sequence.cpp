/*
 * Runs a download from the download button. run checks the selection and the files, then either
 * downloads directly or, in M-Bus mode with the spare ticked, downloads to the spare first and
 * then to the cylinders, which the spare serves. Each phase follows the same order: start the
 * bootloader, check the modules' versions and start addresses (which may tick more sections), then
 * send every ticked section to every ticked module through SectionDownload. finish then beeps and
 * restarts the application, or after bootloader 2 ticks the application and DC for the next run.
 * The flags kept in m_switched, m_sentSection, m_ranApplication, m_stopped, m_finished and
 * m_bootloader2 are reset by run. cmdDownload_Click reads them at the end to restart untouched
 * modules and to report the modules left in bootloader. A channel that takes no frames stops the
 * run once, through stopWhenBusRefuses.
 */
#include "download_sequence.h"

#include "bus/can_open_master.h"
#include "bus/connection_status.h"
#include "bus/info_block_upload.h"
#include "bus/lost_channel.h"
#include "bus/mode_change.h"
#include "bus/section_numbers.h"
#include "core/config_items.h"
#include "core/error.h"
#include "core/error_boundary.h"
#include "core/form_support.h"
#include "core/message_window.h"
#include "core/msg_box.h"
#include "core/sprintf.h"
#include "core/vb_val.h"
#include "log_lines.h"
#include "main_window.h"
#include "modules_in_bootloader.h"
#include "platform/clock/clock.h"
#include "section_download.h"
#include "updater_services.h"

#include <QApplication>
#include <QLocale>

namespace pxu {

namespace {

// The number of polls handed to checkLoadingStatus for each module after each section is sent.
constexpr int kFlashProgrammingPolls = 150;
// An EMH text equal to this marker, or an empty path, counts as a missing file.
const QString kMissingFile = QStringLiteral("---");

// Versions of 1.0 or less count as old. An old interface blocks the spare-first download and gets
// a manual-restart warning in finish.
bool oldCanInterface() {
    return vbVal(g_canInterfaceVersion) <= 1.0;
}

// A version text as a number; a text that is none is an unexpected failure.
double versionOf(const QString& text) {
    bool ok = false;
    // The C locale keeps the dot as the decimal separator whatever the user's locale is. For
    // example, " 3.12 " gives 3.12, while "" raises error 13.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        raise(13, QStringLiteral("frmMain"),
              QStringLiteral("Type mismatch: the bootloader 2 version \"") + text +
                  QStringLiteral("\" is no number"));
    return value;
}

void beep() {
    // The beep is skipped when no widgets are available.
    if (widgetsAvailable())
        QApplication::beep();
}

} // namespace

DownloadSequence::DownloadSequence(MainWindow& window, SectionDownload& sections)
    : m_window(window)
    , m_sections(sections) {
    // The abort question asked inside SectionDownload comes back to confirmAbort(true). A "yes"
    // there also aborts the spare's auto download and sets m_abortConfirmed, which
    // serveThroughSpare then reads.
    m_sections.setAbortQuestion([this] { return confirmAbort(true); });
}

void DownloadSequence::log(const QString& text) {
    m_window.addMessage(text);
}

void DownloadSequence::unlockUnless(bool spareStep) {
    // During the spare's phase the controls stay locked, because the cylinder phase still follows.
    if (!spareStep)
        m_window.enableAllControls();
}

bool DownloadSequence::ticked(int module) const {
    return m_window.selection().program(module).value == pxu::ticked;
}

bool DownloadSequence::sectionTicked(int box) const {
    return m_window.selection().section(box).value == pxu::ticked;
}

bool DownloadSequence::fileMissing(int box) const {
    const LoadFileBoxes& files = m_window.loadFiles().boxes(box);
    return files.emhText == kMissingFile || files.emhPath.isEmpty();
}

void DownloadSequence::cmdDownload_Click() {
    ShutDown::Operation operation(m_window.shutDown());
    const LossToldAtEnd lossToldAtEnd;
    guarded("frmMain", "cmdDownload_Click", [&] { run(); });
    // The cleanup runs in its own guarded block after run's block. The restart, the report of
    // modules left in bootloader and the release of the images happen however run ended.
    guarded("frmMain", "cmdDownload_Click", [&] {
        // Into a channel that takes no frames nothing is restarted. Bootloader 2 ends without a
        // restart, but not for the modules that took none.
        if ((!m_finished || m_bootloader2) && !m_window.programEnding() && !channelTakesNoFrames())
            restartUntouched();
        tellModulesLeft();
        m_sections.forgetImages();
        if (m_window.updater())
            m_window.updater()->downloadFinished();
        m_window.enableAllControls();
    });
}

// Logs the reason and the closing line and unlocks the controls; the callers return its void
// result.
void DownloadSequence::refuse(const QString& line) {
    log(line);
    log(logClosingLine());
    m_window.enableAllControls();
}

void DownloadSequence::run() {
    const Selection& selection = m_window.selection();
    m_window.lock().setEnabled(Control::cmdDownload, false);
    m_window.lock().setHourglass(true);
    m_window.resetStatus(false);
    m_window.disableOtherControls(lockDownload);
    m_abortConfirmed = false;
    m_finished = false;
    m_bootloader2 = false;
    m_stopped = false;
    m_switched = {};
    m_sentSection = {};
    // A snapshot taken before anything is switched; restartUntouched uses it to restart only
    // modules that were running their application.
    for (int m = 0; m < kModuleCount; ++m)
        m_ranApplication[m] = modConnectionStatus::g_getModuleStatus(m) == moduleApplicationRunning;
    m_sections.forgetImages();

    log(logOpeningLine(QStringLiteral("DOWNLOAD ")));
    log(sprintf(QStringLiteral("Programming {*}'s"), g_moduleType));

    bool anyModule = false;
    bool allSuitable = true;
    for (int m = 0; m < kModuleCount; ++m) {
        if (!ticked(m))
            continue;
        anyModule = true;
        // Hardware fitness is read from the row colour: any ticked module whose hardware cell is
        // not the button-face colour refuses the run.
        if (m_window.row(m).hwBackColour != kColourButtonFace)
            allSuitable = false;
    }
    if (!anyModule)
        return refuse(QStringLiteral("   no module selected!"));
    if (!allSuitable)
        return refuse(QStringLiteral("   Not all modules are compatible with SW-version!"));

    int sections = 0;
    for (int k = 0; k < kSectionBoxCount; ++k) {
        if (!sectionTicked(k))
            continue;
        if (fileMissing(k))
            return refuse(sprintf(QStringLiteral("   S19 file for section {*} not found!"),
                                  selection.section(k).caption));
        ++sections;
    }
    if (sections == 0)
        return refuse(QStringLiteral("   no section selected!"));
    // A file that cannot be read or does not fit its section refuses the run here, before any
    // module is switched, not module by module later.
    if (QString failure; !prepareTickedSections(failure))
        return refuse(failure);

    // With bootloader 2 ticked, only OK in the warning box lets the run go on.
    if (sectionTicked(sectionBoxBL2) &&
        !g_warningMsgBox(
            QStringLiteral("Downloading of the bootloader will remove the application from the "
                           "PXU!\r\nAter bootloader-downloading you must also download the "
                           "application."),
            {}, true, int(BoxButtons::OkCancel)))
        return refuse(QStringLiteral("   BL-download canceled!"));

    // This is checked before the net is set operational, so nothing is sent into a lost channel.
    if (runStopped(false))
        return;
    frmCANopen().g_setOperational(0, false);

    // The spare is ticked while an enabled cylinder is not: the user must confirm. A "no" ends the
    // run without the closing line.
    if (ticked(0) && g_applType != applTypeLorx) {
        bool cylinderLeftOut = false;
        for (int m = 1; m < kModuleCount; ++m) {
            if (selection.program(m).enabled && !ticked(m))
                cylinderLeftOut = true;
        }
        if (cylinderLeftOut &&
            !frmMessage2().questionMsgBox(g_getUserMessage(4), {}, QStringLiteral("Yes"),
                                          QStringLiteral("No"), false)) {
            log(QStringLiteral("Download to spare only aborted."));
            m_window.enableAllControls();
            return;
        }
    }

    if (ticked(0) && g_mBusMode)
        spareFirst();
    else
        downloadSelectedModules(false);
}

// Starts the bootloader on the spare and on every connected cylinder, downloads to the spare
// alone, then reticks the remembered cylinders and downloads to them with the spare unticked.
// Example: cylinders 1 and 2 are ticked. The spare phase runs with both unticked; the cylinder
// phase runs with both reticked and module 0 unticked.
void DownloadSequence::spareFirst() {
    ModuleSelection bootloaders{};
    bootloaders[0] = true;
    std::array<bool, kModuleCount> cylinders{};
    bool anyCylinder = false;
    for (int m = 1; m < kModuleCount; ++m) {
        bootloaders[m] = modConnectionStatus::g_getModuleStatus(m) != moduleNotConnected;
        cylinders[m] = ticked(m);
        anyCylinder = anyCylinder || cylinders[m];
    }
    // No cylinder is ticked, so the spare alone gets a plain download.
    if (!anyCylinder) {
        downloadSelectedModules(false);
        return;
    }
    if (oldCanInterface()) {
        g_warningMsgBox(g_getUserMessage(5), QStringLiteral("Error"), false, int(BoxButtons::Ok));
        return;
    }
    if (!startBootloader(bootloaders)) {
        // The stop line of a bus that takes no frames says why, in place of this one.
        if (!stopWhenBusRefuses(false))
            log(QStringLiteral("M-Bus Download aborted because bootloader could not be started."));
        return;
    }
    if (runStopped(false))
        return;
    Selection& selection = m_window.selection();
    // Unticking the cylinders makes the spare step serve only module 0.
    for (int m = 1; m < kModuleCount; ++m)
        selection.setProgram(m, unticked);

    log(QStringLiteral("M-Bus download: starting download to spare."));
    if (!downloadSelectedModules(true)) {
        // When the run was stopped by the bus, that stop already logged why.
        if (!m_stopped)
            log(QStringLiteral("M-Bus Download aborted because download to spare has failed."));
        return;
    }
    if (stopWhenBusRefuses(false))
        return;
    const auto tickCylinders = [&] {
        for (int m = 1; m < kModuleCount; ++m) {
            if (cylinders[m])
                selection.setProgram(m, pxu::ticked);
        }
    };
    if (modConnectionStatus::g_getModuleStatus(0) != moduleApplicationRunning) {
        // Bootloader 2 went in and the spare stays in its bootloader: the cylinders, reached
        // only through its application, wait for the application's download.
        log(QStringLiteral(
            "M-Bus download: no download to cylinders while the spare runs its bootloader."));
        tickCylinders();
        m_finished = true;
        return;
    }
    log(QStringLiteral("M-Bus download: starting download to cylinders."));
    // Waits modModeChange::kSpareServesAutoDownloadMs with a 5 ms step before the cylinder phase,
    // handing channelLost to the wait.
    waitWithEvents(modModeChange::kSpareServesAutoDownloadMs, 5, channelLost);
    if (runStopped(false))
        return;
    // For the cylinder phase the spare is unticked, so it is neither switched nor served again.
    selection.setProgram(0, unticked);
    tickCylinders();
    downloadSelectedModules(false);
    // The spare's lamp keeps the result of its own phase.
    selection.setProgram(0, pxu::ticked);
    m_window.setLamp(0, true, m_window.row(0).lampColour);
}

// Errors inside are handled by guarded and then count as a failed download.
bool DownloadSequence::downloadSelectedModules(bool spareStep) {
    bool downloadOk = false;
    guarded("frmMain", "downloadSelectedModules",
            [&] { downloadOk = downloadSelected(spareStep); });
    return downloadOk;
}

// Stops at the first ticked box that fails; prepare supplies the failure text.
bool DownloadSequence::prepareTickedSections(QString& failure) {
    for (int k = 0; k < kSectionBoxCount; ++k) {
        if (sectionTicked(k) && !m_sections.prepare(k, failure))
            return false;
    }
    return true;
}

// Each phase runs in this order: bootloader start, checks, one pass over the ticked section boxes,
// finish. Any failure returns false at once. In the spare step the controls stay locked.
bool DownloadSequence::downloadSelected(bool spareStep) {
    m_window.lock().setEnabled(Control::cmdDownload, false);
    m_window.lock().setHourglass(true);
    if (runStopped(spareStep))
        return false;

    log(QStringLiteral("   Starting bootloader on all modules"));
    const ModuleSelection bootloaders = bootloaderSelection();
    if (!startBootloader(bootloaders)) {
        if (!stopWhenBusRefuses(spareStep)) {
            log(QStringLiteral("   Download aborted!"));
            unlockUnless(spareStep);
        }
        return false;
    }
    if (!checkBeforeSending(bootloaders, spareStep))
        return false;
    // This is read after the checks, so bootloader 2 ticked by checkBootloader2Versions counts
    // too; m_bootloader2 stays set for the rest of the run.
    const bool bootloader2 = sectionTicked(sectionBoxBL2);
    m_bootloader2 = m_bootloader2 || bootloader2;
    for (int k = 0; k < kSectionBoxCount; ++k) {
        if (sectionTicked(k) && !downloadSectionBox(k, spareStep))
            return false;
    }
    return finish(spareStep, bootloader2, bootloaders);
}

ModuleSelection DownloadSequence::bootloaderSelection() const {
    ModuleSelection selection{};
    // Every ticked module and every module running its application is selected. In M-Bus mode the
    // spare is selected only when it is ticked. Example: in M-Bus mode with the spare running its
    // application but unticked, entry 0 is false.
    for (int m = 0; m < kModuleCount; ++m)
        selection[m] =
            ticked(m) || modConnectionStatus::g_getModuleStatus(m) == moduleApplicationRunning;
    if (g_mBusMode)
        selection[0] = ticked(0);
    return selection;
}

bool DownloadSequence::startBootloader(const ModuleSelection& selection) {
    for (int m = 0; m < kModuleCount; ++m)
        m_switched[m] = m_switched[m] || selection[m];
    return modModeChange::g_startBootloader(selection, false);
}

bool DownloadSequence::checkBeforeSending(const ModuleSelection& selected, bool spareStep) {
    // The checks read what the modules tell of themselves: after a loss nothing is told.
    if (runStopped(spareStep))
        return false;
    // Both results are read before either is acted on, so a loss during the checks ends the run
    // through runStopped.
    const bool checked = checkModules(selected, spareStep);
    if (runStopped(spareStep) || !checked)
        return false;
    // The DC file date is checked only when the DC section is ticked; an old file ends the phase.
    if (sectionTicked(sectionBoxDC) && !m_window.checkS19FileDate()) {
        log(QStringLiteral("   DC-S19-File not up to date --> Download aborted!"));
        unlockUnless(spareStep);
        return false;
    }
    // Sections ticked by the checks are read and checked now, still before any is sent.
    if (QString failure; !prepareTickedSections(failure)) {
        log(failure);
        log(QStringLiteral("   Download aborted!"));
        unlockUnless(spareStep);
        return false;
    }
    return true;
}

bool DownloadSequence::downloadSectionBox(int box, bool spareStep) {
    const SectionBoxState& state = m_window.selection().section(box);
    // The box's tag is the section number that serveModule and SectionDownload use.
    const int section = state.tag;
    log(QStringLiteral("   Download ") + state.caption);
    m_window.resetStatus(true);
    ModuleSelection served{};
    ModuleSelection accepted{};
    for (int m = 0; m < kModuleCount; ++m) {
        const Served outcome = serveModule(m, section, spareStep);
        // A run that ended skips finishSection, so no flash polling and no updater lines follow.
        if (outcome == Served::runEnded)
            return false;
        served[m] = outcome != Served::skipped;
        accepted[m] = outcome == Served::accepted;
    }
    finishSection(served, accepted);
    return !runStopped(spareStep);
}

// The checks come in this order: the program ending or a stopped run, an abort request, then a
// skip when the module is unticked or its status is not ok. Only then is the module served.
DownloadSequence::Served DownloadSequence::serveModule(int module, int section, bool spareStep) {
    const bool viaSpare = module >= 1 && g_mBusMode;
    clock().doEvents();
    if (m_window.programEnding() || runStopped(spareStep))
        return Served::runEnded;
    // viaSpare decides whether a confirmed abort also stops the spare's auto download.
    if (m_window.g_abortRequested() && confirmAbort(viaSpare)) {
        endAborted(spareStep);
        return Served::runEnded;
    }
    if (!ticked(module) || !m_window.g_downloadStatusOk(module))
        return Served::skipped;
    if (UpdaterServices* updater = g_applUpdate ? m_window.updater() : nullptr) {
        bool okButton = false;
        bool exitButton = false;
        updater->setUserInfo(sprintf(g_getUserMessage(83), module), 0, okButton, exitButton);
    }
    // The module is marked as sent before the attempt. A failed attempt still counts as touched,
    // so restartUntouched leaves it out and tellModulesLeft lists it as not loaded.
    m_sentSection[module] = true;
    m_window.modulesInBootloader().hold(module);
    return viaSpare ? serveThroughSpare(module, section, spareStep)
                    : serveDirectly(module, section, spareStep);
}

DownloadSequence::Served DownloadSequence::serveThroughSpare(int module, int section,
                                                             bool spareStep) {
    const bool ok = m_sections.autoDownloadSingleModule(module, section);
    // The spare serves the module on its own: a lost channel only stops the news.
    if (!ok)
        m_window.downloadFailure(
            channelLost() ? QStringLiteral("      autodownload of program/data not confirmed!")
                          : QStringLiteral("      autodownload of program/data has failed!"),
            module);
    // An abort confirmed through the question inside the auto download ends the run here, after
    // any failure line.
    if (m_abortConfirmed) {
        endAborted(spareStep);
        return Served::runEnded;
    }
    tellUpdater(module, ok);
    if (!ok)
        return stopWhenBusRefuses(spareStep) ? Served::runEnded : Served::failed;
    log(sprintf(QStringLiteral("      PXU {*}: ok"), module));
    m_window.setLamp(module, true, kColourGreen);
    m_window.m_moduleUpdated.at(module) = true;
    return Served::accepted;
}

DownloadSequence::Served DownloadSequence::serveDirectly(int module, int section, bool spareStep) {
    // When the selection shows module 0's application running in M-Bus mode, the spare is put back
    // into its bootloader before this section is sent.
    if (module == 0 && g_mBusMode && m_window.selection().applicationRunning(0) == pxu::ticked) {
        log(QStringLiteral("      starting bootloader on targetNo 0 for download of next section"));
        startBootloader(modModeChange::g_singeTargetSelection(0));
    }
    if (m_sections.downloadSection(module, section))
        return Served::accepted;
    return stopWhenBusRefuses(spareStep) ? Served::runEnded : Served::failed;
}

void DownloadSequence::finishSection(const ModuleSelection& served,
                                     const ModuleSelection& accepted) {
    // The flash-loading poll covers all modules, but only when the spare is ticked or the bus is
    // not in M-Bus mode.
    if (ticked(0) || !g_mBusMode) {
        for (int m = 0; m < kModuleCount; ++m)
            m_sections.checkLoadingStatus(m, kFlashProgrammingPolls);
    }
    // A directly served module took the section once its flash programming has finished as
    // well; the spare told that of the others already.
    for (int m = 0; m < kModuleCount; ++m) {
        if (!served[m] || (m >= 1 && g_mBusMode))
            continue;
        const bool updated = accepted[m] && m_window.g_downloadStatusOk(m);
        if (updated)
            m_window.m_moduleUpdated.at(m) = true;
        tellUpdater(m, updated);
    }
}

void DownloadSequence::tellUpdater(int module, bool updated) {
    UpdaterServices* updater = g_applUpdate ? m_window.updater() : nullptr;
    if (!updater)
        return;
    // An update counts first; otherwise a lost channel makes the result "not confirmed" rather
    // than "not updated".
    QString line = updated         ? QStringLiteral("   PXU-#{00} is updated")
                   : channelLost() ? QStringLiteral("   PXU-#{00}: update not confirmed")
                                   : QStringLiteral("   PXU-#{00} is not updated");
    line = sprintf(line, module);
    updater->addMessageUpdater(line, -1);
}

// KEV and TOQ skip every check. g_bigMem gates the hardware and bootloader-2 version checks. The
// start addresses are checked only when bootloader 2 is not ticked and the run is not an
// application update.
bool DownloadSequence::checkModules(const ModuleSelection& selected, bool spareStep) {
    if (kevOrToq())
        return true;
    if (g_bigMem && !checkHardwareVersions(selected)) {
        // After a loss the log and unlock are skipped; runStopped in checkBeforeSending handles
        // the loss.
        if (channelLost())
            return false;
        log(QStringLiteral("   Download aborted!"));
        unlockUnless(spareStep);
        return false;
    }
    if (g_bigMem && !sectionTicked(sectionBoxBL2) && !checkBootloader2Versions(selected, spareStep))
        return false;
    if (!sectionTicked(sectionBoxBL2) && !g_applUpdate)
        checkStartAddresses(selected);
    return true;
}

bool DownloadSequence::checkHardwareVersions(const ModuleSelection& selected) {
    bool allFit = true;
    // The header line is logged at the first module that fails, then one line for each failing
    // module. Example: modules 1 and 2 at version 6 give the header once and two module lines.
    for (int m = 0; m < kModuleCount; ++m) {
        if (!selected[m])
            continue;
        const QString version = modUpload::g_uploadVersionInfo(m, sectionHardware);
        if (channelLost())
            return false;
        if (vbVal(version) >= 7)
            continue;
        if (allFit)
            log(QStringLiteral("   All PXU-HW-Versions must be 7 or higher!"));
        allFit = false;
        log(sprintf(QStringLiteral("      PXU#{00} is version {*}"), m, version));
    }
    return allFit;
}

bool DownloadSequence::checkBootloader2Versions(const ModuleSelection& selected, bool spareStep) {
    Selection& selection = m_window.selection();
    // The first module below 3.12 logs the header and ticks bootloader 2, so later modules skip
    // the header. Each such module is also ticked, and its bootloader-2 download is then prepared
    // in checkBeforeSending.
    for (int m = 0; m < kModuleCount; ++m) {
        if (!selected[m])
            continue;
        const QString version = modUpload::g_uploadVersionInfo(m, sectionBootloader2);
        if (channelLost())
            return false;
        if (versionOf(version) >= 3.12)
            continue;
        if (!sectionTicked(sectionBoxBL2))
            log(QStringLiteral("   Bootloader 2 - version must be 4.00 or higher."));
        // Without a bootloader-2 file the phase ends here instead of ticking a section that cannot
        // be sent.
        if (fileMissing(sectionBoxBL2)) {
            log(QStringLiteral("      There is no bootloader 2 available --> Download aborted!"));
            unlockUnless(spareStep);
            return false;
        }
        selection.setSection(sectionBoxBL2, pxu::ticked);
        log(sprintf(QStringLiteral("      Download of BL2 to PXU#{00} selected!"), m));
        selection.setProgram(m, pxu::ticked);
    }
    return true;
}

void DownloadSequence::checkStartAddresses(const ModuleSelection& selected) {
    Selection& selection = m_window.selection();
    // True when any selected module reports a start address other than base. A read made after the
    // channel is lost is ignored.
    const auto anyElsewhere = [&](int section, qint32 base) {
        for (int m = 0; m < kModuleCount; ++m) {
            // An address not read is no wrong address.
            if (selected[m] && modUpload::g_uploadStartAdr(m, section) != base && !channelLost())
                return true;
        }
        return false;
    };
    if (!sectionTicked(sectionBoxAppl) && anyElsewhere(sectionApplication, g_baseAdrAppl)) {
        log(QStringLiteral("   Application is at wrong start-address!"));
        log(QStringLiteral("      Download of appication is selected!"));
        selection.setSection(sectionBoxAppl, pxu::ticked);
    }
    const SectionBoxState& fpga = selection.section(sectionBoxFPGA);
    // FPGA is ticked only when its box is visible and enabled, is not already ticked, and the load
    // files' sectionNew is not ticked.
    if (fpga.visible && fpga.enabled && fpga.value != pxu::ticked &&
        m_window.loadFiles().sectionNew() != pxu::ticked &&
        anyElsewhere(sectionFpga, g_baseAdrFPGA)) {
        log(QStringLiteral("   FPGA-Code is at wrong start-address!"));
        log(QStringLiteral("      Download of FPGA-Code is selected!"));
        selection.setSection(sectionBoxFPGA, pxu::ticked);
    }
    if (!sectionTicked(sectionBoxDC) && anyElsewhere(sectionDataContainer, g_baseAdrDC)) {
        log(QStringLiteral("   DC is at wrong start-address!"));
        log(QStringLiteral("      Download of DC is selected!"));
        selection.setSection(sectionBoxDC, pxu::ticked);
    }
}

bool DownloadSequence::confirmAbort(bool autoDownloadModule) {
    // A "no" clears the pending abort request, so serveModule does not ask again for the same
    // request.
    if (!g_questionMsgBox(QStringLiteral("Do you want to abort the download?"), {}, true)) {
        m_window.setAbortRequested(false);
        return false;
    }
    if (autoDownloadModule)
        m_sections.abortAutoDownload();
    m_abortConfirmed = true;
    return true;
}

void DownloadSequence::endAborted(bool spareStep) {
    log(QStringLiteral("Abort of the download!"));
    m_window.updateProgress(0);
    unlockUnless(spareStep);
}

// m_stopped stays set for the rest of the run. A lost channel stops the run only when
// stopWhenBusRefuses finds that the channel takes no frames.
bool DownloadSequence::runStopped(bool spareStep) {
    return m_stopped || (channelLost() && stopWhenBusRefuses(spareStep));
}

// Only the first stop logs and unlocks; later calls just return true. With a lost channel the loss
// line is logged, otherwise the interface's last error text.
bool DownloadSequence::stopWhenBusRefuses(bool spareStep) {
    if (m_stopped)
        return true;
    if (!channelTakesNoFrames())
        return false;
    m_stopped = true;
    if (channelLost())
        log(channelLostLine(QStringLiteral("Download")));
    else
        log(QStringLiteral("   Download stopped: the CAN channel takes no frames (") +
            frmCANopen().canInterface().lastErrorText() + QStringLiteral(")."));
    m_window.updateProgress(0);
    log(logClosingLine());
    unlockUnless(spareStep);
    return true;
}

bool DownloadSequence::finish(bool spareStep, bool bootloader2, ModuleSelection bootloaders) {
    Selection& selection = m_window.selection();
    // Three beeps 200 ms apart, about 600 ms in all.
    for (int i = 0; i < 3; ++i) {
        beep();
        clock().sleep(200);
    }
    if (bootloader2) {
        for (int m = 0; m < kModuleCount; ++m) {
            // After bootloader 2, every ticked module with an ok status gets its bootloader
            // started again.
            if (ticked(m) && m_window.g_downloadStatusOk(m))
                modModeChange::startBootloader(m, true, false, false);
        }
    }
    // No question and no restart into a lost channel.
    if (runStopped(spareStep))
        return false;

    bool downloadOk = false;
    // With an old interface no restart is tried and the result counts as ok.
    if (oldCanInterface()) {
        downloadOk = true;
        g_warningMsgBox(QStringLiteral("Please restart application manually by exiting\rloader "
                                       "and resetting power (off-on) of all PXU-20 modules."),
                        QStringLiteral("Start Application"), false, int(BoxButtons::Ok));
    } else if (bootloader2) {
        // The spare's phase succeeded when the spare took every section.
        downloadOk = spareStep && m_window.g_downloadStatusOk(0);
        g_informationMsgBox(QStringLiteral("Download of Bootloader finished.\r\nAs next you need "
                                           "to download the application."),
                            {}, true);
        selection.setSection(sectionBoxBL2, unticked);
        selection.setSection(sectionBoxAppl, pxu::ticked);
        selection.setSection(sectionBoxDC, pxu::ticked);
    } else {
        bool restart = false;
        if (!spareStep) {
            restart =
                g_applUpdate || g_questionMsgBox(QStringLiteral("Restart application?"), {}, true);
            // Every module this run switched goes back, those of the spare's phase as well.
            for (int m = 0; m < kModuleCount; ++m)
                bootloaders[m] = bootloaders[m] || m_switched[m];
        } else {
            // In the spare step only the spare restarts, and only when it took every section; its
            // status is also the phase result.
            restart = m_window.g_downloadStatusOk(0);
            downloadOk = restart;
            bootloaders = modModeChange::g_singeTargetSelection(0);
        }
        if (restart) {
            m_window.lock().setEnabled(Control::cmdAbort, true);
            downloadOk = modModeChange::g_startApplication(bootloaders, false);
        }
    }
    if (runStopped(spareStep))
        return false;

    frmCANopen().g_setOperational(0, false);
    log(logClosingLine());
    unlockUnless(spareStep);
    // Only a full, non-spare finish sets this, so cmdDownload_Click skips restartUntouched
    // afterwards unless bootloader 2 was sent.
    m_finished = !spareStep;
    return downloadOk;
}

void DownloadSequence::restartUntouched() {
    // Example: module 2 ran its application and was switched in the spare phase but was never sent
    // a section, so it is restarted.
    ModuleSelection untouched{};
    for (int m = 0; m < kModuleCount; ++m)
        untouched[m] = m_ranApplication[m] && !m_sentSection[m];
    modModeChange::restartSwitched(untouched);
}

void DownloadSequence::tellModulesLeft() {
    const ModuleSelection held = m_window.modulesInBootloader().held();
    ModuleSelection loaded{};
    ModuleSelection notLoaded{};
    ModuleSelection before{}; // an earlier job left them, this run did not touch them
    // Example: module 1 was sent a section and has an ok status, so it is loaded. Module 2 was
    // switched and failed, so it is not loaded. Module 3 is held but was untouched this run, so it
    // was there before.
    for (int m = 0; m < kModuleCount; ++m) {
        if (!held[m])
            continue;
        if (m_sentSection[m] && m_window.g_downloadStatusOk(m))
            loaded[m] = true;
        else if (m_switched[m] || m_sentSection[m])
            notLoaded[m] = true;
        else
            before[m] = true;
    }
    QStringList groups;
    if (anySelected(loaded))
        groups << moduleNames(loaded) +
                      (m_bootloader2 ? QStringLiteral(" (bootloader 2 loaded)")
                                     : QStringLiteral(" (loaded, application not started)"));
    if (anySelected(notLoaded))
        groups << moduleNames(notLoaded) + QStringLiteral(" (not loaded)");
    if (anySelected(before))
        groups << moduleNames(before) + QStringLiteral(" (there before this download)");
    const QString joined = groups.join(QStringLiteral("; "));
    // The line is logged only when some module is held in bootloader; after bootloader 2 it also
    // asks for the application to be downloaded next.
    if (!groups.isEmpty())
        log(leftInBootloaderLine(joined, m_bootloader2 ? QStringLiteral("Download the "
                                                                        "application to them next.")
                                                       : QString()));
    // A loss after the run's end is for the next job to tell.
    if (m_stopped)
        showChannelLost(QStringLiteral("Download"),
                        groups.isEmpty() ? QStringLiteral("Every module stays as it was.")
                                         : QStringLiteral("Left in bootloader: ") + joined +
                                               QStringLiteral(".\r\nThe other modules stay as "
                                                              "they were."));
}

} // namespace pxu
