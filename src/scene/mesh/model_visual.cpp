/*
 * Loads one object's mesh through a TRmMeshBuilder, choosing the reader by the file's extension,
 * then shows the mesh in the parent frame and, on request, in a sonar frame. The ".xmc" and ".SRF"
 * readers write a ".x" cache, and an ".xmc" whose cache is fresh is read from that cache instead.
 * Every read failure leaves Load as EReadModelError. TPingingVisual adds a decal sprite to the
 * same frames and grows it step by step once each interval.
 */
#include "scene/mesh/model_visual.h"

#include "scene/mesh/x_mesh_io.h"
#include "scene/rm/rm_files.h"
#include "scene/rm/rm_frame.h"
#include "scene/rm/rm_mesh.h"
#include "scene/rm/rm_texture.h"
#include "scene/scene/d3d_scene.h"
#include "scene/scene/model_errors.h"
#include "scene/terrain/d3d_dtm_input.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcVisual, "velkor.world.visual", QtWarningMsg)

namespace {

QString text(const char* Format, const QString& Name)
{
    return QString::fromLatin1(Format).arg(Name);
}

// The cache counts as fresh when it is a file no older than its source, or when the source is
// gone, so a cache alone is still used.
bool fresh(const QString& Cache, const QString& Source)
{
    const QFileInfo c(Cache), s(Source);
    return c.isFile() && (!s.exists() || c.lastModified() >= s.lastModified());
}

void writeCache(const TRmMeshBuilder& Builder, const QString& Cache)
{
    QString why;
    // An empty builder writes nothing, and a failed write is only logged; the load still succeeds.
    if (!Builder.Empty() && !XMeshIO::Save(Builder, Cache, &why))
        qCWarning(lcVisual).noquote() << "mesh cache" << Cache << "not written:" << why;
}

} // namespace

TVisual::TVisual(TD3DScene& World, const QString& FileName, const std::shared_ptr<TRmFrame>& ParentFrame, int Shade)
    : World(World), ParentFrame(ParentFrame), shade(Shade), fileName(FileName)
{
    if (!fileName.isEmpty())
        Load();
}

TVisual::~TVisual()
{
    if (mesh) {
        // Removed from the parent only while shown, since Hide has already taken it out otherwise;
        // the sonar frame holds it from AttachToSonarScene on.
        if (ParentFrame && shown)
            ParentFrame->DeleteVisual(mesh.get());
        if (SonarFrame)
            SonarFrame->DeleteVisual(mesh.get());
    }
}

void TVisual::Load()
{
    // The previous mesh leaves the frame first; if this load throws, it stays out, and mesh still
    // points at the old one.
    Hide();
    TRmMeshBuilder builder;
    const QString given = fileName;
    const QString path = RmFiles::Resolve(QString(), given);
    const auto textures = [this](const QString& Name) { return World.SearchPath().LoadTexture(Name); };
    try {
        if (RmFiles::HasExtension(given, QStringLiteral(".xmc"))) {
            const QString cache = RmFiles::ChangeExtension(path, QStringLiteral(".x"));
            if (fresh(cache, path)) {
                fileName = RmFiles::ChangeExtension(given, QStringLiteral(".x"));
                QString why;
                if (!XMeshIO::Load(cache, builder, &why, textures)) {
                    qCWarning(lcVisual).noquote() << cache << why;
                    throw EReadModelError(text("Unable to load X file '%1' ", fileName));
                }
            } else {
                XMeshIO::TXFile file;
                QString why = QStringLiteral("no object in the file");
                int loaded = 0;
                if (file.Open(path, &why))
                    for (int p = 0; file.AddObject(p, builder, textures); ++p)
                        ++loaded;
                if (loaded == 0) {
                    qCWarning(lcVisual).noquote() << path << why;
                    throw EReadModelError(text("Unable to load XMC file '%1' ", given));
                }
                writeCache(builder, cache);
            }
        } else if (RmFiles::HasExtension(given, QStringLiteral(".x"))) {
            QString why;
            if (!XMeshIO::Load(path, builder, &why, textures)) {
                qCWarning(lcVisual).noquote() << path << why;
                throw EReadModelError(text("Unable to load X file '%1' ", given));
            }
        } else if (RmFiles::HasExtension(given, QStringLiteral(".ENZ"))) {
            TD3DDTMInput input;
            if (!input.LoadDtm(path, builder, shade))
                throw EReadModelError(text("Unable to load DTM file '%1' ", given));
        } else if (RmFiles::HasExtension(given, QStringLiteral(".SRF"))) {
            TD3DDTMInput input;
            if (!input.LoadSurface(path, builder))
                throw EReadModelError(text("Unable to load DTM file '%1' ", given));
            if (!input.UsedCache())
                writeCache(builder, input.CacheName());
        }
    } catch (const EReadModelError&) {
        // Rethrown as is so that its own message survives; only other standard exceptions get the
        // generic X-file text.
        throw;
    } catch (const std::exception& e) {
        // Anything else (memory, the file system) is a read error of this file.
        qCWarning(lcVisual).noquote() << path << e.what();
        throw EReadModelError(text("Unable to load X file '%1' ", given));
    }
    builder.SetQuality(RmQuality::Gouraud);
    mesh = builder.CreateMesh();
    Show();
}

