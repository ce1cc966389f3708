#include "shell/comma_text.h"

namespace {

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

QStringList SplitCommaText(const QString& Text, bool* Unbalanced)
{
    QStringList items;
    bool open = false;
    const qsizetype n = Text.size();
    qsizetype p = 0;
    // A NUL ends the text, as it ends the string the list was read from.
    const qsizetype end = [&] {
        const qsizetype nul = Text.indexOf(QChar(0));
        return nul < 0 ? n : nul;
    }();
    while (p < end && isBlank(Text[p]))
        ++p;
    while (p < end) {
        QString item;
        if (Text[p] == u'"') {
            ++p;
            bool closed = false;
            while (p < end) {
                if (Text[p] == u'"') {
                    if (p + 1 < end && Text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    closed = true;
                    break;
                }
                item += Text[p++];
            }
            open = open || !closed;
        } else {
            const qsizetype first = p;
            while (p < end && !isBlank(Text[p]) && Text[p] != u',')
                ++p;
            item = Text.mid(first, p - first);
        }
        items.append(item);
        while (p < end && isBlank(Text[p]))
            ++p;
        if (p < end && Text[p] == u',') {
            if (p + 1 == end)
                items.append(QString());
            do
                ++p;
            while (p < end && isBlank(Text[p]));
        }
    }
    if (Unbalanced)
        *Unbalanced = open;
    return items;
}
