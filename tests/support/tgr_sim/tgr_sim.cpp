// A thermal recorder service for tests: every call is recorded with its arguments (and the bytes
// of each send); results come from a script per entry point, 0 when none is set.

#include "tgr_sim.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Exports each entry point unmangled so a loader can find it by name.
#define TGR_SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Sends larger than this are recorded without their bytes.
constexpr int32_t TgrSimMaxBuffer = 4096;

struct TgrSimRecord
{
    TgrSimCall Call{};
    std::vector<uint8_t> Buffer;
};

// A function-local static is built on first use, so calls made during static initialisation still
// find it.
std::vector<TgrSimRecord>& tgrSimCalls()
{
    static std::vector<TgrSimRecord> calls;
    return calls;
}

std::map<std::string, std::vector<uint8_t>>& tgrSimScripts()
{
    static std::map<std::string, std::vector<uint8_t>> scripts;
    return scripts;
}

uint8_t tgrSimRecord(const char* Name, int32_t A, int32_t B, int32_t Size, int32_t Count, const uint8_t* Buffer = nullptr)
{
    uint8_t result = 0;
    // operator[] creates an empty script for an entry never scripted, which yields result 0.
    auto& script = tgrSimScripts()[Name];
    if (!script.empty()) {
        result = script.front();
        // The last scripted result is never erased, so it repeats: a script of 1, 2 gives 1, 2, 2,
        // 2.
        if (script.size() > 1)
            script.erase(script.begin());
    }
    TgrSimRecord r;
    // Call{} is zeroed and at most 31 bytes are copied, so Name stays terminated; longer names are
    // cut.
    std::strncpy(r.Call.Name, Name, sizeof r.Call.Name - 1);
    r.Call.A = A;
    r.Call.B = B;
    r.Call.Size = Size;
    r.Call.Count = Count;
    r.Call.Result = result;
    // A Size of 0, a negative Size or a null buffer keeps no bytes.
    if (Buffer && Size > 0 && Size <= TgrSimMaxBuffer)
        r.Buffer.assign(Buffer, Buffer + Size);
    tgrSimCalls().push_back(std::move(r));
    return result;
}

} // namespace

TGR_SIM_EXPORT void TgrSim_Reset()
{
    tgrSimCalls().clear();
    tgrSimScripts().clear();
}

TGR_SIM_EXPORT void TgrSim_SetResults(const char* Entry, const uint8_t* Results, int32_t Count)
{
    // A negative Count leaves an empty script, so the entry returns 0 again.
    tgrSimScripts()[Entry].assign(Results, Results + std::max(Count, 0));
}

TGR_SIM_EXPORT int32_t TgrSim_Calls()
{
    return int32_t(tgrSimCalls().size());
}

TGR_SIM_EXPORT int32_t TgrSim_GetCall(int32_t Index, TgrSimCall* Out)
{
    if (Index < 0 || Index >= TgrSim_Calls())
        return 0;
    *Out = tgrSimCalls()[size_t(Index)].Call;
    return 1;
}

TGR_SIM_EXPORT int32_t TgrSim_GetBuffer(int32_t Index, uint8_t* Out, int32_t Capacity)
{
    if (Index < 0 || Index >= TgrSim_Calls())
        return 0;
    const auto& b = tgrSimCalls()[size_t(Index)].Buffer;
    // Copies at most Capacity bytes and returns how many were copied.
    const int32_t n = std::min(int32_t(b.size()), Capacity);
    std::copy_n(b.begin(), n, Out);
    return n;
}

TGR_SIM_EXPORT uint8_t TGR_Initialize(int8_t A, int8_t B)
{
    return tgrSimRecord("TGR_Initialize", A, B, 0, 0);
}

TGR_SIM_EXPORT uint8_t TGR_Close()
{
    return tgrSimRecord("TGR_Close", 0, 0, 0, 0);
}

TGR_SIM_EXPORT uint8_t TGR_SendRasterToPrinter(const uint8_t* Buffer, int32_t Size, int32_t Count)
{
    return tgrSimRecord("TGR_SendRasterToPrinter", 0, 0, Size, Count, Buffer);
}

TGR_SIM_EXPORT uint8_t TGR_SetGrayLevels(int32_t Value, int32_t* Out)
{
    // Echoes the requested value back as the applied one.
    if (Out)
        *Out = Value;
    return tgrSimRecord("TGR_SetGrayLevels", Value, 0, 0, 0);
}

TGR_SIM_EXPORT uint8_t TGR_SetLinesPerInch(int32_t Value, int32_t* Out)
{
    if (Out)
        *Out = Value;
    return tgrSimRecord("TGR_SetLinesPerInch", Value, 0, 0, 0);
}

TGR_SIM_EXPORT uint8_t TGR_SetContrast(int32_t Value, int32_t*)
{
    return tgrSimRecord("TGR_SetContrast", Value, 0, 0, 0);
}

TGR_SIM_EXPORT uint8_t TGR_GetStatusMessage(char* Text, int32_t Size)
{
    // Hands back an empty message; only the Size is recorded.
    if (Text && Size > 0)
        Text[0] = 0;
    return tgrSimRecord("TGR_GetStatusMessage", 0, 0, Size, 0);
}

#ifndef TGR_SIM_PARTIAL
// Defining TGR_SIM_PARTIAL leaves this entry point out of the library.
TGR_SIM_EXPORT uint8_t TGR_ServiceState()
{
    return tgrSimRecord("TGR_ServiceState", 0, 0, 0, 0);
}
#endif
