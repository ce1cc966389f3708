#include "platform/tgr_library.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <dlfcn.h>

#include <type_traits>

namespace {

struct TgrLibraryState
{
    QHash<QString, TTgrEntryPoints> sinks;
    void* handle = nullptr;
    QString handleName;   // the library file the handle is of
    QString service;
    QString status = QStringLiteral("No recorder service bound");
    TTgrEntryPoints entries;
};

TgrLibraryState& tgrLibraryState()
{
    static TgrLibraryState s;
    return s;
}

void tgrLibraryClose(TgrLibraryState& s)
{
    if (s.handle)
        dlclose(s.handle);
    s.handle = nullptr;
    s.handleName.clear();
}

} // namespace

bool TTgrEntryPoints::Complete() const
{
    return Initialize && Close && SendRasterToPrinter && SetContrast && SetLinesPerInch && SetGrayLevels
           && GetStatusMessage && ServiceState;
}

void TTgrLibrary::RegisterSink(const QString& Name, const TTgrEntryPoints& Entries)
{
    tgrLibraryState().sinks.insert(Name, Entries);
}

bool TTgrLibrary::IsSink(const QString& Name)
{
    return tgrLibraryState().sinks.contains(Name);
}

bool TTgrLibrary::Load(const QString& Service)
{
    TgrLibraryState& s = tgrLibraryState();
    s.entries = {};
    s.service.clear();
    const QString name = Service.trimmed();
    if (name.isEmpty()) {
        tgrLibraryClose(s);
        s.status = QStringLiteral("No recorder service selected");
        return false;
    }
    if (const auto sink = s.sinks.constFind(name); sink != s.sinks.constEnd()) {
        tgrLibraryClose(s);
        if (!sink->Complete()) {
            s.status = QStringLiteral("Recorder service \"%1\" is incomplete").arg(name);
            return false;
        }
        s.entries = *sink;
        s.service = name;
        s.status.clear();
        return true;
    }
    if (s.handle && s.handleName != name)
        tgrLibraryClose(s);
    if (!s.handle) {
        dlerror();
        s.handle = dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!s.handle) {
            const char* why = dlerror();
            s.status = QStringLiteral("Recorder library \"%1\" not loaded: %2")
                           .arg(name, why ? QString::fromLocal8Bit(why) : QStringLiteral("unknown reason"));
            return false;
        }
        s.handleName = name;
    }
    // Taken afresh at every load.
    QStringList missing;
    QString lastError;
    TTgrEntryPoints e;
    auto get = [&](auto*& slot, const char* symbol) {
        dlerror();
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(s.handle, symbol));
        if (!slot) {
            missing << QString::fromLatin1(symbol);
            if (const char* why = dlerror())
                lastError = QString::fromLocal8Bit(why);
        }
    };
    get(e.Initialize, "TGR_Initialize");
    get(e.Close, "TGR_Close");
    get(e.SendRasterToPrinter, "TGR_SendRasterToPrinter");
    get(e.SetContrast, "TGR_SetContrast");
    get(e.SetLinesPerInch, "TGR_SetLinesPerInch");
    get(e.SetGrayLevels, "TGR_SetGrayLevels");
    get(e.GetStatusMessage, "TGR_GetStatusMessage");
    get(e.ServiceState, "TGR_ServiceState");
    if (!missing.isEmpty()) {
        tgrLibraryClose(s);
        s.status = QStringLiteral("Recorder library \"%1\" lacks %2: %3")
                       .arg(name, missing.join(QStringLiteral(", ")), lastError);
        return false;
    }
    s.entries = e;
    s.service = name;
    s.status.clear();
    return true;
}

void TTgrLibrary::Unload()
{
    TgrLibraryState& s = tgrLibraryState();
    tgrLibraryClose(s);
    s.entries = {};
    s.service.clear();
    s.status = QStringLiteral("No recorder service bound");
}

bool TTgrLibrary::Loaded()
{
    return tgrLibraryState().entries.Complete();
}

QString TTgrLibrary::Service()
{
    return tgrLibraryState().service;
}

QString TTgrLibrary::Status()
{
    return tgrLibraryState().status;
}

const TTgrEntryPoints& TTgrLibrary::Entries()
{
    return tgrLibraryState().entries;
}

uint8_t TTgrLibrary::Initialize(int8_t A, int8_t B)
{
    const auto& e = Entries();
    return e.Initialize ? e.Initialize(A, B) : 1;
}

uint8_t TTgrLibrary::Close()
{
    const auto& e = Entries();
    return e.Close ? e.Close() : 1;
}

uint8_t TTgrLibrary::SendRasterToPrinter(const uint8_t* Buffer, int32_t Size, int32_t Count)
{
    const auto& e = Entries();
    return e.SendRasterToPrinter ? e.SendRasterToPrinter(Buffer, Size, Count) : 1;
}

uint8_t TTgrLibrary::SetGrayLevels(int32_t Value, int32_t* Out)
{
    const auto& e = Entries();
    return e.SetGrayLevels ? e.SetGrayLevels(Value, Out) : 1;
}

uint8_t TTgrLibrary::SetLinesPerInch(int32_t Value, int32_t* Out)
{
    const auto& e = Entries();
    return e.SetLinesPerInch ? e.SetLinesPerInch(Value, Out) : 1;
}
