#pragma once

// Placement of forms: a top-level form kept on its screen, a child form kept inside its
// parent's client area (on the rectangle rules of core/sys_utils.h).

class QWidget;

void KeepFormOnScreen(QWidget* Form);
void KeepInsideParent(QWidget* Form);
