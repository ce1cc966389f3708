/*
 * Reads the seabed's own fields after the common ones and loads its height grid. ReadIni runs the
 * common reading, then loads the grid, then applies the shown and wireframe settings.
 */
#include "scene/scene/seabed.h"

#include "scene/mesh/model_visual.h"
#include "scene/rm/rm_files.h"
#include "scene/rm/rm_frame.h"
#include "scene/scene/item_fields.h"
#include "scene/scene/model_errors.h"

void TSeabed::ReadValues(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TModelComponent::ReadValues(Ini, Section, Key);
    const QStringList f = ItemFields::Split(Ini, Section, Key);
    if (f.size() < 18) {
        GridFile.clear();
        throw EReadModelError(QStringLiteral("Invalid .ini file. No Seabed defined. %1").arg(Section));
    }
    // The grid path is kept even when field 18 is missing and the read fails.
    GridFile = MediaFile(f[17]);
    if (f.size() < 19) {
        Wireframe = false;
        throw EReadModelError(ItemFields::CouldNotRead(Section, Key));
    }
    Wireframe = f[18].toUpper() == QLatin1String("TRUE");
    Shown = f.size() >= 20 ? f[19].toUpper() == QLatin1String("TRUE") : true;
    // Without all of fields 20 to 22, the origin keeps the values it had.
    if (f.size() >= 23) {
        OriginGeo.Lat = ItemFields::Float(f, 20, Section, Key);
        OriginGeo.Lon = ItemFields::Float(f, 21, Section, Key);
        Ellipsoid = ItemFields::Node(f, 22, Section, Key);
        LatLonToUtm(Origin, OriginGeo, Ellipsoid);
        Origin.Height = 0;
    }
}

void TSeabed::LoadGrid()
{
    // Reset first, so a failed load leaves an empty grid rather than the previous one.
    Grid = TD3DENZRec();
    TD3DDTMInput input;
    if (!input.LoadGridOnly(RmFiles::Resolve(QString(), GridFile), Grid))
        throw EReadModelError(QStringLiteral("Invalid .enz file. Could not read file %1").arg(GridFile));
}

void TSeabed::ReadIni(const TIniFile& Ini, const QString& Section, const QString& Key)
{
    TModelComponent::ReadIni(Ini, Section, Key);
    LoadGrid();
    // A hidden seabed is traversed only for picks, and its wireframe setting is not applied.
    if (!Shown)
        Frame->SetTraversalOptions(RmTraverse::Pick);
    else if (Wireframe && Visual)
        Visual->SetWireframe(true);
}
