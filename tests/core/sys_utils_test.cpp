/*
 * Checks the shared helpers against tables of worked cases: cyclic integer and angle arithmetic,
 * clamps and ranges, rounded point distances, synthesizer and palette words, and the seven-byte
 * BCD clock record. It also checks two subscriber lists, TNotifyList and TMethodList. These tests
 * cover call order and what a walk does when a subscriber adds, removes or nests during it, frees
 * its owner, or deletes the list. Screen placement and comma-text splitting close the file.
 */
#include "core/sys_utils.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

// ---- numbers

TEST(SysUtils, WrapIntKeepsValuesInsideTheInclusiveRange)
{
    // Each case is min, max, value and expected result. The span is max - min + 1, so -721 in
    // 0..359 is -3 × 360 + 359. The INT_MIN case is compared with PosMod rather than a written
    // number.
    struct Case { int min, max, value, expected; };
    const Case cases[] = {
        {0, 359, -1, 359}, {0, 359, 360, 0}, {0, 359, 361, 1}, {0, 359, 0, 0}, {0, 359, 359, 359},
        {0, 359, 180, 180}, {0, 359, -360, 0}, {0, 359, 719, 359}, {0, 359, -721, 359},
        {0, 6399, -1, 6399}, {0, 6399, 6400, 0}, {0, 6399, 6401, 1}, {0, 6399, 6399, 6399},
        {1, 12, 0, 12}, {1, 12, 13, 1}, {-180, 179, 180, -180}, {-180, 179, -181, 179},
        {0, 359, INT_MIN, PosMod(360, INT_MIN)}, {INT_MIN, INT_MAX, 5, 5},
        {5, 4, 100, 5},   // empty range
    };
    for (const Case& c : cases) {
        const int r = WrapInt(c.min, c.max, c.value);
        EXPECT_EQ(r, c.expected) << c.min << ".." << c.max << " " << c.value;
        // An empty range like 5..4 has no inside, so the bound check runs only when min <= max.
        if (c.min <= c.max) {
            EXPECT_TRUE(r >= c.min && r <= c.max);
        }
    }
}

TEST(SysUtils, PosModIsNeverNegativeForAPositiveModulus)
{
    struct Case { int modulus, value, expected; };
    // INT_MIN is -2147483648, which leaves -128 modulo 360, so the expected result is 232. A zero
    // modulus and -1 with INT_MIN, where a plain % would fault or overflow, both give 0.
    const Case cases[] = {
        {360, -30, 330}, {360, 30, 30}, {360, 360, 0}, {360, -360, 0}, {360, -361, 359},
        {7, -1, 6}, {6400, -6401, 6399}, {1, INT_MIN, 0}, {360, INT_MIN, 232},
        {0, 5, 0}, {-1, INT_MIN, 0},   // no division trap
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosMod(c.modulus, c.value), c.expected) << c.modulus << " " << c.value;
}

TEST(SysUtils, AnglesAndSectors)
{
    // The difference is the shorter way round, so it never exceeds 180: 0 to 181 is 179.
    EXPECT_EQ(AngleDiff(350, 10), 20);
    EXPECT_EQ(AngleDiff(10, 350), 20);
    EXPECT_EQ(AngleDiff(0, 180), 180);
    EXPECT_EQ(AngleDiff(0, 181), 179);
    EXPECT_EQ(AngleDiff(90, 90), 0);

    // 10 and 350 are both 10° from the reference 0.
    EXPECT_EQ(NearerAngle(10, 350, 0), 350);   // a tie goes to B
    EXPECT_EQ(NearerAngle(350, 10, 0), 10);
    EXPECT_EQ(NearerAngle(5, 350, 0), 5);
    EXPECT_EQ(NearerAngle(20, 355, 0), 355);

    // A start above the stop wraps through 0, so 6000..400 holds 6200 and 100 but not 5000. Both
    // ends count as inside either way.
    struct Sector { int start, stop, value; bool inside; };
    const Sector sectors[] = {
        {6000, 400, 100, true}, {400, 6000, 100, false}, {6000, 400, 6200, true},
        {6000, 400, 5000, false}, {6000, 400, 6000, true}, {6000, 400, 400, true},
        {6000, 400, 401, false}, {400, 6000, 400, true}, {400, 6000, 6001, false},
    };
    for (const Sector& s : sectors)
        EXPECT_EQ(InSector(s.start, s.stop, s.value), s.inside) << s.start << ".." << s.stop << " " << s.value;

    // Distance is the shorter way round the given modulus: 6390 to 10 in 6400 is 20, not 6380.
    EXPECT_EQ(CyclicDistance(6390, 10, 6400), 20);
    EXPECT_EQ(CyclicDistance(10, 6390, 6400), 20);
    EXPECT_EQ(CyclicDistance(0, 3200, 6400), 3200);
    EXPECT_EQ(CyclicDistance(100, 50, 6400), 50);
    EXPECT_EQ(CyclicDistance(359, 0, 360), 1);
}

