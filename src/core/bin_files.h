#pragma once

// Where a head's firmware files are: the names live in the settings under "System" (generic
// heads under "System\Generic\<subtype name>"), the folder in "BinFilePath", by default
// "BinFiles/" in the program's data folder.

#include "core/con_defs.h"

#include <QString>

class TRegistryCtrl;
struct TUserCfg;

namespace BinFiles {

inline const QString SystemKey = QStringLiteral("System");
inline const QString GenericKey = QStringLiteral("System\\Generic");
inline const QString BinPathValue = QStringLiteral("BinFilePath");

// The firmware kind of a head, the "System" value that names its program file and the image
// kind of that file (0 and empty when the head has none, or for a generic head, whose file
// is under its subtype's key).
struct TFirmwareKind {
    int Kind = 0;
    QString ValueName;
    int ImageKind = 0;
};
TFirmwareKind FirmwareKindOf(int HeadType, TNodes Node, uint8_t CfgByte76);
// Firmware kinds whose node number or board type changes without reprogramming.
bool IsDirectChangeKind(int Kind);

QString DefaultBinPath();   // "BinFiles/" in the data folder, with a trailing separator
// "BinFilePath" (with a trailing separator), or the default when empty or no store.
QString BinPath(TRegistryCtrl* Reg);

// The name of a generic subtype from "System\Generic" (empty when none is set).
QString GenericSubtypeName(TRegistryCtrl* Reg, int Subtype);
// A value under "System\Generic\<subtype name>"; empty without a name.
QString GenericValue(TRegistryCtrl* Reg, int Subtype, const QString& Name);

// File names as stored (not joined to the folder); empty when none.
QString ProgramFileName(TRegistryCtrl* Reg, int HeadType, TNodes Node, const TUserCfg& Cfg);
QString FpgaFileName(TRegistryCtrl* Reg, int HeadType, int Subtype);
QString DaughterFpgaFileName(TRegistryCtrl* Reg, int HeadType, int Subtype);

// "Sonar", "Generic" ... ; for a generic head its subtype name, or "GBT(<n>)".
QString TypeName(TRegistryCtrl* Reg, int HeadType, int Subtype);

} // namespace BinFiles
