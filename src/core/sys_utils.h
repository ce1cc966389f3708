#pragma once

// Small shared helpers: subscriber lists, the head clock record, synthesizer frequency words,
// palette words, number helpers and on-screen placement of rectangles.

#include "core/date_time.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace SysUtilsDetail {
class TCallbackEntries;
}

using TNotifyEvent = std::function<void(QObject* Sender)>;

// Change-notification list (one per quantity of the global values, log start and stop ...).
// Its owner creates and frees it; subscribers add themselves and remove themselves.
// An entry whose owner has been destroyed is dropped rather than called.
class TNotifyList : public QObject
{
public:
    TNotifyList();
    ~TNotifyList() override;   // traces "SysDefs.TNotifyList is not empty" when entries remain

    int Add(QObject* Owner, TNotifyEvent Event);   // appends (duplicates allowed); its index
    // Calls, in list order, every entry with an owner and an event, Sender = this list.
    // Entries removed during the walk are skipped, entries added during it wait for the next.
    void Notify();
    void Remove(QObject* Owner);                   // every entry of Owner
    int Count() const;

private:
    std::unique_ptr<SysUtilsDetail::TCallbackEntries> d;
};

struct TMethodEntry
{
    QObject* Owner = nullptr;
    TNotifyEvent Method;
};

// Owner-keyed callback list: at most one entry per owner (colour scheme listeners).
class TMethodList
{
public:
    TMethodList();
    ~TMethodList();
    TMethodList(const TMethodList&) = delete;
    TMethodList& operator=(const TMethodList&) = delete;

    // -1 when Owner is none, Method is empty or Owner is listed already; else the new index.
    int Add(QObject* Owner, TNotifyEvent Method);
    // Inserts at Index (0..Count); false, and nothing inserted, when Owner is none, Method is
    // empty, Owner is listed already or Index is out of range.
    bool InsertEntry(int Index, QObject* Owner, TNotifyEvent Method);
    int IndexOfOwner(QObject* Owner) const;        // -1 when absent
    TMethodEntry GetEntry(int Index) const;        // an empty entry when out of range
    int Remove(QObject* Owner);                    // the former index, or -1
    // Calls every entry with Sender, in list order; same walk rules as TNotifyList::Notify.
    void CallAll(QObject* Sender);
    void Clear();
    int Count() const;

private:
    std::unique_ptr<SysUtilsDetail::TCallbackEntries> d;
};

// Head clock record of mtSetDateTime and mtDateTime (7 bytes): seconds, minutes, hours,
// day of week (1 = Sunday .. 7 = Saturday, binary), day, month, year - 2000; all but the day of
// week in packed BCD.
struct TV4DateTime
{
    static constexpr int Size = 7;

    uint8_t Seconds = 0;
    uint8_t Minutes = 0;
    uint8_t Hours = 0;
    uint8_t DayOfWeek = 0;
    uint8_t Day = 0;
    uint8_t Month = 0;
    uint8_t Year = 0;

    void encode(uint8_t* p) const;                  // writes Size bytes
    static TV4DateTime decode(const uint8_t* p);    // reads Size bytes
    std::array<uint8_t, Size> bytes() const;
    bool operator==(const TV4DateTime&) const = default;
};

// Milliseconds are dropped; only the last two digits of the year fit in the record.
// A value that is no date-time gives an all-zero record.
TV4DateTime DateTimeToV4(TDateTime DateTime);
// An invalid time (or a byte that is not BCD) counts as 0, an invalid date likewise.
TDateTime V4ToDateTime(const TV4DateTime& Rec);
// A byte of two BCD digits as 0..99; false, V unchanged, when either digit is over 9.
bool FromBcd(uint8_t B, int& V);

// Direct digital synthesizer words of the heads.
uint32_t DdsClockOf(int ImageType);                       // 20 MHz for head type 3, else 32 MHz
uint32_t FreqToDdsWord(double Freq, int ImageType);       // trunc(Freq * 2^32 / clock), clamped to 32 bits
uint32_t DdsWordToFreq(uint32_t Word, int ImageType);     // trunc(clock * Word / 2^32) + 1

// Palette words: R in byte 0, G in byte 1, B in byte 2, flags 5 (reserved, no collapse) in byte 3.
uint32_t MakePalEntry(uint8_t R, uint8_t G, uint8_t B);
uint32_t PalEntryColor(uint32_t Entry);                   // the entry without its flags byte

// Max when Value > Max, else Min when Value < Min, else Value.
int LimitInt(int Min, int Max, int Value);
uint16_t LimitWord(uint16_t Min, uint16_t Max, uint16_t Value);
uint32_t LimitCardinal(uint32_t Min, uint32_t Max, uint32_t Value);
double LimitFloat(double Min, double Max, double Value);
// min(A, B) <= Value <= max(A, B)
bool IntInRange(int A, int B, int Value);
bool FloatInRange(double A, double B, double Value);
// Start <= Value <= Stop; when Stop < Start the sector wraps through zero.
bool InSector(int Start, int Stop, int Value);
// Value mod Modulus (sign of Value), plus Modulus when negative. A modulus of 0 gives 0.
int PosMod(int Modulus, int Value);
// Whole degrees: |A - B| folded to 0..180.
int AngleDiff(int A, int B);
// A when A is strictly nearer to Ref than B, else B.
int NearerAngle(int A, int B, int Ref);
// |A - B| on a circle of Period steps.
int CyclicDistance(int A, int B, int Period);
// Brings Value into the inclusive range Min..Max, whose period is Max - Min + 1:
// (0, 359) maps -1 to 359 and 360 to 0. Bearings in 1/6400 of a turn use (0, 6399).
int WrapInt(int Min, int Max, int Value);
void SwapIntegers(int& A, int& B);
float CelsiusToFahrenheit(float C);
float FahrenheitToCelsius(float F);
// Rounded to the nearest integer, halves to the even neighbour.
int PointDistance(const QPoint& P1, const QPoint& P2);

// Placement of windows on a screen of the given size. Edges are treated as the window system
// does: right = x + width, bottom = y + height.
// R sticks out of (0, 0, W, H): R is moved by (W - U.right - U.left, H - U.bottom - U.top),
// U being the union of the screen and R.
void KeepRectOnScreen(QRect& R, const QSize& Screen);
// Size limited to the screen; then, when R sticks out, it moves left and up only.
void KeepPlacementOnScreen(QRect& R, const QSize& Screen);
// A child window inside its parent's client area: when it sticks out it moves left and up.
void KeepInsideParent(QRect& R, const QSize& ParentClient);

// Comma text as settings and command replies carry lists: commas and blanks separate items,
// double quotes group (a doubled quote inside is one quote), a trailing comma adds an empty
// item. Joining quotes an item that holds a blank, a comma or a quote. Unbalanced (when given)
// tells whether a quoted item had no closing quote (it then runs to the end).
QStringList SplitCommaText(const QString& s, bool* Unbalanced = nullptr);
QString JoinCommaText(const QStringList& Items);
