#include "sensors/compass_processor.h"

#include "core/data_folder.h"
#include "core/text_fields.h"
#include "sensors/nmea_checksum.h"

#include <array>
#include <climits>
#include <cmath>
#include <numbers>

using namespace TextFields;

namespace {

constexpr double RadToDeg = 180.0 / std::numbers::pi;

// Name=value pairs of a letter-tagged line: an upper-case letter starts a pair, whatever follows
// up to the next letter is its value. The last character is never part of a value.
struct TLetterPairs
{
    std::array<QString, 26> value;
    std::array<bool, 26> present{};
    bool complete = false;   // a "*" came before the last character

    explicit TLetterPairs(const QString& S)
    {
        int current = -1;
        for (qsizetype i = 0; i + 1 < S.size(); ++i) {
            const QChar c = S[i];
            if (c == u'$')
                continue;
            if (c == u'*') {
                complete = true;
                break;
            }
            if (c >= u'A' && c <= u'Z') {
                current = c.unicode() - 'A';
                present[size_t(current)] = true;
                value[size_t(current)].clear();
            } else if (current >= 0) {
                value[size_t(current)] += c;
            }
        }
    }

    bool read(char letter, double& v) const
    {
        const size_t i = size_t(letter - 'A');
        return present[i] && ReadFloat(value[i], v);
    }

    // The letter is there with nothing after it: no value, so the last one stays.
    bool empty(char letter) const
    {
        const size_t i = size_t(letter - 'A');
        return present[i] && value[i].trimmed().isEmpty();
    }
};

// An NMEA field counts when it reads as a number other than -1 (an empty field reads as -1).
bool counts(const QStringList& f, int i, double& v)
{
    if (i >= f.size())
        return false;
    v = ReadFloatDef(f[i], -1);
    return v != -1;
}

bool emptyField(const QStringList& f, int i)
{
    if (i >= f.size())
        return true;
    const qsizetype star = f[i].indexOf(u'*');
    return QStringView(f[i]).first(star < 0 ? f[i].size() : star).trimmed().isEmpty();
}

// A magnetic deviation or variation: the value and its "E" (adds) or "W" (subtracts) letter, the
// checksum perhaps hanging on the letter. Nothing when either is missing.
bool correction(const QStringList& f, int i, double& d)
{
    if (!counts(f, i, d) || i + 1 >= f.size() || f[i + 1].isEmpty())
        return false;
    if (f[i + 1].startsWith(u'W'))
        d = -d;
    else if (!f[i + 1].startsWith(u'E'))
        d = 0;
    return true;
}

double wrapDegrees(double h)
{
    h = std::fmod(h, 360.0);
    return h < 0 ? h + 360.0 : h;
}

} // namespace

TCompassProcessor::TCompassProcessor() = default;
TCompassProcessor::~TCompassProcessor() = default;

void TCompassProcessor::ProcessSentence(const uint8_t* Data, size_t Len, TDateTime Time)
{
    ProcessSentence(FromBytes(Data, Len), Time);
}

void TCompassProcessor::ProcessSentence(const QString& S, TDateTime Time)
{
    Rec.Flags = 0;
    if (S.isEmpty())
        return;
    const bool dollar = S.startsWith(u'$');
    const bool miniAttLine = S.startsWith(u"$AS");
    if (dollar && !miniAttLine && !S.contains(u','))
        letterTagged(S, true, true);
    else if (dollar && S.contains(u','))
        nmea(S);
    else if (S.startsWith(u'H') || S.startsWith(u'P'))
        letterTagged(S, false, false);
    else if (miniAttLine && miniAtt)
        this->miniAttLine(S, Time);
}

bool TCompassProcessor::letterTagged(const QString& S, bool NeedComplete, bool Dollar)
{
    const TLetterPairs pairs(S);
    if (NeedComplete && !pairs.complete)
        return false;
    const bool headingLine = Dollar || S.startsWith(u'H');
    // "H1234" means 123.4: without a point the sensor sends tenths.
    const bool tenths = !Dollar && headingLine && !S.contains(u'.');
    // Each line carries its whole set: what it leaves out is 0, but a letter sent with no value
    // keeps the last one.
    auto one = [&](bool wanted, char letter, double& value, uint8_t bit) {
        double v = 0;
        if (wanted && pairs.read(letter, v)) {
            value = tenths ? v / 10 : v;
            Rec.Flags |= bit;
        } else if (!(wanted && pairs.empty(letter))) {
            value = 0;
        }
    };
    one(headingLine, Dollar ? 'C' : 'H', Rec.Heading, TCompassRec::HeadingBit);
    one(true, 'R', Rec.Roll, TCompassRec::RollBit);
    one(true, 'P', Rec.Pitch, TCompassRec::PitchBit);
    if (!Dollar)
        return true;
    double v = 0;
    if (pairs.read('T', v)) {
        Rec.Temperature = v;
        Rec.Flags |= TCompassRec::TemperatureBit;
    }
    double x = 0, y = 0, z = 0;
    if (pairs.read('X', x) && pairs.read('Y', y) && pairs.read('Z', z)) {
        Rec.MagX = x;
        Rec.MagY = y;
        Rec.MagZ = z;
        Rec.Flags |= TCompassRec::MagBit;
    }
    if (pairs.read('E', v)) {
        const double e = std::nearbyint(v);
        if (e >= INT32_MIN && e <= INT32_MAX)
            Rec.Error = int32_t(e);
    }
    return true;
}

