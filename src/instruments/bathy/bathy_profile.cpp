/*
 * Stores the bathy profile as one column-major vector of 8 × 6401 doubles, and reads and writes it
 * as fixed-width text. Live rows and file rows enter through AddLivePoint and AddFilePoint, which
 * both hand the gap since the previous top row to interpolateAndAverage. That method fills the
 * missing rows linearly, updates the running mean density and sound velocity, derives depth, and
 * advances top. ToText formats rows 0..top, while Read parses into a fresh profile and swaps its
 * vector in only at the end, so a failure leaves this one as it was.
 */
#include "instruments/bathy/bathy_profile.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Longest line the reader takes: a row is 127 characters; anything far longer is not a profile.
constexpr qint64 bathyProfileMaxLine = 4096;

// Left-aligned in Width, like "%-<Width>..." but never with the locale's separator.
void bathyProfileAppendPadded(QByteArray& Out, const char* Text, size_t Length, int Width)
{
    Out.append(Text, qsizetype(Length));
    // Text longer than Width is kept whole, not cut.
    for (int n = int(Length); n < Width; ++n)
        Out.append(' ');
}

void bathyProfileAppendFixed(QByteArray& Out, double Value, int Precision)
{
    // A fixed-form double at these precisions takes at most 317 characters, so to_chars always has
    // room here.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Precision);
    const size_t length = size_t(res.ptr - buf);
    bathyProfileAppendPadded(Out, buf, length, 14);
    // A value too wide for its column (none a head can measure) would run into the next one
    // and make the file unreadable: keep a blank between them.
    if (length >= 14)
        Out.append(' ');
}

// A number with '.' or ',' as its decimal mark; false unless the whole field is a finite number.
bool bathyProfileParseNumber(std::string_view Field, double& Value)
{
    char buf[512];   // the longest fixed-point double is 317 characters
    // Empty fields, and fields too long for the buffer, fail before any copy is made.
    if (Field.empty() || Field.size() >= sizeof buf)
        return false;
    std::memcpy(buf, Field.data(), Field.size());
    // The field is copied so a comma can be rewritten to the point that from_chars requires.
    std::replace(buf, buf + Field.size(), ',', '.');
    const char* first = buf;
    const char* last = buf + Field.size();
    // from_chars rejects a leading '+', so one is skipped here; a lone "+" or a doubled "++" is
    // then refused.
    if (*first == '+')
        ++first;
    if (first == last || *first == '+')
        return false;
    const auto res = std::from_chars(first, last, Value, std::chars_format::general);
    // The whole field must be consumed, so "1.5x" fails at 'x'. "inf" and "nan" parse under
    // general format but are rejected by isfinite.
    return res.ec == std::errc() && res.ptr == last && std::isfinite(Value);
}

} // namespace

// Every cell starts at 0 and top at 0, the same state Clear restores.
TBathyProfile::TBathyProfile()
    : data(size_t(Columns) * Rows, 0.0)
{
}

void TBathyProfile::Clear()
{
    std::fill(data.begin(), data.end(), 0.0);
    top = 0;
}

void TBathyProfile::SetTop(int Value)
{
    top = std::clamp(Value, 0, MaxRow);
}

double TBathyProfile::Value(int Column, int Row) const
{
    // Out-of-range indexes read as 0 instead of leaving the vector; At has no such check.
    if (Column < 0 || Column >= Columns || Row < 0 || Row > MaxRow)
        return 0;
    // Column c starts at element c × 6401, so Value(1, 10) is element 6411.
    return data[size_t(Column) * Rows + size_t(Row)];
}

void TBathyProfile::SetColumn(int Column, const double* Values)
{
    if (Column < 0 || Column >= Columns)
        return;
    // Exactly Rows values are copied, so Values must point at 6401 doubles; top is left unchanged.
    std::copy(Values, Values + Rows, data.begin() + qsizetype(Column) * Rows);
}

double TBathyProfile::MeanDensityAt(double AbsolutePsi) const
{
    // Example: 14.6 psi rounds to row 15, and with top at 10 that is limited to row 10. A zero,
    // negative or NaN pressure gives row 0.
    const double r = std::nearbyint(AbsolutePsi);
    const int row = r > 0 ? int(std::min<double>(r, top)) : 0;
    return Value(pcMeanDens, row);
}