TEST(SysUtils, LimitsAndRanges)
{
    EXPECT_EQ(LimitInt(0, 10, -5), 0);
    EXPECT_EQ(LimitInt(0, 10, 15), 10);
    EXPECT_EQ(LimitInt(0, 10, 5), 5);
    EXPECT_EQ(LimitInt(10, 0, 5), 0);   // Max is tested first
    EXPECT_EQ(LimitWord(100, 200, 65535), 200);
    EXPECT_EQ(LimitWord(100, 200, 0), 100);
    // Unsigned bounds above INT_MAX clamp without sign trouble.
    EXPECT_EQ(LimitCardinal(0, 4000000000u, 4294967295u), 4000000000u);
    EXPECT_EQ(LimitCardinal(3000000000u, 4000000000u, 5u), 3000000000u);
    EXPECT_EQ(LimitFloat(-1.0, 1.0, 1.5), 1.0);
    EXPECT_EQ(LimitFloat(-1.0, 1.0, -1.5), -1.0);
    EXPECT_EQ(LimitFloat(-1.0, 1.0, 0.25), 0.25);

    // The bounds may come in either order and are inclusive.
    EXPECT_TRUE(IntInRange(10, 0, 5));
    EXPECT_TRUE(IntInRange(0, 10, 10));
    EXPECT_FALSE(IntInRange(10, 0, 11));
    EXPECT_TRUE(FloatInRange(1.0, -1.0, -1.0));
    EXPECT_FALSE(FloatInRange(1.0, -1.0, 1.0001));

    int a = 3, b = -7;
    SwapIntegers(a, b);
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, 3);

    EXPECT_FLOAT_EQ(CelsiusToFahrenheit(100.0f), 212.0f);
    // -40 is where the two scales meet.
    EXPECT_FLOAT_EQ(CelsiusToFahrenheit(-40.0f), -40.0f);
    EXPECT_FLOAT_EQ(FahrenheitToCelsius(212.0f), 100.0f);
    EXPECT_FLOAT_EQ(FahrenheitToCelsius(32.0f), 0.0f);
}

TEST(SysUtils, PointDistanceRoundsHalvesToEven)
{
    // The Euclidean distance is rounded half to even: 1.414 gives 1 and 2.828 gives 3.
    struct Case { QPoint a, b; int expected; };
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5},
        {{0, 0}, {1, 1}, 1},            // 1.414
        {{0, 0}, {2, 2}, 3},            // 2.828
        {{10, 10}, {8, 9}, 2},          // 2.236
        {{-3, 0}, {0, -4}, 5},
        // sqrt(2^60 + 2^30) is exactly 1073741824.5 in double arithmetic.
        {{0, 0}, {1073741824, 32768}, 1073741824},
        {{0, 0}, {1073741825, 32768}, 1073741826},
        {{INT_MIN, 0}, {INT_MAX, 0}, INT_MAX},   // too far for an int
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointDistance(c.a, c.b), c.expected) << c.b.x() << "," << c.b.y();
}

