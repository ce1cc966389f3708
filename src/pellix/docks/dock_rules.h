#pragma once

// Where the window's two dockable panels go: the altitude chart ("dxDockPanel1") and the video
// picture ("dxDockPanel3"), beside the sonar picture ("dxDockPanel2", the central widget) in the
// dock area ("dxDockSite1"). Pure rules: the stored values become an ordered plan the Qt part
// carries out, and what the Qt part reads back becomes the values to store.

#include <QRect>
#include <QString>
#include <Qt>

#include <cstdint>
#include <vector>

namespace Pellix {

// Stored ordinals of the docking type.
enum TDockType : uint8_t { dtNone = 0, dtClient = 1, dtLeft = 2, dtTop = 3, dtRight = 4, dtBottom = 5 };
constexpr int DockTypeCount = 6;

inline const QString AltitudePanelName = QStringLiteral("dxDockPanel1");
inline const QString PicturePanelName = QStringLiteral("dxDockPanel2");
inline const QString VideoPanelName = QStringLiteral("dxDockPanel3");
inline const QString DockSiteName = QStringLiteral("dxDockSite1");

// One panel's stored values ("SounderChartOn" / "VideoInputOn" and the "...Form..." values).
struct TDockPanelSettings {
    bool On = false;
    bool Float = true;
    // Floating: left, top, width, height of the floating window; docked: 0, 0, width, height.
    QRect Posn{0, 0, 200, 350};
    uint8_t DockType = dtBottom;
    QString DockTo = DockSiteName;

    bool operator==(const TDockPanelSettings&) const = default;
};

bool ValidDockType(int Type);

// The dock area a docking type takes. Client (tabbed with its target) and None fall back to the
// bottom where no panel is there to tab with.
Qt::DockWidgetArea DockAreaOf(int Type);
TDockType DockTypeOfArea(Qt::DockWidgetArea Area);
// Docking beside another panel: the split's orientation, and whether the panel comes first.
Qt::Orientation SplitOrientationOf(int Type);
bool DockedBefore(int Type);

enum TDockPanel : uint8_t { dpAltitude, dpVideo };
enum TDockAction : uint8_t {
    daFloat,         // floating at Bounds (position and size)
    daDock,          // docked to Target with Type; only Bounds' size is kept
    daLeaveUndocked  // docked to a panel that waits for it in turn: left floating at its size
};
enum TDockTarget : uint8_t { dgSite, dgPicture, dgPanel };

struct TDockStep {
    TDockPanel Panel = dpAltitude;
    TDockAction Action = daFloat;
    TDockTarget Target = dgSite;
    uint8_t Type = dtBottom;
    QRect Bounds;

    bool operator==(const TDockStep&) const = default;
};

using TDockPlan = std::vector<TDockStep>;

// The panels as loaded: floating ones first, then docked ones in turn (the video panel before
// the altitude panel unless it is docked to it). Two panels docked to each other leave the
// altitude panel undocked, so no pair of panels ever waits on itself.
TDockPlan ArrangeDocks(const TDockPanelSettings& Altitude, const TDockPanelSettings& Video);

// What the Qt part reads of one panel.
struct TDockFacts {
    bool Floating = true;
    QRect Geometry;                                    // floating: on the screen; docked: in the window
    Qt::DockWidgetArea Area = Qt::NoDockWidgetArea;    // docked only
};

// The stored values of both panels after reading them back (On is the caller's). A docked video
// panel sharing the altitude panel's area is docked to it (tabbed or beside it); the altitude
// panel is docked to the dock site. A floating panel keeps its last docking type and target.
void RecordDocks(const TDockFacts& Altitude, const TDockFacts& Video, bool Tabbed,
                 TDockPanelSettings& AltitudeOut, TDockPanelSettings& VideoOut);

}  // namespace Pellix
