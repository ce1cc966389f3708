/*
 * Gathers shared helpers. TNotifyList and TMethodList both delegate to TCallbackEntries, which
 * tracks owners through QPointer and copes with callbacks that change or destroy the list
 * mid-walk. The rest stand alone: a seven-byte BCD clock record and its conversion to and from
 * TDateTime, synthesizer frequency words, palette words, clamping and cyclic integer arithmetic,
 * keeping rectangles on a screen, and splitting and joining comma text with double-quote quoting.
 */
#include "core/sys_utils.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcSysUtils, "velkor.core.sysutils")
}

namespace SysUtilsDetail {

// Entries of both callback lists. A walk works on the serial numbers of the entries present
// when it starts and looks each one up again when its turn comes, so callbacks may add, insert
// or remove entries (or free the list) while it runs.
class TCallbackEntries
{
public:
    struct Entry
    {
        QObject* key;                // identity, compared even while the owner is being destroyed
        QPointer<QObject> owner;     // null once the owner is gone
        TNotifyEvent fn;
        // Unique within a list, so a walk can find an entry again after others were inserted or
        // removed.
        uint64_t serial;
    };

    // Lets any walk still on the stack see that the list is gone.
    ~TCallbackEntries() { *alive = false; }

    int count() const
    {
        return int(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !gone(e); }));
    }

    // Index among the entries still present, as callers see them.
    int indexOfOwner(QObject* owner) const
    {
        int live = 0;
        for (const Entry& e : entries) {
            if (gone(e))
                continue;
            if (e.key == owner)
                return live;
            ++live;
        }
        return -1;
    }

    const Entry* at(int index) const
    {
        if (index < 0)
            return nullptr;
        int live = 0;
        for (const Entry& e : entries) {
            if (gone(e))
                continue;
            if (live++ == index)
                return &e;
        }
        return nullptr;
    }

    // index -1 appends. Returns the entry's index.
    int insert(int index, QObject* owner, TNotifyEvent fn)
    {
        // Dropping entries of destroyed owners first makes raw indices equal the live indices
        // callers see.
        purge();
        Entry e{owner, owner, std::move(fn), nextSerial++};
        if (index < 0 || index >= int(entries.size())) {
            entries.push_back(std::move(e));
            return int(entries.size()) - 1;
        }
        entries.insert(entries.begin() + index, std::move(e));
        return index;
    }

    // Removes every entry of owner; returns the index of the first removed, or -1.
    int remove(QObject* owner)
    {
        purge();
        int first = -1;
        // Walking backwards keeps the indices still to visit valid after each erase; first ends as
        // the lowest removed index.
        for (int i = int(entries.size()) - 1; i >= 0; --i) {
            if (entries[size_t(i)].key == owner) {
                entries.erase(entries.begin() + i);
                first = i;
            }
        }
        return first;
    }

    void clear() { entries.clear(); }

    void walk(QObject* sender)
    {
        std::vector<uint64_t> order;
        order.reserve(entries.size());
        for (const Entry& e : entries)
            if (!gone(e))
                order.push_back(e.serial);
        // This copy of the flag outlives the list, so it can still be read after a callback
        // destroyed the list.
        const std::shared_ptr<bool> listAlive = alive;
        // Entries added during the walk are not in order and wait for the next walk; removed ones
        // are not found and are skipped.
        for (uint64_t serial : order) {
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [serial](const Entry& e) { return e.serial == serial; });
            if (it == entries.end() || gone(*it) || !it->key || !it->fn)
                continue;
            // A copy: the callback may remove its own entry, destroying the stored one.
            const TNotifyEvent fn = it->fn;
            fn(sender);
            if (!*listAlive)
                return;
        }
    }

private:
    // An entry with a null key is never gone, since it has no owner to lose.
    static bool gone(const Entry& e) { return e.key && e.owner.isNull(); }
    void purge() { std::erase_if(entries, [](const Entry& e) { return gone(e); }); }

    std::vector<Entry> entries;
    uint64_t nextSerial = 1;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace SysUtilsDetail

using SysUtilsDetail::TCallbackEntries;

// ---- TNotifyList

TNotifyList::TNotifyList() : d(std::make_unique<TCallbackEntries>()) {}

TNotifyList::~TNotifyList()
{
    // Only live entries count, so entries of destroyed owners raise no message.
    if (d->count() > 0)
        qCDebug(lcSysUtils, "SysDefs.TNotifyList is not empty");
}

int TNotifyList::Add(QObject* Owner, TNotifyEvent Event)
{
    // Null and repeated owners are accepted here, unlike TMethodList::Add.
    return d->insert(-1, Owner, std::move(Event));
}

void TNotifyList::Notify()
{
    d->walk(this);
}

