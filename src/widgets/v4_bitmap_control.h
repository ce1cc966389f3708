#pragma once

// The base of every palette plot: a TV4Bitmap at the client size, shown in the colours of a
// scheme. Painting copies the dirty part of the bitmap, never erasing first; a scheme change
// swaps the colour table and repaints the same indexes, so nothing is redrawn.
//
// Like a form's component, the control is set up (Colours and the rest) and then Loaded: only
// then does it build its palette, listen to the scheme and size its bitmap.

#include "widgets/basic_colours.h"
#include "widgets/v4_bitmap.h"

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class TV4BitmapControl : public QWidget
{
    Q_OBJECT

public:
    explicit TV4BitmapControl(QWidget* parent = nullptr);
    ~TV4BitmapControl() override;   // leaves the scheme's listeners

    // Taken at Loaded: set later it is neither copied nor listened to.
    QPointer<TBasicColours> Colours;

    virtual void Loaded();
    bool IsLoaded() const { return loaded; }

    TV4Bitmap& Bitmap() { return bitmap; }
    TV4BitmapCanvas& GetBitmapCanvas() { return bitmap.Canvas(); }
    const TPaletteEntries& Palette() const { return palette; }

    // Percent co-ordinates of the client area (v4_bitmap.h).
    QPoint ClientToPercent(QPoint P) const { return ::ClientToPercent(size(), P); }
    void ClientToPercentF(QPoint P, QPointF& Result) const { ::ClientToPercentF(size(), P, Result); }
    QPoint PercentToClient(QPoint P) const { return ::PercentToClient(size(), P); }

    void Invalidate() { update(); }

    // Converts the part of Bitmap that e asks for and copies it onto Widget, erasing nothing.
    static void PaintBitmap(QWidget* Widget, const QPaintEvent* e, TV4Bitmap& Bitmap);

protected:
    virtual void InitPalette();   // 256 black entries, flags 5
    virtual void CreatePalette(); // once: InitPalette, then the scheme's table over it
    virtual void ColoursChanged(QObject* Sender);   // the scheme's table, shown at once
    virtual void Resize();        // after the bitmap took the new client size

    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

    TPaletteEntries palette;

private:
    TV4Bitmap bitmap;
    QPointer<TBasicColours> listened;   // the scheme taken at Loaded
    bool loaded = false;
    bool paletteMade = false;
};
