#pragma once

// A simulated head on the older protocol: the TSimHead model behind the older command set, with
// no transport of its own. Command blocks go in through receive() (as decoded from a "*" line);
// reply records (u16 N, 0x01, address, 0x01, type, data) collect in an output queue.
//
// Commands: 0 poll (answered with a nak), 1 parameters, 3 reboot, 12 gain, 15 and 32 (acked;
// 32 also marks the head as switched to frames), 2 version, 4 board-user, 10 get-data (one
// head-data line), 17 aux (answered with the aux text). Faults on demand: the next command
// answered busy, or not at all.

#include "sim/sim_head.h"

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <vector>

class TSimV3Head
{
public:
    enum ReplyType : uint8_t { Data = 1, Version = 3, Busy = 4, Ack = 5, Nak = 6, BBUser = 8, Aux = 10 };

    explicit TSimV3Head(TNodes node = 5);

    TSimHead& Head() { return head; }
    TNodes Node() const { return head.Node(); }

    void receive(QByteArrayView block);
    bool TakeReply(QByteArray& record);
    bool HasReply() const { return !out.empty(); }

    // Every command block received, oldest first, and the code of each.
    const std::vector<QByteArray>& Commands() const { return commands; }
    std::vector<uint8_t> Codes() const;
    bool SwitchedToFrames() const { return switched; }

    void BusyNext() { busyNext = true; }
    void SilentNext() { silentNext = true; }

private:
    void reply(uint8_t type, QByteArrayView data = {});
    // The head's answer to one request, as the payload of its message.
    QByteArray ask(uint8_t msgType, uint8_t expect, uint8_t arg = 0);

    TSimHead head;
    std::deque<QByteArray> out;
    std::vector<QByteArray> commands;
    bool busyNext = false;
    bool silentNext = false;
    bool switched = false;
};
