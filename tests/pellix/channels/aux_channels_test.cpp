/*
 * Checks the aux channel helpers from their inputs alone. It covers framing removal from received
 * lines, the cursor report text and its numbers, per-channel settings defaults and their round
 * trip through a registry hive, and the port number shown for a settings text.
 */
#include "pellix/channels/aux_channel_lines.h"
#include "pellix/settings/pellix_settings.h"
#include "pellix/channels/aux_channel_settings.h"
#include "pellix/channels/cursor_report.h"

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace Pellix;

TEST(AuxChannels, ReceivedLinesLoseTheirFraming)
{
    const struct {
        const char* line;
        std::optional<QString> rx;
    } cases[] = {
        {":ABC\n", QString("ABC")},
        {"ABC\n", std::nullopt},          // no ':' start: dropped
        {":abc:\n", QString("abc:")},     // only the end character is the suffix
        {":\n", QString("")},
        {":AB\nC\n", QString("AB\nC\n")}, // the first end character is not the last: kept
        {":ABC", QString("ABC")},
        {"", std::nullopt},
        {" :ABC\n", std::nullopt},
    };
    // A line must begin with the start character, or it gives nullopt. The end character is
    // removed only where its first occurrence is the last character, and a line without one keeps
    // its whole body.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(AuxChannelLine(QString::fromLatin1(c.line), QLatin1Char(':'), QLatin1Char('\n')), c.rx);
    }
    // Without stripping every line passes as it came.
    EXPECT_EQ(AuxChannelLine("ABC\n", QLatin1Char(':'), QLatin1Char('\n'), false), QString("ABC\n"));
}

TEST(AuxChannels, StripFrameIgnoresLetterCase)
{
    // Prefix and suffix match regardless of letter case; empty ones leave the text as it is.
    QString s = "xyDATAend";
    StripFrame(s, "XY", "END");
    EXPECT_EQ(s, "DATA");
    s = "DATA";
    StripFrame(s, "", "");
    EXPECT_EQ(s, "DATA");
}

TEST(AuxChannels, CursorReport)
{
    TCursorReportInput click;
    click.Range = 123;     // 12.3 m in tenths
    click.Bearing = 180.0;
    // The press on empty picture: the marker part is always zero.
    EXPECT_EQ(BuildCursorReport(click), "%M002D012200000IP+00123+01800IP+00000+00000\r\n");

    click.Button = TReportButton::Right;
    // Character 14 carries the button: 0 left, 1 right, 2 middle.
    EXPECT_EQ(BuildCursorReport(click).mid(14, 1), "1");
    click.Button = TReportButton::Middle;
    EXPECT_EQ(BuildCursorReport(click).mid(14, 1), "2");

    // B - A = (30, 40): distance 50, bearing 36.87 degrees clockwise from +Y.
    TCursorReportInput drag;
    drag.MarkersShown = true;
    drag.MarkerA = {10, 20};
    drag.MarkerB = {40, 60};
    const struct {
        const char* name;
        int grabbed;
        bool shown;
        const char* tail;
    } drags[] = {
        {"B dragged", 1, true, "IP+00050+00369\r\n"},
        {"A dragged: reverse bearing", 0, true, "IP+00050+02169\r\n"},
        {"no marker grabbed", -1, true, "IP+00000+00000\r\n"},
        {"one marker hidden", 1, false, "IP+00000+00000\r\n"},
    };
    // Distance is in whole units and bearing in tenths, so 36.87 gives 369. Grabbing A gives the
    // reverse bearing, 216.9 or 2169. With no marker grabbed, or one marker hidden, the marker
    // part is zeros.
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        drag.GrabbedMarker = d.grabbed;
        drag.MarkersShown = d.shown;
        EXPECT_TRUE(BuildCursorReport(drag).endsWith(d.tail)) << BuildCursorReport(drag).toStdString();
    }
}

TEST(AuxChannels, ReportNumbers)
{
    const struct {
        double x;
        const char* text;
    } cases[] = {{0, "00000"}, {12.5, "00013"}, {123456, "123456"}, {-12, "-00012"}, {NAN, "00000"}, {INFINITY, "00000"}};
    // Rounded to a whole number and zero-padded to five digits, with the sign before the padding;
    // longer numbers are kept whole. 12.5 rounds up to 13, and NaN and infinity give 00000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ReportNumber(c.x), c.text);
    }
}

TEST(AuxChannels, ChannelSettingsDefaultsAndRoundTrip)
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    reg.SetRegPath(Pellix::PellixRootPath);
    // Unstored channels load their defaults, and each channel's port defaults to its own number.
    for (int n = 1; n <= AuxChannelCount; ++n) {
        SCOPED_TRACE(n);
        const TAuxChannelSettings s = LoadAuxChannel(reg, n);
        EXPECT_FALSE(s.Enabled);
        EXPECT_EQ(s.Port, n);
        EXPECT_EQ(s.Baud, 6);
        EXPECT_EQ(s.DataBits, 8);
        EXPECT_EQ(s.RtsFlow, 1);
        EXPECT_EQ(s.DtrFlow, 1);
        EXPECT_EQ(s.EventChar, 10);
    }
    TAuxChannelSettings s = AuxChannelDefaults(3);
    s.Enabled = true;
    s.Port = 12;
    s.Baud = 12;
    s.EventChar = 13;
    s.CtsFlow = true;
    ASSERT_TRUE(SaveAuxChannel(reg, 3, s));
    EXPECT_TRUE(reg.ValueExists("Channels\\Channel 3", "EventChar"));
    const TAuxChannelSettings back = LoadAuxChannel(reg, 3);
    EXPECT_TRUE(back.Enabled);
    EXPECT_EQ(back.Port, 12);
    EXPECT_EQ(back.Baud, 12);
    EXPECT_EQ(back.EventChar, 13);
    EXPECT_TRUE(back.CtsFlow);
    EXPECT_FALSE(LoadAuxChannel(reg, 2).Enabled);
    // Channel numbers 5 and 0 are refused, and nothing is saved for them.
    EXPECT_FALSE(SaveAuxChannel(reg, 5, s));
    EXPECT_FALSE(SaveAuxChannel(reg, 0, s));
}

TEST(AuxChannels, PortFieldShowsTheWholeNumber)
{
    const struct {
        const char* settings;
        const char* field;
    } cases[] = {{"COM1:9600,8,N,1", "1"}, {"COM12:9600,8,N,1", "12"}, {"COM99:115200,8,N,1", "99"}, {"", ""}, {"ttyS0", ""}};
    // The field shows the digits between COM and the colon; empty or non-COM text gives an empty
    // field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        EXPECT_EQ(AuxPortFieldText(QString::fromLatin1(c.settings)), c.field);
    }
}
