#pragma once

// What the recorder library stand-in records of each call, and how a test reads it and scripts
// the results (functions the library exports beside the service's eight).

#include <cstdint>

extern "C" {

struct TgrSimCall
{
    char Name[32];     // the entry point
    int32_t A, B;      // Initialize's two bytes, or SetGrayLevels' / SetLinesPerInch's value
    int32_t Size;      // SendRasterToPrinter's size and count
    int32_t Count;
    uint8_t Result;
};

using TgrSim_Reset_t = void();
// Results for the next calls of Entry, in order; the last one then stays.
using TgrSim_SetResults_t = void(const char* Entry, const uint8_t* Results, int32_t Count);
using TgrSim_Calls_t = int32_t();
using TgrSim_GetCall_t = int32_t(int32_t Index, TgrSimCall* Out);
// The buffer of send Index (bytes copied; 0 for another call).
using TgrSim_GetBuffer_t = int32_t(int32_t Index, uint8_t* Out, int32_t Capacity);
}
