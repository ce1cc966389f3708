#pragma once

// Node numbers, message types, priorities and application classes shared by every node object.

#include <QObject>
#include <cstdint>

using TNodes = uint8_t;
using TPriority = uint8_t;
using TRemoteConnectTypes = uint8_t;   // 0..7, handed to the remote attach client

namespace ConDefs {
Q_NAMESPACE

enum TConMsgType : uint8_t {
    mtNull, mtVersionData, mtHeadData, mtSpectData, mtAlive, mtPrgAck, mtBBUserData, mtTestData,
    mtAuxData, mtAdcData, mtAdcReq, mtVuskData, mtVuskReq, mtLanStatus, mtSetTime, mtTimeout,
    mtReBoot, mtPerformanceData, mtHeadDataV4, mtHeadCommand, mtEraseSector, mtProgBlock,
    mtCopyBootBlk, mtSendVersion, mtSendBBUser, mtSendData, mtSendPerformanceData, mtDopplerData,
    mtDopplerParams, mtAttitudeData, mtAttitudeParams, mtBathyParams, mtBathyData, mtTavixData,
    mtTavixParams, mtStreamData, mtGenericData, mtGUID_Data, mtIPAQControlParams, mtIPAQControlData,
    mtFpgaTest, mtFpgaErase, mtFpgaProgram, mtBathyInfo, mtBathyProfile, mtSendBathyProfileReq,
    mtSendBathyProfile, mtSendFpgaFlashStatus, mtFpgaTestData, mtFpgaFlashStatusData,
    mtSendTransponderStatus, mtTransponderStatusData, mtQuorNavData, mtQuorNavParams,
    mtTransponderTxControl, mtTransponderCfg, mtSendFpgaVersion, mtFpgaVersion, mtScanHeader,
    mtScanData, mtGlobal, mtFpgaDoCalibrate, mtSendFpgaCalibrationData, mtFpgaCalibrationData,
    mtZeroFpgaCalibration, mtZorvelParams, mtStopAlives, mtResponderPing, mtVideoControlCommand,
    mtVideoControlData, mtResetToDefaults, mtChangeVersionData, mtFpgaProgramUserCode,
    mtHalvexMDT_Cmd, mtHalvexMDT_Data, mtDromo_Cmd, mtDromo_Data, mtQuorNavRuvelHsData,
    mtMiniModem_Cmd, mtMiniModem_Data, mtMiniAtt_Cmd, mtMiniAtt_Data, mtQuorRuvelCmd,
    mtSetDateTime, mtGetDateTime, mtDateTime, mtVideoFrameIdx
};
Q_ENUM_NS(TConMsgType)

enum TAppClasses : uint8_t {
    atNull, atSonar, atProfiler, atBathy, atSpectrum, atSetup, atAppSetup, atTestSonar, atSidescan,
    atDoppler, atVideo3DSim, atTavix, atAttitude, atComms, atQelm, atGeneric, atStream, atGlobals,
    atSBProfiler, atBlankDock, atDASBProfiler, atVusk, atTransponder, atAcoZoomDock, atMultiHead,
    atAltimeter, atQuorNav, atZorvel, atVideoRay, atEchosounder, atPintrel, atAcoModG, atMiniModem,
    atMiniAttSen, atPellixNav, atVideo
};
Q_ENUM_NS(TAppClasses)

enum TLanStatus : uint8_t {
    LanOffLine, LanOk, LanSingle, LanBad, LanDead, LanNotCon, LanUnknown, LanRecon, LanTmo, LanNID,
    LanExcNAK, LanPOR, LanTA
};
Q_ENUM_NS(TLanStatus)

} // namespace ConDefs

using ConDefs::TConMsgType;
using ConDefs::TAppClasses;
using ConDefs::TLanStatus;
using enum ConDefs::TConMsgType;
using enum ConDefs::TAppClasses;
using enum ConDefs::TLanStatus;

constexpr int ConMsgTypeCount = int(mtVideoFrameIdx) + 1;
constexpr int AppClassCount = int(atVideo) + 1;

// Fixed node numbers.
constexpr TNodes NodeAll = 0;          // Send to 0: every list 1..255
constexpr TNodes NodeConsole = 255;    // the console side; the links listen here
constexpr TNodes NodeGlobals = 244;
constexpr TNodes NodeQelm = 253;
constexpr TNodes NodeGps = 245;
constexpr TNodes NodeCompass = 246;
constexpr TNodes NodePipeTracker = 247;
constexpr TNodes NodeAux = 248;
constexpr TNodes NodeBarometer = 229;
constexpr TNodes NodeGenericDefault = 230;

// Range unit names, indexed by the top two bits of a range word.
extern const char* const RangeUnitNames[4];
