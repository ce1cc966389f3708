/*
 * Loads and saves TPellixSettings through one table of rows. Each row gives a group, a key, a
 * value name, an accessor into the struct, a default and a range rule. The table is built once, on
 * first use. Load and save both walk it, keep only the rows whose group bit is in the caller's
 * mask, and dispatch on the accessor's variant alternative to the store's matching typed read or
 * write. Rectangles pass through StoredRect and RectOfStored on the way, and loaded integers and
 * bytes pass through CheckedValue.
 */
#include "pellix/settings/pellix_settings.h"

#include "core/registry_ctrl.h"
#include "pellix/sector/sector_modes.h"

#include <algorithm>
#include <type_traits>

namespace Pellix {

// Compares all five altimeter fields; the defaulted comparison of TPellixSettings compares its Alt
// member through this.
bool operator==(const TAltSettings& A, const TAltSettings& B)
{
    return A.Gating == B.Gating && A.Hold == B.Hold && A.Averaging == B.Averaging && A.LedColour == B.LedColour
        && A.LedEnabled == B.LedEnabled;
}

namespace {

// The field a row reads and writes.
#define PELLIX_FIELD(member) +[](TPellixSettings& S) -> auto& { return S.member; }

QString ValueName(const char* Text)
{
    return QString::fromLatin1(Text);
}

// The default rectangle of both dock panels: left 0, top 0, width 200, height 350.
const QRect PanelPosn{0, 0, 200, 350};
// The default position of each tool window, the same as TToolWindowSettings' own initialiser.
const QPoint ToolWindowPosn{0, 20};

// PELLIX_FIELD's unary plus turns each captureless lambda into a plain function pointer, and the
// lambda's deduced return type (int&, uint8_t&, bool& and so on) picks the TSettingField
// alternative. Each row's Default must hold the matching TSettingValue alternative, with int also
// serving byte fields, or the std::get in LoadRow throws.
std::vector<TSettingRow> BuildTable()
{
    const QString win = PellixSettingsKey;
    const QString alt = PellixAltKey;
    const QString video = PellixVideoKey;
    std::vector<TSettingRow> t = {
        {sgWindow, win, ValueName("TitleText"), PELLIX_FIELD(TitleText), QString()},
        {sgWindow, win, ValueName("ColourScheme"), PELLIX_FIELD(ColourScheme), 0},
        {sgWindow, win, ValueName("SubCompassIsGlobal"), PELLIX_FIELD(SubCompassIsGlobal), false},
        {sgWindow, win, ValueName("ShowHints"), PELLIX_FIELD(ShowHints), true},
        {sgWindow, win, ValueName("PopupMenuVisibility"), PELLIX_FIELD(PopupMenuVisibility), QString()},
        {sgWindow, win, ValueName("SectorIdx"), PELLIX_FIELD(SectorIdx), DefaultSectorIdx, rrDefault, 0, SectorViewCount - 1},
        {sgWindow, win, ValueName("SectorMode"), PELLIX_FIELD(SectorMode), DefaultSectorMode, rrDefault, 0,
         SectorModeCount - 1},
        {sgWindow, win, ValueName("Language"), PELLIX_FIELD(Language), 0},
        {sgWindow, win, ValueName("ResMode"), PELLIX_FIELD(ResMode), DefaultResCode},
        {sgWindow, win, ValueName("FreqDevPos"), PELLIX_FIELD(FreqDevPos), 0, rrClamp, FreqDevMin, FreqDevMax},
        {sgWindow, win, ValueName("AlwaysOnTop"), PELLIX_FIELD(AlwaysOnTop), true},
        {sgWindow, win, ValueName("SounderChartOn"), PELLIX_FIELD(Sounder.On), false},
        {sgWindow, win, ValueName("SounderChartFloat"), PELLIX_FIELD(Sounder.Float), true},
        {sgWindow, win, ValueName("SounderFormPosn"), PELLIX_FIELD(Sounder.Posn), PanelPosn, rrSize},
        {sgWindow, win, ValueName("SounderFormDockType"), PELLIX_FIELD(Sounder.DockType), int(dtBottom), rrDefault, 0,
         DockTypeCount - 1},
        {sgWindow, win, ValueName("SounderFormDockTo"), PELLIX_FIELD(Sounder.DockTo), DockSiteName},
        {sgWindow, win, ValueName("VideoInputOn"), PELLIX_FIELD(Video.On), false},
        {sgWindow, win, ValueName("VideoInputFloat"), PELLIX_FIELD(Video.Float), true},
        {sgWindow, win, ValueName("VideoFormPosn"), PELLIX_FIELD(Video.Posn), PanelPosn, rrSize},
        {sgWindow, win, ValueName("VideoFormDockType"), PELLIX_FIELD(Video.DockType), int(dtBottom), rrDefault, 0,
         DockTypeCount - 1},
        {sgWindow, win, ValueName("VideoFormDockTo"), PELLIX_FIELD(Video.DockTo), DockSiteName},
        {sgWindow, win, ValueName("AuxType"), PELLIX_FIELD(AuxType), 0, rrDefault, 0, AuxTypeCount - 1},
        {sgWindow, win, ValueName("CursorLeftOn"), PELLIX_FIELD(CursorLeftOn), true},
        {sgWindow, win, ValueName("CursorMiddleOn"), PELLIX_FIELD(CursorMiddleOn), false},
        {sgWindow, win, ValueName("CursorRightOn"), PELLIX_FIELD(CursorRightOn), false},
        {sgWindow, win, ValueName("ShowInsignia"), PELLIX_FIELD(ShowInsignia), true},

        {sgToolWindows, win, ValueName("GPSFormPosn"), PELLIX_FIELD(GPSForm.Posn), ToolWindowPosn},
        {sgToolWindows, win, ValueName("GPSFormVisible"), PELLIX_FIELD(GPSForm.Visible), false},
        {sgToolWindows, win, ValueName("NavCourseFormPosn"), PELLIX_FIELD(NavCourseForm.Posn), ToolWindowPosn},
        {sgToolWindows, win, ValueName("NavDepthFormPosn"), PELLIX_FIELD(NavDepthForm.Posn), ToolWindowPosn},
        {sgToolWindows, win, ValueName("NavSpeedFormPosn"), PELLIX_FIELD(NavSpeedForm.Posn), ToolWindowPosn},
        {sgToolWindows, win, ValueName("NavCourseFormVisible"), PELLIX_FIELD(NavCourseForm.Visible), false},
        {sgToolWindows, win, ValueName("NavDepthFormVisible"), PELLIX_FIELD(NavDepthForm.Visible), false},
        {sgToolWindows, win, ValueName("NavSpeedFormVisible"), PELLIX_FIELD(NavSpeedForm.Visible), false},
        {sgToolWindows, win, ValueName("NavCourseDisplaySize"), PELLIX_FIELD(NavCourseDisplaySize), 1},
        {sgToolWindows, win, ValueName("NavDepthDisplaySize"), PELLIX_FIELD(NavDepthDisplaySize), 1},
        {sgToolWindows, win, ValueName("NavSpeedDisplaySize"), PELLIX_FIELD(NavSpeedDisplaySize), 1},

        {sgAltimeter, alt, ValueName("Gating"), PELLIX_FIELD(Alt.Gating), DefaultGating, rrDefault, 0, GatingCount - 1},
        {sgAltimeter, alt, ValueName("Hold"), PELLIX_FIELD(Alt.Hold), DefaultHold, rrDefault, 0, HoldCount - 1},
        {sgAltimeter, alt, ValueName("Averaging"), PELLIX_FIELD(Alt.Averaging), DefaultAveraging, rrDefault, 0,
         AveragingCount - 1},
        // An unknown LED colour only sets no colour.
        {sgAltimeter, alt, ValueName("LedColour"), PELLIX_FIELD(Alt.LedColour), DefaultLedColour},
        {sgAltimeter, alt, ValueName("LedEnabled"), PELLIX_FIELD(Alt.LedEnabled), true},

        {sgVideo, video, ValueName("VideoInput"), PELLIX_FIELD(VideoLog.VideoInput), QString()},
        {sgVideo, video, ValueName("VideoFormat"), PELLIX_FIELD(VideoLog.VideoFormat), QString()},
        {sgVideo, video, ValueName("VideoSource"), PELLIX_FIELD(VideoLog.VideoSource), QString()},
        {sgVideo, video, ValueName("AudioInput"), PELLIX_FIELD(VideoLog.AudioInput), QString()},
        {sgVideo, video, ValueName("VideoCompressorEnable"), PELLIX_FIELD(VideoLog.VideoCompressorEnable), true},
        {sgVideo, video, ValueName("VideoLogFrameRate"), PELLIX_FIELD(VideoLog.VideoLogFrameRate), 5},
        {sgVideo, video, ValueName("LogVideoEnable"), PELLIX_FIELD(VideoLog.LogVideoEnable), true},
        {sgVideo, video, ValueName("LogAudioEnable"), PELLIX_FIELD(VideoLog.LogAudioEnable), false},
        {sgVideo, video, ValueName("VideoCodec"), PELLIX_FIELD(VideoLog.VideoCodec), QString()},

        {sgLog, PellixLogKey, ValueName("AutoLogOn"), PELLIX_FIELD(AutoLogOn), false},
    };
    return t;
}

#undef PELLIX_FIELD

// The store keeps a rectangle's four numbers as left, top, right, bottom; these hold left, top,
// width and height.
QRect StoredRect(const QRect& R)
{
    // Example: the default panel rectangle 0, 0, 200 by 350 is stored with right 200 and bottom
    // 350, which are the width and height rather than true corner coordinates.
    QRect s;
    s.setCoords(R.x(), R.y(), R.width(), R.height());
    return s;
}

QRect RectOfStored(const QRect& Stored)
{
    // The inverse of StoredRect: a stored right of 200 and bottom of 350 come back as width 200
    // and height 350.
    return QRect(Stored.left(), Stored.top(), Stored.right(), Stored.bottom());
}

// rrDefault swaps an out-of-range value for Default, so a stored SectorIdx of 9 against Max 5
// becomes 0. rrClamp pulls a FreqDevPos of 200 down to 150. rrAny and rrSize leave integers as
// they were read.
int CheckedValue(const TSettingRow& Row, int Value, int Default)
{
    switch (Row.Range) {
    case rrDefault:
        return Value < Row.Min || Value > Row.Max ? Default : Value;
    case rrClamp:
        return std::clamp(Value, Row.Min, Row.Max);
    default:
        return Value;
    }
}

void LoadRow(TRegistryCtrl& Reg, const TSettingRow& Row, TPellixSettings& S)
{
    std::visit(
        [&](auto field) {
            using F = decltype(field);
            // field(S) is a reference into S, so assigning to v writes the struct directly.
            auto& v = field(S);
            if constexpr (std::is_same_v<F, TIntField>) {
                const int def = std::get<int>(Row.Default);
                v = CheckedValue(Row, Reg.ReadInteger(Row.Key, Row.Name, def), def);
            } else if constexpr (std::is_same_v<F, TByteField>) {
                const int def = std::get<int>(Row.Default);
                // The byte is range-checked as an int and then narrowed; the default handed to the
                // store is the row's int default narrowed to a byte.
                v = uint8_t(CheckedValue(Row, Reg.ReadByte(Row.Key, Row.Name, uint8_t(def)), def));
            } else if constexpr (std::is_same_v<F, TBoolField>) {
                // Booleans, strings and points have no range rule and are taken as read.
                v = Reg.ReadBool(Row.Key, Row.Name, std::get<bool>(Row.Default));
            } else if constexpr (std::is_same_v<F, TStringField>) {
                v = Reg.ReadString(Row.Key, Row.Name, std::get<QString>(Row.Default));
            } else if constexpr (std::is_same_v<F, TPointField>) {
                v = Reg.ReadPoint(Row.Key, Row.Name, std::get<QPoint>(Row.Default));
            } else {
                const QRect def = std::get<QRect>(Row.Default);
                const QRect r = RectOfStored(Reg.ReadRect(Row.Key, Row.Name, StoredRect(def)));
                // rrSize replaces a read rectangle whose width or height is negative, such as one
                // with a stored bottom of -5, with the default; other rectangle rows keep what was
                // read.
                v = Row.Range == rrSize && (r.width() < 0 || r.height() < 0) ? def : r;
            }
        },
        Row.Field);
}

// S is a copy: the table's accessors serve load and save alike.
bool SaveRow(TRegistryCtrl& Reg, const TSettingRow& Row, TPellixSettings& S)
{
    // Returns the store's success for this one value; a rectangle is first converted to the stored
    // layout.
    return std::visit(
        [&](auto field) {
            using F = decltype(field);
            const auto& v = field(S);
            if constexpr (std::is_same_v<F, TIntField>)
                return Reg.WriteInteger(Row.Key, Row.Name, v);
            else if constexpr (std::is_same_v<F, TByteField>)
                return Reg.WriteByte(Row.Key, Row.Name, v);
            else if constexpr (std::is_same_v<F, TBoolField>)
                return Reg.WriteBool(Row.Key, Row.Name, v);
            else if constexpr (std::is_same_v<F, TStringField>)
                return Reg.WriteString(Row.Key, Row.Name, v);
            else if constexpr (std::is_same_v<F, TPointField>)
                return Reg.WritePoint(Row.Key, Row.Name, v);
            else
                return Reg.WriteRect(Row.Key, Row.Name, StoredRect(v));
        },
        Row.Field);
}

} // namespace

const std::vector<TSettingRow>& PellixSettingsTable()
{
    // A function-local static, built on the first call (C++ makes that initialisation thread-safe)
    // and shared by every later load and save.
    static const std::vector<TSettingRow> table = BuildTable();
    return table;
}

void LoadPellixSettings(TRegistryCtrl& Reg, TPellixSettings& S, unsigned Groups)
{
    // Groups is a bit mask of TSettingGroup values; with sgAltimeter | sgVideo, only the
    // "Settings" and "Video" rows are read and the rest of S keeps its values.
    for (const TSettingRow& row : PellixSettingsTable())
        if (row.Group & Groups)
            LoadRow(Reg, row, S);
}

bool SavePellixSettings(TRegistryCtrl& Reg, const TPellixSettings& S, unsigned Groups)
{
    // A copy, because the table's accessors take a non-const struct while S is const.
    TPellixSettings values = S;
    bool ok = true;
    // SaveRow sits before the && so it still runs after an earlier failure; with ok first,
    // short-circuiting would skip every later row.
    for (const TSettingRow& row : PellixSettingsTable())
        if (row.Group & Groups)
            ok = SaveRow(Reg, row, values) && ok;
    return ok;
}

}  // namespace Pellix
