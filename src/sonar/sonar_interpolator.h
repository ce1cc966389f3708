#pragma once

// TSonarInterpolator: fills the bearings a scanning head skips between two pings. For each
// ping that continues the previous one (same sample size, bins, sampling interval and range,
// the same channel bits) it emits one ping per FillStep from the previous bearing towards the
// current one, each carrying echo data interpolated linearly between the two; only the last of
// a series asks the picture to repaint. Pings that do not continue pass unchanged.
//
// The pane routes pings here while InterpolateOn is set and sets FillStep, MaxGap (through
// SetHeadSteps from the head's step table) and Plot, the popup's parent. A head without a
// coarsest step (MaxGap 0) has nothing to fill: its pings pass unchanged.

#include "core/con_msg.h"
#include "core/sonar_processor.h"
#include "sonar/sonar_ping.h"
#include "widgets/popup_holder.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class QWidget;
class TRegistryCtrl;
class TSonarInterpolator;

// DoPaint False: store the ping without repainting; the last ping of a series comes with True.
using TInterpolateEvent = std::function<void(TSonarInterpolator* Sender, const TSonarPing& Ping, bool DoPaint)>;

class TSonarInterpolator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool InterpolateOn MEMBER InterpolateOn)
    Q_PROPERTY(int FillStep READ FillStep WRITE SetFillStep)
    Q_PROPERTY(int MaxGap READ MaxGap WRITE SetMaxGap)

public:
    static constexpr int Turn = HeadData::BearingSteps;
    static constexpr int DefaultFillStep = 8;

    explicit TSonarInterpolator(QObject* owner = nullptr);
    ~TSonarInterpolator() override;

    // The data entry: a complete head data message as its controller parsed it; the pings made
    // between keep its ship's fix. A bare line is parsed here (a copy, its bearing folded onto
    // the turn) and passed on bare.
    void Interpolate(const TSonarPing& Ping);
    void Interpolate(const TConMsgView& Msg);

    int FillStep() const { return fillStep; }
    void SetFillStep(int Value);   // at least 1: a step of 0 would never reach the target
    int MaxGap() const { return maxGap; }
    void SetMaxGap(int Value);     // 0..6400
    // The step sizes are the low bytes of the head's "Steps" words: the finest (entry 3) is
    // the fill step, the coarsest (entry 0) the largest gap filled.
    void SetHeadSteps(const std::array<uint16_t, 4>& Steps);
    bool HasGapsToFill() const { return maxGap > 0; }

    void LoadSettings(TRegistryCtrl* Reg, const QString& Key);
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key);
    void RestorePopup(TRegistryCtrl* Reg, const QString& Key);

    // The Interpolate popup's class, registered once by the unit that builds it.
    template <class T>
    static void SetPopupClass()
    {
        popupClass() = OpenPopupOf<T>;
    }
    // Test programs start from none again.
    static void ClearPopupClass() { popupClass() = nullptr; }

    bool InterpolateOn = false;
    QPointer<QWidget> Plot;
    // The Interpolate popup; Show and Toggle open it only with a Plot.
    TPopupSlot InterpolateFormSlot{QStringLiteral("Interpolate")};
    TInterpolateEvent OnInterpolate;

signals:
    void StepsChanged();   // whether there are gaps to fill may have changed

private:
    static TPopupClassOpener& popupClass();

    void interpolate(const TSonarPing& In);
    bool continues() const;
    void fill(const TSonarPing& In);
    void keepPrevious();

    TSonarProcessor bareParser;
    TConMsg bare, out, prev;   // a bare line's copy, the made ping, the previous ping's copy
    TSonarPing cur, previous;  // the ping being handled, the previous one (over prev)
    bool hasPrevious = false;
    int fillStep = DefaultFillStep;
    int maxGap = 0;
};
