#include "shell/form_records.h"

#include "core/registry_ctrl.h"
#include "core/sys_utils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

enum TBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
constexpr uint8_t biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8;
constexpr int QtMaxSize = QWIDGETSIZE_MAX;

bool fixedSize(const QWidget* w)
{
    return w->minimumSize() == w->maximumSize();
}

QSize screenSize(const QWidget* w)
{
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(QtMaxSize, QtMaxSize);
}

} // namespace

void ReadFormPos(const QWidget* Form, TAppCmdFormPos& Pos)
{
    const Qt::WindowStates st = Form->windowState();
    Pos.WindowState = st & Qt::WindowMinimized ? wsMinimized : st & Qt::WindowMaximized ? wsMaximized : wsNormal;
    const QRect r = Form->geometry();
    Pos.Left = r.x();
    Pos.Top = r.y();
    Pos.Width = r.width();
    Pos.Height = r.height();
}

void ApplyFormPos(QWidget* Form, const TAppCmdFormPos& Pos)
{
    QRect r(Pos.Left, Pos.Top, Pos.Width, Pos.Height);
    KeepPlacementOnScreen(r, screenSize(Form));
    Form->setGeometry(r);
    Form->setWindowState(Pos.WindowState == wsMinimized   ? Qt::WindowMinimized
                         : Pos.WindowState == wsMaximized ? Qt::WindowMaximized
                                                          : Qt::WindowNoState);
}

void ReadFormBorder(const QWidget* Form, TAppCmdFormBorder& Border)
{
    const Qt::WindowFlags f = Form->windowFlags();
    const Qt::WindowType type = Form->windowType();
    if (f & Qt::FramelessWindowHint)
        Border.BorderStyle = bsNone;
    else if (type == Qt::Tool)
        Border.BorderStyle = fixedSize(Form) ? bsToolWindow : bsSizeToolWin;
    else if (type == Qt::Dialog)
        Border.BorderStyle = bsDialog;
    else
        Border.BorderStyle = fixedSize(Form) ? bsSingle : bsSizeable;
    Border.BorderIcons = (f & Qt::WindowSystemMenuHint ? biSystemMenu : 0) |
                         (f & Qt::WindowMinimizeButtonHint ? biMinimize : 0) |
                         (f & Qt::WindowMaximizeButtonHint ? biMaximize : 0) |
                         (f & Qt::WindowContextHelpButtonHint ? biHelp : 0);
    Border.BorderWidth = Form->contentsMargins().left();
}

void ApplyFormBorder(QWidget* Form, const TAppCmdFormBorder& Border)
{
    const bool visible = Form->isVisible();
    Qt::WindowFlags f = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (Border.BorderStyle) {
    case bsNone:
        f = Qt::FramelessWindowHint;
        break;
    case bsDialog:
        f |= Qt::Dialog;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        f |= Qt::Tool;
        break;
    default:
        f |= Qt::Window;
        break;
    }
    if (Border.BorderIcons & biSystemMenu)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (Border.BorderIcons & biMinimize)
        f |= Qt::WindowMinimizeButtonHint;
    if (Border.BorderIcons & biMaximize)
        f |= Qt::WindowMaximizeButtonHint;
    if (Border.BorderIcons & biHelp)
        f |= Qt::WindowContextHelpButtonHint;
    Form->setWindowFlags(f);
    // Single, dialog and tool windows keep their size; the others may be resized.
    if (Border.BorderStyle == bsSingle || Border.BorderStyle == bsDialog || Border.BorderStyle == bsToolWindow)
        Form->setFixedSize(Form->size());
    else {
        Form->setMinimumSize(0, 0);
        Form->setMaximumSize(QtMaxSize, QtMaxSize);
    }
    const int w = std::max(0, Border.BorderWidth);
    Form->setContentsMargins(w, w, w, w);
    if (visible)
        Form->show();
}
