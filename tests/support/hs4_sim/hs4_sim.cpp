// A four-channel oscilloscope library for tests: every capture holds one synthetic ping, a tone
// burst that reaches the four channels a few samples apart, or the four channels a test loaded
// with Hs4Test_SetChannels (offset binary, 32768 = 0 V; past their end the input is quiet).
// Hs4Test_SetMode makes the instrument refuse to initialise or never finish a capture;
// Hs4Test_SetMaxRecord changes the longest record it offers, and a fixed record length makes it
// keep that length whatever it is asked for.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t DefaultMaxRecord = 131072;
constexpr uint32_t MaxFrequency = 1000000;

std::atomic<bool> failInit{false};
std::atomic<bool> neverReady{false};
std::atomic<int> captures{0};
std::atomic<int> readyPolls{0};
uint32_t recordLength = 1024;
uint32_t sampleFrequency = 100000;
uint32_t maxRecord = DefaultMaxRecord;
uint32_t fixedLength = 0;   // not 0: the record length whatever is asked
std::array<std::vector<uint16_t>, 4> loaded;

} // namespace

extern "C" {

__attribute__((visibility("default"))) void Hs4Test_SetMode(int FailInit, int NeverReady)
{
    failInit = FailInit != 0;
    neverReady = NeverReady != 0;
}

// Everything as it was at loading.
__attribute__((visibility("default"))) void Hs4Test_Reset()
{
    Hs4Test_SetMode(0, 0);
    for (auto& c : loaded)
        c.clear();
    maxRecord = DefaultMaxRecord;
    fixedLength = 0;
    recordLength = 1024;
    sampleFrequency = 100000;
}

__attribute__((visibility("default"))) int Hs4Test_Captures() { return captures; }

__attribute__((visibility("default"))) void Hs4Test_SetChannels(const uint16_t* C0, const uint16_t* C1, const uint16_t* C2,
                                                                const uint16_t* C3, uint32_t Count)
{
    const uint16_t* c[4] = {C0, C1, C2, C3};
    for (int k = 0; k < 4; ++k)
        loaded[size_t(k)].assign(c[k], c[k] + (c[k] ? Count : 0));
}

__attribute__((visibility("default"))) void Hs4Test_SetMaxRecord(uint32_t MaxRecord, uint32_t FixedLength)
{
    maxRecord = MaxRecord ? MaxRecord : DefaultMaxRecord;
    fixedLength = FixedLength;
    if (fixedLength)
        recordLength = fixedLength;
}

__attribute__((visibility("default"))) uint16_t InitInstrument(uint16_t) { return failInit ? 1 : 0; }
__attribute__((visibility("default"))) uint16_t ExitInstrument() { return 0; }

__attribute__((visibility("default"))) uint16_t GetSerialNumber(uint32_t* SerialNumber)
{
    *SerialNumber = 40401;
    return 0;
}

__attribute__((visibility("default"))) uint16_t GetAvailableSensitivities(double* Values, uint16_t Capacity, uint16_t* Count)
{
    const double v[] = {0.2, 0.4, 0.8, 2.0, 4.0, 8.0, 20.0};
    *Count = 0;
    for (double x : v)
        if (*Count < Capacity)
            Values[(*Count)++] = x;
    return 0;
}

__attribute__((visibility("default"))) uint16_t GetAvailableResolutions(double* Values, uint16_t Capacity, uint16_t* Count)
{
    *Count = 0;
    for (double x : {8.0, 12.0, 14.0, 16.0})
        if (*Count < Capacity)
            Values[(*Count)++] = x;
    return 0;
}

__attribute__((visibility("default"))) uint16_t SetResolution(uint8_t) { return 0; }
__attribute__((visibility("default"))) uint16_t GetResolution(uint8_t* Bits) { *Bits = 12; return 0; }
__attribute__((visibility("default"))) uint16_t GetMaxSampleFrequency(uint32_t* F) { *F = MaxFrequency; return 0; }
__attribute__((visibility("default"))) uint16_t GetMaxRecordLength(uint32_t* L) { *L = maxRecord; return 0; }
__attribute__((visibility("default"))) uint16_t GetSampleFrequency(uint32_t* F) { *F = sampleFrequency; return 0; }

__attribute__((visibility("default"))) uint16_t SetSampleFrequency(uint32_t* F)
{
    sampleFrequency = *F > MaxFrequency ? MaxFrequency : *F;
    *F = sampleFrequency;
    return 0;
}

__attribute__((visibility("default"))) uint16_t GetRecordLength(uint32_t* L) { *L = recordLength; return 0; }

__attribute__((visibility("default"))) uint16_t SetRecordLength(uint32_t L)
{
    recordLength = fixedLength ? fixedLength : std::min(L, maxRecord);
    return 0;
}

__attribute__((visibility("default"))) uint16_t SetPostSamples(uint32_t) { return 0; }
__attribute__((visibility("default"))) uint16_t SetTransferMode(uint16_t) { return 0; }
__attribute__((visibility("default"))) uint16_t SetSensitivity(uint8_t, double*) { return 0; }
__attribute__((visibility("default"))) uint16_t SetAutoRanging(uint8_t, uint8_t) { return 0; }
__attribute__((visibility("default"))) uint16_t SetCoupling(uint8_t, uint8_t) { return 0; }
__attribute__((visibility("default"))) uint16_t SetDcLevel(uint8_t, double) { return 0; }
__attribute__((visibility("default"))) uint16_t SetMeasureMode(uint8_t) { return 0; }
__attribute__((visibility("default"))) uint16_t SetTriggerSource(uint8_t) { return 0; }
__attribute__((visibility("default"))) uint16_t SetTriggerTimeOut(uint32_t) { return 0; }
__attribute__((visibility("default"))) uint16_t SetTriggerLevel(uint8_t, double) { return 0; }
__attribute__((visibility("default"))) uint16_t SetTriggerMode(uint8_t) { return 0; }
__attribute__((visibility("default"))) uint16_t SetTriggerHys(uint8_t, double) { return 0; }

__attribute__((visibility("default"))) uint16_t ADC_Start()
{
    readyPolls = 0;
    ++captures;
    return 0;
}

__attribute__((visibility("default"))) uint16_t ADC_ForceTrig() { return 0; }

// Done on the third poll, so the capture thread really polls.
__attribute__((visibility("default"))) uint16_t ADC_Ready()
{
    return !neverReady && ++readyPolls >= 3 ? 1 : 0;
}

__attribute__((visibility("default"))) uint16_t ADC_GetDataCh(uint8_t Channel, uint16_t* Data)
{
    if (Channel >= 1 && Channel <= 4 && !loaded[Channel - 1u].empty()) {
        const std::vector<uint16_t>& c = loaded[Channel - 1u];
        for (uint32_t i = 0; i < recordLength; ++i)
            Data[i] = i < c.size() ? c[i] : 32768;
        return 0;
    }
    const double pi = 3.14159265358979323846;
    const uint32_t arrival = recordLength / 4 + 3u * Channel;
    const uint32_t burst = recordLength / 10;
    for (uint32_t i = 0; i < recordLength; ++i) {
        double v = 0;
        if (i >= arrival && i < arrival + burst)
            v = 0.5 * std::sin(2 * pi * 22000.0 * double(i - arrival) / double(sampleFrequency));
        Data[i] = uint16_t(32768 + int(v * 32767));
    }
    return 0;
}

} // extern "C"