void TNotifyList::Remove(QObject* Owner)
{
    d->remove(Owner);
}

int TNotifyList::Count() const
{
    return d->count();
}

// ---- TMethodList

TMethodList::TMethodList() : d(std::make_unique<TCallbackEntries>()) {}

TMethodList::~TMethodList() = default;

int TMethodList::Add(QObject* Owner, TNotifyEvent Method)
{
    // Each owner appears at most once; a null owner or empty method gives -1.
    if (!Owner || !Method || d->indexOfOwner(Owner) >= 0)
        return -1;
    return d->insert(-1, Owner, std::move(Method));
}

bool TMethodList::InsertEntry(int Index, QObject* Owner, TNotifyEvent Method)
{
    // Index may equal Count, which appends.
    if (!Owner || !Method || Index < 0 || Index > d->count() || d->indexOfOwner(Owner) >= 0)
        return false;
    d->insert(Index, Owner, std::move(Method));
    return true;
}

int TMethodList::IndexOfOwner(QObject* Owner) const
{
    return Owner ? d->indexOfOwner(Owner) : -1;
}

TMethodEntry TMethodList::GetEntry(int Index) const
{
    const auto* e = d->at(Index);
    if (!e)
        return {};
    return {e->key, e->fn};
}

int TMethodList::Remove(QObject* Owner)
{
    return Owner ? d->remove(Owner) : -1;
}

void TMethodList::CallAll(QObject* Sender)
{
    d->walk(Sender);
}

void TMethodList::Clear()
{
    d->clear();
}

int TMethodList::Count() const
{
    return d->count();
}

// ---- head clock record

namespace {

uint8_t toBcd(int v)
{
    // Example: 45 becomes 0x45; values 0..99 give two decimal digits.
    return uint8_t(((v / 10) << 4) | (v % 10));
}

} // namespace

void TV4DateTime::encode(uint8_t* p) const
{
    p[0] = Seconds;
    p[1] = Minutes;
    p[2] = Hours;
    p[3] = DayOfWeek;
    p[4] = Day;
    p[5] = Month;
    p[6] = Year;
}

TV4DateTime TV4DateTime::decode(const uint8_t* p)
{
    TV4DateTime r;
    r.Seconds = p[0];
    r.Minutes = p[1];
    r.Hours = p[2];
    r.DayOfWeek = p[3];
    r.Day = p[4];
    r.Month = p[5];
    r.Year = p[6];
    return r;
}

std::array<uint8_t, TV4DateTime::Size> TV4DateTime::bytes() const
{
    std::array<uint8_t, Size> b{};
    encode(b.data());
    return b;
}

TV4DateTime DateTimeToV4(TDateTime DateTime)
{
    QDate date;
    int ms = 0;
    TV4DateTime r;
    // A time that does not decode returns the default-built record.
    if (!DecodeDateTime(DateTime, date, ms))
        return r;
    r.Hours = toBcd(ms / 3600000);
    r.Minutes = toBcd(ms / 60000 % 60);
    r.Seconds = toBcd(ms / 1000 % 60);
    r.Day = toBcd(date.day());
    r.Month = toBcd(date.month());
    // Two-digit year from 2000, kept in 0..99 for any year: 1999 gives 99 and 2124 gives 24.
    r.Year = toBcd(((date.year() - 2000) % 100 + 100) % 100);
    // Monday becomes 2 through Saturday 7, and Sunday becomes 1.
    r.DayOfWeek = uint8_t(date.dayOfWeek() % 7 + 1);   // Qt: Monday 1 .. Sunday 7
    return r;
}

bool FromBcd(uint8_t B, int& V)
{
    const int hi = B >> 4, lo = B & 0x0F;
    // Each nibble must be a decimal digit: 0x4A is refused and V is left unchanged.
    if (hi > 9 || lo > 9)
        return false;
    V = hi * 10 + lo;
    return true;
}

TDateTime V4ToDateTime(const TV4DateTime& Rec)
{
    TDateTime time = 0;
    int h = 0, m = 0, s = 0;
    // Time and date fall back to 0 separately: a bad hour keeps the date, and an impossible date
    // keeps the time.
    if (FromBcd(Rec.Hours, h) && FromBcd(Rec.Minutes, m) && FromBcd(Rec.Seconds, s) && h < 24 && m < 60 && s < 60)
        time = (h * 3600000.0 + m * 60000.0 + s * 1000.0) / MsPerDay;
    TDateTime date = 0;
    int day = 0, month = 0, year = 0;
    if (FromBcd(Rec.Day, day) && FromBcd(Rec.Month, month) && FromBcd(Rec.Year, year)) {
        const QDate d(2000 + year, month, day);
        if (d.isValid())
            date = EncodeDate(d);
    }
    return date + time;
}

