#pragma once

// The protocol of older heads, as pure functions: command blocks and their "*" lines, the
// records the link keeps from the console's messages, and the node messages that replies
// become. Every reader is bounded by what the message or reply holds: bytes a record needs
// beyond that read as zero.
//
// Command block: u16 length (counting itself), 0x01, head address, 0x01, code, parameters.
// Line: "*", the block as upper-case hex pairs, LF.
// Reply record (cut with sync "%"): u16 N, a byte, head address, a byte, reply type, data.

#include "core/con_msg.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace V3 {

constexpr int MaxReply = 1633;      // longer replies are refused
constexpr int ReplyHeadSize = 6;

// Reply types.
enum : uint8_t { rtData = 1, rtVersion = 3, rtBusy = 4, rtAck = 5, rtNak = 6, rtBBUser = 8, rtAux = 10 };
// Command codes the link itself uses.
enum : uint8_t { cmPoll = 0, cmParams = 1, cmVersion = 2, cmReBoot = 3, cmBBUser = 4, cmGetData = 10,
                 cmGain = 12, cmCode15 = 15, cmAux = 17, cmToV4 = 32 };

constexpr int ParamsRecordSize = 120;   // sub-command byte, 115 block bytes, two words
constexpr int ParamsCommandSize = 52;   // code 1 and 51 parameter bytes
constexpr int GainBlockSize = 9;        // code 12 and 8 bytes
constexpr int AuxBlockSize = 105;       // code 17, then the message from its u16 text length on
constexpr int AuxTextMax = AuxBlockSize - 3;   // text bytes the block holds

QByteArray CommandBlock(uint8_t addr, uint8_t code);
QByteArray GetDataBlock(uint8_t addr, uint32_t value);
QByteArray HeadCommandBlock(uint8_t addr, QByteArrayView bytes);   // bytes begin with the code
QByteArray CommandLine(QByteArrayView block);                      // "*" hex LF

// What the link keeps from the console's head commands (sub-command at byte 15).
QByteArray ParamsRecord(const TConMsgView& m);        // sub-commands 1 and 29, stored as 1
QByteArray GainBlock(const TConMsgView& m);           // sub-command 12
// Sub-command 30 (the channel block bytes 51..66 from byte 16) against the stored record.
QByteArray GainFromChannelBlock(const TConMsgView& m, QByteArrayView params);
QByteArray AuxBlock(const TConMsgView& m);            // an mtAuxData message
// Bytes of the aux command: code, length and the text, as long as its length word says and the
// message holds; over AuxBlockSize for a text the block cannot hold (the caller refuses it).
int AuxCommandSize(const TConMsgView& m);

struct Reply
{
    uint8_t Addr = 0;
    uint8_t Type = 0;
    QByteArrayView Data;
};
// False for a record too short to be a reply or longer than MaxReply.
bool ParseReply(QByteArrayView record, Reply& out);

// The node message a data-carrying reply (types 1, 3, 8, 10) becomes, time 0; Length 0 for the
// others. txf and slope fill a board-user block that holds no transducer settings.
TConMsg ReplyMessage(const Reply& r, int txf, int slope);
// The alive the link posts for the head: payload zero but byte 7, the alive flags.
TConMsg AliveMessage(uint8_t addr, uint8_t flags);
// A board-user payload whose word at 88 is 0 gets txf in the words at 88..94, slope in those at
// 96 and 98, and zeros in bytes 82..87 and 100..177.
void PatchBoardUser(uint8_t* payload, int txf, int slope);

} // namespace V3
