#pragma once

// TTgrService: a printer's handle on the recorder service. The binding itself is the program's
// one (TTgrLibrary); each Initialize binds again from the live settings: "RecorderService"
// under "Printers" ("File" = the file sink, other text = a shared library, empty = none) and,
// for the file sink, "RecorderFolder" (default "Recorder" in the data folder).
//
// The live settings, never a replayed log's copy of them: while a log replays, the store's path
// points into the log's snapshot, which is stepped out of here, so a log from elsewhere cannot
// choose a library to load.

#include <QString>

#include <cstdint>

class TRegistryCtrl;

class TTgrService
{
public:
    TTgrService() = default;
    // Closes the service when this object opened it and has not closed it since.
    ~TTgrService();
    TTgrService(const TTgrService&) = delete;
    TTgrService& operator=(const TTgrService&) = delete;

    // The store the settings are read through (its hive; its path out of a replay's snapshot).
    void SetSettings(TRegistryCtrl* Reg) { reg = Reg; }

    // Binds from the live settings; false when nothing could be bound (Status says why).
    bool LoadLibrary();
    static void UnloadLibrary();

    // Each answers 1 while nothing is bound. Initialize binds first.
    uint8_t Initialize(int8_t A, int8_t B);
    uint8_t SendRaster(const uint8_t* Buffer, int32_t Size, int32_t Count);
    uint8_t Close();
    uint8_t SetGrayLevels(int32_t Value, int32_t* Out);
    uint8_t SetLinesPerInch(int32_t Value, int32_t* Out);

    // The last failure in words (the library and the loader's reason, the sink's reason, or
    // the failed call's result); empty after a success.
    QString Status() const { return status; }
    QString ServiceName() const { return service; }   // as read at the last binding

    // The settings' path with a replay's snapshot prefix stepped out of.
    static QString LivePath(const QString& RegPath);

private:
    TRegistryCtrl* reg = nullptr;
    QString status;
    QString service;
    bool open = false;
};
