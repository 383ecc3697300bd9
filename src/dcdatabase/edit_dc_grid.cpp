/*
 * Presents one table of the DataControl recordset, dcEnums or alarmEnums, through a fixed design
 * of columns. Several columns are derived from one field, such as sixteen bits of the producer
 * mask or the Modbus address text. Reading goes through FormatText for display and editValue for
 * editing, with FetchCellStyle giving the backgrounds. Each edit runs through enterCell, which
 * checks that the cell is editable and changed, then runs BeforeColUpdate and writeCell in guarded
 * calls, then emits dataChanged and edited. refresh resets the model whenever the DataControl
 * refreshes or the binding changes, rebuilding the row count, the field indexes and the field
 * rules. A single-shot timer started from hoverCell delays the cell tips.
 */
#include "edit_dc_grid.h"

#include "core/data_control.h"
#include "core/error.h"
#include "core/error_boundary.h"
#include "core/file_write_failure.h"
#include "core/sprintf.h"
#include "dc_schema.h"
#include "edit_dc_range.h"
#include "mainwindow/form_widgets.h"
#include "mainwindow/main_window.h"
#include "platform/text/number_text.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace pxu::dc {

namespace {

// The object name given to every guarded call, with the grid's name and event name as the routine.
constexpr const char* kObject = "frmEditDC";
using Display = GridColumn::Display;

// Widths are in twips; designWidth is kept apart so resetColumns can restore it.
GridColumn plain(const char* caption, QLatin1String field, int width,
                 Display display = Display::Plain) {
    GridColumn c;
    c.caption = QLatin1String(caption);
    c.field = field;
    c.display = display;
    c.designWidth = width;
    return c;
}

GridColumn listed(const char* caption, QLatin1String field, int width, const ValueList& list) {
    GridColumn c = plain(caption, field, width, Display::ValueList);
    // The column keeps a pointer to the list, which FormatText and the form's delegate read later.
    c.list = &list;
    return c;
}

// The sixteen columns bound to the producer mask: "0" to "14" for the modules, "OR".
void addProducerColumns(QVector<GridColumn>& columns) {
    // Bits 0 to kProducerOrBit all share the producerMask field and differ only by c.bit; the "OR"
    // column is 420 twips wide, the others 330.
    for (int bit = 0; bit <= kProducerOrBit; ++bit) {
        GridColumn c =
            plain("", col::producerMask, bit == kProducerOrBit ? 420 : 330, Display::Producer);
        c.caption = bit == kProducerOrBit ? QStringLiteral("OR") : QString::number(bit);
        c.bit = bit;
        columns << c;
    }
}

// The order here fixes the column indexes used everywhere else. In dcEnums the producer columns
// "0" to "OR" take indexes 7 to 22; in alarmEnums, 4 to 19.
QVector<GridColumn> designColumns(EditGrid grid) {
    QVector<GridColumn> c;
    if (grid == EditGrid::dcEnums) {
        c << plain("Name", col::name, 4440) << plain("Group", col::varGroup, 750)
          << listed("CRC-Grp", col::crcGroup, 1150, crcGroupValues()) << plain("ID", col::id, 700)
          << plain("FUP", col::fupId, 900) << plain("Value", col::value, 1300)
          << plain("Comment", col::comment, 3600);
        addProducerColumns(c);
        c << plain("Min", col::minValue, 1300, Display::Limit)
          << plain("Max", col::maxValue, 1300, Display::Limit)
          << plain("Write", col::writeAccessLevel, 750) << plain("Read", col::readAccessLevel, 750)
          << plain("Modb.Addr", col::modbusAddr, 1250, Display::Modbus)
          << plain("Modb.Scale", col::modbusScale, 1150)
          << listed("SyncCmd", col::syncCmd, 2900, syncCmdValues());
    } else {
        c << plain("Name", col::name, 4000) << plain("ID", col::id, 700)
          << plain("FUP", col::fupId, 1000) << plain("Comment", col::comment, 3600);
        addProducerColumns(c);
        c << plain("Min", col::minValue, 1000) << plain("Max", col::maxValue, 1000)
          << listed("Criterion", col::criterion, 1300, criterionValues())
          << plain("Inhibit", col::inhibit, 750)
          << plain("Modb.Addr", col::modbusAddr, 1250, Display::Modbus)
          << plain("Signal ID", col::signalIndex, 1000)
          << plain("Signal Name", col::signalIndexName, 4000)
          << plain("OnDelay ID", col::onDelayIndex, 1150)
          << plain("OnDelay Name", col::onDelayIndexName, 4000)
          << plain("OffDelay ID", col::offDelayIndex, 1150)
          << plain("OffDelay Name", col::offDelayIndexName, 4000)
          << plain("OnOffDelay ID", col::onOffDelayId, 1400)
          << plain("OnOffDelay Name", col::onOffDelayIdName, 4000);
    }
    for (GridColumn& column : c)
        column.width = column.designWidth;
    return c;
}

// An edit of an alarm's reference name resets its id, which the next index step resolves
// again from the name.
struct NameReset {
    QLatin1String name;
    QLatin1String id;
    int unresolved;
};
// Each entry gives the value its id field is set to when the name is edited: -1 for the first
// three, 255 for the OnOff delay.
constexpr NameReset kNameResets[] = {
    {col::signalIndexName, col::signalIndex, -1},
    {col::onDelayIndexName, col::onDelayIndex, -1},
    {col::offDelayIndexName, col::offDelayIndex, -1},
    {col::onOffDelayIdName, col::onOffDelayId, 255},
};

} // namespace

