/*
 * Turns a head's type, node and configuration into the registry value names of its firmware files,
 * then reads those file names and the bin folder from the registry. Types other than the generic
 * one map to fixed value names under SystemKey. The generic type names its subtypes under
 * GenericKey, and each subtype's files sit in a key of that name below it. Without a registry
 * every lookup gives an empty string, and the bin folder falls back to the data folder's BinFiles.
 */
#include "core/bin_files.h"

#include "core/data_folder.h"
#include "core/head_records.h"
#include "core/registry_ctrl.h"

#include <array>

namespace BinFiles {

namespace {
// The head type whose files and name come from registry subtypes rather than fixed names.
constexpr int GenericType = 15;

// Folder names end in '/', so callers can append a file name.
QString withSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString subtypeKey(const QString& name)
{
    return GenericKey + QLatin1Char('\\') + name;
}
} // namespace

TFirmwareKind FirmwareKindOf(int HeadType, TNodes Node, uint8_t CfgByte76)
{
    // Type 0 depends on the node and type 1 on configuration byte 76. Other nodes of type 0 and
    // any unlisted type give the default kind, whose empty value name makes ProgramFileName return
    // an empty string.
    switch (HeadType) {
    case 0:
        if (Node == 255)
            return {7, QStringLiteral("BinUserV3Qelm"), 2};
        if (Node == 254 || Node == 249)
            return {5, QStringLiteral("BinUserKelvo"), 2};
        return {};
    case 1:
        if (CfgByte76 == 8)
            return {3, QStringLiteral("BinUserOEMSon"), 3};
        return {1, QStringLiteral("BinUserHead"), 2};
    case 2:
    case 4:
        return {15, QStringLiteral("BinUserBathy"), 2};
    case 5:
        return {9, QStringLiteral("BinUserAttitude"), 2};
    case 6:
        return {4, QStringLiteral("BinUserJBox"), 2};
    case 8:
        return {11, QStringLiteral("BinUserTavix"), 2};
    case 10:
        return {16, QStringLiteral("BinUserXPonder"), 3};
    case 11:
        return {17, QStringLiteral("BinUserXPonderRevC"), 3};
    case GenericType:
        return {13, QString(), 3};
    default:
        return {};
    }
}

bool IsDirectChangeKind(int Kind)
{
    // These are the kinds FirmwareKindOf gives a third value of 3: type 1 with byte 76 of 8, types
    // 10 and 11, and the generic type.
    return Kind == 3 || Kind == 13 || Kind == 16 || Kind == 17;
}

QString DefaultBinPath()
{
    return withSeparator(DataFolder::Resolve(QStringLiteral("BinFiles")));
}

QString BinPath(TRegistryCtrl* Reg)
{
    // An empty or absent registry value falls back to the default folder.
    const QString folder = Reg ? Reg->ReadString(SystemKey, BinPathValue, QString()) : QString();
    return folder.isEmpty() ? DefaultBinPath() : withSeparator(folder);
}

QString GenericSubtypeName(TRegistryCtrl* Reg, int Subtype)
{
    return Reg ? Reg->ReadString(GenericKey, QString::number(Subtype), QString()) : QString();
}

QString GenericValue(TRegistryCtrl* Reg, int Subtype, const QString& Name)
{
    // Two lookups: GenericKey's value named by the subtype number gives the subtype's name, and
    // that name's key below GenericKey holds Name. A non-empty name could only be read through
    // Reg, so Reg is not null for the second lookup.
    const QString subtype = GenericSubtypeName(Reg, Subtype);
    return subtype.isEmpty() ? QString() : Reg->ReadString(subtypeKey(subtype), Name, QString());
}

QString ProgramFileName(TRegistryCtrl* Reg, int HeadType, TNodes Node, const TUserCfg& Cfg)
{
    if (!Reg)
        return {};
    // The generic type takes its subtype from the configuration, not from the node.
    if (HeadType == GenericType)
        return GenericValue(Reg, Cfg.GenericSubtype(), QStringLiteral("BinFile"));
    const TFirmwareKind k = FirmwareKindOf(HeadType, Node, Cfg.Bytes[76]);
    return k.ValueName.isEmpty() ? QString() : Reg->ReadString(SystemKey, k.ValueName, QString());
}

QString FpgaFileName(TRegistryCtrl* Reg, int HeadType, int Subtype)
{
    if (!Reg)
        return {};
    // Only the generic type and types 10 and 11 have an FPGA file.
    switch (HeadType) {
    case GenericType:
        return GenericValue(Reg, Subtype, QStringLiteral("FpgaFile"));
    case 10:
        return Reg->ReadString(SystemKey, QStringLiteral("BinFpgaXPonder"), QString());
    case 11:
        return Reg->ReadString(SystemKey, QStringLiteral("BinFpgaXPonderRevC"), QString());
    default:
        return {};
    }
}

QString DaughterFpgaFileName(TRegistryCtrl* Reg, int HeadType, int Subtype)
{
    return HeadType == GenericType && Reg ? GenericValue(Reg, Subtype, QStringLiteral("DaughterFpgaFile")) : QString();
}

QString TypeName(TRegistryCtrl* Reg, int HeadType, int Subtype)
{
    // Indexed by head type 0 to 14. Empty entries give an empty name, as do types outside the
    // table.
    static const std::array<const char*, 15> names = {
        "Qelm", "Sonar", "Bathy", "MiniEcho", "V4Bathy", "Attitude", "SplitHead", "",
        "Tavix", "IPAQControl", "Transponder", "TransponderRevC", "", "", ""};
    if (HeadType == GenericType) {
        const QString name = GenericSubtypeName(Reg, Subtype);
        // An unnamed subtype 5 shows as "GBT(5)".
        return name.isEmpty() ? QStringLiteral("GBT(%1)").arg(Subtype) : name;
    }
    return HeadType >= 0 && HeadType < int(names.size()) ? QString::fromLatin1(names[size_t(HeadType)]) : QString();
}

} // namespace BinFiles
