#pragma once

// Controls bound to a head controller's parameters by name (disp_prop.h): each owns its display
// bindings, shows what the head holds and writes through the parameter objects, whose setters
// clamp. A binding to a name the head does not publish, or of another class, leaves the control
// unbound: its drags, clicks and steps change nothing on the head.

#include "core/son_disp_prop.h"
#include "widgets/col_bar.h"
#include "widgets/img_panel.h"
#include "widgets/panel_wid_dir.h"
#include "widgets/spin_img_panel.h"

#include <QCheckBox>

#include <functional>

// An integer parameter as the caption (formatted by DispProp), stepped by the spin buttons: each
// step, auto-repeats and accelerated ones included, writes the value plus or minus the
// Increment in force. No limit here: the head's setter clamps.
class THeadSpinPanel : public TSpinImgPanel
{
    Q_OBJECT

public:
    explicit THeadSpinPanel(QWidget* parent = nullptr);

    TSonIntDispProp DispProp;
    void LinkProp();   // Link, then Update; also after DispProp's Control changed
    void Loaded() { LinkProp(); }
    void Spin(int Button) override;
    std::function<void(QObject* Sender)> OnChanged;
};

// A Boolean parameter captioned with its own text (through DispProp's Format as text when one
// is given), toggled by a click.
class THeadBooImgPanel : public TImgPanel
{
    Q_OBJECT

public:
    explicit THeadBooImgPanel(QWidget* parent = nullptr);

    TSonBooDispProp DispProp;
    void Loaded();
    std::function<void(QObject* Sender)> OnClick;
    std::function<void(QObject* Sender)> OnChanged;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// The scan-sector pie on "ScanWidth"-like and "ScanDir"-like parameters; it writes nothing back.
class THeadPanelWidDir : public TPanelWidDir
{
    Q_OBJECT

public:
    explicit THeadPanelWidDir(QWidget* parent = nullptr);

    TSonIntDispProp WidProp;
    TSonIntDispProp DirProp;
    void Loaded();   // binds WidProp, then DirProp

private:
    void followHead();
};

// The colour bar on the display low level (the base) and span; a drag writes both.
class THeadColBar : public TColBar
{
    Q_OBJECT

public:
    explicit THeadColBar(QWidget* parent = nullptr);   // base 20, span 50

    TSonIntDispProp AdSpanProp;
    TSonIntDispProp AdLowProp;
    void Loaded() override;   // binds AdLowProp, then AdSpanProp
    // Writes the low level, then the span; the bar follows through the notifications.
    void Scroll(int NewBase, int NewSpan) override;

private:
    void followHead();
};

// A check box showing a bound state. A click writes the inverse of the bound state and the box
// follows the notification; unbound, a click changes nothing.
class THeadCheckbox : public QCheckBox
{
    Q_OBJECT

public:
    Qt::CheckState State() const;          // checked when bound and set
    void SetState(Qt::CheckState State);   // writes the bound state
    virtual void LinkProp() = 0;           // binds, takes the bound state, refreshes
    void Loaded() { LinkProp(); }
    std::function<void(QObject* Sender)> OnChanged;

protected:
    explicit THeadCheckbox(QWidget* parent);
    void nextCheckState() override;
    void showBound(bool On);   // what the binding's method does
    virtual bool bound() const = 0;
    virtual bool boundState() const = 0;
    virtual void write(bool On) = 0;
};

// One bit of a head control word ("toggleadcmux" of "HeadControls").
class THeadBitCheckbox : public THeadCheckbox
{
    Q_OBJECT

public:
    explicit THeadBitCheckbox(QWidget* parent = nullptr);
    TSonBitDispProp DispProp;
    void LinkProp() override;

protected:
    bool bound() const override { return DispProp.IsLinked(); }
    bool boundState() const override;
    void write(bool On) override;
};

// A Boolean parameter.
class THeadBooCheckbox : public THeadCheckbox
{
    Q_OBJECT

public:
    explicit THeadBooCheckbox(QWidget* parent = nullptr);
    TSonBooDispProp DispProp;
    void LinkProp() override;

protected:
    bool bound() const override { return DispProp.IsLinked(); }
    bool boundState() const override;
    void write(bool On) override;
};
