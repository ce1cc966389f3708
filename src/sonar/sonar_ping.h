#pragma once

// One ping on its way from the head controller to the picture, and the ship it was taken from.
//
// The controller parses each head-data line once (TConSonar::HeadDataReady); TSonarPing hands
// that parse on with the line: the header facts the picture needs and the offset of each
// sub-record. It borrows the line's bytes, so it holds only while the line it was made from
// lives (the handing on of one line). A ping made from a bare line carries no parse: whoever
// takes it parses a copy itself.

#include "core/con_msg.h"
#include "core/sonar_processor.h"
#include "sensors/mercator.h"

#include <array>
#include <cstdint>
#include <optional>

class TNavigationValues;

// Where the ship was when a ping came, as the navigation parts held it.
struct TShipFix
{
    bool PositionValid = false;
    bool HeadingValid = false;
    bool CourseValid = false;
    TLatLonRec Position;
    double Heading = 0;   // degrees
    double Course = 0;    // degrees
    uint8_t Ellipsoid = 0;
};

// How geographic positions are shown.
struct TShipGrid
{
    bool IsUTM = true;     // UTM rather than the national grid
    bool LLtoEN = false;   // as easting / northing
};

// What a picture reads of the ship: its fix for each ping, the grid its positions show in.
class TShipSource
{
public:
    virtual ~TShipSource() = default;
    virtual TShipFix Fix() const = 0;
    virtual TShipGrid Grid() const = 0;
};

// The ship as a console's navigation holds it; the console's own (read at each call) when none.
class TNavigationShip : public TShipSource
{
public:
    explicit TNavigationShip(const TNavigationValues* Navigation = nullptr) : navigation(Navigation) {}
    TShipFix Fix() const override;
    TShipGrid Grid() const override;

private:
    const TNavigationValues& source() const;
    const TNavigationValues* navigation;
};

// The console's own ship: what a picture no pane has wired reads.
const TShipSource& ConsoleShip();

class TSonarPing : public TConMsgView
{
public:
    TSonarPing() = default;
    // A bare line: not parsed. Implicit, so a line goes wherever a ping does.
    TSonarPing(const TConMsgView& Line) : TConMsgView(Line) {}
    // Line as Parser last read it. When Parser read other bytes, the ping is a bare line.
    TSonarPing(const TConMsgView& Line, const TSonarProcessor& Parser, const std::optional<TShipFix>& Fix = {});

    bool Parsed() const { return parsed; }
    // Parsed, and header and sub-records checked out.
    bool Whole() const { return parsed && whole; }
    double Range() const { return range; }   // metres
    int Samples() const { return samples; }
    int SampleBytes() const { return sampleBytes; }   // D
    bool EightBit() const { return eightBit; }
    int Chan2Offset() const { return chan2; }
    int RecordOffset(int Type) const
    {
        return Type >= 1 && Type <= HeadData::RecordTypes ? recordAt[size_t(Type)] : -1;
    }
    const uint8_t* Record(int Type) const
    {
        const int at = RecordOffset(Type);
        return at >= 0 ? data() + at : nullptr;
    }
    // The same parse over Copy, a copy of the line's bytes that may since differ in header
    // fields and samples but not in layout.
    TSonarPing On(const TConMsgView& Copy) const;

    std::optional<TShipFix> Ship;   // none: the picture asks its own ship source

private:
    bool parsed = false, whole = false, eightBit = false;
    int samples = 0, sampleBytes = 0, chan2 = -1;
    double range = 0;
    std::array<int, HeadData::RecordTypes + 1> recordAt{};
};
