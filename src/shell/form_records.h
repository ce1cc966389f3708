#pragma once

// The main window's placement and border as the application command port carries them.
// Edges as the window system counts them: Width = Right - Left, Height = Bottom - Top.

#include "links/app_command_records.h"

class QWidget;

// Window state, then the bounds.
void ReadFormPos(const QWidget* Form, TAppCmdFormPos& Pos);
// The bounds, kept on the window's screen, then the window state.
void ApplyFormPos(QWidget* Form, const TAppCmdFormPos& Pos);
// Border style, border icons, border width.
void ReadFormBorder(const QWidget* Form, TAppCmdFormBorder& Border);
void ApplyFormBorder(QWidget* Form, const TAppCmdFormBorder& Border);
