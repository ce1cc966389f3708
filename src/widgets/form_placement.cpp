/*
 * Moves a form's geometry into global screen co-ordinates, lets the core/sys_utils.h rectangle
 * rules adjust it and maps it back; a child form is instead clamped to its parent's contents size.
 */
#include "widgets/form_placement.h"

#include "core/sys_utils.h"

#include <QScreen>
#include <QWidget>

void KeepFormOnScreen(QWidget* Form)
{
    if (!Form)
        return;
    QScreen* screen = Form->screen();
    if (!screen)
        return;
    QWidget* parent = Form->isWindow() ? nullptr : Form->parentWidget();
    QRect r = Form->geometry();
    if (parent)
        r.moveTopLeft(parent->mapToGlobal(r.topLeft()));
    // Screen co-ordinates as the screen itself counts them.
    const QPoint origin = screen->geometry().topLeft();
    // KeepRectOnScreen works relative to the screen's top-left, so a form on a screen whose origin
    // is 1920,0 is shifted to 0,0 and back.
    r.translate(-origin);
    ::KeepRectOnScreen(r, screen->geometry().size());
    r.translate(origin);
    if (parent)
        r.moveTopLeft(parent->mapFromGlobal(r.topLeft()));
    Form->setGeometry(r);
}

void KeepInsideParent(QWidget* Form)
{
    if (!Form || Form->isWindow() || !Form->parentWidget())
        return;
    QRect r = Form->geometry();
    ::KeepInsideParent(r, Form->parentWidget()->contentsRect().size());
    if (r != Form->geometry())
        Form->setGeometry(r);
}
