/*
 * Drives the symbol editor window over dcEnums or alarmEnums of one database. g_showForm stores
 * the database and class and calls load(), which resets the view and the grid columns for that
 * class. The form then runs modally, unload() closes it, and g_showForm returns whether a cell was
 * edited. setupTable rebuilds the grid's query from the class, group and new-line filters and the
 * sort order, while the option handlers show one set of columns at a time. Every handler runs
 * inside guarded, and an open cell entry is entered before the query is rebuilt or the window
 * unloads.
 */
#include "edit_dc.h"

#include "core/database_access.h"
#include "core/dialog_service.h"
#include "core/error_boundary.h"
#include "core/form_support.h"
#include "core/globals.h"
#include "core/msg_box.h"
#include "core/sprintf.h"
#include "dc_schema.h"
#include "edit_dc_form.h"
#include "mainwindow/form_widgets.h"
#include "mainwindow/main_window.h"
#include "mainwindow/window_on_first_use.h"

namespace pxu {

namespace {

constexpr const char* kObject = "frmEditDC";
const QString kAll = QStringLiteral("--ALL--");
// The name column's width beside the group columns.
constexpr int kNameWidth = 4440;

// These index the variable column options and optShowVarColVisible; load() starts variables on
// setAccessLevels.
enum OptVarCol { setMinMax, setAccessLevels, setModbus, setProducer, setSyncCmd };

void showColumns(dc::EditDcGrid& grid, std::initializer_list<QLatin1String> fields, bool shown) {
    for (QLatin1String field : fields)
        grid.setColumnVisible(grid.columnOf(field), shown);
}

void showProducerColumns(dc::EditDcGrid& grid, bool shown) {
    for (int column : grid.producerColumns())
        grid.setColumnVisible(column, shown);
}

} // namespace

EditDc::EditDc(QObject* parent)
    : QObject(parent) {
    setObjectName(QString::fromLatin1(kObject));
    // A refusal is told once the grid has closed its editor.
    for (dc::EditDcGrid* grid : {&m_tdbDcEnums, &m_tdbAlarmEnums}) {
        // An edit in either grid marks the session as edited, which g_showForm returns.
        connect(grid, &dc::EditDcGrid::edited, this, [this] {
            m_edited = true;
            emit cellEdited();
        });
        connect(grid, &dc::EditDcGrid::refused, this, &EditDc::showRefusal, Qt::QueuedConnection);
    }
}

// After unload() m_form is null, so this deletes only a form that unload() did not dispose of.
EditDc::~EditDc() {
    delete m_form.data();
}

EditDcForm* EditDc::form() const {
    return m_form;
}

// Parameters and variables use the dcEnums grid and alarms the alarm grid; the result is null when
// load() chose neither.
dc::EditDcGrid* EditDc::visibleGrid() {
    if (m_view.tdbDcEnums)
        return &m_tdbDcEnums;
    if (m_view.tdbAlarmEnums)
        return &m_tdbAlarmEnums;
    return nullptr;
}

// Returns false when guarded stops the body before the result is taken.
bool EditDc::g_showForm(const QString& database, const QString& symbolClass) {
    bool result = false;
    guarded(kObject, "g_showForm", [&] {
        m_dbPath = database;
        m_symbolClass = symbolClass;
        load();
        // Edits count from here, after loading, for this showing only.
        m_edited = false;
        m_loaded = true;
        if (widgetsAvailable()) {
            if (!m_form)
                m_form = new EditDcForm(*this); // deleted by the unload
            // Modal to the whole program: the builder waits for the editor's answer.
            m_form->setWindowModality(Qt::ApplicationModal);
            showInFront(*m_form);
            dialogs().modalWindow(*m_form, QString::fromLatin1(kObject));
        }
        // Runs once the modal window returns, and also where no widgets are available.
        unload();
        result = m_edited;
    });
    return result;
}

void EditDc::load() {
    m_settingUp = true;
    // Every load starts sorted ascending by id, with no column clicked.
    m_sortOrder = QStringLiteral("ASC");
    m_sortColumn = -1;
    // Every control starts in its design state.
    m_view = EditDcView{};
    m_tdbDcEnums.resetColumns();
    m_tdbAlarmEnums.resetColumns();

    int option = 0;
    const int value = m_tdbDcEnums.columnOf(dc::col::value);
    if (m_symbolClass == dc::cls::parameter) {
        // Takes up to seven CRC group names and stops at the first empty one; "--ALL--" follows
        // them.
        for (int i = 0; i <= 6; ++i) {
            const QString name = dc::getCrcGroupName(i);
            if (name.isEmpty())
                break;
            m_view.cboCrcGroup << name;
        }
        m_view.cboCrcGroup << kAll;
        // "NORMAL" or "ADJUST": the group worked on most.
        m_view.cboCrcGroupIndex = g_applType == applTypeLorx ? 1 : 2;
        m_view.optShowVarColVisible[setProducer] = false;
        m_view.optShowVarColVisible[setSyncCmd] = true;
        // A parameter's value column is editable and drawn in the window colour.
        m_tdbDcEnums.setColumnLocked(value, false, kColourWindow);
        m_view.fraGridType[0] = m_view.tdbDcEnums = true;
    } else if (m_symbolClass == dc::cls::variable) {
        setupFupIdSelection(m_dbPath);
        option = setAccessLevels;
        m_view.optShowVarColVisible[setProducer] = true;
        m_view.optShowVarColVisible[setSyncCmd] = false;
        // A variable's value is the control software's, not the plant's.
        m_tdbDcEnums.setColumnLocked(value, true, kColourButtonFace);
        m_view.fraGridType[0] = m_view.tdbDcEnums = true;
    } else if (m_symbolClass == dc::cls::alarm) {
        m_view.cboCrcGroup.clear();
        m_view.cboCrcGroupIndex = -1;
        m_view.fraGridType[1] = m_view.tdbAlarmEnums = true;
    }
    // Only the grid that is shown is bound to data.
    m_tdbDcEnums.setBound(m_view.tdbDcEnums);
    m_tdbAlarmEnums.setBound(m_view.tdbAlarmEnums);
    // While m_settingUp is set, these calls only record the option; columns change in the calls
    // below.
    optShowVarCol_Click(option);
    optShowLogCol_Click(option);

    m_settingUp = false;
    // m_settingUp is cleared first, so the query is built and the class's option call below really
    // sets the columns.
    setupTable(dc::col::id);
    // Alarms use the log column options, parameters and variables the variable ones.
    if (m_symbolClass == dc::cls::alarm)
        optShowLogCol_Click(option);
    else
        optShowVarCol_Click(option);
    emit changed();
}

// Fills the group list for variables with one entry per fupId prefix (its text before the first
// dot), in fupId order, then selects the final "--ALL--".
void EditDc::setupFupIdSelection(const QString& database) {
    guarded(kObject, "setupFupIdSelection", [&] {
        m_view.cboCrcGroup.clear();
        std::shared_ptr<db::Database> db;
        std::unique_ptr<db::Recordset> rs;
        if (g_iniRecordset(database,
                           sprintf(QStringLiteral("SELECT * FROM dcEnums WHERE ID>={*} ORDER BY "
                                                  "fupId"),
                                   dc::kFirstVariableId),
                           db, rs)) {
            QString prefix;
            for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                const QString fupId = rs->text(dc::col::fupId);
                // A new entry starts when the fupId does not contain the current prefix: "A1.x",
                // "A1.y", "B2.z" give A1 and B2.
                if (prefix.isEmpty() || !fupId.contains(prefix, Qt::CaseSensitive)) {
                    prefix = fupId.section(u'.', 0, 0);
                    if (!prefix.isEmpty())
                        m_view.cboCrcGroup << prefix + dc::fupIdGroupTitle(prefix);
                }
            }
        }
        // The recordset is closed whether or not the select opened it with rows.
        if (rs)
            rs->close();
        m_view.cboCrcGroup << kAll;
        m_view.cboCrcGroupIndex = int(m_view.cboCrcGroup.size()) - 1;
        emit changed();
    });
}

