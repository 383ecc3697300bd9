/*
 * A window that shows and edits the state held by an HwInfoBlockRepair owner. It builds its
 * controls and layouts once, hands each user action to an owner method, and redraws itself from
 * the owner's view whenever the owner emits changed. render copies that view into the widgets with
 * m_rendering set, so a focus entry into the module box that happens during a redraw is not taken
 * for the user's. Entering that box by the user asks the owner for a fresh module list. Closing
 * the window goes through the owner's exit handler, and is refused while Exit is disabled.
 */
#include "hw_info_block_repair_form.h"

#include "core/form_support.h"
#include "form_widgets.h"
#include "hw_info_block_repair.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pxu {

namespace {

// Rebuilds the box only when its item texts differ from items, so an unchanged list is not cleared
// on every redraw; the index is set in both cases. For example, a box holding {"0","1"} given
// {"0","1"} and 1 only moves to the second item, and an index of -1 leaves no item current, so the
// placeholder shows.
void showItems(QComboBox* box, const QStringList& items, int index) {
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
    box->setCurrentIndex(index);
}

} // namespace

// Qt::Window makes the form a top-level window of its own while parent still owns it.
HwInfoBlockRepairForm::HwInfoBlockRepairForm(HwInfoBlockRepair& owner, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_owner(owner) {
    setObjectName(QStringLiteral("frmHWInfoBlockRepair"));
    setWindowTitle(QStringLiteral("Repair HW InfoBlock"));
    takeMainWindowIcon(*this);

    cmbModuleNum = named(new QComboBox, "cmbModuleNum");
    cmbModuleNum->setPlaceholderText(QStringLiteral("---"));
    // Lets eventFilter see focus arriving in the module box; no other widget is filtered.
    cmbModuleNum->installEventFilter(this);
    CmbHWVersion = named(new QComboBox, "CmbHWVersion");
    CmbHWVersion->setPlaceholderText(QStringLiteral("---"));
    txtHWSerial = named(new QLineEdit, "txtHWSerial");
    txtProductionDateWeek = named(new QLineEdit, "txtProductionDateWeek");
    txtProductionDateWeek->setMaximumWidth(48);
    txtProductionDateYear = named(new QLineEdit, "txtProductionDateYear");
    txtProductionDateYear->setMaximumWidth(64);
    cmdDownload = named(new QPushButton(QStringLiteral("Download")), "cmdDownload");
    cmdCreateFile = named(new QPushButton(QStringLiteral("Create File")), "cmdCreateFile");
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), "cmdExit");

    auto* date = new QGridLayout;
    date->addWidget(txtProductionDateWeek, 0, 0);
    date->addWidget(named(new QLabel(QStringLiteral("/")), "lblProductionDate"), 0, 1);
    date->addWidget(txtProductionDateYear, 0, 2);
    date->addWidget(named(new QLabel(QStringLiteral("Week")), "Label1"), 1, 0);
    date->addWidget(named(new QLabel(QStringLiteral("Year")), "Label2"), 1, 2);
    date->setColumnStretch(3, 1);

    auto* fields = new QGridLayout;
    fields->addWidget(named(new QLabel(QStringLiteral("Repair PXU #")), "lblRepairNum"), 0, 0);
    fields->addWidget(cmbModuleNum, 0, 1);
    fields->addWidget(named(new QLabel(QStringLiteral("HW Rev.:")), "lblHWVersion"), 1, 0);
    fields->addWidget(CmbHWVersion, 1, 1);
    fields->addWidget(named(new QLabel(QStringLiteral("Ser. No:")), "lblSerialNo"), 2, 0);
    fields->addWidget(txtHWSerial, 2, 1);
    fields->addWidget(named(new QLabel(QStringLiteral("Prod. Date:")), "lblHWDate"), 3, 0,
                      Qt::AlignTop);
    fields->addLayout(date, 3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDownload);
    buttons->addWidget(cmdCreateFile);
    buttons->addStretch();
    buttons->addWidget(cmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(340, 220);

    // activated and textEdited fire only on user actions, not on the setCurrentIndex and setText
    // calls in render, so a redraw never feeds its own values back into the owner.
    connect(cmbModuleNum, &QComboBox::activated, this,
            [this](int index) { m_owner.cmbModuleNum_Click(index); });
    connect(CmbHWVersion, &QComboBox::activated, this,
            [this](int index) { m_owner.setVersionIndex(index); });
    connect(txtHWSerial, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_owner.setSerial(text); });
    connect(txtProductionDateWeek, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_owner.setWeek(text); });
    connect(txtProductionDateYear, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_owner.setYear(text); });
    connect(cmdDownload, &QPushButton::clicked, this, [this] { m_owner.cmdDownload_Click(); });
    connect(cmdCreateFile, &QPushButton::clicked, this, [this] { m_owner.cmdCreateFile_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { m_owner.cmdExit_Click(); });
    // Every change of the owner's state redraws the whole form; the call below draws the state the
    // owner already holds before any change arrives.
    connect(&m_owner, &HwInfoBlockRepair::changed, this, [this] { render(); });
    render();
}

