/*
 * Turns the token stream of a .x file into a TScene by recursive descent. File() walks the top
 * level and hands each Frame, Mesh and Material to its reader. Each reader is entered after its
 * keyword token has been consumed; it reads the header, the data and then the child objects up to
 * its closing brace, skipping what it does not use. The parser keeps running totals across the
 * whole file, which are checked against the bounds in x_file_scene.h, and a map of material names.
 * Material references inside mesh material lists become slots that File() resolves only once the
 * whole file is read, so a material may be declared after the mesh that names it.
 */
#include "scene/mesh/x_file_parser.h"

#include "scene/mesh/x_file_inflate.h"
#include "scene/mesh/x_file_tokens.h"

#include <QHash>
#include <QStringDecoder>

#include <limits>
#include <new>

namespace XFile {

namespace {

using TKind = TTokens::TKind;
using TToken = TTokens::TToken;

// True only for a name token whose text is exactly Name; a string or number with the same text
// does not match.
bool is(const TToken& T, const char* Name)
{
    return T.Kind == TKind::Name && T.Text == QByteArrayView(Name);
}

class TParser
{
public:
    TParser(TTokens& Tokens, TScene& Scene) : t(Tokens), s(Scene) {}

    void File();

private:
    TTokens& t;
    TScene& s;
    // These are totals for the whole file, not per mesh, so many small meshes together still meet
    // MaxVertices, MaxFaces and MaxCorners. objects also counts material references.
    qint64 vertices = 0, normalCount = 0, faces = 0, corners = 0, objects = 0;
    QHash<QByteArray, int> named;   // materials by name, the first of each name

