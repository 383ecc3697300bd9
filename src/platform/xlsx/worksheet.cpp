/*
 * Stores a sheet's non-empty cell texts by position and keeps the used range.
 */
#include "worksheet.h"

namespace pxu::xlsx {

QString Worksheet::cellText(int row, int column) const {
    const auto cell = m_cells.find(key(row, column));
    return cell == m_cells.end() ? QString() : cell->second;
}

void Worksheet::setCell(int row, int column, const QString& text) {
    // Empty texts (error cells) are not stored but still widen lastRow and lastColumn.
    if (!text.isEmpty())
        m_cells.insert_or_assign(key(row, column), text);
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

} // namespace pxu::xlsx
