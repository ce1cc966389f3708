/*
 * Instrument readers built on the common item reader. Each ReadValues runs its base reader first,
 * then splits the same value again and reads the fields the base did not. Transponders build a
 * pinging visual from the mesh file and step it through Tick and UpdatePing. Sonars and
 * transponders each hang a frame of their own under the sonar scene's root, and their destructors
 * take it out again. SBL navigation reads extra items from another section after its own item.
 */
#include "scene/scene/node_devices.h"

#include "core/ini_file.h"
#include "core/sys_utils.h"
#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_frame.h"
#include "scene/scene/item_fields.h"
#include "scene/scene/model_errors.h"

std::unique_ptr<TVisual> TMobileNodeDevice::MakeVisual(const QString&)
{
    return nullptr;
}

void TNodeDevice::ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TModelComponent::ReadValues(Ini, Section, Key);
    const QStringList f = ItemFields::Split(Ini, Section, Key);
    if (f.size() < 16)
        throw EReadModelError(ItemFields::CouldNotRead(Section, Key));
    Node = ItemFields::Node(f, 15, Section, Key);
}

TASNSonar::~TASNSonar()
{
    // Only a frame made by AttachToSonarScene is taken out of its parent.
    if (SonarFrame && SonarFrame->Parent())
        SonarFrame->Parent()->DeleteChild(SonarFrame.get());
}

void TASNSonar::AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest)
{
    // Without a destination no frame is made, so the destructor has nothing to take out.
    if (!Dest)
        return;
    SonarParent = Dest;
    SonarFrame = TRmFrame::Create(Dest);
    SonarFrame->SetPosition(Dest.get(), Position);
    SonarFrame->SetOrientation(Dest.get(), Direction, Up);
}

TTransponder::~TTransponder()
{
    // The visual goes first, while the sonar frame it was attached to is still in place.
    Visual.reset();
    if (SonarFrame && SonarFrame->Parent())
        SonarFrame->Parent()->DeleteChild(SonarFrame.get());
}

void TTransponder::ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TNodeDevice::ReadValues(Ini, Section, Key);
    const QStringList f = ItemFields::Split(Ini, Section, Key);
    if (f.size() < 18)
        throw EReadModelError(ItemFields::CouldNotRead(Section, Key));
    PingInterval = ItemFields::Integer(f, 16, Section, Key);
    PingTexture = f[17];
}

std::unique_ptr<TVisual> TTransponder::MakeVisual(const QString& FileName)
{
    // An empty picture name passes an empty string rather than the media folder alone. PingTexture
    // and PingInterval must already be read, because ReadIni reads the value before it loads the
    // mesh.
    auto v = std::make_unique<TPingingVisual>(*World, PingTexture.isEmpty() ? QString() : MediaFile(PingTexture),
                                              FileName, Frame);
    v->SetPingInterval(PingInterval);
    return v;
}

TPingingVisual* TTransponder::PingVisual() const
{
    // The cast holds because MakeVisual above makes a transponder's visual; callers test Visual
    // first.
    return static_cast<TPingingVisual*>(Visual.get());
}

void TTransponder::Tick(int ElapsedMs)
{
    if (Visual)
        PingVisual()->PingTick(ElapsedMs);
}

void TTransponder::UpdatePing()
{
    // Pinging takes what PingStep returns, so once a step reports the ping done, later calls do
    // nothing until Pinging is set again.
    if (Visual && Pinging)
        Pinging = PingVisual()->PingStep();
}

void TTransponder::AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest)
{
    // Unlike a sonar, a transponder without a mesh gets no sonar frame.
    if (!Visual || !Dest)
        return;
    SonarParent = Dest;
    SonarFrame = TRmFrame::Create(Dest);
    SonarFrame->SetPosition(Dest.get(), Position);
    SonarFrame->SetOrientation(Dest.get(), Direction, Up);
    Visual->AttachToSonarScene(SonarFrame);
}

TSBLNavigation::~TSBLNavigation()
{
    Items.clear();
}

void TSBLNavigation::ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TNodeDevice::ReadValues(Ini, Section, Key);
    const QStringList f = ItemFields::Split(Ini, Section, Key);
    ItemsSection = f.size() >= 17 ? f[16] : QString();
    Setting = f.size() >= 18 ? ItemFields::Integer(f, 17, Section, Key) : 0;
}

void TSBLNavigation::ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    // Cleared first, so reading again replaces the items instead of adding to them.
    Items.clear();
    TNodeDevice::ReadIni(Ini, Section, Key);
    if (ItemsSection.isEmpty())
        return;
    const QStringList names = SplitCommaText(Ini.ReadString(ItemsSection, QStringLiteral("ITEMS"), QString()));
    for (const QString& name : names) {
        // Each item hangs under this component's frame, which the base ReadIni makes, so the items
        // are read after it. An item that throws ends the loop, and the items read so far are
        // kept.
        Items.push_back(std::make_unique<TVisualComponent>(Index, Frame, World, SubIndex));
        Items.back()->ReadIni(Ini, ItemsSection, name);
    }
}
