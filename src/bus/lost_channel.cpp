/*
 * Answers questions about a lost CAN channel from the master's state and tells a stopped job about
 * the loss. channelLost and channelTakesNoFrames only read that state; toldChannelLost logs the
 * stop line and hands over to showChannelLost. That box appears at most once per loss, as
 * takeLossBox decides. LossToldAtEnd sets the master's flag that a job will tell the loss itself,
 * and clears it when it goes out of scope.
 */
#include "lost_channel.h"

#include "can_open_master.h"
#include "core/globals.h"
#include "core/msg_box.h"
#include "main_window_services.h"
#include "platform/can/can_result.h"

namespace pxu {

bool channelLost() {
    return frmCANopen().channelLost();
}

bool channelTakesNoFrames() {
    if (channelLost())
        return true;
    // Write failures of the last operation count as well, even before the loss itself has been
    // noticed.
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

bool toldChannelLost(const QString& what, const QString& whatStays) {
    if (!channelLost())
        return false;
    mainWindowServices().addMessage(channelLostLine(what));
    showChannelLost(what, whatStays);
    return true;
}

void showChannelLost(const QString& what, const QString& whatStays) {
    // No box during the guided update, and none once takeLossBox has given this loss's box away.
    if (!channelLost() || g_applUpdate || !frmCANopen().takeLossBox())
        return;
    QString text = channelLostLine(what).trimmed();
    // An empty whatStays falls back to the main window's list of modules left in their bootloader;
    // when that is empty as well, the box shows the stop line alone.
    const QString stays = whatStays.isEmpty() ? mainWindowServices().leftInBootloader() : whatStays;
    if (!stays.isEmpty())
        text += QStringLiteral("\r\n") + stays;
    g_errorMsgBox(text, QStringLiteral("CANopen ERROR"), true);
}

LossToldAtEnd::LossToldAtEnd() {
    frmCANopen().setLossToldByJob(true);
}

LossToldAtEnd::~LossToldAtEnd() {
    frmCANopen().setLossToldByJob(false);
}

} // namespace pxu
