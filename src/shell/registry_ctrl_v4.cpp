#include "shell/registry_ctrl_v4.h"

#include "core/byte_order.h"
#include "core/service_mode.h"
#include "platform/hive_codec.h"
#include "platform/reg_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcSettingsRoot, "velkor.settings", QtInfoMsg)

namespace {

const QString AppsKey = QStringLiteral("Apps");

QString appKey(const QString& App)
{
    return AppsKey + QLatin1Char('\\') + App;
}

// An application is one sub-key of "Apps": a name with "\" would reach a pane or deeper.
bool isKeyName(const QString& Name)
{
    return !IsBlank(Name) && !Name.contains(QLatin1Char('\\'));
}

bool writeWhole(const QString& FileName, const QByteArray& Bytes, QString* Why)
{
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size() || !f.commit()) {
        if (Why)
            *Why = f.errorString();
        return false;
    }
    return true;
}

void setError(QString* Error, const QString& Text)
{
    if (Error)
        *Error = Text;
}

} // namespace

// ---- free functions -----------------------------------------------------------------------

bool RegEditImport(const QString& FileName, Registry::RegHive* Hive, QString* Error)
{
    QFile f(FileName);
    if (!f.exists()) {
        setError(Error, QStringLiteral("%1 does not exist").arg(FileName));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        setError(Error, QStringLiteral("Cannot read %1: %2").arg(FileName, f.errorString()));
        return false;
    }
    Registry::HiveError why;
    if (!Registry::HiveCodec::read(f.readAll(), Hive ? *Hive : Registry::hive(), &why)) {
        setError(Error, QStringLiteral("%1 not imported: %2").arg(FileName, why.text()));
        return false;
    }
    return true;
}

bool RegEditExport(const QString& FileName, const QString& KeyPath, Registry::RegHive* Hive, QString* Error)
{
    const qsizetype slash = KeyPath.indexOf(QLatin1Char('\\'));
    Registry::Root root;
    if (slash <= 0 || !Registry::rootFromName(QStringView(KeyPath).left(slash), &root)) {
        setError(Error, QStringLiteral("Cannot export %1: no root key").arg(KeyPath));
        return false;
    }
    QString why;
    const QByteArray text = Registry::HiveCodec::writeKey(Hive ? *Hive : Registry::hive(), root,
                                                          KeyPath.mid(slash + 1), &why);
    if (text.isEmpty()) {
        setError(Error, QStringLiteral("Cannot export %1: %2").arg(KeyPath, why));
        return false;
    }
    if (!writeWhole(FileName, text, &why)) {
        setError(Error, QStringLiteral("Cannot write %1: %2").arg(FileName, why));
        return false;
    }
    return true;
}

