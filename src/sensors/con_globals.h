#pragma once

// TConGlobals: the console's one store of environment and navigation values (speed of sound,
// latitude and gravity, density, barometer, CTD values, attitude with its history, compasses,
// pipe tracker, GPS fix, aux line). Panes take the two groups it implements, TEnvironmentValues
// and TNavigationValues, where they need no more. A node object on node 244: values that peers and the log
// must see travel as mtGlobal messages, and mtGlobal messages that arrive set the local values.
//
// Every quantity has its own notify list; a notification carries no value, the subscriber reads
// the current one. Main thread only.

#include "core/con_exchange.h"   // TConNode::Connection() needs it complete
#include "core/con_node.h"
#include "core/head_records.h"
#include "core/sys_utils.h"
#include "sensors/environment_values.h"
#include "sensors/navigation_values.h"
#include "sensors/sensor_records.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TAuxProcessor;
class TCompassProcessor;
class TConGlobals;
class TGPSProcessor;

// mtGlobal: 24 bytes; subtype at 15, the value (f64) at 16.
namespace GlobalMsg {
constexpr int Size = 24, SubTypeAt = 15, ValueAt = 16;
enum SubType : uint8_t {
    gsVOS, gsLatitude, gsDensity, gsManualBarometer, gsBarometer, gsCorrectedBarometer, gsAltitude, gsDepth,
    gsConductivity, gsSalinity, gsTemperature, gsLocalVOS, gsLocalDensity, gsMeanDensity
};
constexpr int LastSubType = gsMeanDensity;
} // namespace GlobalMsg

// The forms the console shell supplies; without them the calls do nothing.
struct TGlobalsUi {
    std::function<void(TConGlobals& Globals)> GPSSetup;   // the modal "GPS Setup" dialog
    std::function<void(TConGlobals& Globals, QObject* MainForm, bool Show)> ShowEnvironment;
    std::function<bool(const TConGlobals& Globals)> IsEnvironmentVisible;
};

// Sets the computer's UTC clock to UtcMs (milliseconds since 1970); false with Why when refused.
using TClockSetter = std::function<bool(qint64 UtcMs, QString& Why)>;

class TConGlobals : public TConNode, public TEnvironmentValues, public TNavigationValues
{
    Q_OBJECT
public:
    static constexpr int AttHistorySize = 4000;
    static constexpr int TextBoxCount = 8, IconCount = 3, SerInputCount = 8;
    static constexpr int FreshTicks = 5, BaroFreshTicks = 10, GPSAgeTicks = 3;

    explicit TConGlobals(QObject* owner = nullptr);
    ~TConGlobals() override;

    // The current instance: one created while no other was current (it stays current until
    // it is destroyed), else the built-in one (built-in values, no registry, never active).
    static TConGlobals& Current();
    bool IsDefaultInstance() const { return isDefault; }

    static void InstallUi(TGlobalsUi Ui);

    // --- node behaviour ---------------------------------------------------------------------
    void SetActive(bool Value) override;
    void TimerTick(QObject* Sender) override;
    void ConNodeListChanged(TNodes nd) override;
    void Write(const TConMsgView& Msg) override;

    bool LoadSettings();
    bool SaveSettings();

    // --- quantities -------------------------------------------------------------------------
    double VOS() const override { return vos; }
    double Latitude() const override { return latitude; }
    double Gravity() const override { return gravity; }
    double Density() const override { return density; }
    double ManualBarometer() const { return manualBarometer; }
    double Barometer() const override { return barometer; }
    double CorrectedBarometer() const override { return correctedBarometer; }
    double BarometerHeight() const { return barometerHeight; }
    double BarometerOffset() const { return barometerOffset; }
    double LastBaroReading() const { return lastBaroReading; }
    double Altitude() const override { return altitude.value; }
    double Depth() const override { return depth.value; }
    double Conductivity() const override { return conductivity.value; }
    double Salinity() const override { return salinity.value; }
    double Temperature() const override { return temperature.value; }
    double LocalVOS() const override { return localVOS.value; }
    double LocalDensity() const override { return localDensity.value; }
    double MeanDensity() const override { return meanDensity.value; }
    double RollOffset() const override { return rollOffset; }
    bool ServiceMode() const { return serviceMode; }

    bool BarometerFresh() const override { return baroFresh; }
    bool AltitudeFresh() const override { return altitude.fresh(); }
    bool DepthFresh() const override { return depth.fresh(); }
    bool ConductivityFresh() const override { return conductivity.fresh(); }
    bool SalinityFresh() const override { return salinity.fresh(); }
    bool TemperatureFresh() const override { return temperature.fresh(); }
    bool LocalVOSFresh() const override { return localVOS.fresh(); }
    bool LocalDensityFresh() const override { return localDensity.fresh(); }
    bool MeanDensityFresh() const override { return meanDensity.fresh(); }
    bool AttitudeFresh() const override { return attitudeLeft > 0; }

