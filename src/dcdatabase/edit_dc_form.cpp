/*
 * Builds the table editor's window, which holds no state of its own: every control is redrawn from
 * EditDc::view() whenever EditDc emits changed. Clicks on options, the group box, the check box
 * and the column headers go straight to the EditDc handlers. Each QTableView shows an EditDcGrid
 * owned by EditDc, with a delegate that offers drop-downs for listed columns. The viewports' mouse
 * moves are forwarded to the grids, which time and supply the tips. Placement is computed in twips
 * by EditDc::Form_Resize, and takeOpenEntry lets the owner take and close a cell editor that is
 * still open.
 */
#include "edit_dc_form.h"

#include "core/form_support.h"
#include "edit_dc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

namespace pxu {

namespace {

// The window's borders beside its client area, in twips.
constexpr int kWindowBorderTwips = 120;
// Where the controls sit, in twips: the option frames above the grid.
constexpr int kLeft = 105;
// The option bar sits 45 twips down and is 540 high, so the grid starting at 600 leaves a 15-twip
// gap, one pixel at 15 twips a pixel.
constexpr int kTopBarTop = 45;
constexpr int kTopBarHeight = 540;
constexpr int kGridTop = 600;

// A fixed 15 twips a pixel, so a 1120-pixel-wide window is 16800 twips.
constexpr int pixelsToTwips(int pixels) {
    return pixels * 15;
}

// Drop-down lists for the columns that have one; text entry for the others.
class ValueListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A listed column gets a QComboBox whose items show the list's text and carry its value as
    // item data; any other column, or a model that is no EditDcGrid, gets Qt's default editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const dc::ValueList* list = valueList(index);
        if (!list)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        for (const dc::ValueListItem& item : *list)
            box->addItem(item.text, item.value);
        return box;
    }
    // The stored value is matched against the item data, not the text, so a cell holding 3 selects
    // the item whose value is 3.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // An empty cell (or one the list cannot show) offers no item: leaving it
            // without a choice stores nothing.
            const QVariant stored = index.data(Qt::EditRole);
            bool number = false;
            const int value = stored.toInt(&number);
            // A null or non-numeric value, or a number that no item carries (findData gives -1),
            // leaves the box with no current item.
            box->setCurrentIndex(stored.isNull() || !number ? -1 : box->findData(value));
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }
    // When the drop-down has no choice, setData is never called and the cell keeps what it held.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (const auto value = entry(editor))
            model->setData(index, *value, Qt::EditRole);
    }
    // What the editor holds for the cell; nothing from a drop-down left without a choice.
    static std::optional<QVariant> entry(const QWidget* editor) {
        // Shared with takeOpenEntry so that an editor still open is read just as committing would
        // read it.
        if (const auto* box = qobject_cast<const QComboBox*>(editor)) {
            if (box->currentIndex() < 0)
                return std::nullopt;
            return box->currentData();
        }
        // For text editors this reads the widget's user property, such as a line edit's text.
        return editor->metaObject()->userProperty().read(editor);
    }

private:
    // The list pointer comes from the grid's column design; a null pointer means a text editor.
    static const dc::ValueList* valueList(const QModelIndex& index) {
        const auto* grid = qobject_cast<const dc::EditDcGrid*>(index.model());
        return grid ? grid->column(index.column()).list : nullptr;
    }
};

// The frame gets a horizontal layout at once, because the constructor and addOptions add their
// widgets through frame->layout().
QFrame* frame(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(f);
    layout->setContentsMargins(6, 2, 6, 2);
    return f;
}

} // namespace