bool TBathyProfile::AddLivePoint(int Index, const TBathyLiveRow& Row)
{
    // Each accepted row must extend the profile upward; an Index above 6400 is clipped only after
    // this test.
    if (Index <= top || !Row.DensityValid)
        return false;
    Index = std::min(Index, MaxRow);
    At(pcLocDens, Index) = Row.LocDens;
    At(pcLocVOS, Index) = Row.LocVOS;
    At(pcPressure, Index) = Row.GaugePsi;
    At(pcTemp, Index) = Row.Temperature;
    At(pcSalinity, Index) = Row.Salinity;
    // The live absolute pressure, not the row number, feeds this row's depth.
    interpolateAndAverage(top, Index, Row.AbsolutePsi);
    return true;
}

void TBathyProfile::AddFilePoint(int Index)
{
    if (Index <= top)
        return;
    Index = std::min(Index, MaxRow);
    // The row index itself is passed as the absolute pressure, matching the one-row-per-psi
    // layout.
    interpolateAndAverage(top, Index, Index);
}

void TBathyProfile::interpolateAndAverage(int From, int Index, double AbsolutePsi)
{
    // On the first point, row 0 takes the new row's values as both local and mean, so the
    // interpolation and the running means start from them.
    if (From == 0) {
        At(pcLocDens, 0) = At(pcMeanDens, 0) = At(pcLocDens, Index);
        At(pcLocVOS, 0) = At(pcMeanVOS, 0) = At(pcLocVOS, Index);
        At(pcTemp, 0) = At(pcTemp, Index);
        At(pcSalinity, 0) = At(pcSalinity, Index);
        At(pcDepth, 0) = Row0Depth;
        At(pcPressure, 0) = 0;
    }
    static constexpr TColumn interpolated[] = {pcLocDens, pcLocVOS, pcTemp, pcSalinity};
    const double span = Index - From;
    // Example: top 10 and Index 14, with local densities 1.02 and 1.06, give 1.03, 1.04 and 1.05
    // at rows 11..13; row 14 keeps its own value.
    for (int i = From + 1; i <= Index; ++i) {
        if (i < Index) {
            for (TColumn c : interpolated)
                At(c, i) = At(c, From) + (At(c, Index) - At(c, From)) * (i - From) / span;
        }
        // This makes mean_i the average of the local values in rows 1..i, because row 0 drops out
        // at i = 1. Example: locals of 1.02 and 1.04 at rows 1 and 2 give means of 1.02 and 1.03.
        At(pcMeanDens, i) = At(pcMeanDens, i - 1) + (At(pcLocDens, i) - At(pcMeanDens, i - 1)) / i;
        At(pcMeanVOS, i) = At(pcMeanVOS, i - 1) + (At(pcLocVOS, i) - At(pcMeanVOS, i - 1)) / i;
        // Pressure is not an interpolated column, so a filled-in row gets a depth only if its
        // gauge pressure cell is already nonzero.
        if (At(pcPressure, i) != 0) {
            const double p = i == Index ? AbsolutePsi : i;
            // Example: 29.0075 psi is 1 bar over 14.5038 psi; with a mean density of 1.0 that
            // gives about 10.197 m.
            At(pcDepth, i) = ((p - PsiPerBar) / PsiPerBar) / At(pcMeanDens, i) * MetresPerBar;
        }
    }
    top = Index;
}

QByteArray TBathyProfile::ToText() const
{
    QByteArray out;
    // Each row takes 129 bytes: a space, a 14-wide index, eight 14-wide values, and CR LF.
    out.reserve(64 + (top + 1) * 129 + 160);
    out.append(" BP3 ");
    const QByteArray topText = QByteArray::number(top);
    bathyProfileAppendPadded(out, topText.constData(), size_t(topText.size()), 10);
    for (const char* title : Titles)
        out.append(title);
    out.append("\r\n");
    for (int i = 0; i <= top; ++i) {
        out.append(' ');
        const QByteArray index = QByteArray::number(i);
        bathyProfileAppendPadded(out, index.constData(), size_t(index.size()), 14);
        for (int c = 0; c < Columns; ++c)
            bathyProfileAppendFixed(out, Value(c, i), c < pcLocVOS ? 6 : 3);
        out.append("\r\n");
    }
    return out;
}

bool TBathyProfile::Write(QIODevice& Out, QString* Error) const
{
    const QByteArray text = ToText();
    // A short write counts as a failure and is reported with the device's error text.
    if (Out.write(text) != text.size()) {
        if (Error)
            *Error = QStringLiteral("Cannot write the profile: %1").arg(Out.errorString());
        return false;
    }
    return true;
}

