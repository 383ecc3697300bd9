#pragma once

#include <QString>
#include <QtGlobal>

namespace pxu::test {

// Statements that turn the sample plant (the database given, on the builder's schema) into a
// random plant of the same symbols: every step of a symbol column in a width of its own (1,
// 2 or 4 bytes; the texts 3 to 8 characters), Min and Max left out of some parameter groups,
// the variables' values and bounds and the alarms' delay indexes carried at random, and
// every carried column at random, mostly within its range and its field: Min below, at or
// above Max, values at their bounds, Min and Max empty where no step carries them, signal
// and delay indexes of none, of a symbol or of no symbol, texts of Latin-1 characters and
// longer than their fields. The plant and software information's values stay, so that the
// build's header still reads. The same seed gives the same statements.
QString randomPlantSql(const QString& plant, quint64 seed);
// Statements that give the parameters' and variables' Min and Max of the plant other values
// at random, now and then none or one with decimals: another version of the plant, whose
// template holds them where no step carries them.
QString otherVersionSql(const QString& plant, quint64 seed);

} // namespace pxu::test
