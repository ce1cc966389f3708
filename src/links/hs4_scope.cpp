/*
 * Drives a USB oscilloscope through a library opened with dlopen, whose entry points load resolves
 * into fn. If any entry point is missing, the whole library is unloaded. Open initialises the
 * instrument, reads its lists, sizes the channel buffers, starts the capture thread and applies
 * default settings. The setters act only while opened and read back what the instrument chose. A
 * capture runs Start, then captureLoop polling ADC_Ready, then a queued ReadData, unless the
 * watchdog's WatchdogTick ends it first; stopped, waiting and readPending are shared across the
 * two threads.
 */
#include "links/hs4_scope.h"

#include "links/links_log.h"

#include <QFile>
#include <QMetaObject>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>

namespace {

// A function-local static, so the name can be set before any scope exists and is shared by all
// instances.
QString& libraryName()
{
    static QString name = QStringLiteral("libhs4.so");
    return name;
}

} // namespace

THS4_Scope::THS4_Scope(QObject* owner) : QObject(owner)
{
    // The watchdog interval is 300 ms until SetTimeout changes it.
    watchdog.setInterval(300);
    connect(&watchdog, &QTimer::timeout, this, &THS4_Scope::WatchdogTick);
}

THS4_Scope::~THS4_Scope()
{
    // Setting stopped first ends any polling loop so the join below can complete.
    Stop();
    watchdog.stop();
    if (thread.joinable()) {
        {
            std::lock_guard<std::mutex> g(lock);
            // Set under the lock so the wait predicate in captureLoop sees resumed and then breaks
            // on terminated.
            terminated = true;
            resumed = true;
        }
        wake.notify_all();
        // Joined before ExitInstrument and unload, so the thread never calls into a closed
        // library.
        thread.join();
    }
    if (opened)
        fn.ExitInstrument();
    unload();
}

void THS4_Scope::SetLibraryName(const QString& Name)
{
    libraryName() = Name;
}

QString THS4_Scope::LibraryName()
{
    return libraryName();
}

