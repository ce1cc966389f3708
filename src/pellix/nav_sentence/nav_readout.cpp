/*
 * Describes each navigation read-out by caption, flag bit, unit and size setting, turns a valid
 * value into text with one decimal followed by its unit, and maps a size index to panel and font
 * sizes.
 */
#include "pellix/nav_sentence/nav_readout.h"

#include <QLocale>

namespace Pellix {

namespace {

// The rows follow the TNavReadout enum order, because NavReadoutInfo indexes this array by the
// enum's value.
const TNavReadoutInfo Readouts[] = {
    {"Course", TNavDataRec::CourseBit, "\u00B0", "NavCourseDisplaySize"},
    {"Depth", TNavDataRec::DepthBit, "m", "NavDepthDisplaySize"},
    {"Speed", TNavDataRec::SpeedBit, "knt", "NavSpeedDisplaySize"},
};

} // namespace

const TNavReadoutInfo& NavReadoutInfo(TNavReadout Which)
{
    return Readouts[int(Which)];
}

std::optional<QString> NavReadoutText(TNavReadout Which, const TNavDataRec& Data)
{
    const TNavReadoutInfo& info = NavReadoutInfo(Which);
    if (!(Data.Flags & info.FlagBit))
        return std::nullopt;
    const double v = Which == TNavReadout::Course ? Data.Course : Which == TNavReadout::Depth ? Data.Depth : Data.Speed;
    return QLocale::c().toString(v, 'f', 1) + QString::fromUtf8(info.Unit);
}

TNavDisplaySize NavDisplaySize(int Size)
{
    switch (Size) {
    case 0:
        return {23, 61, 12};
    case 1:
        return {28, 70, 15};
    case 2:
        return {33, 85, 18};
    default:
        return {23, 62, 12};
    }
}

} // namespace Pellix
