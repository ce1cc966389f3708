/*
 * Gives recorder tests a printer that reads its settings from an in-memory registry and writes
 * through the recorder simulator library. The library is opened a second time here so the tests
 * can drive and inspect it. Rig builds its parts in a fixed order: store path, simulator reset,
 * then printer. It tears them down in a fixed order too: printer, file sink, clock, service
 * library, then simulator, so that nothing carries over to the next test. TgrSim turns the
 * simulator's indexed call log into vectors of names, counts and sent bytes.
 */
#pragma once

// A printer on an in-memory hive, with the recorder library stand-in reached through its own
// handle (the same library the service loads, so one set of records), and a temporary folder
// for the file sink. The service binding is the program's one: each test ends unbound.

#include "core/registry_ctrl.h"
#include "instruments/sidescan/sidescan_printer.h"
#include "instruments/sidescan/tgr_service.h"
#include "platform/reg_tree.h"
#include "platform/tgr_library.h"
#include "sim/recorder_file_sink.h"
#include "support/tgr_sim/tgr_sim.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

namespace RecorderFixture {

inline const QString VelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
inline const QString AppKey = QStringLiteral("Apps\\Sidescan\\Sidescan");
// The build supplies both library paths as macros. TestLibrary is the same path TgrSim opens, so
// the service and the fixture see one set of recorded calls.
inline const QString TestLibrary = QStringLiteral(TGR_TEST_LIBRARY);
inline const QString PartialLibrary = QStringLiteral(TGR_TEST_PARTIAL_LIBRARY);

// The stand-in's own controls.
struct TgrSim
{
    // Must stay the first member: the function pointers below are initialised in declaration
    // order, and each lookup needs this handle already set.
    void* handle = dlopen(TGR_TEST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    template <class T>
    T* fn(const char* name) const
    {
        // A failed dlopen or a missing symbol gives a null pointer, never a crash here. That is
        // why callers check ok() before using any control.
        return reinterpret_cast<T*>(handle ? dlsym(handle, name) : nullptr);
    }
    TgrSim_Reset_t* Reset = fn<TgrSim_Reset_t>("TgrSim_Reset");
    TgrSim_SetResults_t* SetResults = fn<TgrSim_SetResults_t>("TgrSim_SetResults");
    TgrSim_Calls_t* CallCount = fn<TgrSim_Calls_t>("TgrSim_Calls");
    TgrSim_GetCall_t* GetCall = fn<TgrSim_GetCall_t>("TgrSim_GetCall");
    TgrSim_GetBuffer_t* GetBuffer = fn<TgrSim_GetBuffer_t>("TgrSim_GetBuffer");

    ~TgrSim()
    {
        if (handle)
            dlclose(handle);
    }
    bool ok() const { return handle && Reset && SetResults && CallCount && GetCall && GetBuffer; }

    // The vector is taken by value, and its length is passed as a 32-bit count.
    void results(const char* entry, std::vector<uint8_t> r) const { SetResults(entry, r.data(), int32_t(r.size())); }

    std::vector<TgrSimCall> calls() const
    {
        // Sizes the result to the recorded count first, then has the library fill each slot by its
        // index.
        std::vector<TgrSimCall> out(static_cast<size_t>(CallCount()));
        for (int32_t i = 0; i < int32_t(out.size()); ++i)
            GetCall(i, &out[size_t(i)]);
        return out;
    }
    // Entry names in call order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const TgrSimCall& c : calls())
            out.emplace_back(c.Name);
        return out;
    }
    // Matches names exactly and returns 0 when the entry was never called.
    int count(const char* entry) const
    {
        int n = 0;
        for (const TgrSimCall& c : calls())
            n += std::string(c.Name) == entry;
        return n;
    }
    // The bytes of each send, in order.
    std::vector<QByteArray> sends() const
    {
        std::vector<QByteArray> out;
        const auto all = calls();
        // Walks the full call list rather than a filtered one, because GetBuffer takes the call's
        // index in that full list.
        for (int32_t i = 0; i < int32_t(all.size()); ++i) {
            if (std::string(all[size_t(i)].Name) != "TGR_SendRasterToPrinter")
                continue;
            QByteArray b(4096, 0);
            // A 4096-byte buffer is handed over, then cut to the length GetBuffer returns.
            b.resize(GetBuffer(i, reinterpret_cast<uint8_t*>(b.data()), int32_t(b.size())));
            out.push_back(b);
        }
        return out;
    }
};

struct Rig
{
    Registry::RegHive hive;
    // The controller keeps the hive's address, so hive has to be declared, and therefore built,
    // before it.
    TRegistryCtrl reg{nullptr, &hive};
    QTemporaryDir dir;
    TgrSim sim;
    std::unique_ptr<TSidescanPrinter> printer;

    Rig()
    {
        reg.SetRegPath(VelkorPath);
        if (sim.ok())
            sim.Reset();
        printer = std::make_unique<TSidescanPrinter>();
    }
    ~Rig()
    {
        // The printer is destroyed before the sink is closed and the service library unloaded.
        printer.reset();
        if (RecorderFileSink::IsOpen())
            RecorderFileSink::EntryPoints().Close();
        // An empty clock is set so the next test does not inherit one a test installed.
        RecorderFileSink::SetClock({});
        TTgrService::UnloadLibrary();
        if (sim.ok())
            sim.Reset();
    }

    void service(const QString& name) { reg.WriteString(QStringLiteral("Printers"), QStringLiteral("RecorderService"), name); }
    void folder(const QString& path) { reg.WriteString(QStringLiteral("Printers"), QStringLiteral("RecorderFolder"), path); }
    // Loads the recorder settings into the printer (which also hands it the store).
    void load() { printer->LoadRecorderSettings(&reg); }
    // Bytes wrap at 256: with first = 250, slot 10 holds 4.
    void fillLine(int first)
    {
        for (int i = 0; i < printer->LineBufferSize(); ++i)
            printer->LineBuffer()[i] = uint8_t(first + i);
    }
    QByteArray line() const
    {
        return QByteArray(reinterpret_cast<const char*>(printer->Line().data()), int(printer->Line().size()));
    }
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace RecorderFixture
