/*
 * Reads Latin-1 lines whole with readLine and turns them into comma-text items; TCommaTextFile
 * opens its file only when it is a regular file, and next() skips lines that split into no items.
 */
#include "positioning/files/text_line.h"

#include "core/sys_utils.h"

#include <QByteArray>
#include <QFileInfo>

bool ReadTextLine(QIODevice& F, QString& Line)
{
    if (F.atEnd())
        return false;
    QByteArray line = F.readLine();
    if (line.isEmpty())
        return false;   // a line holds at least its line end, or one character at the end
    if (line.endsWith('\n'))
        line.chop(1);
    // The CR is stripped after the LF, so CR LF leaves neither; a final line ending in a lone CR
    // loses it too.
    if (line.endsWith('\r'))
        line.chop(1);
    Line = QString::fromLatin1(line);
    return true;
}

TCommaTextFile::TCommaTextFile(const QString& FileName) : file(FileName)
{
    if (QFileInfo(FileName).isFile())
        file.open(QIODevice::ReadOnly);
}

bool TCommaTextFile::next()
{
    if (!file.isOpen())
        return false;
    QString line;
    while (ReadTextLine(file, line)) {
        items = SplitCommaText(line);
        if (!items.isEmpty())
            return true;
    }
    return false;
}
