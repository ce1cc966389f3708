/*
 * Builds the tools menu's table once and answers questions about it: the entry for an item, the
 * items on the menu itself, which of those a stored comma list hides, and which language or unit
 * entry an index names. ToolsEntry and TopLevelItems walk the one static vector in order.
 * LanguageItem and UnitsItem instead add an index to a first enum value, so those enum runs must
 * stay contiguous and in menu order. The texts for the logging and replay status are formatted
 * here as well.
 */
#include "pellix/tools/tools_menu.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace Pellix {

namespace {

using I = TToolsItem;
using K = TToolsKind;

// The defaults make a top-level, enabled entry with no rule, hint or shortcut. Caption and hint
// are read as UTF-8 and the shortcut as Latin-1. The braces follow TToolsEntry's field order.
TToolsEntry entry(I item, const char* caption, K kind, I parent = I::Count, bool rule = false,
                  bool enabled = true, const char* hint = "", const char* shortcut = "")
{
    return {item, QString::fromUtf8(caption), kind, parent, rule, enabled, QString::fromUtf8(hint),
            QString::fromLatin1(shortcut)};
}

// The list order is the menu order. Each child must come after its sub-menu, because the form
// looks up the parent's QMenu at the moment it reaches the child.
std::vector<TToolsEntry> makeEntries()
{
    return {
        entry(I::About, "A&bout", K::Command, I::Count, false, true, "About"),
        entry(I::AlwaysOnTop, "&AlwaysOnTop", K::Check),
        entry(I::CursorOn, "&Cursor On", K::Check, I::Count, true),
        entry(I::CursorReporting, "Cursor &Reporting", K::SubMenu),
        entry(I::CursorLeft, "Left Button", K::Check, I::CursorReporting, false, true, "Left Button"),
        entry(I::CursorMiddle, "Middle Button", K::Check, I::CursorReporting, false, true, "Middle Button"),
        entry(I::CursorRight, "Right Button", K::Check, I::CursorReporting, false, true, "Right Button"),
        entry(I::MarkersOn, "&Markers On", K::Check),
        entry(I::EchosounderChart, "&Echosounder Chart", K::Check, I::Count, true),
        entry(I::VideoPanel, "&Video Panel", K::Check),
        entry(I::GpsInput, "&GPS Input", K::Check),
        entry(I::NavInput, "Nav Input", K::SubMenu),
        entry(I::NavCourse, "Course", K::Check, I::NavInput),
        entry(I::NavDepth, "Depth", K::Check, I::NavInput),
        entry(I::NavSpeed, "Speed", K::Check, I::NavInput),
        entry(I::Log, "&Log", K::SubMenu, I::Count, true),
        entry(I::LogPlay, "&Play", K::Check, I::Log),
        entry(I::LogRecord, "&Record", K::Check, I::Log),
        entry(I::Print, "&Print", K::SubMenu),
        entry(I::QuickPrintOn, "&Quick Print On", K::Check, I::Print),
        entry(I::SetupPrinter, "&Setup Printer", K::Command, I::Print),
        entry(I::ToFile, "To &File", K::Command, I::Print, true, true, "", "Ctrl+F"),
        entry(I::ToPrinter, "To &Printer", K::Command, I::Print),
        entry(I::TitleBar, "&Title Bar", K::Command, I::Count, true),
        entry(I::Colours, "Colou&rs", K::SubMenu),
        entry(I::Language, "L&anguage", K::SubMenu),
        entry(I::LanguageUK, "&English (UK)", K::Check, I::Language),
        entry(I::LanguageUS, "E&nglish (US)", K::Check, I::Language),
        entry(I::LanguageFrench, "&French", K::Check, I::Language, false, false),
        entry(I::LanguageGerman, "&German", K::Check, I::Language, false, false),
        entry(I::LanguageItalian, "&Italian", K::Check, I::Language, false, false),
        entry(I::LanguageJapanese, "&Japanese", K::Check, I::Language, false, false),
        entry(I::LanguagePortuguese, "&Portuguese", K::Check, I::Language, false, false),
        entry(I::LanguageSpanish, "&Spanish", K::Check, I::Language, false, false),
        entry(I::Units, "&Units", K::SubMenu),
        entry(I::UnitsMetres, "&Metres", K::Check, I::Units),
        entry(I::UnitsFeet, "&Feet", K::Check, I::Units),
        entry(I::UnitsFathoms, "F&athoms", K::Check, I::Units, false, false),
        entry(I::UnitsYards, "&Yards", K::Check, I::Units, false, false),
        entry(I::ZoomSetup, "&Zoom Setup", K::Check, I::Count, true),
        entry(I::SonarSetup, "&Sonar Setup", K::Check),
        entry(I::ComPort, "C&om Port", K::Command),
    };
}

}  // namespace

