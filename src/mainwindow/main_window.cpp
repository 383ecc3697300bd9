/*
 * Keeps the main window's state and turns it into signals: the constructor wires the window into
 * the shut-down, the exit hook, the bus hooks and the services registry, and the setters change
 * the MainWindowView and emit changed() so a form can redraw from it. frmMain() returns the
 * current window through a guarded pointer and makes one, owned by the application, when none
 * lives. The message, progress and status methods run inside guarded() with the form's and
 * method's names. A download failure logs a line and turns the module's lamp red, and
 * g_downloadStatusOk() later reads that colour back.
 */
#include "main_window.h"

#include "bus/auto_download.h"
#include "bus/bus_hooks.h"
#include "bus/can_open_master.h"
#include "bus/connection_status.h"
#include "core/error_boundary.h"
#include "core/message_window.h"
#include "core/sprintf.h"
#include "main_window_form.h"
#include "updater_services.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace pxu {

namespace {

// A function-local static gives one pointer for the whole program; QPointer turns null when its
// window is destroyed, so every caller tests it before use.
QPointer<MainWindow>& current() {
    static QPointer<MainWindow> window;
    return window;
}

// "Exit program" of the error reporter logs off the bus before the program ends.
void addLogOffExitHook() {
    // std::exchange sets the flag and returns its old value, so the hook is added on the first
    // call only, however many windows are made.
    static bool added = false;
    if (std::exchange(added, true))
        return;
    // The hook names the held modules only while a window still exists, then always logs off auto
    // download and releases the CANopen master.
    addExitHook([] {
        if (current())
            current()->tellModulesLeftAtUnaskedEnd();
        modAutoDownload::g_logoff();
        frmCANopen().g_releaseCanOpen(true);
    });
}

} // namespace

MainWindow::MainWindow(QObject* parent)
    : QObject(parent)
    , m_folders(StartFolders::fromProcess())
    , m_loadFiles(m_selection, [this](const QString& line) { addMessage(line); }) {
    setObjectName(QStringLiteral("frmMain"));
    // The newest window becomes the one that frmMain() and the exit hook use.
    current() = this;
    // Module 0 is captioned "Sp"; every other row shows its number, e.g. module 3 shows "3".
    for (int m = 0; m < kModuleCount; ++m)
        m_view.rows[m].caption = m == 0 ? QStringLiteral("Sp") : QString::number(m);
    // The message window's unload is there from the start; the other slots stay empty until their
    // windows register.
    m_unloaders[int(UnloadSlot::messageWindow)] = [] { frmMessage2().unload(); };
    m_shutDown.setProcedure([this] { shutDownProcedure(); });
    m_shutDown.setAgreement([this] { return exitAgreed(); });
    // Stopping loops reaches the updater's sequencer only when an updater has registered.
    m_shutDown.setStopLoops([this] {
        if (m_updater)
            m_updater->stopSequencer();
    });
    addLogOffExitHook();
    setConnectionDisplay([this] { g_updateConnectionStatus(); });
    setBusMessageSink([this](const QString& text) { addMessage(text); });
    setMainWindowServices(this);
}

MainWindow::~MainWindow() {
    // Only the current window unhooks the global sinks, so a window destroyed later cannot clear
    // hooks that a newer one set.
    if (current() == this) {
        setConnectionDisplay({});
        setBusMessageSink({});
        setMainWindowServices(nullptr);
    }
    // The form is destroyed here in the destructor's body, before any member it refers to.
    m_form.reset();
}

MainWindow& frmMain() {
    if (!current())
        current() = new MainWindow(QCoreApplication::instance()); // owned by the application
    return *current();
}

void MainWindow::setHwCaption(int module, const QString& caption) {
    // std::exchange stores the new caption and yields the old one, so changed() is emitted only on
    // a real change; setHwBackColour works the same way.
    if (std::exchange(m_view.rows.at(module).hwCaption, caption) != caption)
        emit changed();
}

void MainWindow::setHwBackColour(int module, int colour) {
    if (std::exchange(m_view.rows.at(module).hwBackColour, colour) != colour)
        emit changed();
}

void MainWindow::setLamp(int module, bool visible, int colour) {
    auto& row = m_view.rows.at(module);
    row.lampVisible = visible;
    row.lampColour = colour;
    // Unlike the other setters, this one emits changed() even when nothing changed.
    emit changed();
}

