#pragma once

#include <QString>

namespace pxu {

// The name a working copy of an earlier session that did not close is kept under, beside it:
// "...-temp-leftover-<date>-<time>.mdb", a number added where that is taken. A database by
// its name, and no version: nothing takes it for one.
QString leftoverName(const QString& workingCopy);
bool isLeftoverName(const QString& fileName);

} // namespace pxu
