#pragma once

// Colour schemes of one kind of display: named sets of palette entries kept as binary values
// under the kind's key ("Colours\Sonar"), from which the kind builds a 256-entry colour table.
// A value is a run of 4-byte entries (palette index, red, green, blue); a later entry for an
// index wins. The scheme list is the key's value order, which the settings keep in creation
// order: panes remember their scheme by its position.
//
// The component lists the schemes, makes one current, notifies its listeners when the table
// changes, saves, copies and deletes schemes and fills a scheme menu.
//
// The kind's key lies under the store's path unless the component is given a root path of its
// own: a window whose schemes are kept apart from every other pane's names it at construction.

#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "widgets/v4_bitmap.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QMenu;

struct TSchemeEntry
{
    uint8_t Index = 0, R = 0, G = 0, B = 0;
    bool operator==(const TSchemeEntry&) const = default;
};

class TBasicColours : public TRegistryCtrl
{
    Q_OBJECT

public:
    // Names protected from the editor ("Default", "Colour1" .. "Colour7"), compared exactly
    // unless told otherwise.
    static bool IsProtected(const QString& Name, Qt::CaseSensitivity Cs = Qt::CaseSensitive);

    // The descendant applies its default scheme (DefaultScheme, ApplyScheme) in its own
    // constructor, once its overrides are in place.
    // RootPath: the absolute key (under the current user) the schemes live below; empty for the
    // store's path.
    TBasicColours(const QString& ColoursKey, QObject* owner = nullptr, const QString& RootPath = QString());

    QString ColoursKey() const { return coloursKey; }
    QString RootPath() const { return rootPath; }

    // Reads the scheme names when RegPath is set.
    virtual void Loaded();

    // One method per owner; ignored for no owner, no method or an owner listed already. An
    // owner that is destroyed leaves the list by itself.
    void AddListener(QObject* Owner, TNotifyEvent Method);
    void RemoveListener(QObject* Owner);
    void Changed();   // every listener in registration order, then OnChanged

    // Each does nothing for an index outside the names or an empty RegPath; selecting also
    // does nothing when the scheme's value is missing or not binary.
    void SelectScheme(int Index);
    void SaveScheme(int Index);   // the current entries, with the table's colours, as scheme Index
    void SaveCurrent() { SaveScheme(currentIndex); }
    void SaveSchemeAs(const QString& Name);   // an existing name (ignoring case) is overwritten
    void DeleteScheme(int Index);
    void LoadSchemes();   // the key's value names; none: "Default" from the current entries

    const QStringList& SchemeNames() const { return names; }
    int IndexOfScheme(const QString& Name) const;   // ignoring case; -1 when none
    int CurrentIndex() const { return currentIndex; }
    const std::vector<TSchemeEntry>& Entries() const { return entries; }

    const TPaletteEntries& Table() const { return table; }
    QRgb GetColour(int Index) const;                   // black outside 0..255
    // Red, green and blue of one table entry, its flags byte kept (the editor's live edit).
    void SetTableColour(int Index, uint8_t R, uint8_t G, uint8_t B);

    // The menu gets one checkable action per scheme in an exclusive group, data = the index,
    // checked for the current one; a click calls Click with the index.
    void FillSchemeMenu(QMenu* Menu, const std::function<void(int Index)>& Click) const;
    void UpdateSchemeMenu(QMenu* Menu) const;
    // Takes the store's hive, its path and root (or the root path given at construction, under
    // the current user), selects scheme Index from the names already loaded, then reloads the
    // names.
    void AttachRegistry(TRegistryCtrl* Store, int Index);

    virtual void ApplyScheme() = 0;     // the colour table from the current entries
    virtual void DefaultScheme() = 0;   // the current entries := the kind's default
    virtual void ShowSetup() = 0;       // the kind's editor

    TNotifyEvent OnChanged;

protected:
    std::vector<TSchemeEntry> entries;
    TPaletteEntries table;

private:
    bool usable(int Index) const { return Index >= 0 && Index < names.size() && !RegPath().isEmpty(); }

    QString coloursKey;
    QString rootPath;
    TMethodList listeners;
    QStringList names;
    int currentIndex = 0;
};