    // Each clamps to its range (a value that is no number is ignored), stores, notifies and,
    // where the value has an mtGlobal subtype, sends it (subtypes 0-5 logged).
    void SetVOS(double Value) override;
    void SetLatitude(double Value);
    void SetDensity(double Value);
    void SetManualBarometer(double Value);
    void SetBarometer(double Value);             // a barometer sentence: fresh for 10 ticks
    void SetBarometerAdc(uint32_t Counts);       // the card's barometer channel
    void UpdateBarometer(double Value);
    void SetCorrectedBarometer(double Value);
    void SetBarometerHeight(double Value);
    void SetBarometerOffset(double Value);
    void SetAltitude(double Value);
    void SetDepth(double Value) override;
    void SetConductivity(double Value) override;
    void SetSalinity(double Value) override;
    void SetTemperature(double Value) override;
    void SetLocalVOS(double Value) override;
    void SetLocalDensity(double Value) override;
    void SetMeanDensity(double Value) override;
    void SetRollOffset(double Value);
    void SetServiceMode(bool Value);

    // Depth in metres of an absolute pressure in psi.
    double PressureToDepth(double Psi) const override;
    // 1967 international gravity formula.
    static double GravityAt(double LatitudeDeg);

    // Sends the value of SubType as mtGlobal (nothing without a connection or above 13).
    void SendGlobal(int SubType, bool Log);
    double GlobalValue(int SubType) const;   // 0 for a subtype without a value

    // --- attitude ---------------------------------------------------------------------------
    const TAttData& Attitude() const override { return attitude; }
    void SetAttitude(const TAttData& Att) override;
    void SetAttitudeFromCompass(const TCompassRec& Rec) override;
    // Roll at TimeMs (ms of the day) from the history: (0, 0) when empty or earlier than the
    // oldest entry, the newest entry when later than it, else interpolated. Times are taken
    // within 12 hours of the newest entry, so a history across midnight still answers.
    void GetAttitudeAt(uint32_t TimeMs, uint32_t& Time, float& Roll) const override;
    int AttHistoryCount() const { return attCount; }

    // --- sensor records ---------------------------------------------------------------------
    const TCompassRec& ShipCompass() const override { return shipCompass; }
    const TCompassRec& SubCompass() const override { return subCompass; }
    void SetShipCompass(const TCompassRec& Rec) override;
    void SetSubCompass(const TCompassRec& Rec) override;
    const TPipetrackerRec& PipeTracker() const { return pipeTracker; }
    void SetPipeTracker(const TPipetrackerRec& Rec);
    const TAuxDataRec& AuxData() const { return auxData; }
    void SetAuxData(const TAuxDataRec& Rec);
    const QString& AuxText() const { return auxText; }
    const QString& EventStr() const { return eventStr; }
    void SetEventStr(const QString& S);

    // The processors of the aux text delivered to this node and of the GPS sentences; the aux
    // device window reads the first two.
    TAuxProcessor& AuxProcessor() { return *auxProcessor; }
    TCompassProcessor& CompassProcessor() { return *compassProcessor; }
    TGPSProcessor& GPSProcessor() { return *gpsProcessor; }

    // --- GPS --------------------------------------------------------------------------------
    // Parses S and applies what it brings (ApplyGPSRecord).
    void ProcessGPS(const QString& S);
    // What a parsed sentence S changes: the sentence choices still 0 take its sources, the
    // items it brings are taken when chosen, the clock is set from its time when chosen (not
    // while replaying), and GPSNotify runs. A record without flags changes nothing.
    void ApplyGPSRecord(const QString& S, const TGPSRec& Rec);
    const QString& GPSSentence() const { return gpsSentence; }
    const TGPSRec& GPSRecord() const override { return gpsRecord; }
    const TGPSItem& GPSPositionItem() const override { return gpsPosition; }
    const TGPSItem& GPSCourseItem() const override { return gpsCourse; }
    const TGPSItem& GPSSpeedItem() const override { return gpsSpeed; }
    const TGPSItem& GPSHeadingItem() const override { return gpsHeading; }
    double GPSLatitude() const override { return gpsLat; }
    double GPSLongitude() const override { return gpsLon; }
    double GPSHeight() const override { return gpsHeight; }
    double GPSCourse() const override { return gpsCourseValue; }
    double GPSSpeed() const override { return gpsSpeedValue; }
    double GPSHeading() const override { return gpsHeadingValue; }
    TGPSSettings GPS;
    const TGPSSettings& GPSSettings() const override { return GPS; }
    void GPSSetup();             // the dialog, then SaveGPSSettings
    void LoadGPSSettings();
    bool SaveGPSSettings();

