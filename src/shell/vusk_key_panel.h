#pragma once

// The on-screen hand controller of an application pane: read-outs of the head, then one key per
// hand-controller key (its code the key's index), in a panel that stays hidden until the pane
// shows it; and the tool-bar spin panel that pane tool bars are made of.

#include "widgets/img_panel.h"

#include <QString>

#include <array>
#include <functional>
#include <initializer_list>

class THeadSpinPanel;

// A key of the on-screen hand controller: a click sends its key code.
class TVuskKeyPanel : public TImgPanel
{
    Q_OBJECT
public:
    TVuskKeyPanel(QWidget* parent, int Tag, const QString& Hint, std::function<void(int)> Click);
    int Tag() const { return tag; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int tag;
    std::function<void(int)> click;
};

constexpr int VuskKeyCount = 12;

struct TVuskKeyDef
{
    const char* Name;   // object name ("panVuskLeft")
    const char* Hint;
};
using TVuskKeyDefs = std::array<TVuskKeyDef, VuskKeyCount>;

// The keys of a head pane: the hints of the four directions and the F6 key are the pane's own; the
// centre and the other function keys do the same on every head pane.
constexpr TVuskKeyDefs HeadVuskKeys(const char* Left, const char* Down, const char* Right, const char* Up,
                                    TVuskKeyDef F6)
{
    return {{{"panVuskLeft", Left},
             {"panVuskDown", Down},
             {"panVuskRight", Right},
             {"panVuskUp", Up},
             {"panVuskCentre", "Centre Display"},
             F6,
             {"panVuskF5_Freq", "Toggle Frequency"},
             {"panVuskF4_Res", "Change Resolution"},
             {"panVuskF3_Zoom", "Toggle Zoom"},
             {"panVuskF2", "Expand Application"},
             {"panVuskF1", "Cycle Application"},
             {"panVuskF7", ""}}};
}

// "panVusk" in Parent: ReadOuts, then the keys of Defs (made into Keys), hidden.
QWidget* NewVuskPanel(QWidget* Parent, std::initializer_list<QWidget*> ReadOuts, const TVuskKeyDefs& Defs,
                      const std::function<void(int)>& Click, std::array<QWidget*, VuskKeyCount>& Keys);

// A tool-bar spin panel on the head's integer parameter Param, 72 x 22, with the console's
// spin images.
THeadSpinPanel* NewHeadSpinPanel(QWidget* Parent, const char* Name, const QString& Hint, const char* Param,
                                 const QString& Format, float Scale = 0, float Offset = 0);
