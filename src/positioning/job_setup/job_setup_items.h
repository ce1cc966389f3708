/*
 * Supplies the fixed text lists that fill the job setup popup's drop-downs, building a fresh
 * QStringList on each call. A combo box's index is what the job keeps, so an entry's position is
 * part of the stored data. Inserting, removing or reordering an entry changes what every saved
 * index means, so new entries can only go at the end. The popup fills its combo boxes from these
 * lists once, when it builds its pages. After that, ShowScreen only moves the selection and never
 * replaces these items.
 */
#pragma once

// The item lists of the job setup popup's drop-downs, in their order (the index is what the job
// stores).

#include <QStringList>

namespace JobSetup {

// The six north references; the index picked here is the number CorrectionEdits turns into enabled
// or disabled correction edits.
inline QStringList NorthSelectItems()
{
    return {QStringLiteral("Gyro Compass True North"), QStringLiteral("Gyro Compass Grid North"),
            QStringLiteral("Gyro Compass Mag North"),  QStringLiteral("Mag Compass True North"),
            QStringLiteral("Mag Compass Grid North"),  QStringLiteral("Mag Compass Mag North")};
}
inline QStringList PlatformItems() { return {QStringLiteral("Fixed Platform"), QStringLiteral("Mobile Platform")}; }
inline QStringList PlatformCompassItems()
{
    return {QStringLiteral("No Heading Input"), QStringLiteral("Use GPS COG Heading"),
            QStringLiteral("Use Ships TCM2 Mag Compass"), QStringLiteral("Use PellixNav Mag Compass"),
            QStringLiteral("Use USBL Compass")};
}
// The NMEA sentence lists all start with "None" at index 0, but one sentence can sit at different
// indexes in different lists. For example, $GPRMC is index 2 here and index 1 in CogSogItems, so
// an index only means something together with its own list.
inline QStringList LatLonItems()
{
    return {QStringLiteral("None"), QStringLiteral("$GPGLL"), QStringLiteral("$GPRMC"), QStringLiteral("$GPGGA")};
}
inline QStringList CogSogItems() { return {QStringLiteral("None"), QStringLiteral("$GPRMC"), QStringLiteral("$GPVTG")}; }
inline QStringList HeadingItems() { return {QStringLiteral("None"), QStringLiteral("$GPHDT")}; }
inline QStringList SetTimeItems()
{
    return {QStringLiteral("None"), QStringLiteral("$GPGLL"), QStringLiteral("$GPRMC"), QStringLiteral("$GPGGA"),
            QStringLiteral("$GPZDA")};
}
// The ellipsoid names are shown as they stand. The job keeps the position in this list, not the
// name.
inline QStringList EllipsoidItems()
{
    return {QStringLiteral("Airy"),        QStringLiteral("Australian National"), QStringLiteral("Bessel 1841"),
            QStringLiteral("Clarke 1866"), QStringLiteral("Clarke 1880"),         QStringLiteral("Everest"),
            QStringLiteral("GRS 80"),      QStringLiteral("International"),       QStringLiteral("Modified Airy"),
            QStringLiteral("WGS 84")};
}
inline QStringList VertDatumItems()
{
    return {QStringLiteral("Newlyn"),          QStringLiteral("St Marys (Scilly Isles)"),
            QStringLiteral("Douglas02 (Isle of Man)"), QStringLiteral("Stornoway (Outer Hebrid)"),
            QStringLiteral("St Kilda"),        QStringLiteral("Lerwick (Shetland Isles)"),
            QStringLiteral("Newlyn (Orkney only)"), QStringLiteral("Fair Isle"),
            QStringLiteral("Flannan Isles"),   QStringLiteral("North Rona"),
            QStringLiteral("Sule Skerry"),     QStringLiteral("Foula")};
}
inline QStringList AcoSystemItems() { return {QStringLiteral("None"), QStringLiteral("PellixNav100 USBL")}; }
inline QStringList VehicleItems() { return {QStringLiteral("None"), QStringLiteral("ROV")}; }
inline QStringList VehicleCompassItems() { return {QStringLiteral("No Compass"), QStringLiteral("Velkor Sub Compass")}; }
inline QStringList DepthItems()
{
    return {QStringLiteral("No Depth Input for Nav"), QStringLiteral("Use Velkor Vehicle Depth for Nav")};
}
inline QStringList AcoAttSensorItems()
{
    return {QStringLiteral("No Attitude Sensor, Use Platform"), QStringLiteral("PellixNav100 Attitude Sensor")};
}
// The band codes are plain labels, and only their order is kept. "0804" at index 5 is a separate
// choice from "0408" at index 0, however alike the texts look.
inline QStringList FreqBandItems()
{
    return {QStringLiteral("0408"), QStringLiteral("0812"), QStringLiteral("1620"), QStringLiteral("2024"),
            QStringLiteral("2428"), QStringLiteral("0804"), QStringLiteral("1208"), QStringLiteral("2016"),
            QStringLiteral("2420"), QStringLiteral("2824"), QStringLiteral("0816"), QStringLiteral("1624"),
            QStringLiteral("2028"), QStringLiteral("1608"), QStringLiteral("2416"), QStringLiteral("2820")};
}
// Nine entries, indexes 0 to 8. The spacing of the labels differs ("IdM0" against "IdM 1"), but
// only the index is stored, so the text can change without affecting saved jobs.
inline QStringList IDBitsItems()
{
    return {QStringLiteral("IdM0"),     QStringLiteral("IdM 1"),     QStringLiteral("IdM 1-3"),
            QStringLiteral("IdM 1-7"),  QStringLiteral("IdM 1-15"),  QStringLiteral("IdM 1-31"),
            QStringLiteral("IdM 1-63"), QStringLiteral("IdM 1-127"), QStringLiteral("IdM 1-255")};
}

} // namespace JobSetup
