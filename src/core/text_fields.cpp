#include "core/text_fields.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace TextFields {

namespace {
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

const QLocale& DecimalLocale()
{
    static const QLocale loc = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return c;
    }();
    return loc;
}

QString FromBytes(const uint8_t* Data, size_t Len)
{
    if (!Data)
        return {};
    const void* nul = std::memchr(Data, 0, Len);
    if (nul)
        Len = size_t(static_cast<const uint8_t*>(nul) - Data);
    return QString::fromLatin1(reinterpret_cast<const char*>(Data), qsizetype(Len));
}

bool ReadFloat(QStringView S, double& Value)
{
    bool ok = false;
    const double v = DecimalLocale().toDouble(S.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}

double ReadFloatDef(QStringView S, double Default)
{
    double v = Default;
    return ReadFloat(S, v) ? v : Default;
}

bool ReadInt(QStringView S, int& Value)
{
    bool ok = false;
    const qlonglong v = DecimalLocale().toLongLong(S.trimmed(), &ok);
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    Value = int(v);
    return true;
}

QStringView Cut(QStringView S, qsizetype From, qsizetype Count)
{
    qsizetype start = From - 1;
    qsizetype end = start + Count;
    if (Count <= 0 || end <= 0 || start >= S.size())
        return {};
    start = std::max<qsizetype>(start, 0);
    end = std::min(end, S.size());
    return S.mid(start, end - start);
}

QStringView UpToLastDigitOrPoint(QStringView S)
{
    for (qsizetype i = S.size(); i > 0; --i)
        if (isDigit(S[i - 1]) || S[i - 1] == u'.')
            return S.first(i);
    return {};
}

} // namespace TextFields
