#pragma once

// DirectX ".x" files, read by our own parser: the header, the text, binary and compressed bodies
// with 32- or 64-bit decimals, and of their objects the frames, transforms, meshes, normals,
// texture coordinates, material lists and materials a scene shows. Templates and every other
// object are skipped; skin weights are checked against the mesh and dropped. Each count is held
// to what the file can hold and to the bounds of x_file_scene.h, each index to its array, and
// nesting to MaxDepth, so a hostile file is refused in time linear in its size.

#include "scene/mesh/x_file_scene.h"

#include <QByteArrayView>
#include <QString>

namespace XFile {

// Scene gets the file's content; false, with Error naming what was wrong and where, when the
// file is refused (Scene is then empty).
bool Parse(QByteArrayView Bytes, TScene& Scene, QString& Error);

} // namespace XFile
