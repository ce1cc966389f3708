/*
 * Fills a ship fix and grid from a console's navigation values, or from the current globals when
 * the ship was given none, and hands a head-data line's parse on with the line. A parse is taken
 * only when the parser last read exactly these bytes. On puts a ping over a copy of its line and
 * keeps the parse unless the copy is invalid or differs in length.
 */
#include "sonar/sonar_ping.h"

#include "sensors/con_globals.h"

const TNavigationValues& TNavigationShip::source() const
{
    // The globals are looked up anew at each call, so a ship built without navigation follows
    // whichever globals are current.
    return navigation ? *navigation : TConGlobals::Current();
}

TShipFix TNavigationShip::Fix() const
{
    const TNavigationValues& g = source();
    TShipFix f;
    f.PositionValid = g.GPSPositionItem().Valid;
    f.HeadingValid = g.GPSHeadingItem().Valid;
    f.CourseValid = g.GPSCourseItem().Valid;
    f.Position = TLatLonRec{g.GPSLatitude(), g.GPSLongitude(), g.GPSHeight()};
    f.Heading = g.GPSHeading();
    f.Course = g.GPSCourse();
    f.Ellipsoid = uint8_t(g.GPSSettings().Ellipsoid);
    return f;
}

TShipGrid TNavigationShip::Grid() const
{
    const TNavigationValues& g = source();
    return TShipGrid{g.GPSSettings().IsUTM, g.GPSSettings().LLtoEN};
}

const TShipSource& ConsoleShip()
{
    // Built once, on the first call, with no navigation, so it always reads the current globals.
    static const TNavigationShip console;
    return console;
}

TSonarPing::TSonarPing(const TConMsgView& Line, const TSonarProcessor& Parser, const std::optional<TShipFix>& Fix)
    : TConMsgView(Line), Ship(Fix)
{
    // The same address and length are required: a parser that last read another line of the same
    // length, held elsewhere, leaves this ping a bare line with all header facts zero.
    parsed = Line.valid() && Parser.Line() == Line.data() && Parser.Length() == Line.Length();
    if (!parsed)
        return;
    whole = Parser.Valid();
    range = Parser.Range();
    samples = Parser.Samples();
    sampleBytes = Parser.SampleBytes();
    eightBit = Parser.EightBit();
    chan2 = Parser.Chan2Offset();
    recordAt = Parser.RecordOffsets();
}

TSonarPing TSonarPing::On(const TConMsgView& Copy) const
{
    TSonarPing p = *this;
    static_cast<TConMsgView&>(p) = Copy;
    // Clearing parsed also makes Whole false, so the taker parses the copy itself.
    if (!Copy.valid() || Copy.Length() != Length())
        p.parsed = p.whole = false;
    return p;
}
