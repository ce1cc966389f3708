/*
 * Renders a draw list into a QImage with an offscreen OpenGL 3.3 core context. Open makes the
 * context, an offscreen surface, the shader program and two shared vertex arrays. Render reopens
 * when the context was lost and sizes a framebuffer. It sets camera, light and fog uniforms, draws
 * opaque items, camera-facing decals and transparent items in that order, and reads the pixels
 * back. Meshes and textures are cached on the GPU by serial, uploaded on first use, and dropped
 * after any frame that did not draw them. The context is current only inside Open and Render.
 */
#include "scene/gl/gl_renderer.h"

#include "scene/rm/rm_draw_list.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"

#include <QGenericMatrix>
#include <QLoggingCategory>
#include <QMatrix4x4>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include <cmath>
#include <unordered_map>
#include <vector>

Q_LOGGING_CATEGORY(lcGlRenderer, "velkor.world.gl", QtWarningMsg)

namespace {

// Matches the length of the light arrays in the vertex shader; Render sends at most this many
// lights and ignores the rest.
constexpr int MaxLights = 8;

// Lighting is per vertex. Type 0 adds its colour and type 1 shades by the normal against its
// direction. Any other type is a spot, full strength inside the umbra angle and falling linearly
// to zero at the penumbra angle. The summed light scales the colour, clamped to 1; vDepth is the
// eye-space distance that fog uses.
const char* const VertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat3 uNormal;
uniform vec4 uColour;
uniform bool uLit;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec3 uLightColour[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec2 uLightCone[8];
out vec4 vColour;
out vec2 vUV;
out float vDepth;
void main()
{
    vec4 world = uModel * vec4(aPos, 1.0);
    vec4 eye = uView * world;
    vec3 c = uColour.rgb;
    if (uLit) {
        vec3 n = normalize(uNormal * aNormal);
        vec3 sum = vec3(0.0);
        for (int i = 0; i < uLightCount; ++i) {
            if (uLightType[i] == 0) {
                sum += uLightColour[i];
            } else if (uLightType[i] == 1) {
                sum += uLightColour[i] * max(dot(n, -uLightDir[i]), 0.0);
            } else {
                vec3 l = world.xyz - uLightPos[i];
                float d = length(l);
                if (d > 0.0) {
                    l /= d;
                    float a = acos(clamp(dot(l, uLightDir[i]), -1.0, 1.0));
                    float k = 0.0;
                    if (a <= uLightCone[i].x)
                        k = 1.0;
                    else if (a < uLightCone[i].y)
                        k = (uLightCone[i].y - a) / (uLightCone[i].y - uLightCone[i].x);
                    sum += uLightColour[i] * k * max(dot(n, -l), 0.0);
                }
            }
        }
        c *= sum;
    }
    vColour = vec4(min(c, vec3(1.0)), uColour.a);
    vUV = aUV;
    vDepth = -eye.z;
    gl_Position = uProj * eye;
}
)";

// The alpha test discards texels with alpha below 0.5, which are the black texels made transparent
// in texture(). Fog is linear in eye depth: with start 100 and end 300, a fragment at 200 gets f =
// 0.5, half fog colour. When end is not past start, fog is all or nothing at the start distance.
const char* const FragmentShader = R"(#version 330 core
in vec4 vColour;
in vec2 vUV;
in float vDepth;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform bool uAlphaTest;
uniform bool uFog;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uFogColour;
out vec4 fragColour;
void main()
{
    vec4 c = vColour;
    if (uTextured) {
        vec4 t = texture(uTexture, vUV);
        if (uAlphaTest && t.a < 0.5)
            discard;
        c *= t;
    }
    if (uFog) {
        float f = uFogEnd > uFogStart ? clamp((uFogEnd - vDepth) / (uFogEnd - uFogStart), 0.0, 1.0)
                                      : (vDepth < uFogStart ? 1.0 : 0.0);
        c.rgb = mix(uFogColour, c.rgb, f);
    }
    fragColour = c;
}
)";