// The frames must exist before addOptions fills them. Both grids must exist before showView runs,
// because showView and placeControls use both views without checking them.
EditDcForm::EditDcForm(EditDc& owner, QWidget* parent)
    : QDialog(parent)
    , m_owner(owner) {
    setObjectName(QStringLiteral("frmEditDC"));
    setWindowTitle(QStringLiteral("Edit DataContainer"));
    setSizeGripEnabled(true);
    takeMainWindowIcon(*this); // Form_Load

    m_top = new QWidget(this);
    auto* top = new QHBoxLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    static const char* const varCaptions[] = {"Min/Max", "Access Levels", "Modbus-Config.",
                                              "Producer", "Sync-Cmd"};
    static const char* const logCaptions[] = {"Miscellaneous", "Producer",  "Signal Name",
                                              "On Delay",      "Off Delay", "OnOff Delay"};
    for (int i = 0; i < 2; ++i) {
        fraGridType[i] = frame(m_top);
        fraGridType[i]->setObjectName(QStringLiteral("fraGridType%1").arg(i));
        top->addWidget(fraGridType[i]);
    }
    addOptions(optShowVarCol, varCaptions, fraGridType[0], "optShowVarCol",
               &EditDc::optShowVarCol_Click);
    lblParaGroup = named(new QLabel(QStringLiteral("Group:"), fraGridType[0]), "lblParaGroup");
    cboCrcGroup = named(new QComboBox(fraGridType[0]), "cboCrcGroup");
    cboCrcGroup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fraGridType[0]->layout()->addWidget(lblParaGroup);
    fraGridType[0]->layout()->addWidget(cboCrcGroup);
    // activated fires only on a user's choice, not on the index that showView sets.
    connect(cboCrcGroup, &QComboBox::activated, this,
            [this](int index) { m_owner.cboCrcGroup_Click(index); });
    addOptions(optShowLogCol, logCaptions, fraGridType[1], "optShowLogCol",
               &EditDc::optShowLogCol_Click);
    chkNewLine = named(new QCheckBox(QStringLiteral("Show Only New"), m_top), "chkNewLine");
    top->addWidget(chkNewLine);
    top->addStretch();
    // clicked, unlike toggled, is not emitted by the setChecked in showView, so redrawing the view
    // does not call back into the owner.
    connect(chkNewLine, &QCheckBox::clicked, this,
            [this](bool checked) { m_owner.chkNewLine_Click(checked); });

    tdbDcEnums = makeGrid(owner.tdbDcEnums(), "tdbDcEnums");
    tdbAlarmEnums = makeGrid(owner.tdbAlarmEnums(), "tdbAlarmEnums");

    connect(&owner, &EditDc::changed, this, &EditDcForm::showView);
    showView();
    // 16800 by 8000 twips is 1120 by about 533 pixels; placeControls then enlarges the height if
    // Form_Resize asks for more.
    resize(twips(16800), twips(8000));
}

// captions must hold at least N entries. Each lambda captures its own index i, so button i calls
// the handler with i; setChecked from showView emits no clicked.
template <std::size_t N>
void EditDcForm::addOptions(std::array<QRadioButton*, N>& options, const char* const* captions,
                            QFrame* frame, const char* name, void (EditDc::*click)(int)) {
    for (int i = 0; i < int(N); ++i) {
        options[i] = new QRadioButton(QLatin1String(captions[i]), frame);
        options[i]->setObjectName(QLatin1String(name) + QString::number(i));
        frame->layout()->addWidget(options[i]);
        connect(options[i], &QRadioButton::clicked, this,
                [this, click, i] { (m_owner.*click)(i); });
    }
}

// The view only shows the grid, which EditDc owns; the delegate is parented to the view and goes
// with it.
QTableView* EditDcForm::makeGrid(dc::EditDcGrid& grid, const char* name) {
    auto* view = named(new QTableView(this), name);
    view->setModel(&grid);
    view->setItemDelegate(new ValueListDelegate(view));
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->setMinimumWidth(twips(300));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed opens the editor as soon as a key is typed into the current cell.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->setWordWrap(false);
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setHighlightSections(false);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_owner.HeadClick(column); });
    // Tips come from the grid, after the pointer rested on a cell.
    view->viewport()->setMouseTracking(true);
    // Mouse tracking is needed for MouseMove to reach the filter while no button is held.
    view->viewport()->installEventFilter(this);
    connect(&grid, &dc::EditDcGrid::tipShown, view,
            [view](const QString& text) { QToolTip::showText(QCursor::pos(), text, view); });
    connect(&grid, &dc::EditDcGrid::tipHidden, view, [] { QToolTip::hideText(); });
    connect(&grid, &dc::EditDcGrid::columnsChanged, view,
            [this, view, &grid] { showColumns(view, grid); });
    showColumns(view, grid);
    return view;
}

// Only the two viewports are handled. The null check matters while the first grid is being made,
// because tdbAlarmEnums is still nullptr then.
bool EditDcForm::eventFilter(QObject* watched, QEvent* event) {
    for (QTableView* view : {tdbDcEnums, tdbAlarmEnums}) {
        if (!view || watched != view->viewport())
            continue;
        auto& grid = static_cast<dc::EditDcGrid&>(*view->model());
        if (event->type() == QEvent::MouseMove) {
            const QModelIndex at =
                view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // A point outside any cell gives (-1, -1), which hides the tip and starts no timer.
            grid.hoverCell(at.isValid() ? at.row() : -1, at.isValid() ? at.column() : -1);
        } else if (event->type() == QEvent::Leave) {
            grid.hoverCell(-1, -1);
        } else if (event->type() == QEvent::ToolTip) {
            // Swallowing QEvent::ToolTip keeps Qt from showing an item tooltip on top of the
            // grid's delayed tip.
            return true; // the grid's own tips only
        }
    }
    return QDialog::eventFilter(watched, event);
}

