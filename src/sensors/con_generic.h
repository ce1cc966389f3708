#pragma once

// TConGeneric: the node object on the number of a serial instrument that the console does not
// drive as a head (GPS, compass, pipe tracker, aux device, barometer). It logs what arrives,
// hands each line to its owner, and can send raw data back to the device. An NMEA sentence whose
// checksum is there and wrong was damaged on the line: it is logged as it came, counted and not
// handed on.

#include "core/con_node.h"

#include <QString>

#include <cstdint>
#include <functional>

class TConGeneric : public TConNode
{
    Q_OBJECT
    Q_PROPERTY(int BadChecksums READ BadChecksums)

public:
    // mtGenericData: Len at 15, GenType at 17, the data from 19.
    static constexpr int LenAt = 15, GenTypeAt = 17, DataAt = 19;
    static constexpr int MaxDataLength = ConMsgMaxLength - DataAt;

    // Data is lent for the call only.
    using TGenericWriteEvent = std::function<void(TConGeneric* Sender, const uint8_t* Data, uint16_t Len, uint16_t GenType)>;
    using TAuxEvent = std::function<void(TConGeneric* Sender, const QString& Aux)>;

    explicit TConGeneric(QObject* owner = nullptr);
    ~TConGeneric() override;

    void SetActive(bool Value) override;
    // Logs every message, then raises OnAux for a non-empty aux text and OnGenericWrite for
    // generic data with a length; a line whose count runs past the message is dropped, and so is
    // a sentence with a wrong checksum.
    void Write(const TConMsgView& Msg) override;

    // Sends Len bytes as generic data to list 255, where the link serving this node number picks
    // them up. False without a connection or when the data would not fit one message.
    bool GenericWrite(const uint8_t* Data, uint16_t Len, uint16_t GenType);

    // Lines dropped for a wrong checksum since creation.
    int BadChecksums() const { return badChecksums; }

    TGenericWriteEvent OnGenericWrite;
    TAuxEvent OnAux;

private:
    bool damaged(const QString& Line);   // counts it when it is

    int badChecksums = 0;
};