    void counted();
    QByteArray header(int Depth);
    void skip(int Depth);
    QByteArray reference(int Depth);
    void close(const QString& Where, int Depth);
    qint64 count(const QString& What, qint64 NumbersEach);
    qint64 total(qint64 N, qint64& Total, qint64 Max, const char* Things);
    int frame(int Depth);
    int mesh(int Depth);
    void meshNormals(TMesh& M, const QString& Label, int Depth);
    void textureCoords(TMesh& M, const QString& Label, int Depth);
    void materialList(TMesh& M, const QString& Label, int Depth);
    void skinWeights(const TMesh& M, const QString& Label, int Depth);
    int material(int Depth);
};

// Called after the header of each frame, mesh and material, and after each material reference, so
// the bound trips before that object's data is read.
void TParser::counted()
{
    if (++objects > MaxObjects)
        t.Fail(QStringLiteral("more than %1 frames, meshes and materials").arg(MaxObjects));
}

// An object's optional name, its '{' and optional class id.
QByteArray TParser::header(int Depth)
{
    // Depth is the nesting level of the object being opened (1 at the top) and is checked before
    // any token is read.
    if (Depth > MaxDepth)
        t.Fail(QStringLiteral("objects nested deeper than %1").arg(MaxDepth));
    QByteArray name;
    TToken tok = t.Next();
    if (tok.Kind == TKind::Name) {
        name = tok.Text.toByteArray();
        tok = t.Next();
    }
    if (tok.Kind != TKind::Open)
        t.Fail(QStringLiteral("expected '{', found %1").arg(TTokens::Describe(tok)));
    // Peek is used so that a class id is consumed only when one is present; otherwise the first
    // data token stays for the caller.
    if (t.Peek() == TKind::Guid)
        t.Next();
    return name;
}

// An object nothing here uses, its identifier read: everything to its closing brace.
void TParser::skip(int Depth)
{
    // Consumes any names and class ids before the '{', as in a template declaration whose keyword
    // the caller has already read.
    while (true) {
        const TToken tok = t.Next();
        if (tok.Kind == TKind::Open)
            break;
        if (tok.Kind != TKind::Name && tok.Kind != TKind::Guid)
            t.Fail(QStringLiteral("expected '{', found %1").arg(TTokens::Describe(tok)));
    }
    int open = 1;
    while (open > 0) {
        // open counts the braces still open, and the innermost one sits at level Depth + open - 1.
        // With Depth 64, a second '{' makes that level 65, which fails.
        if (Depth + open - 1 > MaxDepth)
            t.Fail(QStringLiteral("objects nested deeper than %1").arg(MaxDepth));
        const TToken tok = t.Next();
        if (tok.Kind == TKind::Open)
            ++open;
        else if (tok.Kind == TKind::Close)
            --open;
        else if (tok.Kind == TKind::End)
            t.Fail(QStringLiteral("the file ends inside an object"));
    }
}

// "{ Name }" in place of an object, its '{' read: the name.
QByteArray TParser::reference(int Depth)
{
    if (Depth > MaxDepth)
        t.Fail(QStringLiteral("objects nested deeper than %1").arg(MaxDepth));
    QByteArray name;
    // Only the first name is kept. A second name, numbers or a string fail, while class ids are
    // passed over.
    while (true) {
        const TToken tok = t.Next();
        if (tok.Kind == TKind::Close)
            return name;
        if (tok.Kind == TKind::Name && name.isEmpty())
            name = tok.Text.toByteArray();
        else if (tok.Kind != TKind::Guid)
            t.Fail(QStringLiteral("unexpected %1 in a reference").arg(TTokens::Describe(tok)));
    }
}

// The rest of an object whose data is read: objects inside it are skipped up to its brace.
void TParser::close(const QString& Where, int Depth)
{
    // Nested named objects are skipped and references are read and dropped. Any leftover number or
    // string is an error, so data longer than its reader expects is refused.
    while (true) {
        const TToken tok = t.Next();
        if (tok.Kind == TKind::Close)
            return;
        if (tok.Kind == TKind::Name)
            skip(Depth + 1);
        else if (tok.Kind == TKind::Open)
            reference(Depth + 1);
        else if (tok.Kind == TKind::End)
            t.Fail(QStringLiteral("the file ends inside %1").arg(Where));
        else
            t.Fail(QStringLiteral("unexpected %1 in %2").arg(TTokens::Describe(tok), Where));
    }
}

// A count whose items take NumbersEach numbers each, held to what the rest of the file can hold.
qint64 TParser::count(const QString& What, qint64 NumbersEach)
{
    // A text count can come back negative, while a binary count is an unsigned double word.
    const qint64 n = t.ReadInteger("a count");
    if (n < 0)
        t.Fail(QStringLiteral("%1 of %2").arg(What).arg(n));
    // Divides instead of multiplying so that n * NumbersEach cannot overflow. With 100 text bytes
    // left, at most 50 numbers fit, so a vertex count of 17 (51 numbers) fails.
    if (n > t.NumbersLeftAtMost() / NumbersEach)
        t.Fail(QStringLiteral("%1 of %2, more than the rest of the file holds").arg(What).arg(n));
    return n;
}

qint64 TParser::total(qint64 N, qint64& Total, qint64 Max, const char* Things)
{
    // The running total grows before the check. N is returned so the caller can wrap count() in a
    // single expression.
    Total += N;
    if (Total > Max)
        t.Fail(QStringLiteral("more than %1 %2 in the file").arg(Max).arg(QLatin1String(Things)));
    return N;
}

// Reads objects until the end token. Only top-level frames and meshes go into Top, in file order;
// top-level materials are only stored and registered by name.
void TParser::File()
{
    while (true) {
        const TToken tok = t.Next();
        if (tok.Kind == TKind::End)
            break;
        if (is(tok, "Frame"))
            s.Top.push_back({true, frame(1)});
        else if (is(tok, "Mesh"))
            s.Top.push_back({false, mesh(1)});
        else if (is(tok, "Material"))
            material(1);
        else if (tok.Kind == TKind::Name)
            skip(1);   // templates and objects of no use here
        else if (tok.Kind == TKind::Open)
            reference(1);
        else if (tok.Kind != TKind::Close)   // a stray brace is let pass
            t.Fail(QStringLiteral("unexpected %1 at the top of the file").arg(TTokens::Describe(tok)));
    }
    // A file holding only templates or materials is refused.
    if (s.Top.empty())
        throw TFormatError{QStringLiteral("no mesh or frame in the file")};
    // Materials named by reference, wherever in the file they are declared; white when none is.
    for (TMesh& m : s.Meshes)
        for (const auto& [slot, name] : m.References)
            m.Materials[size_t(slot)] = named.value(name, -1);
}

// The frame's index is reserved before its children are read, so a parent's index is always
// smaller than the indexes of its child frames.
int TParser::frame(int Depth)
{
    header(Depth);
    counted();
    const int index = int(s.Frames.size());
    s.Frames.emplace_back();
    while (true) {
        const TToken tok = t.Next();
        if (tok.Kind == TKind::Close) {
            return index;
        } else if (is(tok, "Frame")) {
            const int child = frame(Depth + 1);
            // Frames is indexed again after the recursive call instead of holding a reference,
            // because the child's emplace_back may reallocate the vector.
            s.Frames[size_t(index)].Children.push_back(child);
        } else if (is(tok, "FrameTransformMatrix")) {
            header(Depth + 1);
            // Sixteen decimals are read in file order. A later FrameTransformMatrix in the same
            // frame replaces an earlier one.
            std::array<double, 16> m{};
            for (double& v : m)
                v = t.ReadDecimal("a transform value");
            close(QStringLiteral("a frame transform"), Depth + 1);
            s.Frames[size_t(index)].Matrix = m;
        } else if (is(tok, "Mesh")) {
            const int m = mesh(Depth + 1);
            s.Frames[size_t(index)].Meshes.push_back(m);
        } else if (tok.Kind == TKind::Name) {
            skip(Depth + 1);
        } else if (tok.Kind == TKind::Open) {
            reference(Depth + 1);   // an instance of an object declared elsewhere: not drawn
        } else if (tok.Kind == TKind::End) {
            t.Fail(QStringLiteral("the file ends inside a frame"));
        } else {
            t.Fail(QStringLiteral("unexpected %1 in a frame").arg(TTokens::Describe(tok)));
        }
    }
}

// The mesh is built locally and appended only when its brace closes. Since no reader inside a mesh
// reads another mesh, the number in an unnamed mesh's label equals the index the mesh ends up
// with.
int TParser::mesh(int Depth)
{
    TMesh m;
    m.Name = header(Depth);
    counted();
    const QString label = m.Name.isEmpty() ? QStringLiteral("mesh %1").arg(s.Meshes.size())
                                           : QStringLiteral("mesh '%1'").arg(TTokens::Shown(m.Name));
    // Each vertex takes three numbers, so count() bounds nv by the numbers left in the file, and
    // the reserve cannot ask for more than the file could fill.
    const qint64 nv = total(count(label + QStringLiteral(": a vertex count"), 3), vertices, MaxVertices, "vertices");
    m.Positions.reserve(size_t(nv));
    for (qint64 v = 0; v < nv; ++v) {
        const float x = t.ReadFloat("a vertex coordinate"), y = t.ReadFloat("a vertex coordinate"),
                    z = t.ReadFloat("a vertex coordinate");
        m.Positions.push_back({x, y, z});
    }
    // A face needs at least one number, its corner count, hence 1 number per item.
    const qint64 nf = total(count(label + QStringLiteral(": a face count"), 1), faces, MaxFaces, "faces");
    m.FaceStart.reserve(size_t(nf) + 1);
    for (qint64 f = 0; f < nf; ++f) {
        // Each corner takes one index. The corners also add to the corner total for the whole
        // file.
        const qint64 n = total(count(label + QStringLiteral(": face %1 has a corner count").arg(f), 1), corners,
                               MaxCorners, "face corners");
        for (qint64 k = 0; k < n; ++k) {
            const qint64 v = t.ReadInteger("a vertex index");
            if (v < 0 || v >= nv)
                t.Fail(QStringLiteral("%1: face %2 names vertex %3 of %4").arg(label).arg(f).arg(v).arg(nv));
            m.Corners.push_back(uint32_t(v));
        }
        // FaceStart starts as {0}, so faces with 3 and 4 corners give {0, 3, 7}.
        m.FaceStart.push_back(uint32_t(m.Corners.size()));
    }
    // Only the first set of normals, the first texture coordinates and the first material list are
    // read; any repeats fall to the name branch and are skipped. Skin weights may repeat.
    bool haveNormals = false, haveUvs = false, haveMaterials = false;
    while (true) {
        const TToken tok = t.Next();
        if (tok.Kind == TKind::Close)
            break;
        if (is(tok, "MeshNormals") && !haveNormals) {
            meshNormals(m, label, Depth + 1);
            haveNormals = true;
        } else if (is(tok, "MeshTextureCoords") && !haveUvs) {
            textureCoords(m, label, Depth + 1);
            haveUvs = true;
        } else if (is(tok, "MeshMaterialList") && !haveMaterials) {
            materialList(m, label, Depth + 1);
            haveMaterials = true;
        } else if (is(tok, "SkinWeights")) {
            skinWeights(m, label, Depth + 1);
        } else if (tok.Kind == TKind::Name) {
            skip(Depth + 1);   // vertex colours, duplication indexes, skin headers, further sets
        } else if (tok.Kind == TKind::Open) {
            reference(Depth + 1);
        } else if (tok.Kind == TKind::End) {
            t.Fail(QStringLiteral("the file ends inside %1").arg(label));
        } else {
            t.Fail(QStringLiteral("unexpected %1 in %2").arg(TTokens::Describe(tok), label));
        }
    }
    s.Meshes.push_back(std::move(m));
    return int(s.Meshes.size()) - 1;
}

void TParser::meshNormals(TMesh& M, const QString& Label, int Depth)
{
    header(Depth);
    // Normals keep their own running total, held to the same bound as vertices.
    const qint64 nn = total(count(Label + QStringLiteral(": a normal count"), 3), normalCount, MaxVertices, "normals");
    M.Normals.reserve(size_t(nn));
    for (qint64 i = 0; i < nn; ++i) {
        const float x = t.ReadFloat("a normal"), y = t.ReadFloat("a normal"), z = t.ReadFloat("a normal");
        M.Normals.push_back({x, y, z});
    }
    const qint64 nf = t.ReadInteger("a normal face count");
    // The normal faces must match the mesh's faces one for one and corner for corner, so
    // NormalCorners lines up with Corners index by index.
    if (nf != M.FaceCount())
        t.Fail(QStringLiteral("%1: %2 normal faces for %3 faces").arg(Label).arg(nf).arg(M.FaceCount()));
    M.NormalCorners.reserve(M.Corners.size());
    for (int f = 0; f < M.FaceCount(); ++f) {
        const qint64 corners = M.FaceStart[size_t(f) + 1] - M.FaceStart[size_t(f)];
        const qint64 n = t.ReadInteger("a corner count");
        if (n != corners)
            t.Fail(QStringLiteral("%1: normal face %2 has %3 corners, the face %4").arg(Label).arg(f).arg(n).arg(corners));
        for (qint64 k = 0; k < n; ++k) {
            const qint64 i = t.ReadInteger("a normal index");
            if (i < 0 || i >= nn)
                t.Fail(QStringLiteral("%1: normal face %2 names normal %3 of %4").arg(Label).arg(f).arg(i).arg(nn));
            M.NormalCorners.push_back(uint32_t(i));
        }
    }
    close(Label + QStringLiteral("'s normals"), Depth);
}

void TParser::textureCoords(TMesh& M, const QString& Label, int Depth)
{
    header(Depth);
    const qint64 n = t.ReadInteger("a texture coordinate count");
    // Requires one u, v pair per position. The count is checked against the position count, which
    // is already bounded, instead of against the file size.
    if (n != qint64(M.Positions.size()))
        t.Fail(QStringLiteral("%1: %2 texture coordinates for %3 vertices").arg(Label).arg(n).arg(M.Positions.size()));
    M.Uvs.reserve(2 * size_t(n));
    for (qint64 i = 0; i < 2 * n; ++i)
        M.Uvs.push_back(t.ReadFloat("a texture coordinate"));
    close(Label + QStringLiteral("'s texture coordinates"), Depth);
}

void TParser::materialList(TMesh& M, const QString& Label, int Depth)
{
    header(Depth);
    t.ReadInteger("a material count");   // the materials that follow are what counts
    const qint64 n = t.ReadInteger("a face material count");
    const int nf = M.FaceCount();
    // A single index stands for every face.
    if (n != nf && n != 1)
        t.Fail(QStringLiteral("%1: %2 face materials for %3 faces").arg(Label).arg(n).arg(nf));
    M.FaceMaterials.reserve(size_t(nf));
    // When n is 1, a single index is read here and copied to every face below.
    for (qint64 i = 0; i < n; ++i) {
        const qint64 slot = t.ReadInteger("a material index");
        if (slot < 0 || slot > std::numeric_limits<int>::max())
            t.Fail(QStringLiteral("%1: face %2 takes material %3").arg(Label).arg(i).arg(slot));
        M.FaceMaterials.push_back(uint32_t(slot));
    }
    // With no faces the list is cleared, even when a single index was read. Otherwise resize
    // copies front() to the remaining faces, which does nothing when n equals nf.
    if (nf == 0)
        M.FaceMaterials.clear();
    else
        M.FaceMaterials.resize(size_t(nf), M.FaceMaterials.front());
    while (true) {
        const TToken tok = t.Next();
        if (tok.Kind == TKind::Close) {
            break;
        } else if (is(tok, "Material")) {
            // An inline material is stored in the scene at once and takes the next slot.
            const int index = material(Depth + 1);
            M.Materials.push_back(index);
        } else if (tok.Kind == TKind::Open) {
            // A reference takes a slot that holds -1 for now. File() later replaces it with the
            // named material's index, or leaves it white when no material has that name.
            M.References.emplace_back(int(M.Materials.size()), reference(Depth + 1));
            M.Materials.push_back(-1);
            counted();
        } else if (tok.Kind == TKind::Name) {
            skip(Depth + 1);
        } else if (tok.Kind == TKind::End) {
            t.Fail(QStringLiteral("the file ends inside %1's materials").arg(Label));
        } else {
            t.Fail(QStringLiteral("unexpected %1 in %2's materials").arg(TTokens::Describe(tok), Label));
        }
    }
    // Checked only after every slot is known, because faces may name slots whose materials come
    // after the face indexes.
    for (int f = 0; f < nf; ++f)
        if (M.FaceMaterials[size_t(f)] >= M.Materials.size())
            t.Fail(QStringLiteral("%1: face %2 takes material %3 of %4").arg(Label).arg(f).arg(M.FaceMaterials[size_t(f)]).arg(M.Materials.size()));
}

// Checked against the mesh, then dropped: nothing here animates a mesh.
void TParser::skinWeights(const TMesh& M, const QString& Label, int Depth)
{
    // After the frame name string come n vertex indexes, then n weights and sixteen offset values.
    // count() uses 2 because each entry takes an index and a weight.
    header(Depth);
    const TToken frameName = t.Next();
    if (frameName.Kind != TKind::String)
        t.Fail(QStringLiteral("%1: expected the frame skin weights follow, found %2").arg(Label, TTokens::Describe(frameName)));
    const QString bone = TTokens::Shown(frameName.Text);
    const qint64 n = count(Label + QStringLiteral(": skin weights of '%1' have a count").arg(bone), 2);
    const qint64 nv = qint64(M.Positions.size());
    for (qint64 i = 0; i < n; ++i) {
        const qint64 v = t.ReadInteger("a skin weight's vertex");
        if (v < 0 || v >= nv)
            t.Fail(QStringLiteral("%1: skin weights of '%2' name vertex %3 of %4").arg(Label, bone).arg(v).arg(nv));
    }
    // These values are only read and checked to be finite decimals; nothing is kept.
    for (qint64 i = 0; i < n + 16; ++i)
        t.ReadDecimal("a skin weight or offset value");
    close(Label + QStringLiteral("'s skin weights"), Depth);
}

int TParser::material(int Depth)
{
    // Reads the four colour values, passes over the seven that follow, then reads the child
    // objects. Only the first texture file name is kept.
    const QByteArray name = header(Depth);
    counted();
    TMaterial m;
    float rgba[4];
    for (float& c : rgba)
        c = t.ReadFloat("a colour value");
    m.Colour = RmColourRGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
    for (int i = 0; i < 7; ++i)   // power, specular and emissive colours
        t.ReadDecimal("a material value");
    while (true) {
        const TToken tok = t.Next();
        if (tok.Kind == TKind::Close) {
            break;
        } else if (is(tok, "TextureFilename") || is(tok, "TextureFileName")) {
            header(Depth + 1);
            const TToken file = t.Next();
            if (file.Kind != TKind::String)
                t.Fail(QStringLiteral("expected a texture file name, found %1").arg(TTokens::Describe(file)));
            close(QStringLiteral("a texture file name"), Depth + 1);
            if (m.Texture.isEmpty()) {
                // After this, the loop repeats until no doubled backslash remains: four in a row
                // become two, then one.
                m.Texture = QString::fromUtf8(file.Text);
                // Some writers double every backslash.
                while (m.Texture.contains(QLatin1String("\\\\")))
                    m.Texture.replace(QLatin1String("\\\\"), QLatin1String("\\"));
            }
        } else if (tok.Kind == TKind::Name) {
            skip(Depth + 1);
        } else if (tok.Kind == TKind::Open) {
            reference(Depth + 1);
        } else if (tok.Kind == TKind::End) {
            t.Fail(QStringLiteral("the file ends inside a material"));
        } else {
            t.Fail(QStringLiteral("unexpected %1 in a material").arg(TTokens::Describe(tok)));
        }
    }
    s.Materials.push_back(m);
    const int index = int(s.Materials.size()) - 1;
    // A name already taken by an earlier material keeps pointing at that one. The later material
    // is still stored and still reachable through its own slot.
    if (!name.isEmpty() && !named.contains(name))
        named.insert(name, index);
    return index;
}

} // namespace

// Resets Scene first, and again on any failure, so the caller gets either the parsed scene or an
// empty one.
bool Parse(QByteArrayView Bytes, TScene& Scene, QString& Error)
{
    Scene = TScene();
    try {
        QByteArrayView all = Bytes;
        QByteArray converted;
        // A three-byte mark is simply dropped. The two-byte marks choose the UTF-16 byte order,
        // and that text is converted to UTF-8.
        if (all.startsWith("\xEF\xBB\xBF")) {
            all = all.sliced(3);
        } else if (all.startsWith("\xFF\xFE") || all.startsWith("\xFE\xFF")) {
            // Text saved as UTF-16.
            QStringDecoder utf16(all.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            // converted owns the bytes that all now views, so it must outlive the tokens that read
            // them.
            converted = QString(utf16(all.sliced(2))).toUtf8();
            all = converted;
        }
        // The 16-byte header is "xof ", four bytes not read here, four for the format and four for
        // the decimal size.
        if (all.size() < 16 || !all.startsWith("xof "))
            throw TFormatError{QStringLiteral("not a DirectX mesh file (no \"xof \" header)")};
        const QByteArrayView format = all.sliced(8, 4), bits = all.sliced(12, 4);
        const bool binary = format == "bin " || format == "bzip";
        const bool compressed = format == "tzip" || format == "bzip";
        if (!binary && !compressed && format != "txt ")
            throw TFormatError{QStringLiteral("format \"%1\" is neither text, binary nor compressed").arg(TTokens::Shown(format))};
        if (bits != "0032" && bits != "0064")
            throw TFormatError{QStringLiteral("decimals of \"%1\" bits").arg(TTokens::Shown(bits))};
        QByteArray inflated;
        qsizetype start = 16;
        if (compressed) {
            // The header is kept in front of the inflated body so that tokenising starts at offset
            // 16, as it does for the binary format.
            inflated = all.first(16).toByteArray() + Inflate(all.sliced(16), MaxInflatedBytes);
            all = inflated;
        } else if (!binary) {
            // The rest of the header's line is not read.
            while (start < all.size() && all[start] != '\n' && all[start] != '\r')
                ++start;
            // Steps past one line-end character; with "\r\n" the '\n' is left for the tokenizer,
            // which skips it as space.
            start = std::min(start + 1, all.size());
        }
        // Decimals are 8 bytes when the header says 0064 and 4 bytes otherwise; only binary
        // reading uses this width.
        TTokens tokens(all, start, binary, bits == "0064" ? 8 : 4);
        TParser(tokens, Scene).File();
        return true;
    } catch (const TFormatError& e) {
        Error = e.What;
    } catch (const std::bad_alloc&) {
        // An allocation failure while reading becomes a refusal instead of escaping the call.
        Error = QStringLiteral("not enough memory for the mesh");
    }
    Scene = TScene();
    return false;
}

} // namespace XFile
