/*
 * Implements the head takeover: SetActive registers the controller on lists 1..240 and moves it to
 * its start node, with a reboot on each SetNode. Write and HandleAlive keep other heads out of the
 * selected head's protocol. SendParams marks the command pending and SendPending sends a copy of
 * it; at node 0 nothing is sent or requested.
 */
#include "instruments/service/con_service_head.h"

#include "core/con_exchange.h"

TConServiceHead::TConServiceHead(QObject* owner) : TConHead(owner)
{
    // Only the header and type are set here; each descendant sets the length and the fields.
    InitMsgHeader(cmd, ConMsgHeaderSize);
    SetMsgType(cmd, mtHeadCommand);
    SetAutoSend(true);
}

TConServiceHead::~TConServiceHead()
{
    SetActive(false);
}

void TConServiceHead::SetActive(bool Value)
{
    // With no connection, nothing changes, not even Ready or Priority.
    TBasicConExchange* ex = Connection();
    if (!ex)
        return;
    Ready = true;
    Priority = 255;
    // Deactivating, or activating while already active, needs no list registration.
    if (!Value || Active()) {
        TConHead::SetActive(Value);
        return;
    }
    SetNode(0);
    TConHead::SetActive(true);
    // If the base activation failed, no list is joined and the node stays 0.
    if (!Active())
        return;
    // First on every head's list: it hears them all and alone may send to them.
    for (int nd = FirstHeadList; nd <= LastHeadList; ++nd)
        ex->Add(this, TNodes(nd));
    SetNode(StartNode());
}

void TConServiceHead::SetNode(TNodes Value)
{
    TConHead::SetNode(Value);
    Reboot();
}

void TConServiceHead::Write(const TConMsgView& Msg)
{
    const uint8_t type = Msg.MsgType();
    if (Unwanted(type)) {
        // Not joined: one reboot for the message, on its first part.
        const uint8_t seq = Msg.Seq();
        if (seq != SeqAbort && (seq & ~SeqLastBit) == 0)
            RebootSender(Msg.Tx());
        // Only the node layer gets it; TConHead::Write is skipped, so the head protocol never sees
        // it.
        TConNode::Write(Msg);
        return;
    }
    // Another head's records are not the selected head's.
    if (Msg.Tx() != Node() && (type == mtVersionData || type == mtBBUserData)) {
        TConNode::Write(Msg);
        return;
    }
    TConHead::Write(Msg);
}

void TConServiceHead::HandleAlive(const TConMsgView& Msg, const TAliveRec& Alive)
{
    if (Msg.Tx() == Node())
        TConHead::HandleAlive(Msg, Alive);
    else
        OtherAlive(Msg, Alive);
}

void TConServiceHead::OtherAlive(const TConMsgView& Msg, const TAliveRec& Alive)
{
    if (OnAlive)
        OnAlive(this, Msg.Tx(), Alive);
}

void TConServiceHead::RebootSender(TNodes nd)
{
    if (nd < FirstHeadList || nd > LastHeadList) {
        DebugOut("Unwanted data from %d: no head to reboot", int(nd));
        return;
    }
    DebugOut("Unwanted data from %d: reboot", int(nd));
    RebootNode(nd);
}

void TConServiceHead::SendParams()
{
    // Pending is set only for a chosen head that can send; the base SendParams still runs in every
    // case.
    if (AutoSend() && Active() && Node() != 0 && CanSend()) {
        cmd.setRx(Node());
        cmd.setNode(Node());
        pending = true;
    }
    TConHead::SendParams();
}

void TConServiceHead::SendPending()
{
    if (Node() == 0)
        return;
    TConHead::SendPending();
    // Runs after the base's own pending sends; a command that cannot go yet stays pending for a
    // later call.
    if (!pending || !CanSend())
        return;
    pending = false;
    DebugOut("Send command to %d", int(Node()));
    // A copy: a receiver may change the command from inside its Write.
    const TConMsg out = TConMsg::copyOf(cmd.view());
    SendToHead(out.view());
    SendToPeers(out.view());
}

void TConServiceHead::RequestData()
{
    if (Node() == 0)
        return;
    TConHead::RequestData();
}
