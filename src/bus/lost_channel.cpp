#include "lost_channel.h"

#include "can_open_master.h"
#include "main_window_services.h"
#include "platform/can/can_result.h"

namespace pxu {

bool channelLost() {
    return frmCANopen().channelLost();
}

bool channelTakesNoFrames() {
    if (channelLost())
        return true;
    switch (frmCANopen().lastResult()) {
    case can::result::kTransmissionError:
    case can::result::kHardwareError:
    case can::result::kInterfaceError:
        return true;
    default:
        return false;
    }
}

QString channelLostLine(const QString& what) {
    return QStringLiteral("   ") + what + QStringLiteral(" stopped: ") +
           frmCANopen().lostChannelText() + QLatin1Char('.');
}

bool toldChannelLost(const QString& what) {
    if (!channelLost())
        return false;
    mainWindowServices().addMessage(channelLostLine(what));
    return true;
}

} // namespace pxu