// m_columns is built before refresh, so m_fieldIndex lines up with it from the start.
EditDcGrid::EditDcGrid(EditGrid grid, DataControl& data, QObject* parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
    , m_data(data)
    , m_columns(designColumns(grid)) {
    m_tipTimer.setSingleShot(true);
    m_tipTimer.setInterval(kTipDelayMs);
    connect(&m_tipTimer, &ClockTimer::timeout, this, &EditDcGrid::showTip);
    connect(&m_data, &DataControl::refreshed, this, &EditDcGrid::refresh);
    refresh();
}

EditDcGrid::~EditDcGrid() = default;

QString EditDcGrid::gridName() const {
    return m_grid == EditGrid::dcEnums ? QStringLiteral("tdbDcEnums")
                                       : QStringLiteral("tdbAlarmEnums");
}

// While unbound, recordset() is null: zero rows, every field index -1, no rules, and so no
// editable cell.
void EditDcGrid::setBound(bool bound) {
    m_bound = bound;
    refresh();
}

const db::Recordset* EditDcGrid::recordset() const {
    return m_bound ? m_data.recordset() : nullptr;
}

void EditDcGrid::refresh() {
    beginResetModel();
    const db::Recordset* rs = recordset();
    m_rowCount = rs ? rs->recordCount() : 0;
    m_fieldIndex.clear();
    for (const GridColumn& c : m_columns)
        m_fieldIndex << (rs ? rs->fieldIndex(c.field) : -1);
    m_rules.clear();
    // Rules are read only from an open database; without them checkField gets default rules.
    if (m_bound && m_data.database() && m_data.database()->isOpen())
        m_rules = fieldRules(*m_data.database(),
                             m_grid == EditGrid::dcEnums ? table::dcEnums : table::alarmEnums);
    endResetModel();
    // The tip state is cleared after the reset because the rows it pointed at may no longer exist.
    m_tipRow = m_tipColumn = -1;
    m_tipTimer.stop();
}

// Captions are matched exactly before fields are matched without case, and the first hit wins. So
// "producerMask" finds the "0" column, the first of the sixteen that share it.
int EditDcGrid::columnOf(const QString& captionOrField) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].caption == captionOrField)
            return int(i);
    }
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(captionOrField, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVector<int> EditDcGrid::producerColumns() const {
    // The run from the column before "1" to the column after "14".
    QVector<int> run;
    // In dcEnums "1" is column 8, so first is 7 ("0"); "14" is 21, so last is 22 ("OR"), a run of
    // 16. If "1" is missing, first is -2 and the run is empty.
    const int first = columnOf(QStringLiteral("1")) - 1;
    const int last = columnOf(QStringLiteral("14")) + 1;
    for (int i = first; i >= 0 && i <= last; ++i)
        run << i;
    return run;
}

void EditDcGrid::resetColumns() {
    for (GridColumn& c : m_columns) {
        c.visible = true;
        c.width = c.designWidth;
        c.locked = false;
        // A colour code of 0 means no background; data then returns no brush.
        c.backColour = 0;
    }
    emit columnsChanged();
    // Every cell is marked changed because backgrounds and editability may all have changed.
    if (m_rowCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
}

void EditDcGrid::setColumnVisible(int index, bool visible) {
    m_columns[index].visible = visible;
    emit columnsChanged();
}

void EditDcGrid::setColumnWidth(int index, int twips) {
    m_columns[index].width = twips;
    emit columnsChanged();
}

// A locked column loses Qt::ItemIsEditable in flags. dataChanged covers only this column,
// repainting its background.
void EditDcGrid::setColumnLocked(int index, bool locked, int backColour) {
    m_columns[index].locked = locked;
    m_columns[index].backColour = backColour;
    emit columnsChanged();
    if (m_rowCount > 0)
        emit dataChanged(this->index(0, index), this->index(m_rowCount - 1, index));
}

// Captions of visible columns, in column order.
QStringList EditDcGrid::visibleCaptions() const {
    QStringList captions;
    for (const GridColumn& c : m_columns) {
        if (c.visible)
            captions << c.caption;
    }
    return captions;
}

QVariant EditDcGrid::storedValue(int row, const QString& field) const {
    const db::Recordset* rs = recordset();
    // The field index is looked up on each call; an unbound grid gives a null QVariant.
    return rs ? rs->valueAt(row, rs->fieldIndex(field)) : QVariant();
}

QString EditDcGrid::plainText(const QVariant& value) const {
    if (value.typeId() == QMetaType::Double)
        return numberText(value.toDouble());
    return value.toString();
}

// A Limit column shows "---" only in dcEnums when isNoLimit holds; otherwise it falls through to
// plainText like a Plain column.
QString EditDcGrid::FormatText(int row, int column) const {
    const GridColumn& c = m_columns.at(column);
    const QVariant value = storedValue(row, c.field);
    switch (c.display) {
    case Display::Modbus:
        return modbusText(m_grid, value);
    case Display::Producer:
        return producerBitSet(value, c.bit) ? QStringLiteral("X") : QString();
    case Display::ValueList:
        // A null value shows as empty rather than as any list entry.
        return value.isNull() ? QString() : valueListText(*c.list, value);
    case Display::Limit:
        if (m_grid == EditGrid::dcEnums && isNoLimit(c.field, value))
            return QStringLiteral("---");
        break;
    case Display::Plain:
        break;
    }
    return plainText(value);
}

// This is the editor's starting value and what enterCell compares an entry against. Modbus and
// producer cells edit their shown text, such as "X". A listed cell edits the raw stored value so
// the drop-down can match its item data. A Limit cell edits the number, never "---".
QVariant EditDcGrid::editValue(int row, int column) const {
    const GridColumn& c = m_columns.at(column);
    switch (c.display) {
    case Display::Modbus:
    case Display::Producer:
        return FormatText(row, column);
    case Display::ValueList:
        return storedValue(row, c.field);
    case Display::Limit:
    case Display::Plain:
        break;
    }
    return plainText(storedValue(row, c.field));
}

QString EditDcGrid::FetchCellTips(int row, int column) const {
    // Hover positions may be -1 or beyond the rows, so out-of-range cells give no tip.
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columns.size())
        return {};
    const GridColumn& c = m_columns[column];
    if (c.display == Display::Modbus)
        return modbusTip(m_grid);
    if (c.display == Display::Producer)
        return producerTip(m_grid, c.bit, storedValue(row, col::modbusAddr),
                           storedValue(row, col::producerMask));
    return {};
}

int EditDcGrid::FetchCellStyle(int row, int column) const {
    const GridColumn& c = m_columns.at(column);
    // This rule replaces the column's backColour for the alarm name column.
    if (m_grid == EditGrid::alarmEnums && c.field == col::name) {
        // An alarm that compares a signal but names none stands out.
        const QVariant criterion = storedValue(row, col::criterion);
        // A null criterion counts as 0. With criterion 2 and an empty signal name the cell is red;
        // with criterion 0 it is button face.
        const bool compares = !criterion.isNull() && criterion.toLongLong() != 0;
        return compares && storedValue(row, col::signalIndexName).toString().isEmpty()
                   ? kColourRed
                   : kColourButtonFace;
    }
    return c.backColour;
}

// value is both input and output: on success it is replaced by the checked value that writeCell
// stores.
CellOutcome EditDcGrid::BeforeColUpdate(int row, int column, QVariant& value) {
    const GridColumn& c = m_columns[column];
    const auto refused = [](const QString& text) {
        return CellOutcome{CellOutcome::Refused, text};
    };
    CellEntry entry{CellEntry::Store, value};
    if (c.display == Display::Modbus)
        entry = modbusEntry(m_grid, value.toString());
    else if (c.display == Display::Producer)
        entry = producerEntry(value.toString(), c.bit,
                              storedValue(row, col::producerMask).toLongLong());
    if (entry.outcome == CellEntry::Refuse)
        return refused({});
    if (entry.outcome == CellEntry::OutOfRange)
        return refused(sprintf(QStringLiteral("\"{*}\" is no Modbus address: the offset must lie "
                                              "between 0 and 32767.\r\nNothing was stored."),
                               value.toString()));
    const CheckedValue checked =
        checkField(m_rules.value(c.field.toLower()), entry.value, c.caption);
    if (!checked.value)
        return refused(checked.refusal);
    // Only rows whose class is "PARAMETER" (any case) get the range check against their stored
    // value, minimum and maximum.
    if (m_grid == EditGrid::dcEnums &&
        storedValue(row, col::cls).toString().compare(cls::parameter, Qt::CaseInsensitive) == 0) {
        const ParameterRange range{storedValue(row, col::value), storedValue(row, col::minValue),
                                   storedValue(row, col::maxValue)};
        if (const auto refusal = rangeRefusal(range, storedValue(row, col::name).toString(),
                                              c.field, c.caption, *checked.value))
            return refused(*refusal);
    }
    value = *checked.value;
    return {CellOutcome::Stored, {}};
}

// The whole change, including any id reset, is made in one edit of the record and stored by one
// update.
void EditDcGrid::writeCell(int row, const GridColumn& column, const QVariant& value) {
    db::Recordset* rs = m_data.recordset();
    // Left in edit, the record set would read the values that were never stored.
    const auto fail = [&](int number) {
        // The error text is taken before cancelUpdate.
        const QString failure = rs->lastError();
        // After the cancel there are three outcomes: throwIfWrittenByAnotherProgram may throw; a
        // FileWriteFailure is thrown when a reason is found; otherwise raise reports the number
        // given.
        rs->cancelUpdate();
        throwIfWrittenByAnotherProgram(failure, {m_data.databaseName()});
        if (const QString why = whyDatabaseNotWritten(m_data.databaseName(), failure);
            !why.isEmpty())
            throw FileWriteFailure(m_data.databaseName(), why);
        raise(number, QStringLiteral("DAO.Recordset"), failure);
    };
    if (!rs->setAbsolutePosition(row) || !rs->edit() || !rs->setValue(column.field, value))
        fail(3020);
    if (m_grid == EditGrid::alarmEnums) {
        for (const NameReset& reset : kNameResets) {
            // Editing an alarm's reference name also writes the unresolved id from kNameResets
            // into the same record.
            if (column.field == reset.name && !rs->setValue(reset.id, reset.unresolved))
                fail(3265);
        }
    }
    if (!rs->update())
        fail(3020);
}

// The column is not used; every completed edit emits edited.
void EditDcGrid::AfterColEdit(int) {
    emit edited();
}

// Only refusals that carry text are emitted; unchanged cells, non-editable cells and silent
// refusals return false without a signal.
bool EditDcGrid::editCell(int row, int column, const QVariant& entry) {
    const CellOutcome outcome = enterCell(row, column, entry);
    if (!outcome.refusal.isEmpty())
        emit refused(outcome.refusal);
    return outcome.kind == CellOutcome::Stored;
}

CellOutcome EditDcGrid::enterCell(int row, int column, const QVariant& entry) {
    // Out-of-range or non-editable cells give the default outcome, with no refusal text.
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columns.size() ||
        !(flags(index(row, column)) & Qt::ItemIsEditable))
        return {};
    // An edit that leaves the cell as it was is no edit.
    if (entry.toString() == editValue(row, column).toString())
        return {};
    const QString grid = gridName();
    QVariant value = entry;
    // Starting as Refused means that if the guarded check does not complete, the cell counts as
    // refused with no text.
    CellOutcome outcome{CellOutcome::Refused, {}};
    guarded(kObject, qPrintable(grid + QStringLiteral("_BeforeColUpdate")),
            [&] { outcome = BeforeColUpdate(row, column, value); });
    if (outcome.kind != CellOutcome::Stored)
        return outcome;
    // Set back to Refused so that only a write that completes counts as stored.
    outcome.kind = CellOutcome::Refused; // until it is written
    guarded(kObject, qPrintable(grid + QStringLiteral("_AfterColEdit")), [&] {
        try {
            writeCell(row, m_columns[column], value);
        } catch (const FileWriteFailure& failure) {
            outcome.refusal = failure.text() + QStringLiteral("\r\nNothing was stored.");
            return;
        }
        outcome.kind = CellOutcome::Stored;
        AfterColEdit(column);
    });
    if (outcome.kind == CellOutcome::Stored)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return outcome;
}

