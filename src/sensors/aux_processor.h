#pragma once

// Text lines that sonar heads and the aux device pass from their instruments: altimeters,
// depth and pressure sensors, a turns counter, RMC course, and the CTD probe or sonde lines
// that go on to the CTD processor.

#include "core/con_msg.h"
#include "core/date_time.h"
#include "sensors/aux_ctd_processor.h"
#include "sensors/sensor_records.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// The text of an aux payload (u16 count, then the characters). False when the count runs past
// the bytes held.
bool ReadAuxPayload(std::span<const uint8_t> Payload, QString& Text);
// The same for an mtAuxData message.
bool ReadAuxText(const TConMsgView& Msg, QString& Text);

// The read-out a pane shows for an aux record: of the altitude ("12.345m"), the depth from the
// pressure ("3.21m") and the heading ("123.4°"), the last the record carries; empty when it
// carries none. PressureToDepth turns psi into metres; without it the pressure shows nothing.
QString AuxReadout(const TAuxDataRec& Rec, const std::function<double(double Psi)>& PressureToDepth);

class TAuxProcessor
{
public:
    TAuxProcessor() = default;

    // Keeps the time stamp and parses the payload's text; False when its count runs past the
    // payload (the line is dropped).
    bool ProcessAux(std::span<const uint8_t> Payload, TDateTime TimeStamp);
    // A line with a character outside the accepted set, or an NMEA sentence whose checksum is
    // there and wrong, is refused whole: False, nothing changes. An empty field brings no value:
    // its flag stays clear and the value keeps its last number.
    bool ParseSentence(const QString& S);
    bool ParseSentence(const uint8_t* Data, size_t Len);   // raw line bytes (a NUL ends the line)
    bool HasData() const;

    TAuxCTDProcessor& CTD() { return ctd; }
    const TAuxCTDProcessor& CTD() const { return ctd; }
    TDateTime TimeStamp() const { return timeStamp; }

    TAuxDataRec Rec;

private:
    void singleField(const QString& S, const QString& F);
    void ctdProbeLine(const QString& S, const QStringList& F);
    void sondeLine(const QStringList& F);

    TAuxCTDProcessor ctd;
    TDateTime timeStamp = 0;
};
