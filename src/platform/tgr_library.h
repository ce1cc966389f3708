#pragma once

// The thermal recorder's service library: eight entry points in one table, bound once for the
// whole program. A service is named by text: a sink registered in process (the file sink is
// "File"), or a shared library's name or path, opened with dlopen and searched with dlsym. An
// empty name, a library that will not open or one that lacks an entry point binds nothing: every
// call then answers 1 and Status says why.
//
// Every result is one byte, 0 = success.

#include <QString>

#include <cstdint>

extern "C" {
using TGR_Initialize_t = uint8_t(int8_t A, int8_t B);
using TGR_Close_t = uint8_t();
using TGR_SendRasterToPrinter_t = uint8_t(const uint8_t* Buffer, int32_t Size, int32_t Count);
using TGR_SetGrayLevels_t = uint8_t(int32_t Value, int32_t* Out);
using TGR_SetLinesPerInch_t = uint8_t(int32_t Value, int32_t* Out);
// Bound by name with the others, never called.
using TGR_SetContrast_t = uint8_t(int32_t Value, int32_t* Out);
using TGR_GetStatusMessage_t = uint8_t(char* Text, int32_t Size);
using TGR_ServiceState_t = uint8_t();
}

struct TTgrEntryPoints
{
    TGR_Initialize_t* Initialize = nullptr;
    TGR_Close_t* Close = nullptr;
    TGR_SendRasterToPrinter_t* SendRasterToPrinter = nullptr;
    TGR_SetContrast_t* SetContrast = nullptr;
    TGR_SetLinesPerInch_t* SetLinesPerInch = nullptr;
    TGR_SetGrayLevels_t* SetGrayLevels = nullptr;
    TGR_GetStatusMessage_t* GetStatusMessage = nullptr;
    TGR_ServiceState_t* ServiceState = nullptr;

    bool Complete() const;
};

// The program's one binding. Main thread only.
class TTgrLibrary
{
public:
    // An in-process service under Name (the file sink registers as "File"); a name registered
    // again takes the new table. A library file of the same name is never opened.
    static void RegisterSink(const QString& Name, const TTgrEntryPoints& Entries);
    static bool IsSink(const QString& Name);

    // Binds Service: the same library again takes its entry points afresh; another one is
    // opened in place of the current one. False (nothing bound, Status set) when it fails.
    static bool Load(const QString& Service);
    // Frees the library and clears the table (at program end).
    static void Unload();

    static bool Loaded();                // a complete table is bound
    static QString Service();            // the name bound (empty when none)
    static QString Status();             // why nothing is bound; empty when bound
    static const TTgrEntryPoints& Entries();

    // The calls; each answers 1 while nothing is bound.
    static uint8_t Initialize(int8_t A, int8_t B);
    static uint8_t Close();
    static uint8_t SendRasterToPrinter(const uint8_t* Buffer, int32_t Size, int32_t Count);
    static uint8_t SetGrayLevels(int32_t Value, int32_t* Out);
    static uint8_t SetLinesPerInch(int32_t Value, int32_t* Out);
};
