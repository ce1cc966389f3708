#pragma once

// The scene the simulator opens on a fresh installation, written by the program when missing:
// "SimV4_3.ini" in "Scenes/" of the data folder, with its media under "Scenes/Media/": a seabed
// grid, an ROV with a camera, its lamp and instruments, an empty vehicle place, a ship, a
// tethered transponder that pings, a wreck, and the particle pictures.

#include "scene/rm/rm_maths.h"

#include <QString>

namespace DefaultScene {

QString Name();                  // "SimV4_3.ini"
QString Folder();                // "Scenes/" in the data folder, with the "/" at the end
// The seabed's height at (East, North) of its grid, as written.
double SeabedHeight(double East, double North);

// Writes the scene into Folder when its file is missing there (media files that exist are
// kept). False when a file cannot be written.
bool WriteIfMissing(const QString& Folder);

// A box mesh as a ".x" file: the top face one colour, the others another (the scenes' simple
// vehicles and objects).
bool WriteBox(const QString& File, const TD3DVector& Min, const TD3DVector& Max, TRmColour Top, TRmColour Sides);

} // namespace DefaultScene
