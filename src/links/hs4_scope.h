#pragma once

// THS4_Scope: a four-channel USB oscilloscope driven through its maker's library, loaded at run
// time into one table of entry points. Without the library (or when the instrument does not
// initialise) the scope stays closed and every call but Open does nothing.
//
// A capture: Start arms the instrument and wakes the capture thread, which only polls for the
// end of the capture and hands the read-out to the main thread; a watchdog ends a capture that
// takes too long.

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The library's entry points, looked up by name. Calls return 0 on success.
struct THS4Functions
{
    uint16_t (*InitInstrument)(uint16_t Address);
    uint16_t (*ExitInstrument)();
    uint16_t (*GetSerialNumber)(uint32_t* SerialNumber);
    uint16_t (*GetAvailableSensitivities)(double* Values, uint16_t Capacity, uint16_t* Count);
    uint16_t (*GetAvailableResolutions)(double* Values, uint16_t Capacity, uint16_t* Count);
    uint16_t (*SetResolution)(uint8_t Bits);
    uint16_t (*GetResolution)(uint8_t* Bits);
    uint16_t (*GetMaxSampleFrequency)(uint32_t* Frequency);
    uint16_t (*GetMaxRecordLength)(uint32_t* Length);
    uint16_t (*GetSampleFrequency)(uint32_t* Frequency);
    uint16_t (*SetSampleFrequency)(uint32_t* Frequency);   // the instrument adjusts it
    uint16_t (*GetRecordLength)(uint32_t* Length);
    uint16_t (*SetRecordLength)(uint32_t Length);
    uint16_t (*SetPostSamples)(uint32_t Samples);
    uint16_t (*SetTransferMode)(uint16_t Mode);
    uint16_t (*SetSensitivity)(uint8_t Channel, double* Volts);   // adjusted likewise
    uint16_t (*SetAutoRanging)(uint8_t Channel, uint8_t On);
    uint16_t (*SetCoupling)(uint8_t Channel, uint8_t Coupling);
    uint16_t (*SetDcLevel)(uint8_t Channel, double Level);
    uint16_t (*SetMeasureMode)(uint8_t Mode);
    uint16_t (*SetTriggerSource)(uint8_t Source);
    uint16_t (*SetTriggerTimeOut)(uint32_t Ms);
    uint16_t (*SetTriggerLevel)(uint8_t Channel, double Level);
    uint16_t (*SetTriggerMode)(uint8_t Mode);
    uint16_t (*SetTriggerHys)(uint8_t Channel, double Hysteresis);
    uint16_t (*ADC_Start)();
    uint16_t (*ADC_ForceTrig)();
    uint16_t (*ADC_Ready)();   // 1 once the capture is complete
    uint16_t (*ADC_GetDataCh)(uint8_t Channel, uint16_t* Data);   // RecordLength samples
};

class THS4_Scope : public QObject
{
    Q_OBJECT
public:
    static constexpr int Channels = 4;
    static constexpr int MaxSamples = 524289;   // what one channel buffer holds

    explicit THS4_Scope(QObject* owner = nullptr);
    ~THS4_Scope() override;   // stops, ends the thread, closes the instrument, unloads

    // The library file to load (a name the loader searches for, or a path).
    static void SetLibraryName(const QString& Name);
    static QString LibraryName();

    void Open();
    void SetResolution(uint8_t Bits);
    void SetSampleFreq(uint32_t Frequency);
    void SetRecordLength(uint32_t Length);
    void SetSensitivity(double Volts);
    void SetTimeout(int Ms);   // the watchdog's interval
    // Starts a capture when opened and the capture thread waits; otherwise nothing.
    void Start();
    void Stop() { stopped = true; }

    bool Opened() const { return opened; }
    bool Stopped() const { return stopped; }
    bool Capturing() const { return opened && !waiting; }
    bool ForceTrig = false;
    uint8_t Resolution() const { return resolution; }
    uint32_t RecordLength() const { return recordLength; }
    uint32_t MaxSampleFreq() const { return maxSampleFreq; }
    uint32_t MaxRecordLength() const { return maxRecordLength; }
    uint32_t SampleFreq() const { return sampleFreq; }
    uint32_t SerialNumber() const { return serialNumber; }
    const std::vector<double>& Sensitivities() const { return sensitivities; }
    const std::vector<double>& Resolutions() const { return resolutions; }
    int WatchdogInterval() const { return watchdog.interval(); }
    // The last capture of channel 0..3, RecordLength samples.
    const std::vector<uint16_t>& Data(int Channel) const { return data[size_t(Channel)]; }

    std::function<void(THS4_Scope*)> OnInit, OnStart, OnResolution, OnSensitivity, OnSamples,
        OnSampleRate, OnScopeDone, OnScopeTmo;

private:
    bool load();
    void unload();
    void readRecordLength();   // the instrument's, cut to MaxSamples
    void captureLoop();
    void ReadData();
    void WatchdogTick();

    void* library = nullptr;
    THS4Functions fn{};
    bool opened = false;
    std::atomic<bool> stopped{true};
    uint8_t resolution = 12;
    uint32_t recordLength = 1024;
    bool readable = true;   // the instrument's record fits the channel buffers
    uint32_t maxSampleFreq = 0;
    uint32_t maxRecordLength = 0;
    uint32_t sampleFreq = 0;
    uint32_t serialNumber = 0;
    std::vector<double> sensitivities;
    std::vector<double> resolutions;
    std::array<std::vector<uint16_t>, Channels> data;
    QTimer watchdog;

    // The capture thread waits for a wake; it polls the library only while a capture runs.
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool resumed = false;
    bool terminated = false;
    std::atomic<bool> waiting{false};
    std::atomic<bool> readPending{false};   // a finished capture waits for the main thread
};