void EditDcForm::showColumns(QTableView* view, const dc::EditDcGrid& grid) {
    // Only visible columns get a width, converted from the twips the grid keeps.
    for (int i = 0; i < grid.columns().size(); ++i) {
        const dc::GridColumn& c = grid.column(i);
        view->setColumnHidden(i, !c.visible);
        if (c.visible)
            view->setColumnWidth(i, twips(c.width));
    }
}

void EditDcForm::showView() {
    const EditDcView& v = m_owner.view();
    for (int i = 0; i < 2; ++i)
        fraGridType[i]->setVisible(v.fraGridType[i]);
    for (int i = 0; i < 5; ++i) {
        optShowVarCol[i]->setVisible(v.optShowVarColVisible[i]);
        optShowVarCol[i]->setChecked(v.optShowVarCol == i);
    }
    for (int i = 0; i < 6; ++i) {
        optShowLogCol[i]->setVisible(v.optShowLogColVisible[i]);
        optShowLogCol[i]->setChecked(v.optShowLogCol == i);
    }
    {
        // The blocker keeps clear, addItems and setCurrentIndex from emitting any signal of the
        // box while the view is copied.
        const QSignalBlocker blocker(cboCrcGroup);
        QStringList items;
        for (int i = 0; i < cboCrcGroup->count(); ++i)
            items << cboCrcGroup->itemText(i);
        // The items are rebuilt only when the list differs, so an unchanged list keeps the box as
        // it is; an index of -1 shows no selection.
        if (items != v.cboCrcGroup) {
            cboCrcGroup->clear();
            cboCrcGroup->addItems(v.cboCrcGroup);
        }
        cboCrcGroup->setCurrentIndex(v.cboCrcGroupIndex);
    }
    chkNewLine->setChecked(v.chkNewLine);
    tdbDcEnums->setVisible(v.tdbDcEnums);
    tdbAlarmEnums->setVisible(v.tdbAlarmEnums);
    placeControls();
}

void EditDcForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

// Form_Resize expects the outer size, so the client size in twips has the border and frame
// allowances added, then removed again from the height it returns.
void EditDcForm::placeControls() {
    // Form_Resize works on the window's outer size.
    const EditDcGridPlacement place = EditDc::Form_Resize(
        pixelsToTwips(width()) + kWindowBorderTwips, pixelsToTwips(height()) + kWindowFrameTwips);
    const int height = twips(place.windowHeight - kWindowFrameTwips);
    // This only ever grows the window. The resize triggers another resizeEvent, which finds the
    // height already large enough and stops.
    if (height > this->height())
        resize(width(), height);
    m_top->setGeometry(twips(kLeft), twips(kTopBarTop), twips(place.gridWidth),
                       twips(kTopBarHeight));
    const QRect grid(twips(kLeft), twips(kGridTop), twips(place.gridWidth),
                     twips(place.gridHeight));
    // Both grids share one rectangle; showView leaves only one of them visible.
    tdbDcEnums->setGeometry(grid);
    tdbAlarmEnums->setGeometry(grid);
}

// QDialog::reject is not called, so the window does not close here; whether it stays open is left
// to queryUnload.
void EditDcForm::reject() {
    // The close box and Escape close the window, unless an entry left open is refused.
    m_owner.queryUnload();
}

std::optional<OpenCellEntry> EditDcForm::takeOpenEntry() {
    // The alarm grid is chosen when the view shows it; otherwise the variable grid is used, even
    // for a class that shows neither.
    QTableView* view = m_owner.view().tdbAlarmEnums ? tdbAlarmEnums : tdbDcEnums;
    const QModelIndex cell = view->currentIndex();
    QWidget* editor = cell.isValid() ? view->indexWidget(cell) : nullptr;
    if (!editor)
        return std::nullopt;
    // The value is read before closeEditor because closing destroys the editor.
    const std::optional<QVariant> value = ValueListDelegate::entry(editor);
    // Closed without committing: the entry goes through the editor's own checks.
    emit view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    // When the drop-down had no choice, the editor is closed and nothing is returned.
    if (!value)
        return std::nullopt;
    return OpenCellEntry{cell.row(), cell.column(), *value};
}

} // namespace pxu