void MainWindow::setEngineDisplay(bool frameVisible, bool runningVisible, bool standStillVisible) {
    const std::array<bool, 3> shown{frameVisible, runningVisible, standStillVisible};
    const std::array<bool, 3> before{m_view.fraEngineRunningVisible, m_view.imgEngineRunningVisible,
                                     m_view.imgEngineStStillVisible};
    // All three flags are compared at once, so a call that changes none of them emits nothing.
    if (shown == before)
        return;
    m_view.fraEngineRunningVisible = frameVisible;
    m_view.imgEngineRunningVisible = runningVisible;
    m_view.imgEngineStStillVisible = standStillVisible;
    emit changed();
}

void MainWindow::addMessage(const QString& text) {
    // The non-const overload takes a reference it may change, so the caller's string is copied
    // first.
    QString consumed = text;
    addMessage(consumed);
}

void MainWindow::addMessage(QString& text) {
    guarded("frmMain", "addMessage", [&] { m_messages.addMessage(text); });
}

void MainWindow::updateProgress(double value, bool relative) {
    guarded("frmMain", "updateProgress", [&] {
        // Relative values add to the current progress. For example, 0.9 plus 0.25 is 1.15, which
        // the clamp cuts to 1.0, and a result below 0 becomes 0.
        if (relative)
            value += m_view.progress;
        m_view.progress = std::clamp(value, 0.0, 1.0);
        m_messages.showWaitingLines();
        if (g_applUpdate && m_updater)
            m_updater->setProgressLoad(m_view.progress);
        emit changed();
    });
}

bool MainWindow::g_downloadStatusOk(int module) {
    // Only the colour counts, not visibility: after resetStatus() every lamp is green, so a module
    // reads as ok until a failure turns it red.
    return m_view.rows.at(module).lampColour == kColourGreen;
}

bool MainWindow::g_getBootloaderVersionChange(int module) {
    return m_bootloaderVersionChange.at(module);
}

void MainWindow::g_resetBootloaderVersionChange(int module) {
    m_bootloaderVersionChange.at(module) = false;
}

void MainWindow::resetStatus(bool keepFailures) {
    guarded("frmMain", "resetStatus", [&] {
        for (auto& row : m_view.rows) {
            // With keepFailures a red lamp stays shown and red; every other lamp is hidden and
            // reset to green.
            if (keepFailures && row.lampColour == kColourRed)
                continue;
            row.lampVisible = false;
            row.lampColour = kColourGreen;
        }
        emit changed();
    });
}

void MainWindow::downloadFailure(const QString& text, int module) {
    guarded("frmMain", "downloadFailure", [&] {
        qsizetype blanks = 0;
        // The blanks at the front are counted so the module type and number go after them. For
        // example, "  timeout" for module 2 becomes "  " + the type and "2: " + "timeout", keeping
        // the indent.
        while (blanks < text.size() && text[blanks] == QLatin1Char(' '))
            ++blanks;
        addMessage(text.left(blanks) + sprintf(QStringLiteral("{*} {*}: "), g_moduleType, module) +
                   text.mid(blanks));
        setLamp(module, true, kColourRed);
    });
}

void MainWindow::notConnectedToSpare(qint16 module) {
    if (m_updater)
        m_updater->notConnectedToSpare(module);
}

void MainWindow::txtFileDirectory_KeyDown(int keyCode) {
    // Return, Enter or a raw key code 13 all validate the directory.
    if (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter || keyCode == 13)
        txtFileDirectory_Validate();
}

ModuleSelection MainWindow::g_getUserSelection() {
    ModuleSelection selection{};
    for (int m = 0; m < kModuleCount; ++m)
        selection[m] = m_selection.program(m).value == ticked;
    return selection;
}

void MainWindow::g_restoreUserSelection(const ModuleSelection& selection) {
    guarded("frmMain", "g_restoreUserSelection", [&] {
        for (int m = 0; m < kModuleCount; ++m) {
            // Only ticks are restored, and only on modules that are connected; entries that are
            // false leave the current box as it is.
            if (selection[m] && modConnectionStatus::g_getModuleStatus(m) != moduleNotConnected)
                m_selection.setProgram(m, ticked);
        }
    });
}

} // namespace pxu
