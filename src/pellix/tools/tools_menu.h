#pragma once

// The single-sonar window's tools menu as a table: every entry with its caption, kind and place,
// so the form builds the menu from it and the logic names entries without holding widgets. The
// menu-visibility list and the language and unit choices are rules on the same entries.

#include <QString>

#include <vector>

namespace Pellix {

enum class TToolsItem {
    About,
    AlwaysOnTop,
    CursorOn,
    CursorReporting,
    CursorLeft,
    CursorMiddle,
    CursorRight,
    MarkersOn,
    EchosounderChart,
    VideoPanel,
    GpsInput,
    NavInput,
    NavCourse,
    NavDepth,
    NavSpeed,
    Log,
    LogPlay,
    LogRecord,
    Print,
    QuickPrintOn,
    SetupPrinter,
    ToFile,
    ToPrinter,
    TitleBar,
    Colours,
    Language,
    LanguageUK,
    LanguageUS,
    LanguageFrench,
    LanguageGerman,
    LanguageItalian,
    LanguageJapanese,
    LanguagePortuguese,
    LanguageSpanish,
    Units,
    UnitsMetres,
    UnitsFeet,
    UnitsFathoms,
    UnitsYards,
    ZoomSetup,
    SonarSetup,
    ComPort,
    Count
};

enum class TToolsKind { Command, Check, SubMenu };

struct TToolsEntry {
    TToolsItem Item;
    QString Caption;
    TToolsKind Kind;
    TToolsItem Parent;      // Count: on the menu itself
    bool RuleBefore;        // a rule stands before it (a new group)
    bool Enabled;           // as made
    QString Hint;
    QString Shortcut;       // a key sequence's portable text, or empty
};

// Every entry, in menu order, sub-menu entries right after their sub-menu. "Colours" is filled
// with the colour schemes by the form.
const std::vector<TToolsEntry>& ToolsEntries();
const TToolsEntry& ToolsEntry(TToolsItem Item);

// The entries on the menu itself, in order (rules are no entries).
std::vector<TToolsItem> TopLevelItems();

// "PopupMenuVisibility": a comma list over the menu's own entries, in order; entry i is hidden
// only when item i is a number equal to 0. Non-numbers and missing items leave entries shown.
std::vector<bool> MenuVisibility(const QString& List, int EntryCount);

// The language entry of an index (0 "&English (UK)", 1 "E&nglish (US)" ...), Count past the end.
TToolsItem LanguageItem(int Index);
// The unit entry of a head unit (0 metres, 1 feet, 2 fathoms, 3 yards), Count past the end.
TToolsItem UnitsItem(int Units);

// What a language choice does: the head's units and the "Colours" sub-menu's caption. Only
// English (UK) and English (US) do anything.
struct TLanguageChoice {
    bool Applies = false;
    int Units = 0;
    QString ColoursCaption;
};
TLanguageChoice LanguageChoice(int Index);

// The status after each logged message: the log's size in whole thousands of bytes.
QString LogStatusText(qint64 LogSize);
QString ReplayStatusText(qint64 Record);

}  // namespace Pellix