// ---- synthesizer and palette words

TEST(SysUtils, DdsWords)
{
    // Type 3 gives 20 MHz; types 1 and 0 give 32 MHz.
    EXPECT_EQ(DdsClockOf(3), 20000000u);
    EXPECT_EQ(DdsClockOf(1), 32000000u);
    EXPECT_EQ(DdsClockOf(0), 32000000u);

    // The word is freq × 2^32 / clock. For 675000 Hz at 32 MHz that is 90596966.4, truncated to
    // 90596966. The back column agrees with a truncated product plus one: word 0 gives 1, and the
    // exact word 67108864 gives 500001.
    struct Case { double freq; int type; uint32_t word; uint32_t back; };
    const Case cases[] = {
        {675000, 1, 90596966u, 675000},     // 90596966.4
        {675000, 3, 144955146u, 675000},    // 144955146.24
        {500000, 1, 67108864u, 500001},     // exact word: the +1 shows
        {500000, 3, 107374182u, 500000},
        {0, 1, 0u, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FreqToDdsWord(c.freq, c.type), c.word) << c.freq << " type " << c.type;
        EXPECT_EQ(DdsWordToFreq(c.word, c.type), c.back) << c.freq << " type " << c.type;
    }
    EXPECT_EQ(DdsWordToFreq(0xFFFFFFFFu, 1), 32000000u);
    EXPECT_EQ(DdsWordToFreq(0xFFFFFFFFu, 3), 20000000u);
    // Out of the word's reach: clamped, never undefined.
    EXPECT_EQ(FreqToDdsWord(32000000.0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(FreqToDdsWord(-5.0, 1), 0u);
    EXPECT_EQ(FreqToDdsWord(std::numeric_limits<double>::quiet_NaN(), 1), 0u);
}

TEST(SysUtils, PaletteWords)
{
    // Red goes to the low byte, then green, then blue, and the top byte is 0x05 in both cases.
    // PalEntryColor clears that top byte again.
    EXPECT_EQ(MakePalEntry(0x12, 0x34, 0x56), 0x05563412u);
    EXPECT_EQ(MakePalEntry(255, 255, 255), 0x05FFFFFFu);
    EXPECT_EQ(PalEntryColor(0x05563412u), 0x00563412u);
    EXPECT_EQ(PalEntryColor(0xFF000001u), 0x00000001u);
}

// ---- head clock record

TEST(SysUtils, V4DateTimeOfTheLastSecondsOf2099)
{
    // The bytes run seconds, minutes, hours, weekday, day, month and year, each in BCD. 58.9 s
    // gives 0x58, so seconds are not rounded up.
    const TDateTime t = DateTimeToDouble(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 58, 900)));
    const TV4DateTime r = DateTimeToV4(t);
    const std::array<uint8_t, 7> expected = {0x58, 0x59, 0x23, 0x05, 0x31, 0x12, 0x99};   // Thursday = 5
    EXPECT_EQ(r.bytes(), expected);
    EXPECT_EQ(TV4DateTime::decode(expected.data()), r);
    // Back: the fraction of the second is gone.
    EXPECT_EQ(DoubleToDateTime(V4ToDateTime(r)), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 58)));
}

TEST(SysUtils, V4DayOfWeekAndYear)
{
    struct Case { QDate date; uint8_t dow; uint8_t year; };
    const Case cases[] = {
        {QDate(2023, 1, 1), 1, 0x23},    // Sunday
        {QDate(2023, 1, 7), 7, 0x23},    // Saturday
        {QDate(2000, 1, 3), 2, 0x00},    // Monday
        {QDate(2100, 1, 1), 6, 0x00},    // only two digits fit
    };
    for (const Case& c : cases) {
        // Adding 0.5 to the whole-day value is noon, which is why every case expects hours 0x12.
        const TV4DateTime r = DateTimeToV4(EncodeDate(c.date) + 0.5);
        EXPECT_EQ(r.DayOfWeek, c.dow) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.Year, c.year);
        EXPECT_EQ(r.Hours, 0x12);
    }
    // A NaN time gives the all-zero record.
    EXPECT_EQ(DateTimeToV4(std::numeric_limits<double>::quiet_NaN()), TV4DateTime{});
}

