#pragma once

// The course, depth and speed read-outs: small tool windows showing one value in large type on
// a white panel, whose right-button menu chooses the size (Small, Medium, Large). The size is
// the main window's setting, kept through SizeRef; the position through PosnRef.

#include "pellix/nav_sentence/nav_readout.h"
#include "widgets/popup.h"

class QAction;
class QLabel;
class QMenu;

namespace Pellix {

class TfrmNavReadout : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmNavReadout(QWidget* Owner, TNavReadout Which);

    TNavReadout Which() const { return which; }
    int Size = 1;
    int* SizeRef = nullptr;   // the main window's size setting for this read-out

    // On showing: Size from the main window's setting, and that size applied.
    void FormShow();
    // Panel and font from the size table, the client area the panel plus 4; the main window's
    // setting follows.
    void SetDisplaySize(int Value);
    // The value's text when its flag is set; otherwise the panel keeps its last text.
    void ShowNavData(const TNavDataRec& Data);
    void ShowText(const QString& Text);
    // The menu's size entries checked as Size.
    void SetupPopup();

    QLabel* Panel;
    QMenu* pmuSetup;
    QAction* pmuSizeSmall;
    QAction* pmuSizeMedium;
    QAction* pmuSizeLarge;

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // A window of its own on the screen: its position is kept, not snapped to the owner's edges.
    void moveEvent(QMoveEvent* e) override;

private:
    TNavReadout which;
};

class TfrmNavCourse : public TfrmNavReadout
{
    Q_OBJECT
public:
    explicit TfrmNavCourse(QWidget* Owner) : TfrmNavReadout(Owner, TNavReadout::Course) {}
};

class TfrmNavDepth : public TfrmNavReadout
{
    Q_OBJECT
public:
    explicit TfrmNavDepth(QWidget* Owner) : TfrmNavReadout(Owner, TNavReadout::Depth) {}
};

class TfrmNavSpeed : public TfrmNavReadout
{
    Q_OBJECT
public:
    explicit TfrmNavSpeed(QWidget* Owner) : TfrmNavReadout(Owner, TNavReadout::Speed) {}
};

}  // namespace Pellix