void EditDc::setupTable(const QString& sortField) {
    guarded(kObject, "setupTable", [&] {
        // The query anew closes every cell editor: what one still holds is entered first, as
        // Return enters it (a header click takes no focus from it).
        enterOpenEntry();
        const bool dcEnums =
            m_symbolClass == dc::cls::parameter || m_symbolClass == dc::cls::variable;
        // A class that is none of parameter, variable and alarm runs no query.
        if (!dcEnums && m_symbolClass != dc::cls::alarm)
            return;
        dc::EditDcGrid& grid = dcEnums ? m_tdbDcEnums : m_tdbAlarmEnums;
        // Only a column of the grid orders the rows.
        const int sortColumn = grid.columnOf(sortField);
        // A sort field that is not a grid column falls back to id, and id also breaks ties as the
        // last order.
        const QString orderBy =
            dc::columnId(sortColumn >= 0 ? grid.column(sortColumn).field : QString(dc::col::id));
        const QString order =
            m_sortOrder == QLatin1String("DESC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
        QString filter;
        QVariantList values;
        if (dcEnums) {
            filter = sprintf(QStringLiteral("WHERE {*}=? "), dc::columnId(dc::col::cls));
            values << m_symbolClass;
            // The last item is "--ALL--", so no selection, or an index at or past that item, lists
            // every group.
            const bool all = m_view.cboCrcGroupIndex < 0 ||
                             m_view.cboCrcGroupIndex >= m_view.cboCrcGroup.size() - 1;
            const QString item = m_view.cboCrcGroup.value(m_view.cboCrcGroupIndex);
            const int nameColumn = grid.columnOf(dc::col::name);
            const int crcGroup = grid.columnOf(dc::col::crcGroup);
            const int varGroup = grid.columnOf(dc::col::varGroup);
            // The group column shows only where the rows of every group are listed.
            const int groupColumn = m_symbolClass == dc::cls::parameter ? crcGroup : varGroup;
            // The group column of the other class is always hidden.
            grid.setColumnVisible(groupColumn == crcGroup ? varGroup : crcGroup, false);
            const qsizetype colon = item.indexOf(u':');
            // For parameters, the CRC group number is the list index plus one: the second item
            // filters crcGroup = 2.
            if (!all && m_symbolClass == dc::cls::parameter) {
                filter += sprintf(QStringLiteral("AND {*}=? "), dc::columnId(dc::col::crcGroup));
                values << m_view.cboCrcGroupIndex + 1;
            } else if (!all && colon >= 0) {
                filter += sprintf(QStringLiteral("AND substr({*}, 1, ?)=? COLLATE NOCASE "),
                                  dc::columnId(dc::col::fupId));
                values << int(colon) << item.left(colon);
            }
            // A variable item without a colon lists every group as well.
            const bool grouped = !all && (m_symbolClass == dc::cls::parameter || colon >= 0);
            grid.setColumnVisible(groupColumn, !grouped);
            // Name plus group column fill kNameWidth when the group column shows; alone, the name
            // takes all of it.
            grid.setColumnWidth(nameColumn,
                                grouped ? kNameWidth : kNameWidth - grid.column(groupColumn).width);
        }
        // Only rows whose upDate equals upDateNew are listed.
        if (m_view.chkNewLine) {
            filter += sprintf(QStringLiteral("{*}{*}=? "),
                              filter.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral("AND "),
                              dc::columnId(dc::col::upDate));
            values << int(dc::upDateNew);
        }
        const QString sql =
            sprintf(QStringLiteral("SELECT * FROM {*} {*}ORDER BY {*} {*}, {*}"),
                    dc::tableId(dcEnums ? dc::table::dcEnums : dc::table::alarmEnums), filter,
                    orderBy, order, dc::columnId(dc::col::id));
        // The values bind to the ? marks in the order they were added.
        g_iniDataObject(m_datDc, m_dbPath, sql, false, values);
    });
}

// Each option first shows comment and value and hides every optional column, then shows its own
// set; the producer option also hides comment.
void EditDc::optShowVarCol_Click(int index) {
    guarded(kObject, "optShowVarCol_Click", [&] {
        m_view.optShowVarCol = index;
        emit changed();
        if (m_settingUp)
            return;
        dc::EditDcGrid& g = m_tdbDcEnums;
        using namespace dc::col;
        showColumns(g, {comment, value}, true);
        showColumns(g,
                    {minValue, maxValue, writeAccessLevel, readAccessLevel, modbusAddr, modbusScale,
                     syncCmd},
                    false);
        showProducerColumns(g, false);
        switch (index) {
        case setMinMax:
            showColumns(g, {minValue, maxValue}, true);
            break;
        case setAccessLevels:
            showColumns(g, {writeAccessLevel, readAccessLevel}, true);
            break;
        case setModbus:
            showColumns(g, {modbusAddr, modbusScale}, true);
            break;
        case setProducer:
            showColumns(g, {comment}, false);
            showColumns(g, {modbusAddr}, true);
            showProducerColumns(g, true);
            break;
        case setSyncCmd:
            showColumns(g, {syncCmd}, true);
            break;
        default:
            break;
        }
    });
}

// As for variables: option 0 shows the limits, criterion, inhibit and Modbus address, 1 the
// producer columns, and 2 to 5 one index with its name.
void EditDc::optShowLogCol_Click(int index) {
    guarded(kObject, "optShowLogCol_Click", [&] {
        m_view.optShowLogCol = index;
        emit changed();
        if (m_settingUp)
            return;
        dc::EditDcGrid& g = m_tdbAlarmEnums;
        using namespace dc::col;
        showColumns(g, {comment}, true);
        showColumns(g,
                    {minValue, maxValue, criterion, inhibit, modbusAddr, signalIndex,
                     signalIndexName, onDelayIndex, onDelayIndexName, offDelayIndex,
                     offDelayIndexName, onOffDelayId, onOffDelayIdName},
                    false);
        showProducerColumns(g, false);
        switch (index) {
        case 0:
            showColumns(g, {minValue, maxValue, criterion, inhibit, modbusAddr}, true);
            break;
        case 1:
            showColumns(g, {comment}, false);
            showProducerColumns(g, true);
            showColumns(g, {modbusAddr}, true);
            break;
        case 2:
            showColumns(g, {signalIndex, signalIndexName}, true);
            break;
        case 3:
            showColumns(g, {onDelayIndex, onDelayIndexName}, true);
            break;
        case 4:
            showColumns(g, {offDelayIndex, offDelayIndexName}, true);
            break;
        case 5:
            showColumns(g, {onOffDelayId, onOffDelayIdName}, true);
            break;
        default:
            break;
        }
    });
}

void EditDc::cboCrcGroup_Click(int index) {
    guarded(kObject, "cboCrcGroup_Click", [&] {
        m_view.cboCrcGroupIndex = index;
        emit changed();
        // While load() sets up, only the selection is recorded.
        if (!m_settingUp)
            setupTable(dc::col::id);
    });
}

void EditDc::chkNewLine_Click(bool checked) {
    guarded(kObject, "chkNewLine_Click", [&] {
        m_view.chkNewLine = checked;
        emit changed();
        // Unlike a group click, this rebuilds the query even during setup.
        setupTable(dc::col::id);
    });
}

void EditDc::HeadClick(int column) {
    dc::EditDcGrid* grid = visibleGrid();
    // A click outside the visible grid's columns does nothing.
    if (!grid || column < 0 || column >= grid->columns().size())
        return;
    guarded(kObject, qPrintable(grid->gridName() + QStringLiteral("_HeadClick")), [&] {
        // Clicking the same column again flips the order; another column starts ascending.
        if (column == m_sortColumn)
            m_sortOrder = m_sortOrder == QLatin1String("ASC") ? QStringLiteral("DESC")
                                                              : QStringLiteral("ASC");
        else
            m_sortOrder = QStringLiteral("ASC");
        m_sortColumn = column;
        // Passes the field name, which setupTable maps back to a column.
        setupTable(grid->column(column).field);
    });
}

// The height is at least 2000, the grid width leaves 330 (never below 0), and the third value
// leaves 1110: a 5000 by 3000 window gives {3000, 4670, 1890}.
EditDcGridPlacement EditDc::Form_Resize(int windowWidth, int windowHeight) {
    const int height = std::max(windowHeight, 2000);
    return {height, std::max(windowWidth - 330, 0), height - 1110};
}

void EditDc::showRefusal(const QString& message) {
    g_warningMsgBox(message);
}

// Returns false only when the grid refused the entry; no open entry, no visible grid, or an
// accepted entry all return true.
bool EditDc::enterOpenEntry() {
    const std::optional<OpenCellEntry> open = m_form ? m_form->takeOpenEntry() : std::nullopt;
    dc::EditDcGrid* grid = visibleGrid();
    if (!open || !grid)
        return true;
    const dc::CellOutcome outcome = grid->enterCell(open->row, open->column, open->value);
    if (outcome.kind != dc::CellOutcome::Refused)
        return true;
    // Return refuses some entries without a word; a window that does not close says why.
    g_warningMsgBox(outcome.refusal.isEmpty()
                        ? sprintf(QStringLiteral("\"{*}\" was not stored in {*} of {*}."),
                                  open->value.toString(), grid->column(open->column).caption,
                                  grid->storedValue(open->row, dc::col::name).toString())
                        : outcome.refusal);
    return false;
}

// unload() runs only when the open entry was entered; false keeps the window open.
bool EditDc::queryUnload() {
    bool entered = true;
    guarded(kObject, "Form_QueryUnload", [&] { entered = enterOpenEntry(); });
    if (entered)
        unload();
    return entered;
}

void EditDc::unload() {
    guarded(kObject, "Form_Unload", [&] {
        // The builder or the program closing: an entry left open is not lost unseen.
        enterOpenEntry();
        m_loaded = false;
        m_datDc.close();
        if (EditDcForm* form = m_form) {
            // m_form is cleared before done(0), so a later unload or the destructor finds no form.
            m_form = nullptr;
            form->done(0);
            form->deleteLater();
        }
    });
}

EditDc& frmEditDC() {
    // The window is created on first use, with unload registered for its slot.
    return windowOnFirstUse(UnloadSlot::editDC, &EditDc::unload);
}

} // namespace pxu