void TCompassProcessor::nmea(const QString& S)
{
    if (NmeaChecksumWrong(S))
        return;
    const QStringList f = SplitCommaText(S);
    if (f.isEmpty())
        return;
    const QString kind = f[0].toUpper();
    const int n = int(f.size());
    const bool headingKind = kind.endsWith(u"HDG") || kind.endsWith(u"HDT") || kind.endsWith(u"HDM");
    // A heading sentence with an empty heading field brings none: the last one stays.
    if (!(headingKind && emptyField(f, 1)))
        Rec.Heading = 0;
    double v = 0;
    auto pitchRoll = [&] {
        if (counts(f, 1, v)) {
            Rec.Pitch = f[2] == u"P" ? -v : v;
            Rec.Flags |= TCompassRec::PitchBit;
        }
        if (counts(f, 3, v)) {
            Rec.Roll = f[4].startsWith(u'B') ? -v : v;
            Rec.Flags |= TCompassRec::RollBit;
        }
    };
    if (kind.endsWith(u"HDG") && n > 5) {
        if (!counts(f, 1, v))
            return;
        // The sensor's heading corrected by its deviation and the magnetic variation: true
        // heading. Either may be left out.
        double h = v, d = 0;
        if (correction(f, 2, d))
            h += d;
        if (correction(f, 4, d))
            h += d;
        Rec.Heading = wrapDegrees(h);
        Rec.Flags |= TCompassRec::HeadingBit;
    } else if ((kind.endsWith(u"HDT") || kind.endsWith(u"HDM")) && n > 1) {
        if (counts(f, 1, v)) {
            Rec.Heading = v;
            Rec.Flags |= TCompassRec::HeadingBit;
        }
    } else if (kind.endsWith(u"TRO") && n > 4) {
        pitchRoll();
    } else if (kind.endsWith(u"TRH") && n > 6) {
        pitchRoll();
        if (counts(f, 5, v)) {
            Rec.TrhThird = (f[6].startsWith(u'O') ? -v : v) * TrhGravity;
            Rec.Flags |= TCompassRec::TrhThirdBit;
        }
    }
}

void TCompassProcessor::miniAttLine(const QString& S, TDateTime Time)
{
    lastMiniAtt = {Time, S};
    if (!miniAtt->ProcessSentence(lastMiniAtt))
        return;
    if (miniAtt->HasDepth())
        miniAtt->SmoothChannel(TMiniAttRawRec::Depth, TMiniAttRawRec::Depth, DepthSmoothing);
    const bool gyro = miniAtt->GyroCal();
    Rec.Heading = (gyro ? miniAtt->BlendedHeading() : miniAtt->SmoothHeading()) * RadToDeg;
    Rec.Roll = (gyro ? miniAtt->BlendedRoll() : miniAtt->SmoothRoll()) * RadToDeg;
    Rec.Pitch = (gyro ? miniAtt->BlendedPitch() : miniAtt->SmoothPitch()) * RadToDeg;
    Rec.Flags = TCompassRec::HeadingBit | TCompassRec::RollBit | TCompassRec::PitchBit;
}

bool TCompassProcessor::LoadMiniAttCalibration(const QString& FileName)
{
    if (!miniAtt)
        miniAtt = std::make_unique<TMiniAttSenProcessor>();
    return miniAtt->LoadCalibrationFile(DataFolder::Resolve(FileName));
}

double TCompassProcessor::MiniAttDepth() const
{
    return HasMiniAttDepth() ? miniAtt->Depth() : 0.0;
}

bool TCompassProcessor::HasMiniAttDepth() const
{
    return miniAtt && miniAtt->HasDepth();
}

void TCompassProcessor::ZeroMiniAttDepth(bool Apply)
{
    if (miniAtt)
        miniAtt->SetDepthOffset(Apply ? MiniAttDepth() : 0.0);
}

double TCompassProcessor::GetMiniAttDepthOffset() const
{
    return miniAtt ? miniAtt->DepthOffset() : 0.0;
}

void TCompassProcessor::SetMiniAttDepthOffset(double Value)
{
    if (miniAtt)
        miniAtt->SetDepthOffset(Value);
}
