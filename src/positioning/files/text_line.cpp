#include "positioning/files/text_line.h"

#include <QByteArray>

bool ReadTextLine(QIODevice& F, QString& Line)
{
    if (F.atEnd())
        return false;
    QByteArray line = F.readLine();
    if (line.isEmpty())
        return false;   // a line holds at least its line end, or one character at the end
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    Line = QString::fromLatin1(line);
    return true;
}
