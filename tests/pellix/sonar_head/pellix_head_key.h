#pragma once

// The sonar head's key as the tests write it: the node, a priority that makes the head the
// master, and the ranges, steps and bins of the shipped sonar.

#include "core/con_defs.h"
#include "core/registry_ctrl.h"
#include "pellix/sonar_head/pellix_sonar_head.h"

#include <QString>

namespace PellixTest {

inline void WriteHeadKey(TRegistryCtrl& Reg, TNodes Node)
{
    const QString key = Pellix::SonarHeadKey;
    Reg.WriteInteger(key, QStringLiteral("Node"), Node);
    Reg.WriteInteger(key, QStringLiteral("Priority"), 128);
    Reg.WriteString(key, QStringLiteral("RangesDM"), QStringLiteral("50,100,200,300,1000,3000"));
    Reg.WriteString(key, QStringLiteral("Steps"), QStringLiteral("32,16,8,4"));
    Reg.WriteString(key, QStringLiteral("BinsPerMetre"), QStringLiteral("10,20,40,80"));
    Reg.WriteInteger(key, QStringLiteral("MaxBins"), 800);
}

} // namespace PellixTest
