#pragma once

// What the sonar tools plug into a Sonar pane: the ping filter with target detection, the
// bearing interpolator, the hand controller, the picture's popups, the acoustic zoom popup.
// Each is one factory, none until the unit that builds it registers it; without one the pane
// goes without that tool (pings go straight to the picture, menu items stay hidden).
// The head's popups plug into TConSonar::SetPopupClass.

#include "core/con_msg.h"
#include "sonar/con_basic_sonar.h"
#include "sonar/sonar_ping.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TRegistryCtrl;
class TSonPlot;

// Settings and popups a tool keeps under the pane's application key. Popups are named by their
// enable flag ("FilterFormEnable").
class TSonarTool
{
public:
    virtual ~TSonarTool() = default;
    virtual void LoadSettings(TRegistryCtrl* Reg, const QString& Key) { (void)Reg, (void)Key; }
    virtual void SaveSettings(TRegistryCtrl* Reg, const QString& Key) { (void)Reg, (void)Key; }
    virtual void RestorePopups(TRegistryCtrl* Reg, const QString& Key) { (void)Reg, (void)Key; }
    virtual bool FormEnabled(const QString& Flag) const { (void)Flag; return false; }
    virtual void SetFormEnabled(const QString& Flag, bool Value) { (void)Flag, (void)Value; }
    virtual bool FormVisible(const QString& Flag) const { (void)Flag; return false; }
    virtual void ToggleForm(const QString& Flag) { (void)Flag; }
    // Held as the pane holds it, so a pane unit copies it without the widget header.
    QPointer<QWidget> PopupParent;
};

using TSonarPingOut = std::function<void(const TSonarPing& Ping, bool DoPaint)>;

// The box of a finished target.
struct TSonarDetectBox
{
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;   // plane units
};

class TSonarFilterTool : public TSonarTool
{
public:
    virtual bool FilterOn() const = 0;
    virtual bool DetectOn() const = 0;
    virtual bool RectOnDetect() const = 0;
    virtual void FilterPing(const TSonarPing& Ping) = 0;
    virtual void SetLockout(int Value) = 0;
    virtual void SetTotalRotation(float Value) = 0;
    TSonarPingOut OnFilter;   // DoPaint always true
    std::function<void(const TSonarDetectBox& Box)> OnDetect;
};

class TSonarInterpolatorTool : public TSonarTool
{
public:
    virtual bool InterpolateOn() const = 0;
    virtual void Interpolate(const TSonarPing& Ping) = 0;
    virtual void SetSteps(int FillStep, int MaxGap) = 0;
    TSonarPingOut OnInterpolate;
};

// The hand controller of the interface card.
class TSonarHandTool : public TSonarTool
{
public:
    virtual void SetActive(bool Value) = 0;
    virtual void TakeControl() = 0;
    std::function<void(uint8_t Knob, int Change)> OnKnob;
    std::function<void(uint8_t Key)> OnKey;
};

// The picture's popups ("CursorFormEnable" ... "OverlayFormEnable") and its magnifier
// ("ZoomEnable").
class TSonarPictureTool : public TSonarTool
{
public:
    virtual bool MagnifierVisible() const = 0;
    virtual void SetMagnifierVisible(bool Value) = 0;
    virtual double MagnifierZoom() const = 0;
};

// The acoustic zoom popup ("AcoZoomFormEnable") and the frame on the picture that asks for it.
class TSonarAcoZoomTool : public TSonarTool
{
public:
    // Shown when the console may send, released otherwise.
    virtual void ShowForm(bool Value) = 0;
    // The zoom window the frame asks for; the pane sets the zoom factor.
    virtual TAcoZoomRequest ZoomRequest() const = 0;
    // The head's bin count; an unchanged count asks again.
    virtual int Bins() const = 0;
    virtual void SetBins(int Value) = 0;
    // The popup fills Owner from its next opening (a dock pane), or opens over the picture.
    virtual void SetZoomOwner(QWidget* Owner) = 0;
    std::function<void()> OnAcoZoom;
};

struct TSonarToolFactories
{
    std::function<std::unique_ptr<TSonarFilterTool>(QObject* Owner)> Filter;
    std::function<std::unique_ptr<TSonarInterpolatorTool>(QObject* Owner)> Interpolator;
    std::function<std::unique_ptr<TSonarHandTool>(QObject* Owner, TNodes HeadNode)> Hand;
    std::function<std::unique_ptr<TSonarPictureTool>(TSonPlot& Plot)> Picture;
    std::function<std::unique_ptr<TSonarAcoZoomTool>(TSonPlot& Plot)> AcoZoom;
};

// The factories new Sonar panes use.
TSonarToolFactories& SonarToolFactories();
