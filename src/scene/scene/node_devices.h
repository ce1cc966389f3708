#pragma once

// Instrument models: scene objects carrying the node number of the instrument they stand for
// (field 15, 0..255), so the world finds them by node. Transponders ping; SBL navigation holds
// a set of extra items; acoustic sonars get the world's sonar surface and sonar scene.

#include "scene/scene/model_component.h"

#include <cstdint>
#include <memory>
#include <vector>

class TMobile;
class TSonarSimulatorRenderDXDraw;

class TNodeDevice : public TModelComponent
{
public:
    using TModelComponent::TModelComponent;

    void ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key) override;

    uint8_t Node = 0;
};

// The vehicle's own node (the body's field 15). It is read from the body's value but shows no
// mesh: the body shows it already, and a second copy would stand at twice the body's offset.
class TMobileNodeDevice : public TNodeDevice
{
public:
    TMobileNodeDevice(int Index, TMobile* Mobile, const std::shared_ptr<TRmFrame>& ParentFrame, TD3DScene* World,
                      int SubIndex)
        : TNodeDevice(Index, ParentFrame, World, SubIndex), Mobile(Mobile)
    {
    }

    TMobile* Mobile;

protected:
    std::unique_ptr<TVisual> MakeVisual(const QString&) override;
};

class TBathy : public TNodeDevice { using TNodeDevice::TNodeDevice; };
class TProfiler : public TNodeDevice { using TNodeDevice::TNodeDevice; };
class TDoppler : public TNodeDevice { using TNodeDevice::TNodeDevice; };
class TSBProfiler : public TNodeDevice { using TNodeDevice::TNodeDevice; };
class TGPS : public TNodeDevice { using TNodeDevice::TNodeDevice; };
class TCompass : public TNodeDevice { using TNodeDevice::TNodeDevice; };

class TASNSonar : public TNodeDevice
{
public:
    using TNodeDevice::TNodeDevice;
    ~TASNSonar() override;

    // A frame under Dest with this sonar's place (no mesh: a sonar's view starts there).
    virtual void AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest);

    TSonarSimulatorRenderDXDraw* SonarSurface = nullptr;
    std::shared_ptr<TRmFrame> SonarScene;
    std::shared_ptr<TRmFrame> SonarFrame;
    std::shared_ptr<TRmFrame> SonarParent;
};

class TSonar : public TASNSonar { using TASNSonar::TASNSonar; };
class TSideScan : public TASNSonar { using TASNSonar::TASNSonar; };
class THomingSonar : public TASNSonar { using TASNSonar::TASNSonar; };

class TPingingVisual;

// Fields 15 node, 16 ping interval (milliseconds), 17 ping picture (under the media folder).
class TTransponder : public TNodeDevice
{
public:
    using TNodeDevice::TNodeDevice;
    ~TTransponder() override;

    void ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    void Tick(int ElapsedMs);
    void UpdatePing();
    void AttachToSonarScene(const std::shared_ptr<TRmFrame>& Dest);
    // The visual as its pinging kind; none without a mesh.
    TPingingVisual* PingVisual() const;

    std::shared_ptr<TRmFrame> SonarFrame;
    std::shared_ptr<TRmFrame> SonarParent;
    bool Pinging = false;
    QString PingTexture;
    int PingInterval = 0;

protected:
    std::unique_ptr<TVisual> MakeVisual(const QString& FileName) override;
};

class TVisualComponent;

// Fields 15 node, 16 the section of its items (optional; its key ITEMS lists them), 17 a whole
// number kept (optional).
class TSBLNavigation : public TNodeDevice
{
public:
    using TNodeDevice::TNodeDevice;
    ~TSBLNavigation() override;

    void ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    void ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key) override;

    QString ItemsSection;
    std::vector<std::unique_ptr<TVisualComponent>> Items;
    int Setting = 0;
};
