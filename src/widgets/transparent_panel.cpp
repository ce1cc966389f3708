/*
 * SetTransparent always switches background filling and both background attributes together, and
 * the constructor applies the opaque setting so the widget and the flag agree from the start.
 */
#include "widgets/transparent_panel.h"

TTransparentPanel::TTransparentPanel(QWidget* parent) : QWidget(parent)
{
    SetTransparent(false);
}

void TTransparentPanel::SetTransparent(bool Value)
{
    transparent = Value;
    setAutoFillBackground(!Value);
    setAttribute(Qt::WA_NoSystemBackground, Value);
    setAttribute(Qt::WA_TranslucentBackground, Value);
    update();
}