// One mesh group on the GPU, with separate triangle and edge index buffers so the same vertices
// can be drawn filled or as wireframe.
struct TGpuGroup
{
    GLuint vao = 0, vbo = 0, tris = 0, edges = 0;
    GLsizei triCount = 0, edgeCount = 0;
};

struct TGpuMesh
{
    // The mesh version last uploaded; a different version triggers a new upload.
    uint64_t version = 0;
    std::vector<TGpuGroup> groups;
    // Set when a frame draws the mesh; Render drops entries still unset at its end.
    bool used = false;
};

struct TGpuTexture
{
    std::unique_ptr<QOpenGLTexture> texture;
    bool used = false;
};

// The normal matrix of a row-vector model matrix: the transposed inverse of its 3 x 3, kept in
// row-major memory (which the shader reads transposed, as it reads the other matrices).
void normalMatrix(const TRmMatrix& m, float out[9])
{
    // Only the upper 3 x 3 of the inverse is read, so translation never reaches the normals.
    const TRmMatrix inv = m.Inverse();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = inv.m[j][i];
}

} // namespace

struct TGlRenderer::TImpl
{
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLShaderProgram> program;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    QOpenGLExtraFunctions* gl = nullptr;
    // Bound whenever nothing is being drawn, so later buffer binds are not recorded in a mesh's or
    // the decal's vertex array; a core profile has no default vertex array to fall back on.
    GLuint idleVao = 0;
    // Shared by all decals; the buffer is refilled for each one.
    GLuint decalVao = 0, decalVbo = 0;
    std::unordered_map<uint64_t, TGpuMesh> meshes;
    std::unordered_map<uint64_t, TGpuTexture> textures;
    QString renderer;
    // Once set, Open refuses at once instead of building the shaders again.
    bool shadersFailed = false;

    ~TImpl() { close(); }

    bool makeCurrent() { return context && surface && context->makeCurrent(surface.get()); }

    // Needs the context current. Mesh buffers are deleted one by one; textures go with their
    // QOpenGLTexture wrappers as the map is cleared.
    void releaseGpu()
    {
        if (gl) {
            for (auto& [serial, mesh] : meshes)
                dropMesh(mesh);
            if (decalVbo)
                gl->glDeleteBuffers(1, &decalVbo);
            if (decalVao)
                gl->glDeleteVertexArrays(1, &decalVao);
            if (idleVao)
                gl->glDeleteVertexArrays(1, &idleVao);
        }
        meshes.clear();
        textures.clear();
        decalVbo = decalVao = idleVao = 0;
        fbo.reset();
        program.reset();
    }

    void close()
    {
        // With a usable context the GPU objects are deleted properly. Otherwise the texture and
        // framebuffer wrappers are let go without their destructors, which would call into GL with
        // no context. Either way the context and surface are destroyed, so IsOpen is false
        // afterwards.
        if (context && context->isValid() && makeCurrent()) {
            releaseGpu();
            context->doneCurrent();
        } else {
            // The context is gone: its objects went with it.
            for (auto& [serial, t] : textures)
                (void)t.texture.release();
            meshes.clear();
            textures.clear();
            (void)fbo.release();
            program.reset();
        }
        gl = nullptr;
        surface.reset();
        context.reset();
    }

    void dropMesh(TGpuMesh& mesh)
    {
        for (TGpuGroup& g : mesh.groups) {
            gl->glDeleteBuffers(1, &g.vbo);
            gl->glDeleteBuffers(1, &g.tris);
            gl->glDeleteBuffers(1, &g.edges);
            gl->glDeleteVertexArrays(1, &g.vao);
        }
        mesh.groups.clear();
    }

    // Eight floats per vertex, 32 bytes: position at offset 0, normal at 12, texture coordinates
    // at 24. It applies to whichever vertex array and array buffer are bound when it is called.
    static void vertexLayout(QOpenGLExtraFunctions* gl)
    {
        const GLsizei stride = 8 * sizeof(float);
        gl->glEnableVertexAttribArray(0);
        gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        gl->glEnableVertexAttribArray(1);
        gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        gl->glEnableVertexAttribArray(2);
        gl->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    }

