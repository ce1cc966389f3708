#pragma once

// The typed settings store: every object that keeps settings reads and writes them through a
// TRegistryCtrl, naming a key (resolved against RegPath, see FullKey) and a value. Each call
// opens its key afresh; nothing is cached. Reads never fail (they take a default); writes
// create missing keys when CanCreate is set and report a key they cannot open by their result.
//
// Storage forms (multi-byte numbers little-endian):
//   integer            REG_DWORD (4 bytes)
//   float              REG_BINARY, exactly 8 bytes (IEEE double)
//   string             REG_SZ
//   word / int arrays  REG_SZ, decimal values joined by "," (every element)
//   binary block       REG_BINARY of the given size
//   point / rect       REG_BINARY of 8 / 16 bytes of 32-bit signed fields
//   byte, bool, window state   REG_BINARY of 1 byte (bool 00/01, state its ordinal)

#include "core/reg_keys.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>

namespace Registry {
class RegHive;
class RegKey;
struct RegValue;
enum class Root : int;
}

namespace RegDefs {
Q_NAMESPACE

enum TRegRootKey : uint8_t {
    rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData
};
Q_ENUM_NS(TRegRootKey)

// A form's window state as the settings keep it (the "WindowState" values).
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)

} // namespace RegDefs

using RegDefs::TRegRootKey;
using RegDefs::TWindowState;
using enum RegDefs::TRegRootKey;
using enum RegDefs::TWindowState;

class TRegistryCtrl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString RegPath READ RegPath WRITE SetRegPath)
    Q_PROPERTY(RegDefs::TRegRootKey RegRoot READ RegRoot WRITE SetRegRoot)
    Q_PROPERTY(bool CanCreate READ CanCreate WRITE SetCanCreate)