bool TBathyProfile::Save(const QString& Path, QString* Error) const
{
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (Error)
            *Error = QStringLiteral("Cannot write %1: %2").arg(Path, file.errorString());
        return false;
    }
    QString why;
    // Without a commit, QSaveFile discards its temporary file and the existing file remains. When
    // Write set why, that message is used instead of file.errorString().
    if (!Write(file, &why) || !file.commit()) {
        if (Error)
            *Error = QStringLiteral("Cannot write %1: %2").arg(Path, why.isEmpty() ? file.errorString() : why);
        return false;
    }
    return true;
}

bool TBathyProfile::Read(QIODevice& In, const QString& FileName, QString* Error)
{
    auto fail = [&](int Line, const QString& Why) {
        if (Error)
            *Error = Line > 0 ? QStringLiteral("%1, line %2: %3").arg(FileName).arg(Line).arg(Why)
                              : QStringLiteral("%1: %2").arg(FileName, Why);
        return false;
    };

    if (!In.isReadable())
        return fail(0, QStringLiteral("cannot read: %1").arg(In.errorString()));
    // Parsing into fresh leaves this profile untouched until every line has passed.
    TBathyProfile fresh;
    int lastStored = 0;
    int lineNo = 0;
    bool header = true;
    while (!In.atEnd()) {
        // Reading one byte past the limit shows an overlong line: it comes back without '\n' while
        // the device still has data.
        QByteArray line = In.readLine(bathyProfileMaxLine + 1);
        ++lineNo;
        // Even a blank line returns its '\n', so an empty result before the end means the read
        // failed.
        if (line.isEmpty()) {
            if (In.atEnd())
                break;
            return fail(lineNo, QStringLiteral("cannot read: %1").arg(In.errorString()));
        }
        if (line.endsWith('\n'))
            line.chop(1);
        else if (!In.atEnd())
            return fail(lineNo, QStringLiteral("line too long"));
        if (line.endsWith('\r'))
            line.chop(1);
        if (header) {   // the header is not interpreted
            header = false;
            continue;
        }
        // The line is split on spaces and tabs into at most 9 fields; anything after the ninth is
        // ignored.
        std::string_view fields[9];
        int count = 0;
        std::string_view rest(line.constData(), size_t(line.size()));
        while (count < 9) {
            const size_t start = rest.find_first_not_of(" \t");
            if (start == std::string_view::npos)
                break;
            rest.remove_prefix(start);
            const size_t end = std::min(rest.find_first_of(" \t"), rest.size());
            fields[count++] = rest.substr(0, end);
            rest.remove_prefix(end);
        }
        if (count == 0)
            continue;   // a blank line
        // A line with 1 to 8 fields fails the whole read.
        if (count < 9)
            return fail(lineNo, QStringLiteral("%1 fields where 9 are expected").arg(count));
        double values[9];
        for (int f = 0; f < 9; ++f) {
            if (!bathyProfileParseNumber(fields[f], values[f]))
                return fail(lineNo, QStringLiteral("\"%1\" is not a number")
                                        .arg(QString::fromLatin1(fields[f].data(), qsizetype(fields[f].size()))));
        }
        const double index = values[0];
        // Rows whose index is fractional, negative or above 6400 are skipped instead of failing
        // the read.
        if (!(0 <= index && index <= MaxRow) || index != std::floor(index))
            continue;
        const int row = int(index);
        // values[1..8] go to columns 0..7 in the Titles order.
        for (int c = 0; c < Columns; ++c)
            fresh.At(c, row) = values[c + 1];
        // lastStored follows file order rather than the highest row seen.
        lastStored = row;
        // A row with zero pressure is stored but not processed, so it gets no interpolation or
        // means and does not move fresh.top.
        if (fresh.At(pcPressure, row) != 0)
            fresh.AddFilePoint(row);
    }
    // Top becomes the last row stored, even when AddFilePoint skipped that row.
    fresh.top = lastStored;
    // swap moves the 51208 parsed doubles in without copying them.
    data.swap(fresh.data);
    top = fresh.top;
    return true;
}

bool TBathyProfile::Load(const QString& Path, QString* Error)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (Error)
            *Error = QStringLiteral("Cannot open %1: %2").arg(Path, file.errorString());
        return false;
    }
    // Read reports its errors under Path.
    return Read(file, Path, Error);
}
