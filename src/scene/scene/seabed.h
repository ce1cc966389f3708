#pragma once

// The seabed item: a mesh (often the grid itself, ".ENZ") and the height grid vehicles follow.
// Fields 17 grid file (under the media folder), 18 "TRUE" wireframe, 19 "TRUE" shown (absent:
// shown), 20 latitude, 21 longitude and 22 ellipsoid of the grid's origin (with at least 23
// fields). A seabed not shown is still hit by ray picks.

#include "scene/scene/model_component.h"
#include "scene/terrain/d3d_dtm_input.h"
#include "sensors/mercator.h"

class TSeabed : public TModelComponent
{
public:
    using TModelComponent::TModelComponent;

    void ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    void ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key) override;
    // The grid from GridFile; EReadModelError when it cannot be read.
    void LoadGrid();

    QString GridFile;
    TD3DENZRec Grid;
    bool Wireframe = false;
    bool Shown = true;
    uint8_t Ellipsoid = 0;
    TLatLonRec OriginGeo;
    TGridPosRec Origin;
};
