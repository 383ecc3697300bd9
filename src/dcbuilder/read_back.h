#pragma once

#include "dcdatabase/dc_job.h"
#include "from_template.h"
#include "reading_rules.h"
#include "symbol_rows.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pxu::dc {

// The numbers that a pass's fields of symbol columns read back as. In read mode each goes
// into its symbol row; in build mode a value that would read back as another number is
// warned about. Both modes decide alike, so a build warns of just what a reconstruction
// reads otherwise. A Min, Max or value of two readings waits for the rest of its row.
class ReadBack {
public:
    // Read mode: write puts a number into a row's column (an index among the loaded ones).
    using Write = std::function<void(int row, int column, qint64 number)>;
    using Warn = std::function<void(const QString& text)>;

    // The columns a pass loads besides the layout's: the Min and Max of the values it
    // carries, and the ids, which tell parameters from variables.
    static QStringList boundColumns(const QString& table, const QStringList& layoutColumns,
                                    const QStringList& tableColumns);

    // The Min and Max that a template holds as not known, by the slot: those that the
    // layout's steps of the class carry, in every row of parameters (ids below 2048) or of
    // variables, whether or not a step reaches the row.
    struct MarkedBounds {
        std::array<bool, 2> parameters{};
        std::array<bool, 2> variables{};
    };

    // rows: the pass's symbol rows with the columns loaded; write empty in build mode.
    ReadBack(DcJob& job, const QString& table, const QStringList& columns, SymbolRows& rows,
             const MarkedBounds& marked, Write write, Warn warn);

    // A field of the row's column that the step read, or wrote from the value built, as the
    // database holds it (nothing when that did not fit its field, which is warned about
    // already). In read mode an id that is not the row's ends the job: the template's rows
    // are not those the image was built from.
    void field(int row, int column, const QByteArray& bytes, qint64 step,
               std::optional<QString> built);
    // Decides the readings that wait for their rows.
    void finish();
    // Read mode: the numbers of two readings that Min and Max as the template holds them
    // decided (or their lack), the image not carrying them; in id order.
    const std::vector<FromTemplate::Reading>& byTemplate() const { return m_byTemplate; }

private:
    struct Waiting {
        FieldReadings readings; // empty: nothing waits in the slot
        std::optional<QString> built;
        qint64 step = 0;
    };
    using WaitingRow = std::array<Waiting, kBoundSlots>;

    bool isSymbolId(qint64 id);
    void checkId(int row, int column, const FieldReadings& readings, qint64 step);
    bool isMarked(int row, int slot) const;
    void decide(int row, int column, qint64 number, const Waiting& field);

    DcJob& m_job;
    QStringList m_columns;
    SymbolRows& m_rows;
    MarkedBounds m_marked;
    Write m_write;
    Warn m_warn;
    std::vector<ColumnRule> m_rules;
    std::vector<std::optional<BoundSlot>> m_slots; // by column
    std::array<int, kBoundSlots> m_slotColumns;    // by slot; -1 when not loaded
    int m_idColumn = -1;
    std::vector<quint8> m_carried; // by row: the slots the image gives
    // By row and slot: the number a slot's field of one reading reads as. Not the row's own,
    // which in build mode is the database's, and a number cut to its field reads otherwise.
    std::vector<qint64> m_numbers;
    std::map<int, WaitingRow> m_waiting; // by row, in id order
    QHash<qint64, bool> m_symbolIds;
    std::vector<FromTemplate::Reading> m_byTemplate;
};

} // namespace pxu::dc
