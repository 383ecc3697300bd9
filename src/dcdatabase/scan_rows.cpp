/*
 * Keeps a scan's rows in the order written, with an index from each lower-cased name to its first
 * row, plus small helpers for class names and row locations.
 */
#include "scan_rows.h"

namespace pxu::dc {

namespace {

QString nameKey(const QString& name) {
    return name.toLower();
}

} // namespace

std::optional<size_t> ScanRows::add(ScanRow row) {
    // emplace leaves an existing key alone, so the index keeps the first row. For example, adding
    // "Foo" and then "FOO" gives back position 0 for the second.
    const auto [it, first] = m_firstByName.emplace(nameKey(row.name), m_rows.size());
    m_rows.push_back(std::move(row));
    return first ? std::nullopt : std::optional(it->second);
}

ScanRow* ScanRows::findName(const QString& name) {
    const auto it = m_firstByName.find(nameKey(name));
    return it == m_firstByName.end() ? nullptr : &m_rows[it->second];
}

bool sameClass(const QString& cls, QLatin1String other) {
    return cls.compare(other, Qt::CaseInsensitive) == 0;
}

bool isSymbolClass(const QString& cls) {
    return sameClass(cls, cls::parameter) || sameClass(cls, cls::variable) ||
           sameClass(cls, cls::alarm);
}

QString headerLocation(const ScanRow& row) {
    return QStringLiteral("%1, line %2").arg(row.file).arg(row.line);
}

} // namespace pxu::dc