void HwInfoBlockRepairForm::render() {
    // Marks the redraw so eventFilter ignores focus entries caused by the changes made below.
    m_rendering = true;
    const HwInfoBlockRepairView& v = m_owner.view();
    showItems(cmbModuleNum, v.moduleItems, v.moduleIndex);
    showItems(CmbHWVersion, v.versionItems, v.versionIndex);
    setIfChanged(txtHWSerial, v.serial);
    setIfChanged(txtProductionDateWeek, v.week);
    setIfChanged(txtProductionDateYear, v.year);
    // The serial box's background carries the colour the view gives it, which after a repair is
    // the outcome's colour.
    setBackColour(*txtHWSerial, v.serialColour);
    // After a repair the box is disabled and still shows the outcome's colour.
    keepDisabledTextReadable(*txtHWSerial);
    // Create File is shown or hidden by the view, and its enabled state is still set below.
    cmdCreateFile->setVisible(v.createFileVisible);
    // Each control's enabled state comes from the view's per-control table, looked up by its
    // RepairControl entry.
    const auto enable = [&](QWidget* w, RepairControl c) { w->setEnabled(v.enabledOf(c)); };
    enable(cmbModuleNum, RepairControl::cmbModuleNum);
    enable(CmbHWVersion, RepairControl::CmbHWVersion);
    enable(txtHWSerial, RepairControl::txtHWSerial);
    enable(txtProductionDateWeek, RepairControl::txtProductionDateWeek);
    enable(txtProductionDateYear, RepairControl::txtProductionDateYear);
    enable(cmdDownload, RepairControl::cmdDownload);
    enable(cmdCreateFile, RepairControl::cmdCreateFile);
    enable(cmdExit, RepairControl::cmdExit);
    m_rendering = false;
}

bool HwInfoBlockRepairForm::eventFilter(QObject* watched, QEvent* event) {
    // The list follows the connection each time the box is entered. The focus its own list
    // hands back on closing is no entry, nor is the focus the window gives back on becoming
    // active again (after a question): a new list then would drop the module the fields and
    // Download still belong to.
    if (watched == cmbModuleNum && event->type() == QEvent::FocusIn && !m_rendering) {
        // The FocusIn check above makes the event a QFocusEvent, so the cast reads its reason.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            m_owner.cmbModuleNum_GotFocus();
    }
    // The base handler decides the result, so this filter only watches and never swallows an
    // event.
    return QWidget::eventFilter(watched, event);
}

void HwInfoBlockRepairForm::closeEvent(QCloseEvent* event) {
    // While the window talks to a module it closes no more than its Exit button would.
    if (!m_owner.view().enabledOf(RepairControl::cmdExit)) {
        event->ignore();
        return;
    }
    // Accepted closes run the same handler as the Exit button, so the owner is told in both cases.
    event->accept();
    m_owner.cmdExit_Click();
}

} // namespace pxu
