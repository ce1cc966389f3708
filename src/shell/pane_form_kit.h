#pragma once

// Pieces every pane form of a head application builds the same way: the Setup button and master
// LED on its tool bar, the colour-scheme menus, the hand controller's panel over the picture, the
// App Setup popup, hints off and the one-second tick. Each form keeps its own widgets and layout.

#include "widgets/popup.h"

#include <QAction>
#include <QPointer>

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>

class QEvent;
class QMenu;
class QVBoxLayout;
class QObject;
class QPoint;
class QString;
class QToolBar;
class QToolButton;
class QWidget;
class TALed;
class THeadBooImgPanel;
class THeadSpinPanel;
class TImgPanel;
class TBasicColours;
class TRegistryCtrl;
class TTimerClient;
class TTimerList;

namespace PaneForm {

// Form's layout: Bar on top, without margins or spacing; what follows takes the rest.
QVBoxLayout* NewBarColumn(QWidget* Form, QToolBar* Bar);

// "Setup" at the head of Bar, named Name; Click runs when it is pressed.
QToolButton* AddSetupButton(QToolBar* Bar, const char* Name, std::function<void()> Click);

// The master LED ("ledMaster") on Bar, blinking on the shared timer list; Click runs when clicked.
TALed* AddMasterLed(QToolBar* Bar, TTimerList* Timers, std::function<void()> Click);

// The frequency toggle ("bpFrequency") on Bar, showing the head's "Frequency" with the console's
// on/off images.
THeadBooImgPanel* AddFrequencyPanel(QToolBar* Bar);

// The aux read-out ("ipAuxData") on Bar, hidden until the head sends aux text; its item in Item.
TImgPanel* AddAuxPanel(QToolBar* Bar, QAction*& Item);

// The LED lit while the pane may send to its head (lime as master), blinking while paused.
void ShowMaster(TALed* Led, bool CanSend, bool Paused);

// The range read-out shows its value in Format ("%dM").
void SetRangeFormat(THeadSpinPanel* Range, const QString& Format);

// The aux read-out Panel, its tool-bar item Item, showing Text, or hidden.
void ShowAuxData(TImgPanel* Panel, QAction* Item, bool Show, const QString& Text);

struct TColourMenus
{
    QMenu* Colours = nullptr;
    QAction* Setup = nullptr;
};

// "Colours" (refilled, current scheme ticked, each time it opens; a pick goes to Select) and
// "Colour Setup" in Menu.
TColourMenus AddColourMenus(QMenu* Menu, TBasicColours& Colours, std::function<void(int Index)> Select);

// Colours take the scheme stored as "ColourScheme" under Key (the first without a store) and
// keep their own values in Reg.
void AttachStoredScheme(TBasicColours& Colours, TRegistryCtrl* Reg, bool HasRegistry, const QString& Key);

// The right-button menu's items: a checkable item per caption, into Items; a click on item i
// goes to Click(i).
void AddPopupItems(QMenu* Menu, std::span<const char* const> Captions, std::span<QAction*> Items,
                   const std::function<void(int Index)>& Click);
// Each item shown, enabled (where the pane rules on that) and ticked as the pane says, as the
// menu opens: item i stands for the pane's TPopupItem i.
template <class Pane, size_t N>
void UpdatePopupItems(const std::array<QAction*, N>& Items, const Pane& P)
{
    for (size_t i = 0; i < N; ++i) {
        const auto item = static_cast<typename Pane::TPopupItem>(i);
        QAction* a = Items[i];
        a->setVisible(P.ItemShown(item));
        if constexpr (requires { P.ItemEnabled(item); })
            a->setEnabled(P.ItemEnabled(item));
        if (a->isCheckable())
            a->setChecked(P.ItemDown(item));
    }
}

// The hand controller's panel: shown over Picture's top-left corner, on top of it.
void ShowVuskPanel(QWidget* Panel, const QWidget* Picture, bool Show);

// Whether the global position At lies on W, shown.
bool CursorOn(const QWidget* W, const QPoint& At);
// Whether the mouse is over any of Ws, shown.
bool CursorOnAny(std::initializer_list<const QWidget*> Ws);

// Hints off: true for a tool tip about to show on Form or anything inside it.
bool HintSuppressed(const QWidget* Form, QObject* Watched, const QEvent* E, bool ShowHints);

// The pane's one-second tick on the shared timer list; idle without one.
TTimerClient* NewTicker(QObject* Owner, TTimerList* Timers, std::function<void()> Tick);

// The App Setup popup: released when open, else opened over Parent at the pane's stored place.
template <class T>
void ToggleAppSetup(QObject* Data, QWidget* Parent, QPoint* Posn, QPointer<T>& Form)
{
    if (Form)
        Form->Release();
    else
        TfrmPopup::OpenPopup<T>(Data, Parent, Posn, Form, true);
}

template <class T>
bool PopupShown(const QPointer<T>& Form)
{
    return Form && Form->isVisible();
}

} // namespace PaneForm
