#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace pxu::test {

// The steps that make a file lasting, as the action did them: which file was flushed (a
// scratch file by its folder, "<folder>/<scratch>"), which name it took ("rename to ..."),
// which folder was flushed ("flush folder ...").
QStringList diskStepsOf(const std::function<void()>& action);

// The last steps of a file written whole under that name: the scratch file flushed, renamed
// to the name, the folder flushed.
QStringList lastStepsOfWritingWhole(const QString& file);

} // namespace pxu::test
