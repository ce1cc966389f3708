#pragma once

// TQuorNavRawBlock: a view of one assembled raw data block of the hub (the joined payloads of its
// raw data parts): the header with the hub's copy of the parameters, then SampleCount signed
// 16-bit samples of each of the four hydrophones and DataPostTrigLen modem samples.
//
// The layout follows the hub's firmware revision: 6 and later as below, 5 without the word at
// 109 (samples from 109), 2 to 4 with a 91-byte parameter copy (no DataPostTrigLen), TrigPos at
// 95, SampleCount at 99 and samples from 105. Earlier revisions send nothing usable.
//
//   0 u32 length | 4 parameter copy (PulseLen 27, SampleRate 31, WindowLen 35, PostTrigLen 39,
//   PingID 45, DataPostTrigLen 95) | 99 TrigPos | 103 SampleCount | 107 u16 | 109 u32 | 113 samples
//
// Parse trusts nothing in the header: the samples it names must lie within the bytes held.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

class TUSBLProcessor;

class TQuorNavRawBlock
{
public:
    enum TParse { rbOk, rbOldRevision, rbShortHeader, rbNoSampleRate, rbNoSamples, rbShortBlock };
    static constexpr int CurrentHeaderSize = 113;
    static constexpr int ParamsSize = 95;

    // Where the samples start for a revision; 0 below revision 2.
    static int HeaderSize(int Revision);

    // Reads the header of the Size bytes at Data (which must outlive the view).
    TParse Parse(const uint8_t* Data, size_t Size, int Revision);
    // Why the last Parse refused the block (empty when it did not).
    QString Trace() const { return trace; }

    int Revision() const { return revision; }
    uint32_t Length() const { return length; }
    // The hub's copy of the parameter block (a revision 2..4 copy ends at 91 bytes, the rest zero).
    const std::array<uint8_t, ParamsSize>& Params() const { return params; }
    uint32_t PulseLen() const;          // microseconds
    uint32_t SampleRate() const;        // Hz
    uint32_t WindowLen() const;
    uint32_t PostTrigLen() const;
    uint16_t PingID() const;
    uint32_t DataPostTrigLen() const;   // modem samples; 0 before revision 5
    uint32_t TrigPos() const { return trigPos; }
    uint32_t SampleCount() const { return sampleCount; }
    // The header in the current layout, whatever revision sent it.
    std::array<uint8_t, CurrentHeaderSize> Header() const;
    // The first sample (channel 0, sample 0).
    const uint8_t* SampleData() const { return data ? data + samplesAt : nullptr; }
    // The bytes held from the first sample on.
    size_t SampleBytes() const { return data && size > size_t(samplesAt) ? size - size_t(samplesAt) : 0; }
    int16_t Sample(int Channel, int i) const;   // channel 0..3, i < SampleCount
    int16_t ModemSample(int i) const;           // i < DataPostTrigLen

    // The sample standing for the moment the ping left: TrigPos - WindowLen + the pulse's
    // samples + PostTrigLen.
    int64_t RefPos() const;

    // Fills the processor's sample matrix, scaled to -1..1, and, when the block carries modem
    // samples, its modem array (channel 0 followed by the modem samples). True when it did
    // the modem array.
    bool LoadInto(TUSBLProcessor& Processor) const;

private:
    const uint8_t* data = nullptr;
    size_t size = 0;
    int revision = 0;
    int samplesAt = 0;
    uint32_t length = 0, trigPos = 0, sampleCount = 0, hubWord2 = 0;
    uint16_t hubWord = 0;
    std::array<uint8_t, ParamsSize> params{};
    QString trace;
};
