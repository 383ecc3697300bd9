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

// On a lost channel: logs the job's stop line in the main window's list and gives true;
// else false.
bool toldChannelLost(const QString& what);

} // namespace pxu