public:
    // hive: the registry to work on; nullptr is the process's registry (Registry::hive()).
    explicit TRegistryCtrl(QObject* owner = nullptr, Registry::RegHive* hive = nullptr);
    ~TRegistryCtrl() override;

    Registry::RegHive& Hive() const { return *hive; }
    void SetHive(Registry::RegHive* h);   // nullptr: the process's registry

    QString RegPath() const { return path; }
    void SetRegPath(const QString& value);   // stored trimmed of blanks
    TRegRootKey RegRoot() const { return root; }
    void SetRegRoot(TRegRootKey value) { root = value; }
    bool CanCreate() const { return canCreate; }
    void SetCanCreate(bool value) { canCreate = value; }

    // Key rule. A blank Key is the last non-blank key resolved ("Default" when none);
    // "#ROOT" is empty; anything else is trimmed with one trailing "\" removed, and becomes the
    // last key. A resolved key beginning with "\" is absolute under the root key; any other is
    // appended to RegPath (so "" and "\" name the RegPath key itself). Returns the full path.
    QString FullKey(const QString& Key);

    // Writes: false (and a warning naming key and value) when the key cannot be opened or
    // created.
    bool WriteInteger(const QString& Key, const QString& Name, int Value);
    bool WriteFloat(const QString& Key, const QString& Name, double Value);
    bool WriteString(const QString& Key, const QString& Name, const QString& Value);
    bool WriteWordArray(const QString& Key, const QString& Name, std::span<const uint16_t> Values);
    bool WriteIntArray(const QString& Key, const QString& Name, std::span<const int> Values);
    bool WriteBinary(const QString& Key, const QString& Name, const void* Buffer, int Size);
    // Left, Top, Right, Bottom are QRect's left(), top(), right(), bottom() (its x1, y1, x2,
    // y2), stored as they are: build the rect with setCoords to keep the stored numbers.
    bool WritePoint(const QString& Key, const QString& Name, const QPoint& Value);
    bool WriteRect(const QString& Key, const QString& Name, const QRect& Value);
    bool WriteByte(const QString& Key, const QString& Name, uint8_t Value);
    bool WriteBool(const QString& Key, const QString& Name, bool Value);
    bool WriteWindowState(const QString& Key, const QString& Name, TWindowState Value);

    // Reads: Default when the key or value is missing, of another type or too short.
    int ReadInteger(const QString& Key, const QString& Name, int Default);
    double ReadFloat(const QString& Key, const QString& Name, double Default);
    QString ReadString(const QString& Key, const QString& Name, const QString& Default);
    // Entries 0 .. min(size, items) - 1 are set from the comma list (0 for an item that is not
    // a decimal number; words keep the low 16 bits); the rest keep their values.
    void ReadWordArray(const QString& Key, const QString& Name, std::span<uint16_t> Values);
    void ReadIntArray(const QString& Key, const QString& Name, std::span<int> Values);
    // Zero-fills Size bytes of Buffer, copies at most Size bytes of a binary (or raw) value
    // and returns its stored size; 0 when missing or of another type.
    int ReadBinary(const QString& Key, const QString& Name, void* Buffer, int Size);
    int BinarySize(const QString& Key, const QString& Name);
    QPoint ReadPoint(const QString& Key, const QString& Name, const QPoint& Default);
    QRect ReadRect(const QString& Key, const QString& Name, const QRect& Default);
    uint8_t ReadByte(const QString& Key, const QString& Name, uint8_t Default);
    bool ReadBool(const QString& Key, const QString& Name, bool Default);
    // An ordinal beyond the known states gives Default.
    TWindowState ReadWindowState(const QString& Key, const QString& Name, TWindowState Default);

    bool ValueExists(const QString& Key, const QString& Name);
    // SubKey is relative to Key, or absolute under the root key when it begins with "\".
    bool KeyExists(const QString& Key, const QString& SubKey);
    void DeleteValue(const QString& Key, const QString& Name);
    void GetValueNames(const QString& Key, QStringList& List);
    void GetKeyNames(const QString& Key, QStringList& List);
    int GetDataSize(const QString& Key, const QString& Name);

    // These three take an absolute path under the root key; the key rule does not apply.
    bool ExportKey(const QString& Key, const QString& FileName);
    bool ImportFile(const QString& Prefix, const QString& FileName);
    bool DeleteKeyTree(const QString& Key);

    HKEY RootKey() const;

    // Writes the program's resource ResName (the Qt resource ":/" + ResName) to FileName,
    // replacing it only once the whole resource is written. False for an empty FileName, a
    // missing or empty resource, or a file that cannot be written.
    bool ExtractResource(const QString& ResName, const QString& FileName) const;

private:
    Registry::RegKey* OpenKey(const QString& Key, bool create);
    Registry::RegKey* OpenPath(const QString& fullPath, bool create) const;
    bool PutValue(const QString& Key, const QString& Name, uint32_t type, const QByteArray& data);
    // The stored value, or nullptr; GetRaw only a raw value of at least minSize bytes.
    const Registry::RegValue* GetValue(const QString& Key, const QString& Name);
    const Registry::RegValue* GetRaw(const QString& Key, const QString& Name, int minSize);

    Registry::RegHive* hive;
    QString path;
    TRegRootKey root = rpCurrentUser;
    bool canCreate = true;
    QString LastKey;
};

// Free functions on raw root keys and paths (no key rule). hive nullptr: the process's registry.

using TSubKeyProc = std::function<void(Registry::RegKey& Reg, const QString& Name)>;
// For each sub-key of Path (absolute), in the order the registry lists them, that still opens
// when its turn comes: Proc with the key and its name.
void ForEachSubKey(HKEY Root, const QString& Path, const TSubKeyProc& Proc,
                   Registry::RegHive* hive = nullptr);
// Deletes Path with all its sub-keys when it exists (a root key keeps itself and its values).
void DeleteRegKeyTree(HKEY Root, const QString& Path, Registry::RegHive* hive = nullptr);

HKEY RootKeyOf(TRegRootKey Root);            // HKEY_NONE outside the range