bool ConvertUnicodeRegFile(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    f.close();
    if (!bytes.startsWith(QByteArrayView("\xFF\xFE", 2)))
        return false;
    QByteArray narrow;
    narrow.reserve((bytes.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        // A unit beyond one byte would be lost: such a file stays 16-bit.
        if (bytes[i + 1] != 0)
            return false;
        narrow.append(bytes[i]);
    }
    QString why;
    if (!writeWhole(FileName, narrow, &why)) {
        qCWarning(lcSettingsRoot).noquote() << "Cannot convert" << FileName << why;
        return false;
    }
    return true;
}

// ---- TRegistryCtrlV4 ----------------------------------------------------------------------

TRegistryCtrlV4::TRegistryCtrlV4(QObject* owner, Registry::RegHive* hive)
    : TRegistryCtrl(owner, hive), HostInfo(&TConExchange::SystemHostInfo),
      ServiceMode(&ServiceModeOn)
{
}

void TRegistryCtrlV4::Loaded()
{
    if (!RootExists())
        InstallDefaults();
    StoreLocalAddress();
}

QString TRegistryCtrlV4::CurrentApp()
{
    return ReadString(AppsKey, QStringLiteral("CurrentApp"), QString());
}

void TRegistryCtrlV4::SetCurrentApp(const QString& Name)
{
    if (AppExists(Name))
        WriteString(AppsKey, QStringLiteral("CurrentApp"), Name);
    if (OnChangeApp)
        OnChangeApp(this);
}

QString TRegistryCtrlV4::ConfigFileName(int N) const
{
    if (N < 0 || N > ConfigCount)
        return QString();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString program = QCoreApplication::applicationName();
    return folder + QLatin1Char('/') + program + (N > 0 ? QString::number(N) : QString())
        + QLatin1String(".reg");
}

bool TRegistryCtrlV4::ConfigExists(int N) const
{
    const QString name = ConfigFileName(N);
    return !name.isEmpty() && QFileInfo(name).isFile();
}

bool TRegistryCtrlV4::Fail(const QString& Text)
{
    lastError = Text;
    qCWarning(lcSettingsRoot).noquote() << Text;
    if (OnError)
        OnError(this, Text);
    return false;
}

bool TRegistryCtrlV4::ImportFrom(int N)
{
    const QString name = ConfigFileName(N);
    if (name.isEmpty())
        return Fail(QStringLiteral("No saved configuration %1").arg(N));
    if (!QFileInfo::exists(name) && DefaultsImportOnly) {
        // Nothing shipped to fall back on: without its file the root keeps what it has.
        if (N == 0) {
            lastError.clear();
            return false;
        }
        return Fail(QStringLiteral("%1 does not exist").arg(name));
    }
    if (!QFileInfo::exists(name)) {
        QDir().mkpath(QFileInfo(name).absolutePath());
        if (!ExtractResource(QStringLiteral("V4Registry"), name))
            return Fail(QStringLiteral("Cannot write the default settings to %1").arg(name));
    }
    QString why;
    if (!RegEditImport(name, &Hive(), &why))
        return Fail(why);
    lastError.clear();
    return true;
}

bool TRegistryCtrlV4::InstallDefaults()
{
    return ImportFrom(0);
}

bool TRegistryCtrlV4::LoadConfig(int N)
{
    return ImportFrom(N);
}

QString TRegistryCtrlV4::RootKeyPath() const
{
    return RootKeyName(RootKey()) + AddTrailingBackslash(RegPath()).chopped(1);
}

bool TRegistryCtrlV4::ExportTo(const QString& FileName)
{
    if (FileName.isEmpty())
        return Fail(QStringLiteral("No file to export the settings to"));
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QString why;
    if (!RegEditExport(FileName, RootKeyPath(), &Hive(), &why))
        return Fail(why);
    ConvertUnicodeRegFile(FileName);
    lastError.clear();
    return true;
}

bool TRegistryCtrlV4::SaveDefaults()
{
    return ExportTo(ConfigFileName(0));
}

bool TRegistryCtrlV4::SaveConfig(int N)
{
    if (N < 1 || N > ConfigCount)
        return Fail(QStringLiteral("No saved configuration %1").arg(N));
    return ExportTo(ConfigFileName(N));
}

bool TRegistryCtrlV4::RootExists()
{
    Registry::Root r;
    return HiveRootOf(RootKey(), &r) && Hive().keyExists(r, RegPath());
}

void TRegistryCtrlV4::StoreLocalAddress()
{
    if (IsBlank(RegPath()) || !RootExists())
        return;
    WriteLocation(QStringLiteral("LOCAL"), HostInfo ? HostInfo().FirstIP : QString());
    registryLoaded = true;
}

void TRegistryCtrlV4::WriteLocation(const QString& Name, const QString& Address)
{
    WriteString(QStringLiteral("Locations"), Name, Address);
}

bool TRegistryCtrlV4::AppExists(const QString& Name)
{
    return isKeyName(Name) && KeyExists(AppsKey, Name);
}

uint8_t TRegistryCtrlV4::GetAppAccess(const QString& App)
{
    return ReadByte(appKey(App), QStringLiteral("Access"), 0);
}

uint8_t TRegistryCtrlV4::GetPaneAppClass(const QString& App, const QString& Pane)
{
    return ReadByte(appKey(App) + QLatin1Char('\\') + Pane, QStringLiteral("AppClass"), 0);
}

void TRegistryCtrlV4::GetAppList(QStringList* List, uint8_t Mask)
{
    if (!List)
        return;
    List->clear();
    const bool service = ServiceMode && ServiceMode();
    QStringList names;
    ForEachSubKey(RootKey(), FullKey(AppsKey),
                  [&names](Registry::RegKey&, const QString& Name) { names.append(Name); }, &Hive());
    for (const QString& app : names) {
        const uint8_t access = GetAppAccess(app);
        if ((access & AccessServiceOnly) && !service)
            continue;
        if ((access & Mask) == Mask)
            List->append(app);
    }
}

void TRegistryCtrlV4::GetAppPanes(const QString& App, QStringList& List)
{
    GetKeyNames(appKey(App), List);
}

int TRegistryCtrlV4::CurrentAppPaneCount()
{
    const QString app = CurrentApp();
    if (app.isEmpty())
        return 0;
    QStringList panes;
    GetAppPanes(app, panes);
    return int(panes.size());
}

void TRegistryCtrlV4::SaveWindowPlacement(const QString& App, const QRect& NormalBounds, TWindowState State)
{
    WriteWindowState(appKey(App), QStringLiteral("WindowState"), State);
    uint8_t pos[16];
    LE::put32(pos, uint32_t(NormalBounds.x()));
    LE::put32(pos + 4, uint32_t(NormalBounds.y()));
    LE::put32(pos + 8, uint32_t(NormalBounds.width()));
    LE::put32(pos + 12, uint32_t(NormalBounds.height()));
    WriteBinary(appKey(App), QStringLiteral("Position"), pos, sizeof pos);
}

TAppPlacement TRegistryCtrlV4::LoadWindowPlacement(const QString& App, const QSize& Screen,
                                                  const QString& CurrentCaption, const QRect& Available)
{
    TAppPlacement p;
    uint8_t pos[16];
    if (ReadBinary(appKey(App), QStringLiteral("Position"), pos, sizeof pos) >= int(sizeof pos)) {
        const int left = LE::getI32(pos);
        const int top = LE::getI32(pos + 4);
        const int width = LE::getI32(pos + 8);
        const int height = LE::getI32(pos + 12);
        p.Bounds = QRect(std::max(left, 0), std::max(top, 0), std::max(width, 20), std::max(height, 20));
        KeepPlacementOnScreen(p.Bounds, Screen);
    } else {
        // A first start: big enough to show the application, with room around it.
        const QRect area = Available.isEmpty() ? QRect(QPoint(0, 0), Screen) : Available;
        const QSize size(std::max(area.width() * 3 / 4, 20), std::max(area.height() * 3 / 4, 20));
        p.Bounds = QRect(QPoint(0, 0), size);
        p.Bounds.moveCenter(area.center());
        KeepPlacementOnScreen(p.Bounds, Screen);
    }
    p.State = ReadWindowState(appKey(App), QStringLiteral("WindowState"), wsNormal);
    if (p.State == wsMinimized)
        p.State = wsNormal;
    p.Caption = ReadString(QStringLiteral("#ROOT"), QStringLiteral("Caption"), CurrentCaption);
    const QString icon = ReadString(QStringLiteral("#ROOT"), QStringLiteral("Icon"), QString());
    iconFile = icon.isEmpty() ? QString() : QFileInfo(icon).absoluteFilePath();
    if (!iconFile.isEmpty() && !QFileInfo(iconFile).isFile())
        iconFile.clear();
    return p;
}

void TRegistryCtrlV4::SetIconFile(const QString& FileName)
{
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return;
    iconFile = FileName;
    WriteString(QStringLiteral("#ROOT"), QStringLiteral("Icon"), FileName);
}

QString TRegistryCtrlV4::GetConfigName(int Index) const
{
    return Index >= 1 && Index <= ConfigCount ? configNames[size_t(Index - 1)] : QString();
}

void TRegistryCtrlV4::SetConfigName(int Index, const QString& Name)
{
    if (Index >= 1 && Index <= ConfigCount)
        configNames[size_t(Index - 1)] = Name;
}
