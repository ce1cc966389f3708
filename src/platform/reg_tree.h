#pragma once

// In-memory registry: one key tree per root, values typed as the Windows registry types them.
// Value data are the registry's own bytes: strings (SZ, EXPAND_SZ, MULTI_SZ) as UTF-16LE with
// their terminating NULs, DWORD as 4 little-endian bytes, everything else as given.
// Names match case-insensitively and keep the spelling they were created with; sub-keys list
// in case-insensitive alphabetical order and values in creation order.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Registry {

enum ValueType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// The roots, in the order of TRegRootKey.
enum class Root : int { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };
constexpr int RootCount = 6;
const char* rootName(Root r);   // "HKEY_CURRENT_USER" ...
bool rootFromName(QStringView name, Root* out, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// UTF-16LE as value data and 16-bit registry text hold it, unit by unit: a lone surrogate stays
// as it is. Decoding takes whole units and ignores an odd last byte.
QByteArray toUtf16le(QStringView s);
QString fromUtf16le(QByteArrayView bytes);

struct RegValue
{
    QString name;           // empty = the key's unnamed value
    uint32_t type = REG_NONE;
    QByteArray data;

    QString toText() const;            // SZ / EXPAND_SZ data as text (up to the first NUL)
    uint32_t toDword() const;          // first 4 bytes, little-endian (0 when shorter)
    static QByteArray textData(const QString& s);   // UTF-16LE plus one NUL
    static QByteArray dwordData(uint32_t v);
};

class RegHive;

class RegKey
{
public:
    RegKey(RegHive* hive, RegKey* parent, QString name);
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    const QString& name() const { return keyName; }
    RegKey* parent() const { return up; }
    QString path() const;   // from below the root, joined by "\"

    RegKey* subKey(const QString& name) const;   // nullptr when absent
    RegKey* createSubKey(const QString& name);   // existing or new
    bool deleteSubKey(const QString& name);      // with everything below it
    QStringList subKeyNames() const;
    std::vector<RegKey*> subKeys() const;
    int subKeyCount() const { return int(children.size()); }

    // A value's address holds until the key's values next change or are listed.
    const RegValue* value(const QString& name) const;   // nullptr when absent
    bool hasValue(const QString& name) const { return value(name) != nullptr; }
    void setValue(const QString& name, uint32_t type, const QByteArray& data);
    bool deleteValue(const QString& name);
    QStringList valueNames() const;
    const std::vector<RegValue>& values() const;

    void clear();   // drops every value and sub-key

private:
    static QString fold(const QString& s) { return s.toCaseFolded(); }
    void changed();
    void closeGaps() const;

    RegHive* hive;
    RegKey* up;
    QString keyName;
    std::map<QString, std::unique_ptr<RegKey>> children;   // keyed by case-folded name
    // Values in creation order. A deleted value leaves a gap, closed in one pass when the values
    // are next listed or the gaps outnumber the values, so n deletions cost n, not n times the
    // values (an import applies a whole file of them).
    mutable std::vector<RegValue> vals;
    mutable std::vector<bool> gap;   // beside vals: a deleted value's place
    mutable size_t gapCount = 0;
    mutable QHash<QString, int> valIndex;   // case-folded name -> position in vals
};

// Every root of one registry. Any change raises changed(), which the hive file uses to save.
class RegHive : public QObject
{
    Q_OBJECT
public:
    explicit RegHive(QObject* parent = nullptr);
    ~RegHive() override;

    RegKey* root(Root r) const { return roots[int(r)].get(); }
    // Opens a "\"-separated path below a root (empty parts are skipped); nullptr when a part is
    // missing and create is false.
    RegKey* openKey(Root r, const QString& path, bool create);
    bool keyExists(Root r, const QString& path) { return openKey(r, path, false) != nullptr; }
    bool deleteKey(Root r, const QString& path);   // with its sub-keys; false when absent
    void clear();

    // Changes are counted, so a saver can tell whether anything happened since it last looked.
    quint64 changeCount() const { return changes; }
    void notifyChanged();

    // Values and index entries moved to keep the values of a key in creation order after
    // deletions: a settings file that deletes many values must cost their number, not its square.
    quint64 valueMoveCount() const { return valueMoves; }

signals:
    void changed();

private:
    friend class RegKey;

    std::unique_ptr<RegKey> roots[RootCount];
    quint64 changes = 0;
    quint64 valueMoves = 0;
};

// The process's registry, as the Windows registry is the process's: the settings store reads
// and writes it; the program's hive file loads and saves it.
RegHive& hive();

} // namespace Registry
