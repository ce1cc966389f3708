#pragma once

// What the chart world writes into the data folder when it is missing: its scene, "NavWorld.ini"
// in the scenes folder (an observer facing north that carries a camera looking straight down
// through an orthographic projection, with north up along the observer's forward axis, so
// turning the observer turns the view; a ship; a tracked vehicle; the chart item, which names no
// mesh) with simple meshes, and the pictures of the snail trails and fix marks in "Media/Marks/"
// of the data folder.

#include <QString>
#include <QStringList>

namespace NavWorldAssets {

QString SceneName();          // "NavWorld.ini"
// Writes the scene and its meshes into Folder (the scenes folder) when its file is missing
// there; media that exist are kept. False when a file cannot be written.
bool WriteSceneIfMissing(const QString& Folder);

QString MarksFolder();        // "Media/Marks/" in the data folder, with the "/" at the end
// The pictures the trails and marks use: "Snail32_Grn.Bmp", "Snail32_Red.Bmp" and
// "PosPing64_Red"/"PosPing64_Org" with the suffixes "0" and "X1", ".BMP".
QStringList MarkPictures();
// Writes each picture missing from Folder. False when one cannot be written.
bool WriteMarksIfMissing(const QString& Folder);

} // namespace NavWorldAssets
