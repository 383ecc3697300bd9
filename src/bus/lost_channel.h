#pragma once

#include <QString>

// A lost CAN channel: whether the channel is lost, and how a job that it stopped tells it.
namespace pxu {

// The open channel went away (a converter pulled out, a virtualcan host ended): no frame
// passes until the bus is opened again.
bool channelLost();
// The channel is lost, or the last bus operation could not write its frame: nothing more
// reaches a module.
bool channelTakesNoFrames();
// The line that ends a job the lost channel stopped: "   <what> stopped: CAN channel
// <name> was lost."
QString channelLostLine(const QString& what);

// On a lost channel: logs the job's stop line in the main window's list, shows the loss in
// a box (see showChannelLost) and gives true; else false.
bool toldChannelLost(const QString& what, const QString& whatStays = {});
// The box of a lost channel, once per loss: the job's stop and what stays as it was (by
// default the modules the tool left in their bootloader). The guided update names the loss
// in its information box instead.
void showChannelLost(const QString& what, const QString& whatStays = {});

// For its lifetime a failure after the loss shows no box of its own: the job tells the loss
// at its end, with what it leaves behind.
class LossToldAtEnd {
public:
    LossToldAtEnd();
    ~LossToldAtEnd();
    LossToldAtEnd(const LossToldAtEnd&) = delete;
    LossToldAtEnd& operator=(const LossToldAtEnd&) = delete;
};

} // namespace pxu