TEST(SysUtils, V4RecordsWithInvalidPartsCountThemAsZero)
{
    // The whole part of a date-time value is the day and the fraction is the time of day.
    const double noon = 0.5;
    const double day = EncodeDate(QDate(2024, 2, 29));
    struct Case { std::array<uint8_t, 7> bytes; double expected; };
    // A bad time field drops the time and keeps the date. A bad date field keeps only the time.
    // All 0xFF gives 0.0.
    const Case cases[] = {
        {{0x00, 0x00, 0x12, 3, 0x29, 0x02, 0x24}, day + noon},
        {{0x00, 0x00, 0x24, 3, 0x29, 0x02, 0x24}, day},          // hour 24
        {{0x60, 0x00, 0x12, 3, 0x29, 0x02, 0x24}, day},          // second 60
        {{0x0A, 0x00, 0x12, 3, 0x29, 0x02, 0x24}, day},          // not BCD
        {{0x00, 0x00, 0x12, 3, 0x29, 0x02, 0x23}, noon},         // 29 Feb 2023: the time alone
        {{0x00, 0x00, 0x12, 3, 0x01, 0x13, 0x24}, noon},         // month 13
        {{0x00, 0x00, 0x12, 3, 0x00, 0x01, 0x24}, noon},         // day 0
        {{0x00, 0x00, 0x12, 3, 0x01, 0x01, 0xA0}, noon},         // year not BCD
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(V4ToDateTime(TV4DateTime::decode(c.bytes.data())), c.expected);
}

// ---- subscriber lists

namespace {

// Subscribers that record their calls and can act on the list from inside a call.
struct Subscribers
{
    // Each owner is held here, so a test can free one while a list still refers to it.
    std::vector<std::unique_ptr<QObject>> owners;
    std::vector<std::string> calls;
    std::string lastDone;

    QObject* make()
    {
        owners.push_back(std::make_unique<QObject>());
        return owners.back().get();
    }
    // The returned event logs its name, runs the optional action, then records lastDone. The
    // action may add to or remove from the list mid-call.
    TNotifyEvent record(const std::string& name, std::function<void()> then = {})
    {
        return [this, name, then](QObject*) {
            calls.push_back(name);
            if (then)
                then();
            lastDone = name;   // still uses its captures after acting (even after removing itself)
        };
    }
};

} // namespace

TEST(SysUtils, NotifyListCallsInOrderWithTheListAsSender)
{
    Subscribers s;
    TNotifyList list;
    list.Notify();   // empty: nothing happens
    QObject* a = s.make();
    QObject* b = s.make();
    QObject* sender = nullptr;
    // Add returns the new index. The entries with a null owner or an empty event still count and
    // are kept, but they are skipped when the list notifies.
    EXPECT_EQ(list.Add(a, s.record("a1")), 0);
    EXPECT_EQ(list.Add(b, [&](QObject* snd) { sender = snd; s.calls.push_back("b"); }), 1);
    EXPECT_EQ(list.Add(a, s.record("a2")), 2);            // duplicates allowed
    EXPECT_EQ(list.Add(nullptr, s.record("nobody")), 3);   // no owner: never called
    EXPECT_EQ(list.Add(b, TNotifyEvent()), 4);             // no event: never called
    list.Notify();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"a1", "b", "a2"}));
    EXPECT_EQ(sender, &list);

    // Count falls from 5 to 3.
    list.Remove(a);   // both entries of a
    EXPECT_EQ(list.Count(), 3);
    s.calls.clear();
    list.Notify();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"b"}));
    list.Remove(b);
    // Removing nullptr takes out the ownerless entry, which empties the list.
    list.Remove(nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(SysUtils, NotifyListSurvivesChangesDuringTheWalk)
{
    Subscribers s;
    TNotifyList list;
    QObject* a = s.make();
    QObject* b = s.make();
    QObject* c = s.make();
    QObject* d = s.make();
    QObject* e = s.make();
    // During one walk, an added entry waits for the next walk. Removing an entry not yet reached
    // (c) skips it, and removing one already called (a) calls nothing again. The second walk then
    // meets only d and e.
    list.Add(a, s.record("a", [&] { list.Add(e, s.record("e")); }));        // added: waits
    list.Add(b, s.record("b", [&] { list.Remove(b); list.Remove(c); }));   // itself and the next
    list.Add(c, s.record("c"));
    list.Add(d, s.record("d", [&] { list.Remove(a); }));                   // one already called
    list.Notify();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"a", "b", "d"}));
    s.calls.clear();
    list.Notify();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"d", "e"}));
    list.Remove(d);
    list.Remove(e);
}

