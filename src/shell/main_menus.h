#pragma once

// The pictures of the main window's menu items and tool buttons: the desktop theme's icon where
// it has one, else a small drawn glyph, so every item has a picture on any desktop.

#include <QIcon>

enum class TMenuGlyph {
    Exit, Environment, StayOnTop, GPS, Compass, AuxDevice, ComSetup, Diag, Toolbars, Play, Record, Stop,
    LogSetup, Cycle, Zoom, SoundSetup, About, Guide,
};

QIcon MenuGlyph(TMenuGlyph Glyph);
// The drawn glyph alone (16 x 16), whatever the theme holds.
QPixmap DrawnMenuGlyph(TMenuGlyph Glyph);
