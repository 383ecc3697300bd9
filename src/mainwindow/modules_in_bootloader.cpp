#include "modules_in_bootloader.h"

#include "bus/connection_status.h"
#include "bus/lost_channel.h"

#include <QStringList>
#include <algorithm>

namespace pxu {

ModuleSelection ModulesInBootloader::held() {
    if (!channelLost()) {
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
    return QStringLiteral("   Left in bootloader: ") + groups + QStringLiteral(". ") +
           (advice.isEmpty() ? QStringLiteral("Start their application (Module Control, Start "
                                              "Application) or download again.")
                             : advice);
}

bool anySelected(const ModuleSelection& modules) {
    return std::any_of(modules.cbegin(), modules.cend(), [](bool m) { return m; });
}

} // namespace pxu
