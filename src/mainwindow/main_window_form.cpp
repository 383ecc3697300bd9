/*
 * Builds the main window's widgets and draws them from the state the MainWindow holds. The
 * constructor builds the menus, puts the full loader in a scroll area inside a stacked widget, and
 * connects the changed signals of the window, its selection, its lock and its load files to
 * render(). render() reads the view and the lock to set the title, menu visibility, enabled states
 * and cursor, then draws the loader panel. showFace() makes the updater's frame on first need,
 * switches between the two faces and sizes the window for each. A close request goes to the
 * MainWindow's query instead of closing the window.
 */
#include "main_window_form.h"

#include "core/form_support.h"
#include "core/globals.h"
#include "loader_panel.h"
#include "main_window.h"
#include "updater_services.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QStackedWidget>

namespace pxu {

namespace {
// The updater face's client area as designed (8310 x 7500 twips).
constexpr int kUpdaterWidth = 554;
// At 15 twips a pixel, 8310 / 15 = 554 and 7500 / 15 = 500.
constexpr int kUpdaterHeight = 500;
} // namespace

// With no parent the form is a top-level window, and its MainWindow owns it through a unique
// pointer. m_faces is built before m_loader because the loader takes it as parent, which matches
// the order the members are declared in.
MainWindowForm::MainWindowForm(MainWindow& owner)
    : QMainWindow(nullptr)
    , m_owner(owner)
    , m_faces(new QStackedWidget(this))
    , m_loader(new LoaderPanel(owner, m_faces)) {
    setObjectName(QStringLiteral("frmMain"));
    buildMenus();
    // The full loader scrolls where the screen is narrower than its controls need.
    m_loaderPage = scrollingWhereSmall(m_loader);
    m_faces->addWidget(m_loaderPage);
    setCentralWidget(m_faces);

    // Any of these four signals redraws the whole window, so every part only needs to emit
    // changed().
    connect(&owner, &MainWindow::changed, this, &MainWindowForm::render);
    connect(&owner.selection(), &Selection::changed, this, &MainWindowForm::render);
    connect(&owner.lock(), &ControlLock::changed, this, &MainWindowForm::render);
    connect(&owner.loadFiles(), &LoadFiles::changed, this, &MainWindowForm::render);
    // The first render makes the window match the state before it is ever shown.
    render();
}

void MainWindowForm::buildMenus() {
    // Each entry gets an object name for lookup by name, and its triggered signal uses the form as
    // context, so the connection ends with the form.
    auto entry = [this](QMenu* menu, const char* name, const QString& text, auto handler) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto top = [this](const char* name, const QString& text) {
        QMenu* menu = menuBar()->addMenu(text);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    // The handlers capture the owner itself, which outlives the form because it owns it.
    MainWindow& w = m_owner;
    mnuFile = top("mnuFile", QStringLiteral("&File"));
    mnuSelectFileDir = entry(mnuFile, "mnuSelectFileDir", QStringLiteral("&Select File Dir"),
                             [&w] { w.mnuSelectFileDir_Click(); });
    mnuExit = entry(mnuFile, "mnuExit", QStringLiteral("&Exit"), [&w] { w.mnuExit_Click(); });

    mnuModuleControl = top("mnuModuleControl", QStringLiteral("&Module Control"));
    mnuStartBootloader =
        entry(mnuModuleControl, "mnuStartBootloader", QStringLiteral("Start &Bootloader"),
              [&w] { w.mnuStartBootloader_Click(); });
    mnuStartApplication =
        entry(mnuModuleControl, "mnuStartApplication", QStringLiteral("Start &Application"),
              [&w] { w.mnuStartApplication_Click(); });
    mnuUploadFromSpare =
        entry(mnuModuleControl, "mnuUploadFromSpare", QStringLiteral("&Upload From Spare"),
              [&w] { w.mnuUploadFromSpare_Click(); });

    mnuView = top("mnuView", QStringLiteral("&View"));
    mnuShowDetailedModulInfos = entry(mnuView, "mnuShowDetailedModulInfos",
                                      QStringLiteral("Show Detailed &Modul-Infos"), [] {});
    mnuShowCanOpen = entry(mnuView, "mnuShowCanOpen", QStringLiteral("Show &CANopen"),
                           [&w] { w.mnuShowCanOpen_Click(); });

    mnuDcBuilder = top("mnuDcBuilder", QStringLiteral("&DC Builder"));
    mnuBuildDC = entry(mnuDcBuilder, "mnuBuildDC", QStringLiteral("&Build DataContainer"),
                       [&w] { w.mnuBuildDC_Click(); });

    mnuTools = top("mnuTools", QStringLiteral("&Tools"));
    mnuCreateTemplate =
        entry(mnuTools, "mnuCreateTemplate", QStringLiteral("&Create DataContainer Template"),
              [&w] { w.mnuCreateTemplate_Click(); });
    mnuReconstructDC =
        entry(mnuTools, "mnuReconstructDC", QStringLiteral("&Reconstruct DataContainer"),
              [&w] { w.mnuReconstructDC_Click(); });
    mnuRepairHWInfoBlock =
        entry(mnuTools, "mnuRepairHWInfoBlock", QStringLiteral("&Repair HW InfoBlock"),
              [&w] { w.mnuRepairHWInfoBlock_Click(); });

    mnuHelp = top("mnuHelp", QStringLiteral("&Help"));
    mnuAbout =
        entry(mnuHelp, "mnuAbout", QStringLiteral("&About..."), [&w] { w.mnuAbout_Click(); });
}

void MainWindowForm::showFace() {
    const bool updater = m_owner.view().updaterFace;
    // The frame is asked for once and only when an updater has registered; without one, the loader
    // face shows even when updaterFace is set.
    if (updater && !m_updaterFrame && m_owner.updater()) {
        m_updaterFrame = m_owner.updater()->frame(m_faces);
        m_faces->addWidget(m_updaterFrame);
    }
    if (updater && m_updaterFrame) {
        m_faces->setCurrentWidget(m_updaterFrame);
        // The hidden full loader, whose grid widens as its lamps appear, must not widen
        // the updater's window.
        m_loaderPage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // The window takes the updater face's designed client size.
        resize(kUpdaterWidth, kUpdaterHeight);
    } else {
        m_faces->setCurrentWidget(m_loaderPage);
        // The full loader's size shows every control without scrolling at 1280 x 800.
        resize(kLoaderWidth, kLoaderHeight);
    }
    render();
    // The window is drawn with the new face before it is brought to the front.
    showInFront(*this);
}

void MainWindowForm::render() {
    const MainWindowView& view = m_owner.view();
    const ControlLock& lock = m_owner.lock();
    setWindowTitle(view.caption);

    const std::pair<QMenu*, bool> menus[] = {
        {mnuFile, view.mnuFileVisible},   {mnuModuleControl, view.mnuModuleControlVisible},
        {mnuView, view.mnuViewVisible},   {mnuDcBuilder, view.mnuDcBuilderVisible},
        {mnuTools, view.mnuToolsVisible}, {mnuHelp, view.mnuHelpVisible}};
    // The menu bar itself is hidden only when every top-level menu is hidden.
    bool anyMenu = false;
    for (const auto& [menu, visible] : menus) {
        menu->menuAction()->setVisible(visible);
        anyMenu = anyMenu || visible;
    }
    menuBar()->setVisible(anyMenu);
    // Upload From Spare has its own visibility flag apart from its menu's.
    mnuUploadFromSpare->setVisible(view.mnuUploadFromSpareVisible);

    // The lock decides what is enabled; mnuView, mnuHelp and the entries not listed here are never
    // disabled by it.
    mnuFile->menuAction()->setEnabled(lock.enabled(Control::mnuFile));
    mnuModuleControl->menuAction()->setEnabled(lock.enabled(Control::mnuModuleControl));
    mnuTools->menuAction()->setEnabled(lock.enabled(Control::mnuTools));
    mnuDcBuilder->menuAction()->setEnabled(lock.enabled(Control::mnuDcBuilder));
    mnuStartApplication->setEnabled(lock.enabled(Control::mnuStartApplication));
    mnuStartBootloader->setEnabled(lock.enabled(Control::mnuStartBootloader));
    mnuUploadFromSpare->setEnabled(lock.enabled(Control::mnuUploadFromSpare));
    mnuExit->setEnabled(lock.enabled(Control::mnuExit));
    // The lock's hourglass state shows as the wait cursor over the whole window.
    if (lock.hourglass())
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();

    m_loader->render();
}

void MainWindowForm::closeEvent(QCloseEvent* event) {
    // The shut-down hides the window itself once it has run.
    event->ignore();
    // The query's answer is not needed: the event is always ignored, and any close goes through
    // the shut-down.
    m_owner.Form_QueryUnload();
}

} // namespace pxu