// ---- synthesizer words and palette words

uint32_t DdsClockOf(int ImageType)
{
    // ImageType 3 uses the 20000000 clock, every other type 32000000.
    return ImageType == 3 ? 20000000u : 32000000u;
}

uint32_t FreqToDdsWord(double Freq, int ImageType)
{
    // Truncated share of the clock in units of 2^32: 1 MHz on the 32 MHz clock gives 2^32 / 32 =
    // 134217728.
    const double q = std::trunc(Freq * 4294967296.0 / DdsClockOf(ImageType));
    if (!(q >= 0.0))   // negative or NaN
        return 0;
    if (q >= 4294967295.0)
        return UINT32_MAX;
    return uint32_t(q);
}

uint32_t DdsWordToFreq(uint32_t Word, int ImageType)
{
    // Both factors fit in 32 bits, so the 64-bit product cannot overflow; its top 32 bits are
    // taken before adding 1.
    return uint32_t((uint64_t(DdsClockOf(ImageType)) * Word) >> 32) + 1;
}

uint32_t MakePalEntry(uint8_t R, uint8_t G, uint8_t B)
{
    return uint32_t(R) | (uint32_t(G) << 8) | (uint32_t(B) << 16) | (5u << 24);
}

uint32_t PalEntryColor(uint32_t Entry)
{
    return Entry & 0x00FFFFFFu;
}

// ---- numbers

