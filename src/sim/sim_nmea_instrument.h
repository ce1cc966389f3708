#pragma once

// A simulated text instrument (a GPS receiver, or an aux sensor that speaks the same way): it
// writes NMEA sentences with their checksums and keeps everything it is sent. No transport of
// its own; a test writes its sentences to whatever carries them.

#include <QByteArray>
#include <QByteArrayView>

class TSimNmeaInstrument
{
public:
    // "$" body "*hh" CR LF, hh the XOR of the body's bytes in upper-case hex.
    static QByteArray Sentence(QByteArrayView body);

    // The next fix: a GGA sentence whose time and position move on with every call.
    QByteArray NextSentence();

    void receive(QByteArrayView bytes) { received.append(bytes); }
    const QByteArray& Received() const { return received; }

private:
    int count = 0;
    QByteArray received;
};