    // Sets the computer's UTC clock from DateTime's fields, then resynchronises TimeNow.
    // Where that is refused, ClockStatus says why.
    bool SetSystemTimeTo(TDateTime DateTime);
    TClockSetter ClockSetter;    // clock_settime unless replaced
    const QString& ClockStatus() const { return clockStatus; }
    static bool SetSystemClock(qint64 UtcMs, QString& Why);

    // --- console settings -------------------------------------------------------------------
    // Settings read from a log's copy, or the exchange replaying a log now.
    bool Replaying() const;
    QString GetTextBox(int Index) const;                 // 1..8
    void SetTextBox(int Index, const QString& S);
    QString GetIconFileName(int Index) const;            // 0..2
    void SetIconFileName(int Index, const QString& S);
    int GetIconIndex(int Index) const;
    void SetIconIndex(int Index, int Value);
    int GetSerInput(int Index) const;                    // 0..7
    void SetSerInput(int Index, int Value);
    int NumSerInputs = 1;
    bool SerialAuxIsRemoteEvent = false;       // the aux text becomes the event string
    bool ShipCompassAttitudeIsGlobal = false;  // that compass's pitch and roll feed Attitude
    bool SubCompassAttitudeIsGlobal = false;

    // Environment popup (the shell's form).
    bool IsEnvironmentVisible() const;
    void ShowEnvironment(bool Show);
    void ToggleEnvironment(QObject* MainForm);

    // --- notify lists -----------------------------------------------------------------------
    // (the environment's and navigation's own lists are in their groups)
    TNotifyList ServiceModeNotify, ManualBarometerNotify, BaroSensorNotify, BarometerHeightNotify,
        BarometerOffsetNotify, PipeTrackerNotify, AuxDataNotify, AuxTextNotify, EventStrNotify, TextBoxNotify,
        IconNotify;

private:
    struct DefaultTag {};
    explicit TConGlobals(DefaultTag);
    void init();

    // A measured value that goes stale FreshTicks after it was set.
    struct Fresh {
        double value = 0;
        int left = 0;
        bool fresh() const { return left > 0; }
    };
    void setFresh(Fresh& q, double Min, double Max, double Value, TNotifyList& List, int SubType);
    static bool runsOut(int& left);   // counts down; true on the tick it reaches 0
    bool setClamped(double& q, double Min, double Max, double Value, TNotifyList& List);
    void recomputeGravity();
    void recomputeCorrected();
    void handleAux(const TConMsgView& Msg);
    void applyGlobal(const TConMsgView& Msg);
    void ageGPS(TGPSItem& Item);
    void writeIcon(int Index);

    struct AttEntry {
        uint32_t time = 0;
        float roll = 0;
    };

    bool isDefault = false;
    bool replaying = false;
    double vos = 1475, latitude = 43.2, gravity = 0, density = 1.047;
    double manualBarometer = 1000, barometer = 1000, correctedBarometer = 1000;
    double barometerHeight = 0, barometerOffset = 0, lastBaroReading = 0, rollOffset = 0;
    bool baroFresh = false;
    int baroLeft = 0;
    Fresh altitude, depth, conductivity, salinity, temperature, localVOS, localDensity, meanDensity;
    bool serviceMode = false;

    TAttData attitude;
    int attitudeLeft = 0;
    std::array<AttEntry, AttHistorySize> attHistory{};
    int attWrite = 0, attNewest = 0, attOldest = 0, attCount = 0;

    TCompassRec shipCompass, subCompass;
    int shipCompassLeft = 0, subCompassLeft = 0;
    TPipetrackerRec pipeTracker;
    TAuxDataRec auxData;
    QString auxText, eventStr;

    QString gpsSentence;
    TGPSRec gpsRecord;
    TGPSItem gpsPosition, gpsCourse, gpsSpeed, gpsHeading;
    double gpsLat = 0, gpsLon = 0, gpsHeight = 0, gpsCourseValue = 0, gpsSpeedValue = 0, gpsHeadingValue = 0;
    QString clockStatus;

    std::array<QString, TextBoxCount> textBoxes;
    std::array<QString, IconCount> iconFiles;
    std::array<int, IconCount> iconIndexes{};
    std::array<int, SerInputCount> serInputs{};

    std::unique_ptr<TAuxProcessor> auxProcessor;
    std::unique_ptr<TCompassProcessor> compassProcessor;
    std::unique_ptr<TGPSProcessor> gpsProcessor;
    QPointer<QObject> environmentMainForm;
    TConMsg globalMsg;
};