void TVisual::Show()
{
    if (shown || !mesh || !ParentFrame)
        return;
    ParentFrame->AddVisual(mesh);
    shown = true;
}

void TVisual::Hide()
{
    if (!shown || !mesh)
        return;
    if (ParentFrame)
        ParentFrame->DeleteVisual(mesh.get());
    shown = false;
}

void TVisual::SetMesh(const std::shared_ptr<TRmMesh>& Mesh)
{
    Hide();
    mesh = Mesh;
}

void TVisual::SetScale(const TD3DVector& S)
{
    if (mesh)
        mesh->Scale(S.x, S.y, S.z);
}

TRmBox TVisual::GetBox() const
{
    TRmBox box = mesh ? mesh->GetBox() : TRmBox();
    if (box.Empty())
        box.Min = box.Max = TD3DVector();
    return box;
}

void TVisual::AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest)
{
    if (!Dest)
        return;
    // Replaces any earlier SonarFrame; the mesh is added to the new frame only and is not taken
    // out of an earlier one here.
    SonarFrame = TRmFrame::Create(Dest);
    if (mesh)
        SonarFrame->AddVisual(mesh);
}

void TVisual::SetWireframe(bool On)
{
    if (!mesh)
        return;
    for (int g = 0; g < mesh->GetGroupCount(); ++g)
        mesh->SetGroupQuality(g, On ? RmQuality::Wireframe : RmQuality::Gouraud);
}

TPingingVisual::TPingingVisual(TD3DScene& World, const QString& PingTexture, const QString& FileName,
                               const std::shared_ptr<TRmFrame>& ParentFrame)
    : TVisual(World, FileName, ParentFrame), PingSteps(World.Options().PingSteps), pingTexture(PingTexture)
{
    LoadPingTexture();
}

TPingingVisual::~TPingingVisual()
{
    showSprite(false);
}

void TPingingVisual::LoadPingTexture()
{
    sprite = pingTexture.isEmpty() ? nullptr : World.SearchPath().LoadTexture(pingTexture);
    if (!sprite)
        return;
    // The decal is centred on the image: a 64 x 32 texture gets origin 32, 16.
    sprite->SetDecalOrigin(sprite->Image().width() / 2, sprite->Image().height() / 2);
    sprite->SetDecalScale(true);
    sprite->SetDecalSize(0.6f, 0.6f);
    sprite->SetDecalTransparency(true);
}

void TPingingVisual::showSprite(bool On)
{
    if (!sprite)
        return;
    for (const auto& frame : {ParentFrame, SonarFrame}) {
        if (!frame)
            continue;
        if (On)
            frame->AddVisual(sprite);
        else
            frame->DeleteVisual(sprite.get());
    }
}

void TPingingVisual::PingTick(int ElapsedMs)
{
    if (pingInterval == 0 || !sprite)
        return;
    // With an interval of 1000 and ticks of 100, the first ten ticks bring pingElapsed to 1000,
    // which is not past the interval, and the eleventh (1100) starts a ping; every other tick
    // grows a running ping by one step.
    pingElapsed += ElapsedMs;
    if (pingElapsed > pingInterval)
        StartPing();
    else
        PingStep();
}

int TPingingVisual::NextChangeMs() const
{
    if (pingInterval == 0 || !sprite)
        return -1;
    if (pingStepNo > 0)
        return 0;
    // One more than the remainder, because PingTick needs pingElapsed strictly above the interval:
    // at 1000 of 1000 this gives 1.
    return std::max(0, pingInterval - pingElapsed + 1);
}

void TPingingVisual::StartPing()
{
    pingElapsed = 0;
    // A ping that is still growing keeps its step; only the interval count restarts.
    if (pingStepNo >= 1)
        return;
    pingStepNo = 1;
    sprite->SetDecalSize(0.6f * PingSizeFactor, 0.6f * PingSizeFactor);
    showSprite(true);
}

bool TPingingVisual::PingStep()
{
    if (pingStepNo == 0 || !sprite)
        return false;
    ++pingStepNo;
    if (pingStepNo <= PingSteps) {
        // Step n is n times the base size: with PingSteps 5, steps 1 to 5 show 0.6 to 3.0 times
        // PingSizeFactor, and step 6 ends the ping.
        const float size = 0.6f * float(pingStepNo) * PingSizeFactor;
        sprite->SetDecalSize(size, size);
        return true;
    }
    pingStepNo = 0;
    showSprite(false);
    return false;
}
