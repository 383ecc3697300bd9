#pragma once

#include <QtGlobal>

namespace pxu::test {

// A whole number a run by hand sets in the environment (a seed, a count); otherwise the
// default.
inline quint64 environmentNumber(const char* name, quint64 otherwise) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : otherwise;
}

} // namespace pxu::test