    TGpuMesh& upload(const TRmMesh& mesh)
    {
        // A new serial makes an entry with version 0 and no groups.
        TGpuMesh& gpu = meshes[mesh.Serial()];
        gpu.used = true;
        // Reused while the version and group count match; otherwise every group is rebuilt.
        if (gpu.version == mesh.Version() && int(gpu.groups.size()) == mesh.GetGroupCount())
            return gpu;
        dropMesh(gpu);
        gpu.version = mesh.Version();
        std::vector<float> data;
        for (int g = 0; g < mesh.GetGroupCount(); ++g) {
            const TRmMeshGroup& grp = mesh.Group(g);
            data.clear();
            data.reserve(grp.Vertices.size() * 8);
            for (const TRmMeshVertex& v : grp.Vertices)
                data.insert(data.end(), {v.Position.x, v.Position.y, v.Position.z, v.Normal.x, v.Normal.y,
                                         v.Normal.z, v.U, v.V});
            TGpuGroup out;
            gl->glGenVertexArrays(1, &out.vao);
            gl->glBindVertexArray(out.vao);
            gl->glGenBuffers(1, &out.vbo);
            gl->glBindBuffer(GL_ARRAY_BUFFER, out.vbo);
            gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
            vertexLayout(gl);
            gl->glGenBuffers(1, &out.tris);
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.tris);
            gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(grp.Triangles.size() * sizeof(uint32_t)),
                             grp.Triangles.data(), GL_STATIC_DRAW);
            out.triCount = GLsizei(grp.Triangles.size());
            // The edge buffer is bound last, so the group's vertex array records it; drawItem
            // binds the buffer it needs before each draw.
            gl->glGenBuffers(1, &out.edges);
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.edges);
            gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(grp.Edges.size() * sizeof(uint32_t)),
                             grp.Edges.data(), GL_STATIC_DRAW);
            out.edgeCount = GLsizei(grp.Edges.size());
            gpu.groups.push_back(out);
        }
        // Leaves the idle array bound, so later element binds do not change the last group's
        // array.
        gl->glBindVertexArray(idleVao);
        return gpu;
    }

    QOpenGLTexture* texture(const TRmTexture& t)
    {
        TGpuTexture& gpu = textures[t.Serial()];
        gpu.used = true;
        // A cached texture is returned as it is; the picture is converted only on first use.
        if (gpu.texture)
            return gpu.texture.get();
        QImage image = t.Image().convertToFormat(QImage::Format_ARGB32);
        // With decal transparency, any pixel whose colour is pure black, whatever its alpha,
        // becomes fully transparent, e.g. the background of the mark sprites.
        if (t.DecalTransparency())
            for (int y = 0; y < image.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if ((row[x] & 0x00FFFFFF) == 0)
                        row[x] = 0;
            }
        // The picture's top row is at t = 0, as the wraps and decals count v.
        gpu.texture = std::make_unique<QOpenGLTexture>(image, QOpenGLTexture::DontGenerateMipMaps);
        gpu.texture->setMinificationFilter(QOpenGLTexture::Linear);
        gpu.texture->setMagnificationFilter(QOpenGLTexture::Linear);
        // Without mipmaps and with clamping, edge texels do not wrap onto the opposite edge of a
        // sprite.
        gpu.texture->setWrapMode(QOpenGLTexture::ClampToEdge);
        return gpu.texture.get();
    }

    // TRmMatrix holds row-vector matrices row by row; QMatrix4x4 reads the floats as rows, and
    // transposing gives the column-vector form the shader multiplies as uProj * uView * uModel *
    // v.
    void setMatrix(const char* name, const TRmMatrix& m) { program->setUniformValue(name, QMatrix4x4(&m.m[0][0]).transposed()); }
};

TGlRenderer::TGlRenderer() : d(std::make_unique<TImpl>()) {}

TGlRenderer::~TGlRenderer() = default;

