#pragma once

// The pictures of the data module's image lists, drawn once: spin panels (62 x 19: face, tint
// mask, layout template, pressed left and right buttons) and Boolean panels (44 x 19: face, tint
// mask, layout template).

class TImageList;

void AddSpinPanelImages(TImageList& List);
void AddBoolPanelImages(TImageList& List);
