/*
 * Maps the node's state flags to status texts and LED settings, and formats one fix's read-outs.
 * Nothing here touches widgets; the caller applies each result.
 */
#include "positioning/quor_nav/nav_status.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace QuorNavStatus {

namespace {

QString fixed(double V, int Decimals)
{
    // The C locale gives a decimal point whatever the user's locale.
    return QLocale::c().toString(V, 'f', Decimals);
}

} // namespace

TStatusOut UpdateNavStatus(const TStatusIn& In)
{
    TStatusOut o;
    // Replay shows USBL Ok with the LED lit and leaves the colours and the blink timer unchanged.
    if (In.Replaying) {
        o.NavHub = QStringLiteral("USBL Ok");
        o.LedOn = true;
        return o;
    }
    if (!In.NodeAlive) {
        o.NavHub = QStringLiteral("No NavHub");
        o.HS4 = QStringLiteral("No USBL");
        o.FalseColour = lcRed;
        o.BlinkColour = lcYellow;
        o.Blinking = true;
        o.BlinkTimer = TStatusOut::tmStart;
    } else {
        o.BlinkColour = lcBlue;
        // Connected to the hub but not the USBL, only the hub text is set and HS4 stays empty.
        if (!In.UsblConnected) {
            o.NavHub = QStringLiteral("NavHub Ok");
        } else {
            if (In.ResponderPresent && !In.ResponderReady)
                o.NavHub = QStringLiteral("SonarResp ComErr");
            else if (In.ResponderPresent)
                o.NavHub = In.TransponderMode ? QStringLiteral("USBL Resp/Xpdr Ok") : QStringLiteral("USBL Resp Ok");
            else
                o.NavHub = In.TransponderMode ? QStringLiteral("USBL Xpdr Ok") : QStringLiteral("USBL No Resp/Xpdr");
            const QString name = PingName(In.LastPingID);
            // A lost reply overrides the hub text chosen above and leaves HS4 empty.
            if (In.LostTimerRunning && In.ReplyLost) {
                o.NavHub = QStringLiteral("No USBL Reply");
                o.FalseColour = lcRed;
                o.Blinking = true;
                o.BlinkTimer = TStatusOut::tmStart;
            } else if (In.FixValid) {
                o.FalseColour = lcGreen;
                o.HS4 = QStringLiteral("Ping ") + name + QStringLiteral(" Ok");
                o.Blinking = false;
                o.BlinkTimer = TStatusOut::tmStop;
            } else {
                o.FalseColour = lcRed;
                o.HS4 = QStringLiteral("Ping ") + name + QStringLiteral("  Lost");
                o.BlinkTimer = TStatusOut::tmStart;
            }
        }
    }
    // Every live case lights the LED only while a reply is awaited.
    o.LedOn = In.AwaitingReply;
    return o;
}

QString PingName(int ID)
{
    return ID == 0 ? QStringLiteral("R0") : QStringLiteral("T") + QString::number(ID);
}

int SignalBar(double Peak, int Min, int Max)
{
    // The negated test also sends NaN to Min. Peak 3.16 gives 10; peak 1000 gives 60, which is
    // clamped to 20.
    if (!(Peak > 0))
        return Min;
    const double v = std::round(20.0 * std::log10(Peak));
    // An infinite peak gives an infinite log, so this returns Min.
    if (!std::isfinite(v))
        return Min;
    return int(std::clamp(v, double(Min), double(Max)));
}

QString SnrText(double Snr)
{
    return QStringLiteral("SNR ") + fixed(Snr, 1) + QStringLiteral("dB");
}

double SmallestPositive(const double* Values, int Count)
{
    double best = 0;
    // 0 means none found yet: {0, 12.5, 8, -3} gives 8.
    for (int i = 0; i < Count; ++i)
        if (Values[i] > 0 && (best == 0 || Values[i] < best))
            best = Values[i];
    return best;
}

QString BearingText(double Degrees)
{
    QString s = fixed(Degrees, 0);
    // -0.4 formats as -0, which is then shown as 000°.
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    while (s.size() < 3)
        s.prepend(QLatin1Char('0'));
    return s + QChar(0x00B0);
}

QString MetresText(double Value)
{
    return fixed(Value, 1) + QLatin1Char('m');
}

QString DistText(double Slant, double Rms)
{
    return QStringLiteral("Dist: ") + MetresText(Slant) + QStringLiteral(" RMS ") + MetresText(Rms);
}

QString RangeLabel(int ID)
{
    return ID < 1 ? QStringLiteral("Rng R0") : QStringLiteral("Rng T") + QString::number(ID);
}

QString RateCaption(int Rate, double Scale)
{
    if (Rate >= 1000)
        return {};
    // Rate 500 gives 0.5 Sec.
    return fixed(Rate * Scale, 1) + QStringLiteral(" Sec");
}

TFixGeometry FixGeometry(double X, double Y, double Z, double HeadingDeg)
{
    TFixGeometry g;
    const double h2 = X * X + Y * Y;
    const double s2 = h2 + Z * Z;
    // At the origin both distances stay 0.
    if (h2 > 0)
        g.Horizontal = std::sqrt(h2);
    if (s2 > 0)
        g.Slant = std::sqrt(s2);
    constexpr double twoPi = 2 * std::numbers::pi;
    // atan2(X, Y) measures clockwise from +y: X 1 and Y 0 give pi/2.
    g.TrueBearing = std::atan2(X, Y);
    if (g.TrueBearing < 0)
        g.TrueBearing += twoPi;
    g.RelBearing = g.TrueBearing - HeadingDeg * std::numbers::pi / 180.0;
    // For headings 0..360 one wrap is enough: true 0.1 rad with heading 90° gives -1.471, then
    // 4.812.
    if (g.RelBearing < 0)
        g.RelBearing += twoPi;
    return g;
}

} // namespace QuorNavStatus
