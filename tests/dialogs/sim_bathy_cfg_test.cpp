// The simulated bathy head's configuration is what the node configuration dialog stores: read
// into the dialog's codec and stored again it comes back byte for byte, with the calibration the
// head counts with.

#include "core/head_records.h"
#include "links/dialogs/bathy_cfg.h"
#include "sim/sim_head.h"

#include <gtest/gtest.h>

namespace SimBathyCfgTest {

template <class Codec> void simBathyRoundTrip(int imageType)
{
    SCOPED_TRACE(imageType);
    TSimHead h(40);
    ASSERT_TRUE(h.SetBathy(imageType));
    const TUserCfg sim = h.UserCfg();

    Codec codec;
    codec.Load(sim);
    TUserCfg stored = sim;
    codec.Store(stored);
    for (size_t i = 46; i < 250; ++i)
        EXPECT_EQ(stored.Bytes[i], sim.Bytes[i]) << "byte " << i;

    const TSimBathyCal cal = h.BathyCal();
    EXPECT_EQ(codec.DqSerNo, cal.DqSerNo);
    EXPECT_EQ(codec.CtSerNo, cal.CtSerNo);
    for (size_t i = 0; i < cal.Dq.size(); ++i)
        EXPECT_EQ(codec.Dq[i], cal.Dq[i]) << BathyCfg::DqNames[i];
    for (size_t i = 0; i < cal.Ct.size(); ++i)
        EXPECT_EQ(codec.Ct[i], cal.Ct[i]) << BathyCfg::CtNames[i];
}

TEST(SimBathyHeadCfg, ConfigurationIsWhatTheDialogStores)
{
    simBathyRoundTrip<TBathyV3Cfg>(2);
    simBathyRoundTrip<TBathyV4Cfg>(4);
}

} // namespace SimBathyCfgTest
