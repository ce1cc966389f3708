#pragma once

// TSonarFilter: a change detector between a scanning head and the sonar picture. Per bearing
// it keeps the last ping seen there (its background); per ping a sliding window of the last
// Dimensions data rows. The window's middle row is compared bin by bin with the background of
// its bearing: bins that rose clearly above it show at full strength, the rest dimmed. The
// output therefore lags Dimensions div 2 pings. It can also run target detection, on raw pings
// or on the bins it marks as changed.
//
// The pane feeds every complete head data message to FilterPing while FilterOn or DetectOn is
// set and takes the output pings from OnFilter, the finished targets from OnDetect. It keeps
// Lockout (the head's lockout as block word 43 carries it: two-way microseconds) and
// TotalRotation (the picture's, degrees) up to date and sets Plot, the Filter popup's parent.

#include "core/con_msg.h"
#include "core/sonar_processor.h"
#include "sonar/sonar_detect.h"
#include "sonar/sonar_ping.h"
#include "widgets/popup_holder.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TRegistryCtrl;
class TSonarFilter;

namespace SonarFilterDefs {
Q_NAMESPACE
enum TFilterMode : uint8_t { fmMean, fmFirstOrder };
Q_ENUM_NS(TFilterMode)
} // namespace SonarFilterDefs
using SonarFilterDefs::TFilterMode;
using enum SonarFilterDefs::TFilterMode;

using TFilterEvent = std::function<void(TSonarFilter* Sender, const TSonarPing& Ping)>;
using TDetectEvent = std::function<void(TSonarFilter* Sender, const TDetectInfo& Info)>;
using TSonarFilterNotifyEvent = std::function<void(TSonarFilter* Sender)>;

// What the filter remembers of one bearing.
struct TFilterBearingRec
{
    uint16_t Bins = 0;
    uint32_t Count = 0;       // filtered outputs made while the current ping had this bearing, up to 2
    uint32_t RangeWord = 0;
    int Step = 0;
    double StepArc = 0;       // RangeValue * 2 pi * Step / 6400
    double ArcPerBin = 0;     // StepArc / Bins
    std::unique_ptr<TConMsg> Ping;   // the background: a whole head data message
};

class TSonarFilter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Lockout MEMBER Lockout)
    Q_PROPERTY(int Threshold MEMBER Threshold)
    Q_PROPERTY(int Dimensions READ Dimensions WRITE SetDimensions)
    Q_PROPERTY(double PlotCoeff MEMBER PlotCoeff)
    Q_PROPERTY(SonarFilterDefs::TFilterMode FilterMode MEMBER FilterMode)
    Q_PROPERTY(float FO_Coeff MEMBER FO_Coeff)
    Q_PROPERTY(bool BeepOnDetect MEMBER BeepOnDetect)
    Q_PROPERTY(bool RectOnDetect MEMBER RectOnDetect)
    Q_PROPERTY(bool FilterOn READ FilterOn WRITE SetFilterOn STORED false)
    Q_PROPERTY(bool DetectOn READ DetectOn WRITE SetDetectOn STORED false)

public:
    static constexpr int Turn = HeadData::BearingSteps;
    static constexpr int MaxDimensions = 11;

    explicit TSonarFilter(QObject* owner = nullptr);
    ~TSonarFilter() override;

    // The data entry: a complete head data message as its controller parsed it; the output
    // pings keep its ship's fix. A bare line is parsed here (a copy, its bearing folded onto
    // the turn) and passed on bare.
    void FilterPing(const TSonarPing& Ping);
    void FilterPing(const TConMsgView& Msg);

    int Dimensions() const { return dimensions; }
    // Odd, 1..11; an even value moves one away from the old one.
    void SetDimensions(int Value);
    bool FilterOn() const { return filterOn; }
    void SetFilterOn(bool Value);   // a change forgets every background and the window
    bool DetectOn() const { return detectOn; }
    void SetDetectOn(bool Value);   // off clears the targets

    // Settings under the owner's application key; nothing without a settings store.
    void LoadSettings(TRegistryCtrl* Reg, const QString& Key);
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key);
    void RestorePopup(TRegistryCtrl* Reg, const QString& Key);

    // The Filter popup's class, registered once by the unit that builds it.
    template <class T>
    static void SetPopupClass()
    {
        popupClass() = OpenPopupOf<T>;
    }

    int TargetCount() const { return Targets.Count(); }
    // Bearing in the picture: the head bearing turned by TotalRotation, 0..6399.
    int DisplayBearing(int Bearing) const;
    const TFilterBearingRec& Bearing(int b) const { return bearings[size_t(b)]; }
    bool Full() const { return full; }   // the window holds Dimensions rows

    int Lockout = 0;          // two-way microseconds
    int Threshold = 10;       // rise that marks a bin as changed; the raw detection level
    double PlotCoeff = 0.2;   // factor of unchanged output bins
    TFilterMode FilterMode = fmMean;
    float FO_Coeff = 0.2f;    // smoothing of fmFirstOrder
    bool BeepOnDetect = false;
    bool RectOnDetect = false;
    float TotalRotation = 0;  // degrees
    QPointer<QWidget> Plot;
    // The Filter popup; Show and Toggle open it only with a Plot.
    TPopupSlot FilterFormSlot{QStringLiteral("Filter")};

    TTargetList Targets;

    TFilterEvent OnFilter;
    TDetectEvent OnDetect;
    TSonarFilterNotifyEvent OnChanged;

signals:
    void TargetCountChanged(int Count);

private:
    static TPopupClassOpener& popupClass();

    void setSector(int Left, int Right);
    void freePings(int From, int To);
    void freeAllPings();
    void clearAhead(int b, int Step);
    void filterLine(const TSonarPing& In);
    void storePing(int b);
    void allocWindow();
    void freeWindow();
    void resetWindow();
    void addRow(int b);
    int boxMean(int i) const;
    int lockoutBins(int AdInterval) const;
    void outputMiddlePing(int b, const std::optional<TShipFix>& Ship);
    void detectRaw(int b);
    void addDetection(int Bin, int Level, int m);
    void targetDetected(const TDetectInfo& Info);
    void targetsChanged();

    TSonarProcessor processor;
    TConMsg bare;     // a bare line's copy (the parser works in place)
    TConMsgView ping; // the ping being handled: its header checked, its bearing on the turn
    TSonarProcessor outputParser;
    TConMsg output;   // the filtered ping, reused
    std::array<TFilterBearingRec, Turn> bearings;
    int sectorLeft = -1, sectorRight = -1;
    int dimensions = 0;
    int boxArea = 1;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<int> columnSums;   // empty: none yet
    std::vector<uint32_t> rowLengths;
    std::vector<uint32_t> rowBearings;
    int newest = 0;
    int middle = 0;
    bool full = false;
    bool filterOn = false;
    bool detectOn = false;
};
