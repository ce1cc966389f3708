#pragma once

// Every value the single-sonar window keeps under its settings root, in one table: the key, the
// value's name and type, its default and its valid range. One load and one save walk the table
// over a settings store into a plain struct the window and its logic pieces take. Missing values
// take their defaults; stored indexes outside their tables take their defaults too, so none
// reaches past a table.
//
// The window placement ("Position", "WindowState" under the settings key) is read and written
// through the store's placement calls with PellixPlacementApp; the head, picture, interpolator,
// logger, channels, ports and colour schemes keep their own values.

#include "pellix/altimeter/alt_filter.h"
#include "pellix/docks/dock_rules.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

class TRegistryCtrl;

namespace Pellix {

inline const QString PellixRootPath = QStringLiteral("\\SOFTWARE\\Brantel\\Pellix");
inline const QString PellixSettingsKey = QStringLiteral("Apps\\Single Sonar\\Sonar");
inline const QString PellixPlacementApp = QStringLiteral("Single Sonar\\Sonar");
inline const QString PellixAltKey = QStringLiteral("Settings");
inline const QString PellixVideoKey = QStringLiteral("Video");
inline const QString PellixLogKey = QStringLiteral("Log");

constexpr int FreqDevMin = -150, FreqDevMax = 150;
constexpr int AuxTypeCount = 3;

bool operator==(const TAltSettings& A, const TAltSettings& B);

struct TToolWindowSettings {
    QPoint Posn{0, 20};
    bool Visible = false;

    bool operator==(const TToolWindowSettings&) const = default;
};

// The "Video" key as stored: the names kept for the chosen devices and format, and the log
// video's options. The video panel matches the names against what is present.
struct TVideoStoredSettings {
    QString VideoInput;
    QString VideoFormat;
    QString VideoSource;
    QString AudioInput;
    bool VideoCompressorEnable = true;
    int VideoLogFrameRate = 5;
    bool LogVideoEnable = true;
    bool LogAudioEnable = false;
    QString VideoCodec;   // empty is taken as uncompressed

    bool operator==(const TVideoStoredSettings&) const = default;
};

struct TPellixSettings {
    // The window, under PellixSettingsKey.
    QString TitleText;
    int ColourScheme = 0;
    bool SubCompassIsGlobal = false;
    bool ShowHints = true;               // never changed by the program
    QString PopupMenuVisibility;         // never changed by the program
    int SectorIdx = 0;
    int SectorMode = 3;
    int Language = 0;
    int ResMode = 0;                     // the resolution mode's stored code
    int FreqDevPos = 0;
    bool AlwaysOnTop = true;
    TDockPanelSettings Sounder;          // the "Altitude" panel
    TDockPanelSettings Video;            // the "Video Input" panel
    uint8_t AuxType = 0;
    bool CursorLeftOn = true;
    bool CursorMiddleOn = false;
    bool CursorRightOn = false;
    bool ShowInsignia = true;
    // The tool windows, also under PellixSettingsKey.
    TToolWindowSettings GPSForm;
    TToolWindowSettings NavCourseForm;
    TToolWindowSettings NavDepthForm;
    TToolWindowSettings NavSpeedForm;
    int NavCourseDisplaySize = 1;
    int NavDepthDisplaySize = 1;
    int NavSpeedDisplaySize = 1;
    // "Settings": the altimeter filter and LED.
    TAltSettings Alt;
    // "Video": the video panel's devices and log video.
    TVideoStoredSettings VideoLog;
    // "Log": the logger's automatic logging flag, written by the window at shut-down.
    bool AutoLogOn = false;

    bool operator==(const TPellixSettings&) const = default;
};

// Which part of the window loads or saves a value, and when.
enum TSettingGroup : unsigned {
    sgWindow = 1,        // form settings: read at creation, written at destruction
    sgToolWindows = 2,   // read at creation, written when the window closes
    sgAltimeter = 4,     // "Settings"
    sgVideo = 8,         // "Video"
    sgLog = 16,          // "AutoLogOn"
};
constexpr unsigned AllSettingGroups = sgWindow | sgToolWindows | sgAltimeter | sgVideo | sgLog;

// What a stored value outside [Min, Max] becomes.
enum TRangeRule : uint8_t {
    rrAny,        // taken as stored
    rrDefault,    // the default
    rrClamp,      // the nearer end
    rrSize        // a rectangle whose width or height is negative: the default
};

using TIntField = int& (*)(TPellixSettings&);
using TByteField = uint8_t& (*)(TPellixSettings&);
using TBoolField = bool& (*)(TPellixSettings&);
using TStringField = QString& (*)(TPellixSettings&);
using TPointField = QPoint& (*)(TPellixSettings&);
using TRectField = QRect& (*)(TPellixSettings&);
// The value's place in the struct; its alternative is the stored type: integer, byte, Boolean,
// string, point, rectangle (left, top, width, height kept in the store's four fields).
using TSettingField = std::variant<TIntField, TByteField, TBoolField, TStringField, TPointField, TRectField>;
using TSettingValue = std::variant<int, bool, QString, QPoint, QRect>;

struct TSettingRow {
    TSettingGroup Group;
    QString Key;    // relative to the root
    QString Name;
    TSettingField Field;
    TSettingValue Default;
    TRangeRule Range = rrAny;
    int Min = 0;
    int Max = 0;
};

const std::vector<TSettingRow>& PellixSettingsTable();

// Reg's path is the root (PellixRootPath). Values of the other groups are left as they are.
void LoadPellixSettings(TRegistryCtrl& Reg, TPellixSettings& S, unsigned Groups = AllSettingGroups);
// False when a key could not be written (the rest are still written).
bool SavePellixSettings(TRegistryCtrl& Reg, const TPellixSettings& S, unsigned Groups = AllSettingGroups);

}  // namespace Pellix
