#pragma once

#include "bus/main_window_services.h"

namespace pxu {

class MainWindow;
class SectionDownload;

// The Download button: the checks before anything is sent, the switch into the
// bootloader, the loop over the ticked sections and modules (on the M-Bus the spare
// first, then the cylinders through it), Abort, and the restart at the end. The updater
// face runs the same sequence.
class DownloadSequence {
public:
    DownloadSequence(MainWindow& window, SectionDownload& sections);

    void cmdDownload_Click();
    // Every ticked section into every ticked module. spareStep: the spare's phase of the
    // M-Bus path, which leaves unlocking and the cylinders' start to the caller. True when
    // the modules were restarted (or the spare's section was accepted in its phase).
    bool downloadSelectedModules(bool spareStep);

private:
    // How a module row of a section went.
    enum class Served { skipped, accepted, failed, runEnded };

    void run();
    void refuse(const QString& line);
    void spareFirst();
    bool downloadSelected(bool spareStep);
    // The ticked modules and those running their application (on the M-Bus the spare only
    // when ticked).
    ModuleSelection bootloaderSelection() const;
    // g_startBootloader, keeping the selection among the modules this run switched.
    bool startBootloader(const ModuleSelection& selection);
    bool checkBeforeSending(const ModuleSelection& selected, bool spareStep);
    bool checkModules(const ModuleSelection& selected, bool spareStep);
    bool checkHardwareVersions(const ModuleSelection& selected);
    bool checkBootloader2Versions(const ModuleSelection& selected, bool spareStep);
    void checkStartAddresses(const ModuleSelection& selected);
    bool prepareTickedSections(QString& failure);
    // One section box into every ticked module; False when the run ended in it.
    bool downloadSectionBox(int box, bool spareStep);
    Served serveModule(int module, int section, bool spareStep);
    Served serveThroughSpare(int module, int section, bool spareStep);
    Served serveDirectly(int module, int section, bool spareStep);
    // After a section: the wait for flash programming, then what the directly served modules
    // took.
    void finishSection(const ModuleSelection& served, const ModuleSelection& accepted);
    // The updater's list line for the module: updated, or not.
    void tellUpdater(int module, bool updated);
    // Asks whether to abort; Yes stops the auto download of module when it is one.
    bool confirmAbort(bool autoDownloadModule);
    void endAborted(bool spareStep);
    // Once the channel takes no frames (lost, or a write failed) the run stops, saying why
    // once: the stop line, the closing line, the window unlocked; everything that needs the
    // bus is skipped. True when the run is stopped.
    bool stopWhenBusRefuses(bool spareStep);
    // True when the run was stopped so, or the channel is lost now (which stops it).
    bool runStopped(bool spareStep);
    bool finish(bool spareStep, bool bootloader2, ModuleSelection bootloaders);
    void log(const QString& text);
    void unlockUnless(bool spareStep);
    bool ticked(int module) const;
    bool sectionTicked(int box) const;
    bool fileMissing(int box) const;
    // After a refusal or an abort: the modules this run took out of their application that
    // were sent nothing get it back.
    void restartUntouched();
    // The run's last line names the modules it leaves in their bootloader; a lost channel's
    // box says so too.
    void tellModulesLeft();

    MainWindow& m_window;
    SectionDownload& m_sections;
    bool m_abortConfirmed = false;
    bool m_finished = false;            // the run reached its end (its restart question included)
    bool m_bootloader2 = false;         // modules took bootloader 2 and wait for their application
    bool m_stopped = false;             // stopWhenBusRefuses ended the run
    ModuleSelection m_ranApplication{}; // at the run's start
    ModuleSelection m_switched{};       // in a bootloader selection of this run
    ModuleSelection m_sentSection{};    // a section went to the module in this run
};

} // namespace pxu
