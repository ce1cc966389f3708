#pragma once

// Hostile ".x" files, each with the reason the reader must give for refusing it: out-of-range,
// negative and 32-bit face indexes, the two public samples (a public model library's test
// models: skin weights past the mesh, a damaged binary cube), deep nesting, counts past the
// file, binary lists whose counts lie, numbers that are no numbers and compressed files whose
// sizes lie. Shared by the ModelSafety tests and their benchmark.

#include "scene/mesh/x_file_writers.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace XFileTest {

struct THostileModel
{
    const char* Name;
    QByteArray Bytes;
    const char* Reason;   // a part of the error text
};

inline QByteArray sample(const QString& Folder, const char* Name)
{
    QFile f(Folder + u'/' + QLatin1String(Name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline const QByteArray Head = "xof 0303txt 0032\n";

// A text triangle with the corners given.
inline QByteArray triangle(const char* Corners)
{
    return Head + "Mesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;" + Corners + ";;\n}\n";
}

// The triangle with one more object inside its mesh.
inline QByteArray triangleWith(const char* Object)
{
    return Head + "Mesh {\n 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n 1; 3;0,1,2;;\n" + Object + "\n}\n";
}

// The triangle with one coordinate as written.
inline QByteArray triangleAt(const char* X)
{
    return Head + "Mesh {\n 3; " + X + ";0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n 1; 3;0,1,2;;\n}\n";
}

inline QByteArray nestedFrames(int Depth)
{
    return Head + QByteArray("Frame {\n").repeated(Depth) + QByteArray("}\n").repeated(Depth);
}

// The binary triangle cut where a list claims Count numbers.
inline QByteArray binaryWithLyingList(bool Decimals, uint32_t Count)
{
    XFileTest::TBinaryX x;
    x.name("Mesh").open();
    if (Decimals)
        x.ints({3}).floatList(Count, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    else
        x.intList(Count, {3});
    return x.bytes;
}

// Bytes with a little-endian number of Width bytes written at Offset.
inline QByteArray patched(QByteArray Bytes, int Offset, int Width, uint32_t Value)
{
    for (int i = 0; i < Width; ++i)
        Bytes[Offset + i] = char((Value >> (8 * i)) & 0xFF);
    return Bytes;
}

// SampleFolder holds the two samples.
inline std::vector<THostileModel> HostileModels(const QString& SampleFolder)
{
    // A compressed triangle in one block: the whole size at 16, the block's sizes at 20 and 22.
    const QByteArray compressed = XFileTest::Compressed(triangle("0,1,2"));
    const uint32_t whole = uint32_t(triangle("0,1,2").size());
    return {
        {"face index past the vertices", triangle("0,1,99999999"), "face 0 names vertex 99999999 of 3"},
        {"negative face index", triangle("0,-5,2"), "face 0 names vertex -5 of 3"},
        {"face index of 32 bits set", triangle("4294967295,1,2"), "face 0 names vertex 4294967295 of 3"},
        {"skin weights past the vertices", sample(SampleFolder, "malformed_skinweights_oob.x"), "skin weights of 'Cube' name vertex 1000000 of 24"},
        {"damaged binary cube", sample(SampleFolder, "hang_test_cube_binary.x"), "normal face 4 names normal 3204448264 of 24"},
        {"100,000 nested frames", nestedFrames(100000), "objects nested deeper than 64"},
        {"vertex count of 2^31 - 1", Head + "Mesh {\n 2147483647;\n 0.0;0.0;0.0;;\n}\n",
         "a vertex count of 2147483647, more than the rest of the file holds"},
        {"face count past the file", Head + "Mesh {\n 1; 0.0;0.0;0.0;;\n 1000000; 3;0,0,0;;\n}\n",
         "a face count of 1000000, more than the rest of the file holds"},
        {"corner count past the file", Head + "Mesh {\n 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n 2; 3;0,1,2;, 100000;0;;\n}\n",
         "face 1 has a corner count of 100000, more than the rest of the file holds"},
        {"normal index past the normals",
         triangleWith("MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,0,7;; }"), "normal face 0 names normal 7 of 1"},
        {"normal face of another corner count",
         triangleWith("MeshNormals { 1; 0.0;0.0;1.0;; 1; 4;0,0,0,0;; }"), "normal face 0 has 4 corners, the face 3"},
        {"material index past the materials",
         triangleWith("MeshMaterialList { 1; 1; 3;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }"),
         "face 0 takes material 3 of 1"},
        {"texture coordinates for fewer vertices", triangleWith("MeshTextureCoords { 2; 0.0;0.0;, 1.0;1.0;; }"),
         "2 texture coordinates for 3 vertices"},
        {"a coordinate not a number", triangleAt("nan"), "is not a finite number"},
        {"a coordinate past any float", triangleAt("1e999"), "is not a finite number"},
        {"a coordinate past a float", triangleAt("1e39"), "is out of range"},
        {"a coordinate as one writer gives no number", triangleAt("-1.#IND00"), "found '-1.#IND00'"},
        {"binary whole numbers claiming 2^31 - 1", binaryWithLyingList(false, 0x7FFFFFFF),
         "a list of 2147483647 numbers runs past the end of the file"},
        {"binary decimals claiming 1,000", binaryWithLyingList(true, 1000), "a list of 1000 numbers runs past the end of the file"},
        {"binary name longer than the file", XFileTest::TBinaryX().word(1).bytes + QByteArray("\xFF\xFF\xFF\x7F", 4),
         "the file ends inside a name"},
        {"compressed, whole size larger than the blocks", patched(compressed, 16, 4, whole + 1), "the blocks inflate to"},
        {"compressed, whole size past the bound", patched(compressed, 16, 4, 0xFFFFFFFF), "more than the 268435456"},
        {"compressed, block larger than it inflates", patched(patched(compressed, 16, 4, whole + 1), 20, 2, whole - 15),
         "block 0 inflates to"},
        {"compressed, block past the file", patched(compressed, 22, 2, 60000), "block 0 claims 60000 bytes"},
        {"compressed, block cut short", compressed.left(compressed.size() - 3), "block 0 claims"},
    };
}

} // namespace XFileTest
