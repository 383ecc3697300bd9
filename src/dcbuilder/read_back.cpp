/*
 * Collects the numbers that a pass's fields of symbol columns read back as, and decides each one.
 * A field with a single reading is decided at once. A field in a bound slot with several readings
 * waits in m_waiting until finish() decides the whole row together through chooseBounded. Deciding
 * means calling Write in read mode, or warning through Warn in build mode when the number differs
 * from the built text. The constructor maps each column to its bound slot and finds the id column,
 * and field() is called for a pass's fields before finish().
 */
#include "read_back.h"

#include "core/sprintf.h"
#include "dcdatabase/job_failure.h"

namespace pxu::dc {

// Returns nothing extra unless some layout column has a bound slot. Otherwise, for each of Min,
// Max and id that the layout lacks, it adds every table column matching it case-insensitively,
// spelt as the table spells it.
QStringList ReadBack::boundColumns(const QString& table, const QStringList& layoutColumns,
                                   const QStringList& tableColumns) {
    QStringList extra;
    const bool carriesBound =
        std::any_of(layoutColumns.begin(), layoutColumns.end(),
                    [&](const QString& column) { return boundSlot(table, column).has_value(); });
    if (!carriesBound)
        return extra;
    for (QLatin1String bound : {col::minValue, col::maxValue, col::id}) {
        if (layoutColumns.contains(bound, Qt::CaseInsensitive))
            continue;
        for (const QString& column : tableColumns) {
            if (column.compare(bound, Qt::CaseInsensitive) == 0)
                extra << column;
        }
    }
    return extra;
}

ReadBack::ReadBack(DcJob& job, const QString& table, const QStringList& columns, SymbolRows& rows,
                   const MarkedBounds& marked, Write write, Warn warn)
    : m_job(job)
    , m_columns(columns)
    , m_rows(rows)
    , m_marked(marked)
    , m_write(std::move(write))
    , m_warn(std::move(warn)) {
    // A slot stays -1 when no loaded column carries it, and finish() then never looks up the row's
    // own value for it.
    m_slotColumns.fill(-1);
    for (int c = 0; c < int(columns.size()); ++c) {
        m_rules.emplace_back(columns[c]);
        m_slots.push_back(boundSlot(table, columns[c]));
        if (m_slots.back())
            m_slotColumns[size_t(*m_slots.back())] = c;
        if (columns[c].compare(col::id, Qt::CaseInsensitive) == 0)
            m_idColumn = c;
    }
    // The per-row arrays are allocated only when some column has a slot, and field() indexes them
    // only for slotted columns.
    if (std::any_of(m_slots.begin(), m_slots.end(), [](const auto& s) { return s.has_value(); })) {
        m_carried.assign(size_t(rows.count()), 0);
        m_numbers.assign(size_t(rows.count()) * kBoundSlots, 0);
    }
}

// Each id's answer is cached, so each distinct id costs a single count query on dcEnums.
bool ReadBack::isSymbolId(qint64 id) {
    const auto known = m_symbolIds.constFind(id);
    if (known != m_symbolIds.cend())
        return *known;
    const bool found = m_job
                           .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?")
                                       .arg(tableId(QStringLiteral("dcEnums"))),
                                   {id})
                           .toLongLong() > 0;
    m_symbolIds.insert(id, found);
    return found;
}

void ReadBack::checkId(int row, int column, const FieldReadings& readings, qint64 step) {
    const qint64 id = m_rows.value(row, column).toLongLong();
    // The row's own id must be among the field's readings; otherwise the job fails, naming the
    // first reading.
    if (!readings.contains(id))
        failJob(sprintf(QStringLiteral("Step {*} ({*}): the image gives the id {*} where the "
                                       "template's symbol {*} has the id {*}: the template does "
                                       "not hold the symbols or the layout that the image was "
                                       "built with."),
                        step, m_columns[column], readings.front(), m_rows.name(row), id));
}

bool ReadBack::isMarked(int row, int slot) const {
    if (m_idColumn < 0)
        return false;
    // Ids from kFirstVariableId up count as variables and lower ones as parameters; with no loaded
    // id column, nothing is marked.
    const bool variable = m_rows.value(row, m_idColumn).toLongLong() >= kFirstVariableId;
    return (variable ? m_marked.variables : m_marked.parameters)[size_t(slot)];
}

