#pragma once

// The real receiver lines of data/receiver_lines.nmea. A table that calls a line real checks it
// against this file, so only lines a receiver sent are called so.

#include <QFile>
#include <QString>
#include <QStringList>

namespace TestSupport {

inline const QStringList& ReceiverLines()
{
    static const QStringList lines = [] {
        QStringList out;
        QFile f(QStringLiteral(TEST_DATA_DIR "/receiver_lines.nmea"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (!l.isEmpty() && !l.startsWith('#'))
                out << QString::fromLatin1(l);
        return out;
    }();
    return lines;
}

inline bool IsReceiverLine(const QString& Line)
{
    return ReceiverLines().contains(Line);
}

} // namespace TestSupport
