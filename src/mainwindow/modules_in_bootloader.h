#pragma once

#include "bus/main_window_services.h"

#include <QString>

namespace pxu {

// The modules the tool took out of their application, or loaded in their bootloader, and
// has not seen start it again since: a cylinder module there runs no engine control, so the
// download's end and Exit name them.
class ModulesInBootloader {
public:
    void hold(int module) { m_held.at(module) = true; }
    void started(int module) { m_held.at(module) = false; }
    // Those still held: while the channel is up, the ones that do not run their application
    // now; once it is lost, every one, since nothing tells otherwise any more.
    ModuleSelection held();

private:
    ModuleSelection m_held{};
};

// The selected modules as the message lists name them: "PXU 2, PXU 3".
QString moduleNames(const ModuleSelection& modules);
bool anySelected(const ModuleSelection& modules);

// The line that ends a job which leaves modules in their bootloader: the groups ("PXU 0
// (loaded, application not started); PXU 2 (not loaded)") and what to do with them.
QString leftInBootloaderLine(const QString& groups, const QString& advice = {});

} // namespace pxu
