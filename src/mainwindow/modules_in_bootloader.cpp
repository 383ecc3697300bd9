#include "modules_in_bootloader.h"

#include "bus/connection_status.h"
#include "bus/lost_channel.h"

#include <QStringList>
#include <algorithm>

namespace pxu {

ModuleSelection ModulesInBootloader::held() {
    // Nothing held asks nothing of the bus (also at the program's end).
    if (anySelected(m_held) && !channelLost()) {
        for (int m = 0; m < kModuleCount; ++m) {
            if (modConnectionStatus::g_getModuleStatus(m) == moduleApplicationRunning)
                m_held[m] = false;
        }
    }
    return m_held;
}

QString moduleNames(const ModuleSelection& modules) {
    QStringList names;
    for (int m = 0; m < kModuleCount; ++m) {
        if (modules[m])
            names << g_moduleType + QLatin1Char(' ') + QString::number(m);
    }
    return names.join(QStringLiteral(", "));
}

QString leftInBootloaderLine(const QString& groups, const QString& advice) {
    // The updater's face has no menus: its user runs the update again. Over a lost channel
    // nothing reaches the modules until it is opened anew.
    QString what;
    if (g_applUpdate)
        what = QStringLiteral("Press Finish, start the update tool again and run the update once "
                              "more.");
    else if (!advice.isEmpty())
        what = channelLost() ? QStringLiteral("Connect the CAN channel again and start the tool "
                                              "anew. ") +
                                   advice
                             : advice;
    else
        what = channelLost() ? QStringLiteral("Connect the CAN channel again, start the tool anew "
                                              "and use Module Control, Start Application.")
                             : QStringLiteral("Start their application (Module Control, Start "
                                              "Application) or download again.");
    return QStringLiteral("   Left in bootloader: ") + groups + QStringLiteral(". ") + what;
}

bool anySelected(const ModuleSelection& modules) {
    return std::any_of(modules.cbegin(), modules.cend(), [](bool m) { return m; });
}

} // namespace pxu
