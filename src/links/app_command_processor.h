#pragma once

// The dispatcher of the application command port: one row per op (1..91) saying what its
// payload is, whether the console answers it (get, with the op of the answer), takes it (set,
// action) or only sends it (notify), and which event it raises. Ops 0 and 92..255 only raise
// OnCommand, as every op does after its own event.

#include "links/app_command_records.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class TAppCommsServerSocket;
class TSocketPacketProcessor;

enum class TAppCmdRole : uint8_t { Notify, Get, Set, Action };

namespace AppCmdFlag {
// Runs after the read handler, in order: the handler may close the console or change
// everything the connection depends on.
constexpr uint8_t Deferred = 1;
// The string names a file: refused when empty, longer than MaxFileNameBytes or holding
// control characters.
constexpr uint8_t FileName = 2;
} // namespace AppCmdFlag

struct TAppCmdRow
{
    uint8_t Op;
    TAppCmdShape Shape;
    TAppCmdRole Role;
    uint8_t ReplyOp;   // gets: the op of the answer
    uint8_t Flags;
    // Raises the op's event with the decoded payload; a get returns its answer (the event's, or
    // the default when none is assigned).
    TAppCmdValue (*Run)(TAppCommsServerSocket& Server, const TAppCmdValue& In);
};

constexpr int AppCommandCount = 91;
constexpr int MaxFileNameBytes = 4096;

const TAppCmdRow* AppCommandRow(uint8_t Op);   // null for ops without a row

class TAppCommandProcessor
{
public:
    explicit TAppCommandProcessor(TAppCommsServerSocket& Server) : server(Server) {}

    // One packet from a connection. A payload shorter than its op's shape closes that
    // connection; refused names and non-numbers are traced and change nothing.
    void Execute(TSocketPacketProcessor* Processor, const QByteArray& Packet);

    // Empty text when Name may be used as a file name, else why not.
    static QString FileNameProblem(const QString& Name);

private:
    TAppCommsServerSocket& server;
};