const std::vector<TToolsEntry>& ToolsEntries()
{
    // A function-local static is built on the first call only and shared by every later caller.
    static const std::vector<TToolsEntry> entries = makeEntries();
    return entries;
}

const TToolsEntry& ToolsEntry(TToolsItem Item)
{
    for (const TToolsEntry& e : ToolsEntries())
        if (e.Item == Item)
            return e;
    // An item not in the table, such as Count, falls back to the first entry (About). The caller
    // cannot tell this from a real match.
    return ToolsEntries().front();
}

std::vector<TToolsItem> TopLevelItems()
{
    std::vector<TToolsItem> items;
    // Sub-menu entries such as Log are top-level themselves; only their children are skipped. The
    // result begins About, AlwaysOnTop, CursorOn, CursorReporting, MarkersOn.
    for (const TToolsEntry& e : ToolsEntries())
        if (e.Parent == TToolsItem::Count)
            items.push_back(e.Item);
    return items;
}

std::vector<bool> MenuVisibility(const QString& List, int EntryCount)
{
    // A negative EntryCount clamps to an empty vector. Every entry starts shown.
    std::vector<bool> visible(size_t(std::max(EntryCount, 0)), true);
    if (List.isEmpty())
        return visible;
    const QStringList items = List.split(QLatin1Char(','));
    // Items beyond EntryCount are ignored, and entries with no item stay shown. For example, "1,
    // 0,x" with EntryCount 4 gives shown, hidden, shown, shown.
    for (int i = 0; i < EntryCount && i < items.size(); ++i) {
        bool isNumber = false;
        // Each item is trimmed and parsed in the C locale, so " 0" hides an entry the same way on
        // every system locale.
        const int value = QLocale::c().toInt(items[i].trimmed(), &isNumber);
        visible[size_t(i)] = !isNumber || value != 0;
    }
    return visible;
}

TToolsItem LanguageItem(int Index)
{
    // Indexes 0 to 7 cover the eight entries LanguageUK through LanguageSpanish. For example,
    // index 2 gives LanguageFrench.
    if (Index < 0 || Index > 7)
        return TToolsItem::Count;
    return TToolsItem(int(TToolsItem::LanguageUK) + Index);
}

TToolsItem UnitsItem(int Units)
{
    // Indexes 0 to 3 map to Metres, Feet, Fathoms and Yards. For example, 3 gives UnitsYards.
    if (Units < 0 || Units > 3)
        return TToolsItem::Count;
    return TToolsItem(int(TToolsItem::UnitsMetres) + Units);
}

TLanguageChoice LanguageChoice(int Index)
{
    // Index 0 gives units 0 with caption "Colou&rs", and index 1 gives units 1 with "Colo&rs".
    // Every other index returns the default, whose Applies is false.
    switch (Index) {
    case 0: return {true, 0, QStringLiteral("Colou&rs")};
    case 1: return {true, 1, QStringLiteral("Colo&rs")};
    default: return {};
    }
}

QString LogStatusText(qint64 LogSize)
{
    // Integer division truncates, so 1999 bytes shows "Log 1k" and 999 bytes shows "Log 0k".
    return QStringLiteral("Log %1k").arg(QString::number(LogSize / 1000));
}

QString ReplayStatusText(qint64 Record)
{
    return QStringLiteral("Play %1").arg(QString::number(Record));
}

}  // namespace Pellix
