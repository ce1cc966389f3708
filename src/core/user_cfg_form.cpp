#include "core/user_cfg_form.h"

namespace {
TCfgFormProvider* provider = nullptr;

QString genericFormClass(int Subtype, int FirmwareVersion)
{
    switch (Subtype) {
    case 1: case 2: case 3: case 5: case 6: case 15: case 25: case 30:
        return QStringLiteral("TfrmDigSonV4CfgSetup");
    case 4: case 11: case 14: case 24:
        return QStringLiteral("TfrmMultiHeadCfgSetup");
    case 7: case 8:
        return QStringLiteral("TfrmDopplerCfgSetup");
    case 10: case 16: case 26:
        return QStringLiteral("TfrmDigEchosounderV4CfgSetup");
    case 12:
        return QStringLiteral("TfrmDigQuindarV4CfgSetup");
    case 13: case 19: case 27:
        return QStringLiteral("TfrmMorvelV4CfgSetup");
    case 17: case 18:
        return QStringLiteral("TfrmGenTransponderV4CfgSetup");
    case 20:
        return QStringLiteral("TfrmHalvexMDTCfgSetup");
    case 21:
        return QStringLiteral("TfrmDromoCfgSetup");
    case 22:
        return FirmwareVersion < 20 ? QStringLiteral("TfrmQuor100ModemCfgSetup") : QStringLiteral("TfrmMiniModemV2CfgSetup");
    case 23:
        return QStringLiteral("TfrmAttSensCfgSetup");
    case 28: case 29:
        return QStringLiteral("TfrmMiniModemV2CfgSetup");
    default:
        return {};
    }
}
} // namespace

TCfgFormProvider* CfgFormProvider()
{
    return provider;
}

void InstallCfgFormProvider(TCfgFormProvider* Provider)
{
    provider = Provider;
}

QString CfgFormClassName(int HeadType, int Subtype, int FirmwareVersion)
{
    switch (HeadType) {
    case 0: case 6: return QStringLiteral("TfrmQelmCfgSetup");
    case 1: return QStringLiteral("TfrmSonarCfgSetup");
    case 2: return QStringLiteral("TfrmBathyV3CfgSetup");
    case 4: return QStringLiteral("TfrmBathyV4CfgSetup");
    case 5: return QStringLiteral("TfrmAttitudeCfgSetup");
    case 8: return QStringLiteral("TfrmTavixCfgSetup");
    case 10: case 11: return QStringLiteral("TfrmTransponderV4CfgSetup");
    case 15: return genericFormClass(Subtype, FirmwareVersion);
    default: return {};
    }
}
