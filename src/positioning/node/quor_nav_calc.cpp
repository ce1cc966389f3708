/*
 * Fills the calculation's input record from a navigation message and, when asked, gives an unset
 * ping time the message's stamp.
 */
#include "positioning/node/quor_nav_calc.h"

#include "core/con_msg.h"

bool TQuorNavCalc::StoreNavMessage(const TConMsgView& Msg, bool UseMsgTime)
{
    if (!Msg.valid() || Msg.Length() < TUSBLNavRec::MsgSize)
        return false;
    InputRec = TUSBLNavRec::deserialize(Msg.data() + ConMsgHeaderSize, TUSBLNavRec::Size);
    if (UseMsgTime && InputRec.PingTime < 1.0)
        InputRec.PingTime = Msg.Time();
    return true;
}
