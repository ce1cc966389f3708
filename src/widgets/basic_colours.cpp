/*
 * Keeps the scheme names and the current scheme of one colour kind on top of the registry control,
 * and turns a scheme's binary value into the descendant's colour table. LoadSchemes fills the
 * names from the value names under coloursKey, and creates "Default" when there are none.
 * SelectScheme decodes one value into entries, lets ApplyScheme build the table, and then tells
 * listeners and OnChanged through Changed. SaveScheme writes entries back with their colours
 * refreshed from the table. Every scheme call needs a non-empty RegPath, so AttachRegistry or
 * Loaded must come first, and currentIndex is shared by selection, SaveCurrent and both menu
 * methods.
 */
#include "widgets/basic_colours.h"

#include <QActionGroup>
#include <QMenu>

bool TBasicColours::IsProtected(const QString& Name, Qt::CaseSensitivity Cs)
{
    static const QStringList protectedNames = {"Default", "Colour1", "Colour2", "Colour3",
                                               "Colour4", "Colour5", "Colour6", "Colour7"};
    return protectedNames.contains(Name, Cs);
}

TBasicColours::TBasicColours(const QString& ColoursKey, QObject* owner, const QString& RootPath)
    : TRegistryCtrl(owner), table(BlackPalette()), coloursKey(ColoursKey), rootPath(RootPath)
{
}

void TBasicColours::Loaded()
{
    if (!RegPath().isEmpty())
        LoadSchemes();
}

void TBasicColours::AddListener(QObject* Owner, TNotifyEvent Method)
{
    listeners.Add(Owner, std::move(Method));
}

void TBasicColours::RemoveListener(QObject* Owner)
{
    listeners.Remove(Owner);
}

void TBasicColours::Changed()
{
    listeners.CallAll(this);
    if (OnChanged)
        OnChanged(this);
}

void TBasicColours::SelectScheme(int Index)
{
    if (!usable(Index))
        return;
    const QString& name = names[Index];
    // A value of another type reads as missing: the scheme and table stay.
    if (!ValueExists(coloursKey, name) || BinarySize(coloursKey, name) != GetDataSize(coloursKey, name))
        return;
    // The index is taken before decoding, so SaveCurrent and the menus follow the new scheme from
    // here on.
    currentIndex = Index;
    const int size = BinarySize(coloursKey, name);
    QByteArray data(size, '\0');
    ReadBinary(coloursKey, name, data.data(), size);
    // Whole 4-byte entries only: a 10-byte value gives 2 entries, and its last 2 bytes are
    // dropped.
    entries.assign(size_t(size / 4), {});
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(data.constData()) + 4 * i;
        // Byte order is palette index, red, green, blue, the same order SaveScheme writes.
        entries[i] = {p[0], p[1], p[2], p[3]};
    }
    ApplyScheme();
    Changed();
}

void TBasicColours::SaveScheme(int Index)
{
    if (!usable(Index))
        return;
    QByteArray data;
    data.reserve(int(entries.size() * 4));
    for (TSchemeEntry& e : entries) {
        // Table entries hold red in the low byte, green in the next byte and blue in bits 16..23,
        // as SetTableColour packs them, so colours edited live are what gets saved.
        const uint32_t c = table[e.Index];
        e.R = uint8_t(c);
        e.G = uint8_t(c >> 8);
        e.B = uint8_t(c >> 16);
        data.append(char(e.Index)).append(char(e.R)).append(char(e.G)).append(char(e.B));
    }
    WriteBinary(coloursKey, names[Index], data.constData(), int(data.size()));
}

void TBasicColours::SaveSchemeAs(const QString& Name)
{
    // A name matched regardless of case keeps its stored spelling, because SaveScheme writes under
    // names[i] and not under Name.
    int i = IndexOfScheme(Name);
    if (i < 0) {
        // New names go at the end, so the positions that panes remember for older schemes stay the
        // same.
        names.append(Name);
        i = int(names.size()) - 1;
    }
    SaveScheme(i);
}

void TBasicColours::DeleteScheme(int Index)
{
    if (!usable(Index))
        return;
    // A copy, not a reference, because removeAt below would leave a reference pointing at the next
    // name before DeleteValue uses it.
    const QString name = names[Index];
    if (!ValueExists(coloursKey, name))
        return;
    // Later schemes move down one position in the list.
    names.removeAt(Index);
    DeleteValue(coloursKey, name);
}

void TBasicColours::LoadSchemes()
{
    names.clear();
    GetValueNames(coloursKey, names);
    if (names.isEmpty()) {
        names.append(QStringLiteral("Default"));
        // Writes the entries the kind's constructor put in place; with an empty RegPath nothing is
        // written, yet the name stays listed.
        SaveScheme(0);
    }
}

int TBasicColours::IndexOfScheme(const QString& Name) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QRgb TBasicColours::GetColour(int Index) const
{
    // PaletteRgb turns the packed table entry into a QRgb; an index outside 0..255 never reaches
    // the table.
    return Index >= 0 && Index < 256 ? PaletteRgb(table[size_t(Index)]) : qRgb(0, 0, 0);
}

void TBasicColours::SetTableColour(int Index, uint8_t R, uint8_t G, uint8_t B)
{
    if (Index < 0 || Index > 255)
        return;
    uint32_t& e = table[size_t(Index)];
    // The top byte is kept: entry 0x01FFFFFF with R=0x10, G=0x20, B=0x30 becomes 0x01302010.
    e = (e & 0xFF000000u) | uint32_t(R) | uint32_t(G) << 8 | uint32_t(B) << 16;
}

void TBasicColours::FillSchemeMenu(QMenu* Menu, const std::function<void(int Index)>& Click) const
{
    if (!Menu)
        return;
    Menu->clear();   // deletes the actions it owns
    // Groups from earlier fills are deleted too, so repeated fills don't pile up empty action
    // groups on the menu.
    qDeleteAll(Menu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
    auto* group = new QActionGroup(Menu);
    group->setExclusive(true);
    for (int i = 0; i < names.size(); ++i) {
        QAction* a = Menu->addAction(names[i]);
        a->setCheckable(true);
        a->setData(i);
        a->setChecked(i == currentIndex);
        group->addAction(a);
        if (Click)
            QObject::connect(a, &QAction::triggered, Menu, [Click, i] { Click(i); });
    }
}

void TBasicColours::UpdateSchemeMenu(QMenu* Menu) const
{
    if (!Menu)
        return;
    const QList<QAction*> actions = Menu->actions();
    // Relies on the menu's actions being in scheme order, which is how FillSchemeMenu adds them.
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == currentIndex);
}

void TBasicColours::AttachRegistry(TRegistryCtrl* Store, int Index)
{
    if (!Store)
        return;
    SetHive(&Store->Hive());
    if (rootPath.isEmpty()) {
        SetRegPath(Store->RegPath());
        SetRegRoot(Store->RegRoot());
    } else {
        SetRegPath(rootPath);
        // A root path of its own is always read under the current user, whatever the store's root.
        SetRegRoot(rpCurrentUser);
    }
    // A form that never loaded the names would select nothing and keep the default scheme; names
    // loaded just now need no second reading.
    const bool fresh = names.isEmpty();
    if (fresh)
        LoadSchemes();
    SelectScheme(Index);
    // Names read before the store was attached are refreshed from the new location after the
    // selection.
    if (!fresh)
        LoadSchemes();
}
