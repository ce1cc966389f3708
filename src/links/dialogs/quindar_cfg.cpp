/*
 * Copies the one channel record both ways between Channel and the block's 42 bytes starting at
 * byte 47.
 */
#include "links/dialogs/quindar_cfg.h"

void TQuindarCfg::Load(const TUserCfg& Cfg)
{
    Channel = TChannelRecord::Load(Cfg.Bytes.data() + ChannelAt, ChannelCount);
}

void TQuindarCfg::Store(TUserCfg& Cfg) const
{
    Channel.Store(Cfg.Bytes.data() + ChannelAt, false, ChannelCount);
}