void EditDcGrid::hoverCell(int row, int column) {
    // Moving within the same cell does not restart the timer; a new cell hides the tip and
    // restarts the kTipDelayMs wait, and (-1, -1) only hides it.
    if (row == m_tipRow && column == m_tipColumn)
        return;
    m_tipRow = row;
    m_tipColumn = column;
    m_tipTimer.stop();
    emit tipHidden();
    if (row >= 0 && column >= 0)
        m_tipTimer.start();
}

// Runs once the pointer has rested for the delay; an empty tip shows nothing.
void EditDcGrid::showTip() {
    QString tip;
    guarded(kObject, qPrintable(gridName() + QStringLiteral("_FetchCellTips")),
            [&] { tip = FetchCellTips(m_tipRow, m_tipColumn); });
    if (!tip.isEmpty())
        emit tipShown(tip);
}

int EditDcGrid::rowCount(const QModelIndex& parent) const {
    // A flat table: no row has children.
    return parent.isValid() ? 0 : m_rowCount;
}

int EditDcGrid::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant EditDcGrid::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FormatText(index.row(), index.column());
    case Qt::EditRole:
        return editValue(index.row(), index.column());
    case Qt::BackgroundRole: {
        const int colour = FetchCellStyle(index.row(), index.column());
        // A code of 0 leaves Qt's default background; other codes are turned into colours with the
        // application palette.
        if (colour == 0)
            return {};
        return QBrush(controlColour(colour, QGuiApplication::palette()));
    }
    case ColourCodeRole:
        // The raw colour code, for readers that want the code rather than a brush.
        return FetchCellStyle(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (m_columns[index.column()].display == Display::Producer)
            return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

bool EditDcGrid::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only EditRole writes go through editCell; the result is true only when the value was stored.
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    return editCell(index.row(), index.column(), value);
}

Qt::ItemFlags EditDcGrid::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int column = index.column();
    // A cell is editable only if its column is unlocked, its field exists in the recordset, and
    // the grid is bound to an updatable recordset.
    if (!m_columns[column].locked && m_fieldIndex.value(column, -1) >= 0 && recordset() &&
        recordset()->isUpdatable())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant EditDcGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers get text, the captions; the row headers stay blank.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_columns.size())
        return {};
    return m_columns[section].caption;
}

} // namespace pxu::dc