namespace {

template <typename T>
T limit(T Min, T Max, T Value)
{
    // Anything above Max gives Max, and anything below Min gives Min.
    if (Value > Max)
        return Max;
    if (Value < Min)
        return Min;
    return Value;
}

int clampToInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

int LimitInt(int Min, int Max, int Value) { return limit(Min, Max, Value); }
uint16_t LimitWord(uint16_t Min, uint16_t Max, uint16_t Value) { return limit(Min, Max, Value); }
uint32_t LimitCardinal(uint32_t Min, uint32_t Max, uint32_t Value) { return limit(Min, Max, Value); }
double LimitFloat(double Min, double Max, double Value) { return limit(Min, Max, Value); }

bool IntInRange(int A, int B, int Value)
{
    return std::min(A, B) <= Value && Value <= std::max(A, B);
}

bool FloatInRange(double A, double B, double Value)
{
    return std::min(A, B) <= Value && Value <= std::max(A, B);
}

bool InSector(int Start, int Stop, int Value)
{
    // Stop below Start wraps: the sector 350 to 10 holds 355 and 5 but not 180.
    if (Stop < Start)
        return Value >= Start || Value <= Stop;
    return Start <= Value && Value <= Stop;
}

namespace {

int64_t posMod64(int64_t modulus, int64_t value)
{
    // Modulus 0 gives 0 instead of dividing by zero; a positive modulus gives 0..modulus - 1, so
    // PosMod(5, -7) is 3.
    if (modulus == 0)
        return 0;
    int64_t r = value % modulus;
    if (r < 0)
        r += modulus;
    return r;
}

} // namespace

int PosMod(int Modulus, int Value)
{
    return clampToInt(posMod64(Modulus, Value));
}

int AngleDiff(int A, int B)
{
    // In 64 bits the difference cannot overflow; 350 and 10 differ by 340, giving 20.
    const int64_t d = std::llabs(int64_t(A) - B);
    return clampToInt(d <= 180 ? d : 360 - d);
}

int NearerAngle(int A, int B, int Ref)
{
    // Ties go to B.
    return AngleDiff(A, Ref) < AngleDiff(B, Ref) ? A : B;
}

int CyclicDistance(int A, int B, int Period)
{
    int64_t d = int64_t(A) - B;
    const int64_t half = Period / 2;
    // Example with Period 360: A = 10 and B = 350 give d = -340, moved to 20.
    if (d > half)
        d -= Period;
    else if (d < -half)
        d += Period;
    return clampToInt(std::llabs(d));
}

int WrapInt(int Min, int Max, int Value)
{
    // Example: Min 0 and Max 359 wrap 370 to 10 and -1 to 359; Max below Min returns Min.
    const int64_t period = int64_t(Max) - Min + 1;
    if (period <= 0)
        return Min;
    return clampToInt(Min + posMod64(period, int64_t(Value) - Min));
}

void SwapIntegers(int& A, int& B)
{
    std::swap(A, B);
}

float CelsiusToFahrenheit(float C)
{
    return C * 1.8f + 32.0f;
}

float FahrenheitToCelsius(float F)
{
    return (F - 32.0f) / 1.8f;
}

int PointDistance(const QPoint& P1, const QPoint& P2)
{
    // 64-bit differences keep far-apart points from overflowing.
    const double dx = double(int64_t(P2.x()) - P1.x());
    const double dy = double(int64_t(P2.y()) - P1.y());
    const double r = std::sqrt(dx * dx + dy * dy);
    double n = std::floor(r);
    const double frac = r - n;
    // Rounds half to even by hand: 2.5 gives 2 and 3.5 gives 4.
    if (frac > 0.5 || (frac == 0.5 && std::fmod(n, 2.0) != 0.0))
        n += 1.0;
    return n >= double(INT_MAX) ? INT_MAX : int(n);
}

// ---- placement

namespace {

// Rectangle by its edges, right and bottom exclusive, wide enough for any sum of two ints.
struct Edges
{
    int64_t left, top, right, bottom;
    bool operator==(const Edges&) const = default;
};

Edges edgesOf(const QRect& r)
{
    // 64-bit sums keep x + width from overflowing.
    return {r.x(), r.y(), int64_t(r.x()) + r.width(), int64_t(r.y()) + r.height()};
}

// An empty rectangle adds nothing to a union.
Edges unite(const Edges& s, const QRect& r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return s;
    const Edges e = edgesOf(r);
    return {std::min(s.left, e.left), std::min(s.top, e.top), std::max(s.right, e.right),
            std::max(s.bottom, e.bottom)};
}

// Moves R left and up by the amount it sticks out past the right and bottom of (0, 0, W, H).
void pullInside(QRect& R, const QSize& area)
{
    const Edges s{0, 0, area.width(), area.height()};
    const Edges u = unite(s, R);
    if (u == s)
        return;
    R.moveTo(clampToInt(R.x() + s.right - u.right), clampToInt(R.y() + s.bottom - u.bottom));
}

} // namespace

void KeepRectOnScreen(QRect& R, const QSize& Screen)
{
    const Edges s{0, 0, Screen.width(), Screen.height()};
    const Edges u = unite(s, R);
    if (u == s)
        return;
    // Moves right by any overhang on the left and left by any on the right: on an 800-wide screen,
    // x = -20 with width 100 moves by 20, and x = 750 moves by -50.
    R.translate(clampToInt(s.right - u.right - u.left), clampToInt(s.bottom - u.bottom - u.top));
}

void KeepPlacementOnScreen(QRect& R, const QSize& Screen)
{
    // Once the size fits the screen, the move in pullInside keeps a rectangle that started at
    // non-negative x and y there.
    if (R.width() > Screen.width())
        R.setWidth(Screen.width());
    if (R.height() > Screen.height())
        R.setHeight(Screen.height());
    pullInside(R, Screen);
}

void KeepInsideParent(QRect& R, const QSize& ParentClient)
{
    pullInside(R, ParentClient);
}

namespace {

// Every code unit up to space counts as blank, control characters included.
bool isCommaBlank(QChar c) { return c.unicode() <= ' '; }

} // namespace

QStringList SplitCommaText(const QString& s, bool* Unbalanced)
{
    QStringList out;
    bool open = false;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Leading blanks are skipped, so empty or all-blank text gives an empty list.
    while (i < n && isCommaBlank(s[i]))
        ++i;
    while (i < n) {
        QString item;
        if (s[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted item stands for one quote.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                item += s[i++];
            }
            // Unbalanced records any item whose closing quote never came.
            open = open || !closed;
        } else {
            const qsizetype start = i;
            while (i < n && !isCommaBlank(s[i]) && s[i] != QLatin1Char(','))
                ++i;
            item = s.mid(start, i - start);
        }
        out.append(item);
        while (i < n && isCommaBlank(s[i]))
            ++i;
        if (i < n && s[i] == QLatin1Char(',')) {
            // A comma at the very end adds an empty last item.
            if (i + 1 == n)
                out.append(QString());
            // Blanks after a comma are skipped; a second comma right after yields an empty item on
            // the next pass, so a,,b gives three items.
            do
                ++i;
            while (i < n && isCommaBlank(s[i]));
        }
    }
    if (Unbalanced)
        *Unbalanced = open;
    return out;
}

QString JoinCommaText(const QStringList& Items)
{
    QStringList out;
    out.reserve(Items.size());
    for (const QString& item : Items) {
        // Items with blanks, quotes or commas are quoted, with inner quotes doubled; an empty item
        // is written bare, so a and an empty item join to a comma-ended text that splits back the
        // same.
        const bool quote = std::any_of(item.begin(), item.end(), [](QChar c) {
            return isCommaBlank(c) || c == QLatin1Char('"') || c == QLatin1Char(',');
        });
        if (!quote) {
            out.append(item);
            continue;
        }
        QString q = item;
        q.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out.append(QLatin1Char('"') + q + QLatin1Char('"'));
    }
    return out.join(QLatin1Char(','));
}
