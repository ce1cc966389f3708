/*
 * Checks that the instruments logging category has its expected name, with debug messages off and
 * info messages on.
 */
#include "instruments/common/instruments_log.h"

#include <gtest/gtest.h>

TEST(InstrumentsLog, DebugIsOffByDefault)
{
    EXPECT_STREQ(lcInstruments().categoryName(), "velkor.instruments");
    EXPECT_FALSE(lcInstruments().isDebugEnabled());
    EXPECT_TRUE(lcInstruments().isInfoEnabled());
}
