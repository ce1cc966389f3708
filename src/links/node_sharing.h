#pragma once

// Consoles sharing nodes over TCP: the control packets of the sharing port, the kinds of
// server-side object a client may ask for, and the hook-up of the main exchange to the links.
//
// Control packet ("#"): [u16 length][node][command] then, for the fixed-size commands, bytes
// 4..22 (23 bytes in all), or for the text commands the text from byte 4.

#include "core/con_defs.h"
#include "core/registry_ctrl.h"

#include <QPointer>
#include <QString>

#include <cstdint>

class QByteArray;

class TSocketPacketProcessor;

enum TConControlCommand : uint8_t {
    AttachToNode = 1,
    QueryNode = 2,
    AttachAck = 3,
    MasterState = 4,
    SetPriority = 5,
    Detach = 7,
    GetPropertyNames = 8,
    GetPropertyInfo = 9,
    SetProperty = 10,
    PropertyNames = 11,
    PropertyInfo = 12,
};

namespace ControlOffset {
constexpr int Node = 2, Command = 3, Value = 4, Class = 5, Kind = 6, Key = 7;
}
constexpr int ControlKeySize = 16;

// The server-side object an attach asks for (byte 6 of the attach).
enum TRemoteConnectKind : TRemoteConnectTypes {
    rctBasic, rctHead, rctSonarGhost, rctSidescanGhost, rctStream, rctLog, rctQelm, rctQuorNav
};

constexpr int ControlMinSize = 4;     // up to the command byte
constexpr int ControlValueSize = 5;   // up to byte 4
constexpr int ControlFixedSize = 23;

// A control packet shorter than what its command reads (Need bytes) closes the connection,
// with the reason logged; returns False then.
bool ControlHolds(TSocketPacketProcessor* Processor, const QByteArray& Packet, int Need);

struct TNodeSharingOptions
{
    quint16 ServerPort = 4000;   // where this console serves its nodes
    quint16 RemotePort = 4000;   // where remote node objects connect to
    // Settings whose "System" key names the hosts besides loopback that may attach
    // ("ShareAllowedPeers"); none: loopback only.
    QPointer<TRegistryCtrl> Settings;
};

// Hands the main exchange its remote exchanges and its port-4000 server. The data module and
// tests call it once before activating an exchange; it may be called again to change options.
void InstallNodeSharing(const TNodeSharingOptions& Options = {});
const TNodeSharingOptions& NodeSharingOptions();
