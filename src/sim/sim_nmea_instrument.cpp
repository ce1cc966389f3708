#include "sim/sim_nmea_instrument.h"

#include <QString>

QByteArray TSimNmeaInstrument::Sentence(QByteArrayView body)
{
    uint8_t sum = 0;
    for (char c : body)
        sum ^= uint8_t(c);
    static const char hex[] = "0123456789ABCDEF";
    QByteArray s;
    s.reserve(body.size() + 6);
    s.append('$').append(body).append('*').append(hex[sum >> 4]).append(hex[sum & 15]).append("\r\n");
    return s;
}

QByteArray TSimNmeaInstrument::NextSentence()
{
    const int n = count++;
    const int seconds = 43200 + n;
    const QByteArray body =
        QString::asprintf("GPGGA,%02d%02d%02d.00,5730.%04d,N,00205.%04d,W,1,08,0.9,12.%d,M,48.0,M,,",
                          seconds / 3600, seconds / 60 % 60, seconds % 60, 1000 + n % 9000, 2000 + n % 8000, n % 10)
            .toLatin1();
    return Sentence(body);
}
