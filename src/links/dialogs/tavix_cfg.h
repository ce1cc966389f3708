#pragma once

// The Tavix pod's block (head type 8): sensor scaling and voltage references, nineteen float64
// values one after another from byte 46. Nothing else in the block is touched.

#include "core/head_records.h"

#include <array>

struct TTavixCfg {
    static constexpr int First = 46;
    static constexpr int Count = 19;
    static constexpr int Last = First + 8 * Count - 1;   // 197

    // One value: where it sits, the edit that shows it, its range and the decimals shown
    // (-1: as many as the value needs, so an untouched value is stored back unchanged).
    struct TField {
        int At;
        const char* Control;
        const char* Caption;
        double Lo, Hi;
        int Decimals;
    };
    static const std::array<TField, Count> Fields;

    std::array<double, Count> Values{};

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;

    // Where a shown value sits: its range's nearest bound, and the lower bound for NaN.
    static double Bounded(const TField& Field, double Value);
};