TEST(SysUtils, NotifyListNestedWalkAndFreedOwners)
{
    Subscribers s;
    TNotifyList list;
    bool nested = false;
    QObject* a = s.make();
    // a starts a second walk from inside the first. That inner walk calls a, which no longer
    // nests, and b. The outer walk then carries on to b, hence a, a, b, b.
    list.Add(a, s.record("a", [&] {
        if (!nested) {
            nested = true;
            list.Notify();
        }
    }));
    list.Add(s.make(), s.record("b"));
    list.Notify();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"a", "a", "b", "b"}));

    // An owner freed without removing itself is dropped, not called.
    s.calls.clear();
    // Freeing a's owner drops its entry at once, as Count shows before any Notify.
    s.owners.front().reset();
    EXPECT_EQ(list.Count(), 1);
    list.Notify();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"b"}));
    list.Remove(s.owners.back().get());
}

TEST(SysUtils, NotifyListFreedByItsOwnSubscriber)
{
    Subscribers s;
    auto* list = new TNotifyList;
    // Deleting the list inside a's call ends the walk, so b is never called. The event's later
    // lastDone write touches only Subscribers.
    list->Add(s.make(), s.record("a", [&] { delete list; }));
    list->Add(s.make(), s.record("b"));
    list->Notify();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"a"}));
}

TEST(SysUtils, NotifyListTracesWhenDestroyedWithEntries)
{
    // Only the trace category shown here is captured. Exactly one line is expected when the list
    // dies with an entry, and none after it was emptied.
    TestSupport::LogCapture trace("velkor.core.sysutils");
    QObject owner;
    {
        TNotifyList list;
        list.Add(&owner, [](QObject*) {});
    }
    ASSERT_EQ(trace.lines().size(), 1);
    EXPECT_EQ(trace.lines().front(), QStringLiteral("SysDefs.TNotifyList is not empty"));
    trace.clear();
    {
        TNotifyList list;
        list.Add(&owner, [](QObject*) {});
        list.Remove(&owner);
    }
    EXPECT_TRUE(trace.lines().empty());
}

