#pragma once

// The console's own settings store: on top of the typed store it installs the default settings
// on the first start, records this computer's address, saves and loads whole configurations as
// registry text files in the program's data folder, and answers the main window's questions
// about applications (which exist, which is current, which may be listed, where its window was).
//
// Files in the data folder (QStandardPaths::AppDataLocation; the program's own folder is
// read-only): "<program>.reg" holds the default settings, "<program>N.reg" saved configuration
// N (1..8). They are registry editor text, imported whole or not at all. A program that carries
// no defaults of its own sets DefaultsImportOnly: a missing file is then never written from the
// shipped text, only a file that is there is imported.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

// Where a main window stood while an application was open.
struct TAppPlacement
{
    QRect Bounds;                    // normal placement: x, y, width, height
    TWindowState State = wsNormal;
    QString Caption;
};

class TRegistryCtrlV4 : public TRegistryCtrl
{
    Q_OBJECT
    Q_PROPERTY(QString CurrentApp READ CurrentApp WRITE SetCurrentApp)

public:
    static constexpr int ConfigCount = 8;
    // Access bits of an application: 1 listed in the Applications menu, 4 service mode only.
    static constexpr uint8_t AccessServiceOnly = 4;

    explicit TRegistryCtrlV4(QObject* owner = nullptr, Registry::RegHive* hive = nullptr);

    // Installs the defaults when the root key is missing, then records this computer's address.
    void Loaded();

    bool RegistryLoaded() const { return registryLoaded; }
    QString IconFile() const { return iconFile; }
    // Why the last install, import or export failed; empty after a success.
    QString LastError() const { return lastError; }

    QString CurrentApp();
    // Written only when "Apps" has a sub-key of that name; OnChangeApp fires either way.
    void SetCurrentApp(const QString& Name);
    TNotifyEvent OnChangeApp;
    // A failed install, import or export, with the reason (the shell shows it).
    std::function<void(TRegistryCtrlV4* Sender, const QString& Text)> OnError;

    // False: a missing settings file is first written from the shipped defaults (the resource
    // ":/V4Registry"). True: nothing is ever written from it; a missing default settings file
    // leaves the root as it is, a missing saved configuration is an error.
    bool DefaultsImportOnly = false;

    // The data folder's files; N = 0 is the default settings file.
    QString ConfigFileName(int N) const;
    bool ConfigExists(int N) const;
    // Imports the default settings file; False when it is refused (OnError tells why) or, when
    // import-only, when there is none (no error then: the root stays as it is).
    bool InstallDefaults();
    bool SaveDefaults();
    bool SaveConfig(int N);
    bool LoadConfig(int N);   // a missing file is first written from the shipped defaults (unless import-only)

    bool RootExists();
    void StoreLocalAddress();
    void WriteLocation(const QString& Name, const QString& Address);

    bool AppExists(const QString& Name);
    uint8_t GetAppAccess(const QString& App);
    uint8_t GetPaneAppClass(const QString& App, const QString& Pane);
    // The applications whose access has every bit of Mask, in registry order; service-only ones
    // only in service mode. Nothing when List is null.
    void GetAppList(QStringList* List, uint8_t Mask);
    void GetApps(QStringList* List) { GetAppList(List, 1); }
    void GetAppPanes(const QString& App, QStringList& List);
    int CurrentAppPaneCount();

    // Normal placement (x, y, width, height) and state of the main window for App.
    void SaveWindowPlacement(const QString& App, const QRect& NormalBounds, TWindowState State);
    // The stored placement kept on a screen of the given size (at least 20 x 20, not left of or
    // above the screen, never minimised), the caption (CurrentCaption when none is stored); sets
    // IconFile from the root's "Icon" when that file exists, else clears it. Without a stored
    // placement the window takes three quarters of Available (the whole screen when Available is
    // empty), centred in it.
    TAppPlacement LoadWindowPlacement(const QString& App, const QSize& Screen,
                                      const QString& CurrentCaption, const QRect& Available = QRect());
    void SetIconFile(const QString& FileName);   // only an existing file is taken

    QString GetConfigName(int Index) const;      // Index 1..8; empty outside
    void SetConfigName(int Index, const QString& Name);

    // This computer's address as the exchange finds it; tests inject their own.
    THostInfoSource HostInfo;
    // Whether the console runs in service mode; the global values node's flag unless replaced.
    std::function<bool()> ServiceMode;

private:
    QString RootKeyPath() const;   // "HKEY_CURRENT_USER\SOFTWARE\Brantel\Velkor"
    bool ExportTo(const QString& FileName);
    bool ImportFrom(int N);
    bool Fail(const QString& Text);

    bool registryLoaded = false;
    QString iconFile;
    QString lastError;
    std::array<QString, ConfigCount> configNames;
};

// Imports registry editor text (REGEDIT4 or version 5.00, 8-bit or UTF-16LE) into the hive,
// adding and overwriting keys and values. A file that does not parse is refused whole (nothing
// written); Error gives the file, line and reason. False too when the file is missing.
bool RegEditImport(const QString& FileName, Registry::RegHive* Hive = nullptr, QString* Error = nullptr);
// Exports KeyPath ("HKEY_CURRENT_USER\...") with everything below it as registry editor text,
// replacing FileName only once the text is whole.
bool RegEditExport(const QString& FileName, const QString& KeyPath, Registry::RegHive* Hive = nullptr,
                   QString* Error = nullptr);
// A file that begins with FF FE becomes 8-bit text (the mark dropped) when every 16-bit unit
// fits a byte; otherwise, and for any other file, it stays as it is. True when it was converted.
bool ConvertUnicodeRegFile(const QString& FileName);