QString TGlRenderer::NoContextText()
{
    return QStringLiteral("no OpenGL context (run under xvfb-run)");
}

bool TGlRenderer::IsOpen() const
{
    // Counts as open only once the context is valid and the program has linked.
    return d->context && d->context->isValid() && d->program;
}

QString TGlRenderer::RendererName() const
{
    return d->renderer;
}

bool TGlRenderer::Open(QString* Why)
{
    if (IsOpen())
        return true;
    if (d->shadersFailed) {
        if (Why)
            *Why = QStringLiteral("the 3-D shaders do not build on this OpenGL");
        return false;
    }
    // Clears any state left by an earlier failed or lost context before building a new one.
    d->close();
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    if (!context->create()) {
        if (Why)
            *Why = NoContextText();
        return false;
    }
    auto surface = std::make_unique<QOffscreenSurface>();
    // The surface takes the format the context actually got, which may differ from the one asked
    // for.
    surface->setFormat(context->format());
    surface->create();
    if (!surface->isValid() || !context->makeCurrent(surface.get())) {
        if (Why)
            *Why = NoContextText();
        return false;
    }
    d->context = std::move(context);
    d->surface = std::move(surface);
    d->gl = d->context->extraFunctions();
    const auto* name = reinterpret_cast<const char*>(d->gl->glGetString(GL_RENDERER));
    d->renderer = name ? QString::fromLatin1(name) : QString();
    d->program = std::make_unique<QOpenGLShaderProgram>();
    if (!d->program->addShaderFromSourceCode(QOpenGLShader::Vertex, VertexShader)
        || !d->program->addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentShader) || !d->program->link()) {
        qCWarning(lcGlRenderer) << "shaders:" << d->program->log();
        // Shaders that fail once are taken to fail on this OpenGL for the rest of the renderer's
        // life.
        d->shadersFailed = true;
        d->close();
        if (Why)
            *Why = QStringLiteral("the 3-D shaders do not build on this OpenGL");
        return false;
    }
    // The decal array records the vertex layout against decalVbo once here, so each decal only
    // needs new buffer data.
    d->gl->glGenVertexArrays(1, &d->idleVao);
    d->gl->glBindVertexArray(d->idleVao);
    d->gl->glGenVertexArrays(1, &d->decalVao);
    d->gl->glBindVertexArray(d->decalVao);
    d->gl->glGenBuffers(1, &d->decalVbo);
    d->gl->glBindBuffer(GL_ARRAY_BUFFER, d->decalVbo);
    TImpl::vertexLayout(d->gl);
    d->gl->glBindVertexArray(d->idleVao);
    // The context is released after every Open and Render, so each call makes it current itself.
    d->context->doneCurrent();
    return true;
}