TEST(SysUtils, MethodListKeepsOneEntryPerOwner)
{
    Subscribers s;
    TMethodList list;
    QObject* a = s.make();
    QObject* b = s.make();
    QObject* c = s.make();
    // Add rejects a null owner, an empty method and an owner already listed, each with -1.
    EXPECT_EQ(list.Add(nullptr, s.record("x")), -1);
    EXPECT_EQ(list.Add(a, TNotifyEvent()), -1);
    EXPECT_EQ(list.Add(a, s.record("a")), 0);
    EXPECT_EQ(list.Add(a, s.record("a again")), -1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Add(b, s.record("b")), 1);

    // c goes in front, so the order becomes c, a, b. Index 4 is past the end of three entries, and
    // -1 is before the start.
    EXPECT_TRUE(list.InsertEntry(0, c, s.record("c")));
    EXPECT_FALSE(list.InsertEntry(0, c, s.record("c again")));
    EXPECT_FALSE(list.InsertEntry(4, s.make(), s.record("far")));
    EXPECT_FALSE(list.InsertEntry(-1, s.make(), s.record("before")));
    EXPECT_FALSE(list.InsertEntry(0, nullptr, s.record("none")));
    EXPECT_EQ(list.IndexOfOwner(c), 0);
    EXPECT_EQ(list.IndexOfOwner(a), 1);
    EXPECT_EQ(list.IndexOfOwner(b), 2);
    EXPECT_EQ(list.IndexOfOwner(nullptr), -1);
    EXPECT_EQ(list.GetEntry(2).Owner, b);
    // An index outside the list gives an entry with no owner and no method.
    EXPECT_EQ(list.GetEntry(3).Owner, nullptr);
    EXPECT_FALSE(list.GetEntry(-1).Method);

    QObject sender;
    QObject* seen = nullptr;
    // Calling the entry directly logs "c", so the log is cleared before CallAll.
    list.GetEntry(0).Method(&sender);
    list.Add(s.make(), [&](QObject* snd) { seen = snd; });
    s.calls.clear();
    list.CallAll(&sender);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(seen, &sender);

    // Remove returns the index the owner had, and -1 once it is gone.
    EXPECT_EQ(list.Remove(a), 1);
    EXPECT_EQ(list.Remove(a), -1);
    EXPECT_EQ(list.Count(), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Calling an empty list must simply do nothing.
    list.CallAll(&sender);
}

TEST(SysUtils, MethodListWalkSurvivesInsertionsAndRemovals)
{
    Subscribers s;
    TMethodList list;
    QObject* a = s.make();
    QObject* b = s.make();
    QObject* c = s.make();
    QObject* front = s.make();
    // Inserting before the current entry must not call it (or anything) twice.
    list.Add(a, s.record("a", [&] { list.InsertEntry(0, front, s.record("front")); }));
    // b removes the entry already called (a), itself, and the one not yet reached (c), so c is
    // skipped.
    list.Add(b, s.record("b", [&] { list.Remove(a); list.Remove(b); list.Remove(c); }));
    list.Add(c, s.record("c"));
    list.CallAll(nullptr);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"a", "b"}));
    s.calls.clear();
    list.CallAll(nullptr);
    // Only the entry inserted at the front survives, and it first runs on this second walk.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"front"}));
}

// ---- placement

TEST(SysUtils, KeepRectOnScreen)
{
    const QSize screen(1000, 800);
    struct Case { QRect in, out; };
    // The right edge is checked first: -10 + 1030 = 1020 lies 20 past 1000, so x moves to -20, and
    // the left edge is not pulled back. An empty rect is left where it is.
    const Case cases[] = {
        {{100, 100, 200, 100}, {100, 100, 200, 100}},   // inside
        {{0, 0, 1000, 800}, {0, 0, 1000, 800}},          // exactly the screen
        {{950, 100, 100, 50}, {900, 100, 100, 50}},      // right
        {{-30, 100, 100, 50}, {0, 100, 100, 50}},        // left
        {{100, 780, 100, 50}, {100, 750, 100, 50}},      // bottom
        {{-10, -20, 100, 50}, {0, 0, 100, 50}},          // top left
        {{980, 790, 40, 20}, {960, 780, 40, 20}},        // bottom right
        {{-10, 0, 1030, 100}, {-20, 0, 1030, 100}},      // wider than the screen: one union
        {{2000, 100, 0, 0}, {2000, 100, 0, 0}},          // empty: nothing to keep
    };
    for (const Case& c : cases) {
        QRect r = c.in;
        KeepRectOnScreen(r, screen);
        EXPECT_EQ(r, c.out) << c.in.x() << "," << c.in.y() << " " << c.in.width() << "x" << c.in.height();
    }
}