void ReadBack::field(int row, int column, const QByteArray& bytes, qint64 step,
                     std::optional<QString> built) {
    // The column's rule narrows the raw readings, asking isSymbolId whether a reading names a
    // symbol.
    const FieldReadings readings = m_rules[size_t(column)].allowed(
        fieldReadings(bytes), [this](qint64 id) { return isSymbolId(id); });
    const auto slot = m_slots[size_t(column)];
    const Waiting field{readings, built, step};
    // In read mode the id column is only checked against the row and is never written.
    if (column == m_idColumn && m_write) {
        checkId(row, column, readings, step);
        return;
    }
    if (!slot) {
        decide(row, column, readings.front(), field);
        return;
    }
    // The bit records that the image gives this slot for the row, whether the field is decided now
    // or waits.
    m_carried[size_t(row)] |= quint8(1u << *slot);
    const auto waiting = m_waiting.find(row);
    // Two or more readings make the field wait for the row's other slots in finish().
    if (readings.size() > 1) {
        m_waiting[row][size_t(*slot)] = field;
        return;
    }
    // A later field of the column is the one the row keeps.
    if (waiting != m_waiting.end())
        waiting->second[size_t(*slot)].readings.clear();
    // Kept as the slot's number for finish(), where it stands in for a slot that does not wait.
    m_numbers[size_t(row) * kBoundSlots + *slot] = readings.front();
    decide(row, column, readings.front(), field);
}

void ReadBack::decide(int row, int column, qint64 number, const Waiting& field) {
    if (m_write) {
        m_write(row, column, number);
        return;
    }
    // Build mode compares the built text with the number as text: a built "300" that reads back as
    // 44 is warned about.
    if (field.built && *field.built != QString::number(number))
        m_warn(sprintf(QStringLiteral("step {*}: {*} {*} = {*} will read back as {*}."), field.step,
                       m_rows.name(row), m_columns[column], *field.built, number));
}

void ReadBack::finish() {
    // For each waiting row, a slot's readings come from its waiting field, else from the single
    // number the image gave, else for Min and Max from the row's own value.
    for (const auto& [row, waiting] : m_waiting) {
        BoundReadings bounds;
        bool byTheRow = false; // a Min or Max as the row holds it took part, or its lack
        for (int slot = 0; slot < kBoundSlots; ++slot) {
            const int column = m_slotColumns[size_t(slot)];
            if (!waiting[size_t(slot)].readings.isEmpty()) {
                bounds[size_t(slot)] = waiting[size_t(slot)].readings;
                continue;
            }
            // Values count where the image gives them; Min and Max also as the row holds them,
            // unless a template holds them as not known: both modes read them alike.
            if ((m_carried[size_t(row)] & (1u << slot)) != 0) {
                bounds[size_t(slot)] = {m_numbers[size_t(row) * kBoundSlots + size_t(slot)]};
                continue;
            }
            // Skips a slot with no loaded column, a slot that is neither Min nor Max, and a slot
            // the template marks as not known.
            if (column < 0 || (slot != minSlot && slot != maxSlot) || isMarked(row, slot))
                continue;
            byTheRow = true;
            // As the build puts a number into its field.
            if (const auto bound = wholeNumber(m_rows.value(row, column)))
                bounds[size_t(slot)] = {*bound};
        }
        const auto chosen = chooseBounded(bounds);
        for (int slot = 0; slot < kBoundSlots; ++slot) {
            const Waiting& field = waiting[size_t(slot)];
            if (field.readings.isEmpty())
                continue;
            const int column = m_slotColumns[size_t(slot)];
            const qint64 taken = chosen[size_t(slot)];
            decide(row, column, taken, field);
            // Only in read mode, and only where the row's own Min or Max took part, the choice is
            // recorded along with the reading not taken: readings {5, 7} with 7 taken records 5.
            if (m_write && byTheRow)
                m_byTemplate.push_back({m_rows.name(row), m_columns[column], taken,
                                        field.readings.front() == taken ? field.readings.back()
                                                                        : field.readings.front()});
        }
    }
    // Cleared so that a second finish() decides nothing twice.
    m_waiting.clear();
}

} // namespace pxu::dc
