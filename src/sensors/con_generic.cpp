/*
 * Implements the generic serial-instrument node. Write logs each message through the connection,
 * pulls out aux text or a generic data line, drops any line with a wrong NMEA checksum through
 * damaged, which counts it, and raises OnAux or OnGenericWrite. GenericWrite builds an
 * mtGenericData message holding length, type and data and sends it toward NodeConsole.
 */
#include "sensors/con_generic.h"

#include "core/con_exchange.h"
#include "core/head_records.h"
#include "core/text_fields.h"
#include "sensors/aux_processor.h"
#include "sensors/nmea_checksum.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcSensors, "velkor.sensors", QtInfoMsg)
}

TConGeneric::TConGeneric(QObject* owner) : TConNode(owner)
{
    SetNode(NodeGenericDefault);
    Priority = 128;
    ConClass = atGeneric;
}

TConGeneric::~TConGeneric()
{
    SetActive(false);
}

void TConGeneric::SetActive(bool Value)
{
    // Ready is set only on activation from inactive with a connection, and is false when the node
    // number is 0.
    if (Connection() && Value && !Active())
        Ready = Node() != 0;
    TConNode::SetActive(Value);
}

void TConGeneric::Write(const TConMsgView& Msg)
{
    if (TBasicConExchange* ex = Connection())
        ex->LogMsg(Msg);
    if (Msg.MsgType() == mtAuxData) {
        QString text;
        if (ReadAuxText(Msg, text) && !text.isEmpty() && !damaged(text) && OnAux)
            OnAux(this, text);
    } else if (Msg.MsgType() == mtGenericData) {
        const TGenericDataRec g = TGenericDataRec::decode(Msg);
        // A claimed length that differs from the bytes carried, e.g. 40 claimed but 32 held, drops
        // the line.
        if (g.Data.size() != g.DataLength)
            qCDebug(lcSensors, "Node %d: line of %d bytes in %d dropped", Node(), g.DataLength, int(g.Data.size()));
        else if (g.DataLength != 0 && !damaged(TextFields::FromBytes(g.Data.data(), g.Data.size())) && OnGenericWrite)
            OnGenericWrite(this, g.Data.data(), g.DataLength, g.Kind);
    }
    TConNode::Write(Msg);
}

bool TConGeneric::damaged(const QString& Line)
{
    if (!NmeaChecksumWrong(Line))
        return false;
    // The count only grows; nothing resets it.
    ++badChecksums;
    qCDebug(lcSensors, "Node %d: line with a wrong checksum dropped (%d so far)", Node(), badChecksums);
    return true;
}

bool TConGeneric::GenericWrite(const uint8_t* Data, uint16_t Len, uint16_t GenType)
{
    TBasicConExchange* ex = Connection();
    // Len is checked against MaxDataLength before DataAt + Len is narrowed to uint16_t; a zero Len
    // allows a null Data.
    if (!ex || Len > MaxDataLength || (Len && !Data))
        return false;
    TConMsg msg(uint16_t(DataAt + Len));
    InitMsgHeader(msg, uint16_t(DataAt + Len));
    msg.setTime(GetNow());
    SetMsgType(msg, mtGenericData);
    msg.setU16(LenAt, Len);
    msg.setU16(GenTypeAt, GenType);
    // With Len 0 only the header, length and type fields are sent.
    if (Len)
        msg.setBytes(DataAt, Data, Len);
    ex->Send(this, NodeConsole, false, msg);
    return true;
}