TEST(SysUtils, KeepPlacementOnScreenAndInsideParent)
{
    const QSize screen(1000, 800);
    struct Case { QRect in, out; };
    // The size is first cut to the screen, 1200 to 1000 wide. The rect is then moved left or up
    // until it fits, so x 500 becomes 0.
    const Case placements[] = {
        {{100, 100, 200, 100}, {100, 100, 200, 100}},
        {{500, 0, 1200, 100}, {0, 0, 1000, 100}},       // too wide: cut, then pulled left
        {{0, 0, 1000, 900}, {0, 0, 1000, 800}},
        {{950, 780, 100, 50}, {900, 750, 100, 50}},
        {{-50, 10, 100, 100}, {-50, 10, 100, 100}},     // only ever moves left and up
    };
    for (const Case& c : placements) {
        QRect r = c.in;
        KeepPlacementOnScreen(r, screen);
        EXPECT_EQ(r, c.out) << c.in.x() << "," << c.in.y();
    }

    const QSize parent(400, 300);
    // The size is never cut here. A child 500 wide at x 380 ends at 880, 480 past 400, so x
    // becomes -100.
    const Case children[] = {
        {{10, 10, 100, 50}, {10, 10, 100, 50}},
        {{350, 10, 100, 50}, {300, 10, 100, 50}},
        {{10, 290, 100, 50}, {10, 250, 100, 50}},
        {{-20, 10, 50, 50}, {-20, 10, 50, 50}},
        {{380, 10, 500, 50}, {-100, 10, 500, 50}},      // wider than the parent: no size limit
    };
    for (const Case& c : children) {
        QRect r = c.in;
        KeepInsideParent(r, parent);
        EXPECT_EQ(r, c.out) << c.in.x() << "," << c.in.y();
    }
}

// ---- comma text

// The one comma-text rule of settings lists, point files and scene files: blanks (characters
// 1 to 32) and commas separate; quotes group and a doubled quote is one; two commas give an empty
// item; a comma as the very last character adds one, a comma followed only by blanks none.
TEST(SysUtils, CommaTextSplitsByOneRule)
{
    // Each case gives the text, the expected items and whether an open quote runs to the end.
    struct Case { const char* text; std::vector<const char*> items; bool unbalanced; };
    const Case cases[] = {
        {"", {}, false},
        {"  \t ", {}, false},
        {"a,b", {"a", "b"}, false},
        {"  a  ,  b  ", {"a", "b"}, false},
        {"a b\tc", {"a", "b", "c"}, false},
        {"a,,b", {"a", "", "b"}, false},
        {"a, ,b", {"a", "", "b"}, false},
        {",a", {"", "a"}, false},
        {"a,", {"a", ""}, false},
        {"a, ", {"a"}, false},
        {",", {"", ""}, false},
        {"\"x y\",z", {"x y", "z"}, false},
        {"\"a,b\" c", {"a,b", "c"}, false},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}, false},
        {"\"\",x", {"", "x"}, false},
        {"ab\"c d\"", {"ab\"c", "d\""}, false},      // a quote inside an item is no group
        {"\"q\"r", {"q", "r"}, false},
        {"\"open, to the end", {"open, to the end"}, true},
        {"x\r\n", {"x"}, false},
        {"\"Pier head\",5030.0,N,00115.0,W,,,", {"Pier head", "5030.0", "N", "00115.0", "W", "", "", ""}, false},
        {"\"Pier head\",5030.0,N,00115.0,W,,,\r\n", {"Pier head", "5030.0", "N", "00115.0", "W", "", ""}, false},
        {"\x01" "a\x1f" "b", {"a", "b"}, false},
        {"caf\xe9,x", {"caf\xe9", "x"}, false},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected value, so each case also checks that the
        // split writes it.
        bool unbalanced = !c.unbalanced;
        const QStringList got = SplitCommaText(QString::fromLatin1(c.text), &unbalanced);
        QStringList want;
        for (const char* item : c.items)
            want.append(QString::fromLatin1(item));
        EXPECT_EQ(got, want) << "\"" << c.text << "\" gave " << got.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(unbalanced, c.unbalanced) << c.text;
    }
}