bool TGlRenderer::Render(const TRmDrawList& List, QImage& Frame, QString* Why)
{
    // A context that exists but is no longer valid is rebuilt; close empties the caches, so every
    // mesh and texture is uploaded again this frame.
    if (d->context && !d->context->isValid()) {
        qCWarning(lcGlRenderer) << "OpenGL context lost: making a new one";
        d->close();
    }
    if (!Open(Why))
        return false;
    // A zero or negative size in the list still gives a 1 x 1 frame.
    const int w = std::max(List.Width, 1), h = std::max(List.Height, 1);
    if (!d->makeCurrent()) {
        if (Why)
            *Why = NoContextText();
        d->close();
        return false;
    }
    QOpenGLExtraFunctions* gl = d->gl;
    // The framebuffer is kept between frames and remade only when the size changes; its depth
    // attachment is what the depth test uses.
    if (!d->fbo || d->fbo->size() != QSize(w, h))
        d->fbo = std::make_unique<QOpenGLFramebufferObject>(w, h, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!d->fbo->isValid() || !d->fbo->bind()) {
        if (Why)
            *Why = QStringLiteral("no %1 x %2 framebuffer").arg(w).arg(h);
        d->fbo.reset();
        d->context->doneCurrent();
        return false;
    }
    // Mark and sweep: everything is marked unused here, drawing marks what it uses, and the loops
    // after read-back delete the rest.
    for (auto& [serial, mesh] : d->meshes)
        mesh.used = false;
    for (auto& [serial, t] : d->textures)
        t.used = false;

    gl->glViewport(0, 0, w, h);
    gl->glClearColor(RmRed(List.Background), RmGreen(List.Background), RmBlue(List.Background), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glEnable(GL_DEPTH_TEST);
    // LEQUAL lets a draw at exactly the same depth as an earlier one still show.
    gl->glDepthFunc(GL_LEQUAL);
    // Culling is off, so both faces of every triangle are drawn.
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_BLEND);
    gl->glDepthMask(GL_TRUE);

    QOpenGLShaderProgram& p = *d->program;
    p.bind();
    d->setMatrix("uView", List.View);
    d->setMatrix("uProj", List.Projection);
    const int lights = std::min<int>(int(List.Lights.size()), MaxLights);
    p.setUniformValue("uLightCount", lights);
    for (int i = 0; i < lights; ++i) {
        const TRmDrawLight& l = List.Lights[size_t(i)];
        const QByteArray at = QByteArray::number(i);
        p.setUniformValue(("uLightType[" + at + "]").constData(), int(l.Type));
        p.setUniformValue(("uLightColour[" + at + "]").constData(), QVector3D(l.R, l.G, l.B));
        p.setUniformValue(("uLightPos[" + at + "]").constData(), QVector3D(l.Position.x, l.Position.y, l.Position.z));
        p.setUniformValue(("uLightDir[" + at + "]").constData(), QVector3D(l.Direction.x, l.Direction.y, l.Direction.z));
        p.setUniformValue(("uLightCone[" + at + "]").constData(), QVector2D(l.Umbra, l.Penumbra));
    }
    p.setUniformValue("uFog", List.Fog.Enabled);
    p.setUniformValue("uFogStart", List.Fog.Start);
    p.setUniformValue("uFogEnd", List.Fog.End);
    p.setUniformValue("uFogColour",
                      QVector3D(RmRed(List.Fog.Colour), RmGreen(List.Fog.Colour), RmBlue(List.Fog.Colour)));
    // The sampler reads unit 0, where each texture is bound before its draw.
    p.setUniformValue("uTexture", 0);

    const auto drawItem = [&](const TRmDrawItem& item) {
        // Uploads or reuses the mesh; item.Group must be a valid group index of it.
        const TGpuMesh& gpu = d->upload(*item.Mesh);
        const TRmMeshGroup& grp = item.Mesh->Group(item.Group);
        const TGpuGroup& g = gpu.groups[size_t(item.Group)];
        // Wireframe groups draw their edge list as lines, unlit and untextured.
        const bool wire = RmQuality::IsWireframe(grp.Quality);
        d->setMatrix("uModel", item.World);
        float n[9];
        normalMatrix(item.World, n);
        p.setUniformValue("uNormal", QMatrix3x3(n).transposed());
        p.setUniformValue("uColour", QVector4D(RmRed(grp.Colour), RmGreen(grp.Colour), RmBlue(grp.Colour),
                                               RmAlpha(grp.Colour)));
        p.setUniformValue("uLit", RmQuality::IsLit(grp.Quality) && !wire);
        // Meshes never use the alpha test; only decals may.
        p.setUniformValue("uAlphaTest", false);
        QOpenGLTexture* tex = grp.Texture && !wire ? d->texture(*grp.Texture) : nullptr;
        p.setUniformValue("uTextured", tex != nullptr);
        if (tex)
            tex->bind(0);
        gl->glBindVertexArray(g.vao);
        if (wire) {
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.edges);
            gl->glDrawElements(GL_LINES, g.edgeCount, GL_UNSIGNED_INT, nullptr);
        } else {
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.tris);
            gl->glDrawElements(GL_TRIANGLES, g.triCount, GL_UNSIGNED_INT, nullptr);
        }
        if (tex)
            tex->release(0);
    };

    for (const TRmDrawItem& item : List.Opaque)
        drawItem(item);

    // Decals: billboards facing the camera, unlit, centred on their origin pixel.
    if (!List.Decals.empty()) {
        // Decal corners are computed in world space, so the model matrix is the identity and no
        // lighting applies.
        d->setMatrix("uModel", TRmMatrix::Identity());
        p.setUniformValue("uLit", false);
        p.setUniformValue("uColour", QVector4D(1, 1, 1, 1));
        p.setUniformValue("uTextured", true);
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl->glBindVertexArray(d->decalVao);
        gl->glBindBuffer(GL_ARRAY_BUFFER, d->decalVbo);
        for (const TRmDrawDecal& decal : List.Decals) {
            const TRmTexture& t = *decal.Texture;
            // The corners are offsets of the origin pixel as fractions of the picture. A 64 x 64
            // picture with origin (32, 32) gives l = -0.5, r = 0.5, top = 0.5 and bottom = -0.5,
            // centred on the position. Origin (0, 0) gives l = 0 and top = 0, so the picture hangs
            // right and down. The fractions are scaled by DecalWidth and DecalHeight along the
            // camera's right and up vectors.
            const float iw = float(std::max(t.Image().width(), 1)), ih = float(std::max(t.Image().height(), 1));
            // Corners as fractions of the picture from its origin pixel: left, right, top, bottom.
            const float l = -float(t.DecalOriginX()) / iw, r = 1 + l;
            const float top = float(t.DecalOriginY()) / ih, bottom = top - 1;
            const auto at = [&](float fx, float fy) {
                return decal.Position + List.CameraRight * (fx * t.DecalWidth()) + List.CameraUp * (fy * t.DecalHeight());
            };
            const TD3DVector tl = at(l, top), tr = at(r, top), bl = at(l, bottom), br = at(r, bottom);
            // Two triangles: top-left, bottom-left, bottom-right, then top-left, bottom-right,
            // top-right. The top has v = 0, matching the texture's row order. The normal is unused
            // with lighting off.
            const float v[] = {tl.x, tl.y, tl.z, 0, 0, 1, 0, 0, bl.x, bl.y, bl.z, 0, 0, 1, 0, 1,
                               br.x, br.y, br.z, 0, 0, 1, 1, 1, tl.x, tl.y, tl.z, 0, 0, 1, 0, 0,
                               br.x, br.y, br.z, 0, 0, 1, 1, 1, tr.x, tr.y, tr.z, 0, 0, 1, 1, 0};
            // The shared buffer is refilled for each decal, with one draw per decal.
            gl->glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
            QOpenGLTexture* tex = d->texture(t);
            // Depth writes stay on for decals, so the alpha test is what keeps their transparent
            // texels from hiding things drawn behind them later.
            p.setUniformValue("uAlphaTest", t.DecalTransparency());
            tex->bind(0);
            gl->glDrawArrays(GL_TRIANGLES, 0, 6);
            tex->release(0);
        }
    }

    if (!List.Transparent.empty()) {
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent items come last and write no depth, so they do not hide each other; they are
        // drawn in list order.
        gl->glDepthMask(GL_FALSE);
        for (const TRmDrawItem& item : List.Transparent)
            drawItem(item);
        gl->glDepthMask(GL_TRUE);
    }
    gl->glDisable(GL_BLEND);
    gl->glBindVertexArray(d->idleVao);
    p.release();

    // Read back before the framebuffer is released; RGB32 drops the alpha channel.
    Frame = d->fbo->toImage().convertToFormat(QImage::Format_RGB32);
    d->fbo->release();

    // What this frame did not draw leaves the GPU.
    for (auto it = d->meshes.begin(); it != d->meshes.end();) {
        if (!it->second.used) {
            d->dropMesh(it->second);
            it = d->meshes.erase(it);
        } else {
            ++it;
        }
    }
    // Unused textures are destroyed here while the context is still current.
    std::erase_if(d->textures, [](const auto& t) { return !t.second.used; });
    d->context->doneCurrent();
    return true;
}
