#pragma once

// Simulated heads at the device end of a pseudo-terminal.
//
// PtyHeadPeer: a TSimHead speaking "@" frames. Frames that arrive are cut, rebuilt and handed to
// the head; its answers (rx 255) go back as frames at once. Bytes between frames (the link's
// keep-alive spaces) are ignored. tick() is one alive period of the head. With paced set, a data
// request reaches the head one ping time later (from the event loop), as a head pings.
//
// PtyHubPeer: a TSimHead as the positioning hub behind two pseudo-terminals, as a hub is wired:
// control as "@" frames on one (a Qelm serial channel), its raw blocks as "!" frames on the
// other (the hub link). A block goes out as one frame: its parts joined in the order the hub put
// them out, up to its last part or an abort; the eight digits give the joined length, so a block
// whose parts a fault lost, cut or reordered has a length word that disagrees with its digits
// (a block whose last part came early goes out as two frames).
//
// PtyV3HeadPeer: a TSimV3Head speaking the older protocol: "*" command lines in, "%" replies out.
//
// All keep working across unplug()/replug() of their pairs.

#include "links/v4_frame.h"
#include "sim/sim_head.h"
#include "sim/sim_v3_head.h"
#include "support/pty_pair.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <vector>

namespace TestSupport {

class PtyHeadPeer
{
public:
    PtyHeadPeer(PtyPair& pair, TNodes node = 2);

    TSimHead head;
    std::vector<QByteArray> frames;   // every frame the head received, whole
    bool paced = false;
    // Each message the head puts out, whole, as it goes into its frame.
    std::function<void(const TConMsg& Msg)> onSend;
    void tick();                      // one alive, then whatever else is due
    void flush();                     // sends what the head has queued

private:
    PtyPair& pair;
    TV4FrameCutter cutter;
    QObject pending;   // owns the paced requests' timers
    bool flushing = false;
};

class PtyHubPeer
{
public:
    PtyHubPeer(PtyPair& control, PtyPair& data, TNodes node = SimUsbl::HubNode);

    TSimHead head;
    std::vector<QByteArray> frames;   // every "@" frame the hub received, whole
    int blocksSent = 0;
    void tick();                      // one alive, then whatever else is due
    void flush();                     // sends what the hub has queued

    // The "!" frame of a block.
    static QByteArray HubFrame(const QByteArray& block);

private:
    PtyPair& control;
    PtyPair& data;
    TV4FrameCutter cutter;
};

class PtyV3HeadPeer
{
public:
    PtyV3HeadPeer(PtyPair& pair, TNodes node = 5);

    TSimV3Head head;
    std::vector<QByteArray> lines;    // every "*" line received, with its LF
    int badLines = 0;                 // lines that were not whole hex blocks
    void flush();

private:
    PtyPair& pair;
    QByteArray pending;
};

} // namespace TestSupport
