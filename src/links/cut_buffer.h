#pragma once

// Received bytes that a cutter takes records from. Bytes are appended once per receive event and
// cut at a moving offset; the consumed front is dropped once per event (Compact), so cutting a
// burst of small records never moves the rest of it again and again.

#include <QByteArray>
#include <QByteArrayView>

class TCutBuffer
{
public:
    void Append(QByteArrayView bytes) { buf.append(bytes); }
    qsizetype Pending() const { return buf.size() - pos; }
    const char* Head() const { return buf.constData() + pos; }   // the first byte not cut yet
    void Skip(qsizetype n) { pos += n; }
    void SkipAll() { pos = buf.size(); }
    void Compact()
    {
        if (pos == buf.size())
            buf.resize(0);   // keeps the allocation
        else if (pos > 0)
            buf.remove(0, pos);
        pos = 0;
    }
    void Clear()
    {
        buf.resize(0);
        pos = 0;
    }

private:
    QByteArray buf;
    qsizetype pos = 0;
};