bool THS4_Scope::load()
{
    // RTLD_NOW makes unresolved symbols fail here rather than at first call; RTLD_LOCAL keeps the
    // library's symbols out of the global namespace.
    library = dlopen(QFile::encodeName(LibraryName()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qCDebug(lcLinks) << "Scope library not loaded:" << dlerror();
        return false;
    }
    bool all = true;
    auto get = [&](auto& slot, const char* name) {
        // Casts the looked-up address to the slot's own function-pointer type.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
        if (!slot) {
            qCDebug(lcLinks) << "Scope library lacks" << name;
            all = false;
        }
    };
    get(fn.InitInstrument, "InitInstrument");
    get(fn.ExitInstrument, "ExitInstrument");
    get(fn.GetSerialNumber, "GetSerialNumber");
    get(fn.GetAvailableSensitivities, "GetAvailableSensitivities");
    get(fn.GetAvailableResolutions, "GetAvailableResolutions");
    get(fn.SetResolution, "SetResolution");
    get(fn.GetResolution, "GetResolution");
    get(fn.GetMaxSampleFrequency, "GetMaxSampleFrequency");
    get(fn.GetMaxRecordLength, "GetMaxRecordLength");
    get(fn.GetSampleFrequency, "GetSampleFrequency");
    get(fn.SetSampleFrequency, "SetSampleFrequency");
    get(fn.GetRecordLength, "GetRecordLength");
    get(fn.SetRecordLength, "SetRecordLength");
    get(fn.SetPostSamples, "SetPostSamples");
    get(fn.SetTransferMode, "SetTransferMode");
    get(fn.SetSensitivity, "SetSensitivity");
    get(fn.SetAutoRanging, "SetAutoRanging");
    get(fn.SetCoupling, "SetCoupling");
    get(fn.SetDcLevel, "SetDcLevel");
    get(fn.SetMeasureMode, "SetMeasureMode");
    get(fn.SetTriggerSource, "SetTriggerSource");
    get(fn.SetTriggerTimeOut, "SetTriggerTimeOut");
    get(fn.SetTriggerLevel, "SetTriggerLevel");
    get(fn.SetTriggerMode, "SetTriggerMode");
    get(fn.SetTriggerHys, "SetTriggerHys");
    get(fn.ADC_Start, "ADC_Start");
    get(fn.ADC_ForceTrig, "ADC_ForceTrig");
    get(fn.ADC_Ready, "ADC_Ready");
    get(fn.ADC_GetDataCh, "ADC_GetDataCh");
    // A partial table is not kept: unload closes the library and clears every slot.
    if (!all)
        unload();
    return all;
}

void THS4_Scope::unload()
{
    if (library)
        dlclose(library);
    library = nullptr;
    fn = {};
}

void THS4_Scope::Open()
{
    if (opened || !load())
        return;
    if (fn.InitInstrument(0) != 0) {
        qCDebug(lcLinks) << "Scope instrument did not initialise";
        unload();
        return;
    }
    opened = true;
    fn.GetSerialNumber(&serialNumber);
    auto list = [](auto call, std::vector<double>& out) {
        double values[32] = {};
        uint16_t count = 0;
        // Only a zero return is used, and the count is capped at 32: a reported 40 keeps 32
        // values.
        if (call(values, 32, &count) == 0)
            out.assign(values, values + std::min<uint16_t>(count, 32));
    };
    list(fn.GetAvailableSensitivities, sensitivities);
    list(fn.GetAvailableResolutions, resolutions);
    // Each buffer holds MaxSamples, and readRecordLength keeps recordLength at or below that.
    for (auto& d : data)
        d.assign(MaxSamples, 0);
    // Marks the new thread as idle, so the first Start is accepted.
    waiting = true;
    thread = std::thread([this] { captureLoop(); });
    if (OnInit)
        OnInit(this);
    // Runs after opened is set, because the setters return early while closed.
    SetResolution(resolution);
    SetRecordLength(recordLength);
    fn.SetTransferMode(0);
    // The library numbers channels 1..Channels, while data is indexed ch - 1.
    for (uint8_t ch = 1; ch <= Channels; ++ch) {
        double volts = 4.0;
        fn.SetSensitivity(ch, &volts);
        fn.SetAutoRanging(ch, 0);
        fn.SetCoupling(ch, 1);
        fn.SetDcLevel(ch, 0.0);
    }
    fn.SetMeasureMode(15);
    fn.SetTriggerSource(4);
    fn.SetTriggerTimeOut(10);
    fn.SetTriggerLevel(1, 0.0);
    fn.SetTriggerMode(1);
    fn.SetTriggerHys(1, 0.04);
}

void THS4_Scope::SetResolution(uint8_t Bits)
{
    if (!opened)
        return;
    fn.SetResolution(Bits);
    // Reads back the resolution set, then the limits, rate and record length that follow it.
    fn.GetResolution(&resolution);
    fn.GetMaxSampleFrequency(&maxSampleFreq);
    fn.GetMaxRecordLength(&maxRecordLength);
    fn.GetSampleFrequency(&sampleFreq);
    readRecordLength();
    if (OnResolution)
        OnResolution(this);
}

void THS4_Scope::SetSampleFreq(uint32_t Frequency)
{
    if (!opened)
        return;
    fn.SetSampleFrequency(&Frequency);
    fn.GetSampleFrequency(&sampleFreq);
    if (OnSampleRate)
        OnSampleRate(this);
}

void THS4_Scope::SetRecordLength(uint32_t Length)
{
    if (!opened)
        return;
    fn.SetPostSamples(0);
    fn.SetRecordLength(std::min<uint32_t>(Length, MaxSamples));   // what our buffers hold
    readRecordLength();
    fn.SetPostSamples(recordLength);
    if (OnSamples)
        OnSamples(this);
}

void THS4_Scope::readRecordLength()
{
    uint32_t n = 0;
    fn.GetRecordLength(&n);
    // An instrument that keeps a longer record than asked would write past the channel buffers:
    // its captures are not read.
    readable = n <= uint32_t(MaxSamples);
    // Example: a reported 600000 gives readable false and recordLength 524289.
    recordLength = std::min<uint32_t>(n, MaxSamples);
}

void THS4_Scope::SetSensitivity(double Volts)
{
    if (!opened)
        return;
    for (uint8_t ch = 1; ch <= Channels; ++ch) {
        double v = Volts;
        fn.SetSensitivity(ch, &v);
    }
    if (OnSensitivity)
        OnSensitivity(this);
}

void THS4_Scope::SetTimeout(int Ms)
{
    if (opened)
        watchdog.setInterval(Ms);
}

void THS4_Scope::Start()
{
    // Start is refused while the thread is busy or a finished capture is still unread.
    if (!opened || !waiting || readPending)
        return;
    // Cleared before the thread wakes, or its polling loop would exit at once.
    stopped = false;
    fn.ADC_Start();
    if (ForceTrig)
        fn.ADC_ForceTrig();
    {
        std::lock_guard<std::mutex> g(lock);
        waiting = false;
        resumed = true;
    }
    wake.notify_all();
    // Armed after the thread is woken; a timeout ends the capture through WatchdogTick.
    watchdog.start();
    if (OnStart)
        OnStart(this);
}

void THS4_Scope::captureLoop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> g(lock);
            // The predicate guards against spurious wakes; clearing resumed makes the next pass
            // wait again.
            wake.wait(g, [this] { return resumed; });
            resumed = false;
            if (terminated)
                break;
        }
        bool ready = false;
        // Polls every 1 ms until the capture completes or stopped is set.
        while (!stopped && !(ready = fn.ADC_Ready() == 1))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Waiting again before the main thread hears of the capture: a start that follows its
        // read at once must find the thread ready, not be dropped.
        if (ready && !stopped) {
            readPending = true;
            waiting = true;
            // Queued, so ReadData runs in this object's thread, not in the capture thread.
            QMetaObject::invokeMethod(this, [this] { ReadData(); }, Qt::QueuedConnection);
        } else {
            // A stopped capture returns to idle with no read.
            waiting = true;
        }
    }
    qCDebug(lcLinks) << "TDrvThread Finished";
}

void THS4_Scope::ReadData()
{
    // Cleared first so Start is accepted again once this read returns.
    readPending = false;
    if (stopped)
        return;   // the watchdog ended this capture first
    if (!readable) {
        qCDebug(lcLinks) << "Scope record longer than its buffers: capture not read";
        WatchdogTick();   // ends as a capture that did not finish
        return;
    }
    watchdog.stop();
    // Copies each channel into data[ch - 1], recordLength samples per channel.
    for (uint8_t ch = 1; ch <= Channels; ++ch)
        fn.ADC_GetDataCh(ch, data[size_t(ch - 1)].data());
    if (OnScopeDone)
        OnScopeDone(this);
}

void THS4_Scope::WatchdogTick()
{
    watchdog.stop();
    // Ends any polling in the capture thread and makes an already queued ReadData skip its read.
    stopped = true;
    if (OnScopeTmo)
        OnScopeTmo(this);
}
