/*
 * Wraps the program's one TTgrLibrary binding for a printer. Each Initialize binds again from the
 * live "Printers" settings, pointing the file sink at its folder when that service is chosen.
 * Initialize and SendRaster turn failures into Status text, using the loader's reason, the sink's
 * reason or the result code. The open flag is set only by a successful Initialize, so the
 * destructor closes only what this object opened.
 */
#include "instruments/sidescan/tgr_service.h"

#include "core/data_folder.h"
#include "core/registry_ctrl.h"
#include "platform/tgr_library.h"
#include "sim/recorder_file_sink.h"

namespace {

// Where a replay puts the log's copy of the settings (the logger's snapshot key).
const QString TgrServiceSnapshotKey = QStringLiteral("\\V4Log");
const QString TgrServicePrintersKey = QStringLiteral("Printers");

} // namespace

TTgrService::~TTgrService()
{
    if (open)
        Close();
}

QString TTgrService::LivePath(const QString& RegPath)
{
    const QString& k = TgrServiceSnapshotKey;
    // The prefix is matched case-blind and only as a whole segment: "\V4Log\Printers" gives
    // "\Printers", "\V4Log" gives "", and "\V4LogX" stays as it is.
    if (RegPath.startsWith(k, Qt::CaseInsensitive)
        && (RegPath.size() == k.size() || RegPath.at(k.size()) == QLatin1Char('\\')))
        return RegPath.mid(k.size());
    return RegPath;
}

bool TTgrService::LoadLibrary()
{
    RecorderFileSink::Register();
    QString folder = QStringLiteral("Recorder");
    service = RecorderFileSink::ServiceName();
    if (reg) {
        // A second store on the same hive and root reads the live path with key creation off,
        // leaving reg's own path untouched.
        TRegistryCtrl live(nullptr, &reg->Hive());
        live.SetRegRoot(reg->RegRoot());
        live.SetCanCreate(false);
        live.SetRegPath(LivePath(reg->RegPath()));
        service = live.ReadString(TgrServicePrintersKey, QStringLiteral("RecorderService"), service).trimmed();
        folder = live.ReadString(TgrServicePrintersKey, QStringLiteral("RecorderFolder"), folder).trimmed();
    }
    // The folder setting matters only for the file sink; blank text falls back to "Recorder".
    if (service == RecorderFileSink::ServiceName())
        RecorderFileSink::SetFolder(DataFolder::Resolve(folder.isEmpty() ? QStringLiteral("Recorder") : folder));
    if (!TTgrLibrary::Load(service)) {
        status = TTgrLibrary::Status();
        return false;
    }
    status.clear();
    return true;
}

void TTgrService::UnloadLibrary()
{
    TTgrLibrary::Unload();
}

uint8_t TTgrService::Initialize(int8_t A, int8_t B)
{
    if (!LoadLibrary())
        return 1;
    const uint8_t r = TTgrLibrary::Initialize(A, B);
    // Only a result of 0 counts as open, so a failed start is never closed by the destructor.
    open = r == 0;
    if (r == 0)
        status.clear();
    else if (service == RecorderFileSink::ServiceName() && !RecorderFileSink::Status().isEmpty())
        status = RecorderFileSink::Status();
    else
        status = QStringLiteral("Recorder \"%1\" did not start (result %2)").arg(service).arg(r);
    return r;
}

uint8_t TTgrService::SendRaster(const uint8_t* Buffer, int32_t Size, int32_t Count)
{
    const uint8_t r = TTgrLibrary::SendRasterToPrinter(Buffer, Size, Count);
    // Results 0 and 2 both count as accepted; if the library has been unloaded, the loader's
    // reason is reported instead of a result code.
    if (r != 0 && r != 2) {
        if (!TTgrLibrary::Loaded())
            status = TTgrLibrary::Status();
        else if (service == RecorderFileSink::ServiceName() && !RecorderFileSink::Status().isEmpty())
            status = RecorderFileSink::Status();
        else
            status = QStringLiteral("Recorder \"%1\" refused %2 bytes (result %3)").arg(service).arg(Size).arg(r);
    }
    return r;
}

uint8_t TTgrService::Close()
{
    // The flag is cleared before the call, so the destructor never closes a second time, even when
    // Close fails.
    open = false;
    return TTgrLibrary::Close();
}

uint8_t TTgrService::SetGrayLevels(int32_t Value, int32_t* Out)
{
    return TTgrLibrary::SetGrayLevels(Value, Out);
}

uint8_t TTgrService::SetLinesPerInch(int32_t Value, int32_t* Out)
{
    return TTgrLibrary::SetLinesPerInch(Value, Out);
}
