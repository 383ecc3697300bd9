#pragma once

#include "core/globals.h"
#include "sim/bus.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace pxu::test {

// The simulated modules of those numbers that do not run their application and that the
// text does not name ("PXU 2").
inline QList<int> unnamedInBootloader(sim::Bus& modules, const QString& text,
                                      const QList<int>& numbers) {
    QList<int> unnamed;
    for (const int m : numbers) {
        const QRegularExpression name(g_moduleType + QStringLiteral(" %1\\b").arg(m));
        if (modules.module(m).mode() != sim::Mode::Application && !text.contains(name))
            unnamed << m;
    }
    return unnamed;
}

inline QList<int> numbersUpTo(int last) {
    QList<int> numbers;
    for (int m = 0; m <= last; ++m)
        numbers << m;
    return numbers;
}

// A log's last line when it names modules left in their bootloader, else nothing.
inline QString leftLineOf(const QStringList& log) {
    const QString last = log.isEmpty() ? QString() : log.last();
    return last.startsWith(QStringLiteral("   Left in bootloader: ")) ? last : QString();
}

// What a lost channel's box says stays in the bootloader for that line:
// "Left in bootloader: PXU 0, PXU 1."
inline QString stayingOf(const QString& leftLine) {
    return leftLine.mid(3, leftLine.indexOf(u'.') - 2);
}

} // namespace pxu::test
