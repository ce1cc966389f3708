#include "shell/v4_bitmap.h"

#include "core/sys_utils.h"

TPaletteEntries BlackPalette()
{
    TPaletteEntries p;
    p.fill(MakePalEntry(0, 0, 0));
    return p;
}

QRgb PaletteRgb(uint32_t Entry)
{
    return qRgb(int(Entry & 0xFF), int((Entry >> 8) & 0xFF), int((Entry >> 16) & 0xFF));
}

TV4BitmapCanvas::TV4BitmapCanvas(TV4Bitmap* Owner) : TIndexCanvas(&Owner->Raster()), owner(Owner) {}

uint8_t* TV4BitmapCanvas::Bits() const
{
    return owner->GetBits();
}

int TV4BitmapCanvas::BytesPerLine() const
{
    return owner->BytesPerLine();
}

int TV4BitmapCanvas::Width() const
{
    return owner->Width();
}

int TV4BitmapCanvas::Height() const
{
    return owner->Height();
}

TV4Bitmap::TV4Bitmap() : canvas(this), table(256, qRgb(0, 0, 0)) {}

void TV4Bitmap::SetSize(int Width, int Height)
{
    raster.SetSize(Width, Height);
}

void TV4Bitmap::UpdateColorTable(const TPaletteEntries& Palette)
{
    for (int i = 0; i < 256; ++i)
        table[i] = PaletteRgb(Palette[size_t(i)]);
}
