#include "core/registry_ctrl.h"

#include "core/byte_order.h"
#include "core/regedit4.h"
#include "core/text_fields.h"
#include "platform/reg_tree.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcRegistryCtrl, "velkor.registry", QtInfoMsg)

using Registry::RegHive;
using Registry::RegKey;
using Registry::RegValue;

namespace {

// A value of any type other than the string types and DWORD counts as binary data.
bool isRawType(uint32_t type)
{
    return type != Registry::REG_SZ && type != Registry::REG_EXPAND_SZ && type != Registry::REG_DWORD;
}

template <typename T>
QString joinDecimal(std::span<const T> values)
{
    const QLocale loc = TextFields::DecimalLocale();
    QStringList parts;
    parts.reserve(qsizetype(values.size()));
    for (const T v : values)
        parts.append(loc.toString(qlonglong(v)));
    return parts.join(QLatin1Char(','));
}

const uint8_t* bytesOf(const QByteArray& d)
{
    return reinterpret_cast<const uint8_t*>(d.constData());
}

} // namespace

// ---- TRegistryCtrl ------------------------------------------------------------------------

TRegistryCtrl::TRegistryCtrl(QObject* owner, Registry::RegHive* h)
    : QObject(owner), hive(h ? h : &Registry::hive()), path(QStringLiteral("\\SOFTWARE\\Brantel\\"))
{
}

TRegistryCtrl::~TRegistryCtrl() = default;

void TRegistryCtrl::SetHive(Registry::RegHive* h)
{
    hive = h ? h : &Registry::hive();
}

void TRegistryCtrl::SetRegPath(const QString& value)
{
    path = TrimBlanks(value);
}

QString TRegistryCtrl::FullKey(const QString& Key)
{
    QString resolved = TrimBlanks(Key);
    if (resolved.isEmpty()) {
        resolved = LastKey.isEmpty() ? QStringLiteral("Default") : LastKey;
    } else {
        resolved = Key == QLatin1String("#ROOT") ? QString() : StripTrailingBackslash(resolved);
        LastKey = resolved;
    }
    if (resolved.startsWith(QLatin1Char('\\')))
        return resolved;
    return AddTrailingBackslash(path) + resolved;
}

RegKey* TRegistryCtrl::OpenKey(const QString& Key, bool create)
{
    return OpenPath(FullKey(Key), create);
}

RegKey* TRegistryCtrl::OpenPath(const QString& fullPath, bool create) const
{
    Registry::Root r;
    return HiveRootOf(RootKeyOf(root), &r) ? hive->openKey(r, fullPath, create) : nullptr;
}

bool TRegistryCtrl::PutValue(const QString& Key, const QString& Name, uint32_t type,
                             const QByteArray& data)
{
    const QString full = FullKey(Key);
    RegKey* k = OpenPath(full, canCreate);
    if (!k) {
        qCWarning(lcRegistryCtrl).noquote()
            << "Cannot open key" << RootKeyName(RootKey()) + full << "to write value" << Name;
        return false;
    }
    k->setValue(Name, type, data);
    return true;
}

const RegValue* TRegistryCtrl::GetValue(const QString& Key, const QString& Name)
{
    const RegKey* k = OpenKey(Key, false);
    return k ? k->value(Name) : nullptr;
}

const RegValue* TRegistryCtrl::GetRaw(const QString& Key, const QString& Name, int minSize)
{
    const RegValue* v = GetValue(Key, Name);
    return v && isRawType(v->type) && v->data.size() >= minSize ? v : nullptr;
}

bool TRegistryCtrl::WriteInteger(const QString& Key, const QString& Name, int Value)
{
    return PutValue(Key, Name, Registry::REG_DWORD, RegValue::dwordData(uint32_t(Value)));
}

bool TRegistryCtrl::WriteFloat(const QString& Key, const QString& Name, double Value)
{
    QByteArray d(8, '\0');
    LE::putF64(reinterpret_cast<uint8_t*>(d.data()), Value);
    return PutValue(Key, Name, Registry::REG_BINARY, d);
}

bool TRegistryCtrl::WriteString(const QString& Key, const QString& Name, const QString& Value)
{
    return PutValue(Key, Name, Registry::REG_SZ, RegValue::textData(Value));
}

bool TRegistryCtrl::WriteWordArray(const QString& Key, const QString& Name,
                                   std::span<const uint16_t> Values)
{
    return WriteString(Key, Name, joinDecimal(Values));
}

bool TRegistryCtrl::WriteIntArray(const QString& Key, const QString& Name, std::span<const int> Values)
{
    return WriteString(Key, Name, joinDecimal(Values));
}

bool TRegistryCtrl::WriteBinary(const QString& Key, const QString& Name, const void* Buffer, int Size)
{
    if (Size < 0 || (Size > 0 && !Buffer)) {
        qCWarning(lcRegistryCtrl).noquote() << "Bad buffer for value" << Name << "size" << Size;
        return false;
    }
    return PutValue(Key, Name, Registry::REG_BINARY,
                    QByteArray(static_cast<const char*>(Buffer), Size));
}

bool TRegistryCtrl::WritePoint(const QString& Key, const QString& Name, const QPoint& Value)
{
    QByteArray d(8, '\0');
    auto* p = reinterpret_cast<uint8_t*>(d.data());
    LE::put32(p, uint32_t(Value.x()));
    LE::put32(p + 4, uint32_t(Value.y()));
    return PutValue(Key, Name, Registry::REG_BINARY, d);
}

bool TRegistryCtrl::WriteRect(const QString& Key, const QString& Name, const QRect& Value)
{
    QByteArray d(16, '\0');
    auto* p = reinterpret_cast<uint8_t*>(d.data());
    LE::put32(p, uint32_t(Value.left()));
    LE::put32(p + 4, uint32_t(Value.top()));
    LE::put32(p + 8, uint32_t(Value.right()));
    LE::put32(p + 12, uint32_t(Value.bottom()));
    return PutValue(Key, Name, Registry::REG_BINARY, d);
}

bool TRegistryCtrl::WriteByte(const QString& Key, const QString& Name, uint8_t Value)
{
    return PutValue(Key, Name, Registry::REG_BINARY, QByteArray(1, char(Value)));
}

bool TRegistryCtrl::WriteBool(const QString& Key, const QString& Name, bool Value)
{
    return WriteByte(Key, Name, Value ? 1 : 0);
}

bool TRegistryCtrl::WriteWindowState(const QString& Key, const QString& Name, TWindowState Value)
{
    return WriteByte(Key, Name, uint8_t(Value));
}

int TRegistryCtrl::ReadInteger(const QString& Key, const QString& Name, int Default)
{
    const RegValue* v = GetValue(Key, Name);
    if (!v || v->type != Registry::REG_DWORD || v->data.size() != 4)
        return Default;
    return int(v->toDword());
}

double TRegistryCtrl::ReadFloat(const QString& Key, const QString& Name, double Default)
{
    const RegValue* v = GetValue(Key, Name);
    if (!v || v->type != Registry::REG_BINARY || v->data.size() != 8)
        return Default;
    return LE::getF64(bytesOf(v->data));
}

QString TRegistryCtrl::ReadString(const QString& Key, const QString& Name, const QString& Default)
{
    const RegValue* v = GetValue(Key, Name);
    if (!v || (v->type != Registry::REG_SZ && v->type != Registry::REG_EXPAND_SZ))
        return Default;
    return v->toText();
}

namespace {

template <typename T>
void fillFromCommaText(const QString& text, std::span<T> values)
{
    const QStringList items = SplitCommaText(text);
    const QLocale loc = TextFields::DecimalLocale();
    const size_t n = std::min(values.size(), size_t(items.size()));
    for (size_t i = 0; i < n; ++i) {
        bool ok = false;
        const int v = loc.toInt(items[qsizetype(i)], &ok);
        values[i] = T(ok ? v : 0);   // words keep the low 16 bits
    }
}

} // namespace

void TRegistryCtrl::ReadWordArray(const QString& Key, const QString& Name, std::span<uint16_t> Values)
{
    fillFromCommaText(ReadString(Key, Name, QString()), Values);
}

void TRegistryCtrl::ReadIntArray(const QString& Key, const QString& Name, std::span<int> Values)
{
    fillFromCommaText(ReadString(Key, Name, QString()), Values);
}

int TRegistryCtrl::ReadBinary(const QString& Key, const QString& Name, void* Buffer, int Size)
{
    if (!Buffer || Size < 0)
        Size = 0;
    if (Size > 0)
        std::memset(Buffer, 0, size_t(Size));
    const RegValue* v = GetRaw(Key, Name, 0);
    if (!v)
        return 0;
    const int n = std::min(int(v->data.size()), Size);
    if (n > 0)
        std::memcpy(Buffer, v->data.constData(), size_t(n));
    return int(v->data.size());
}

int TRegistryCtrl::BinarySize(const QString& Key, const QString& Name)
{
    const RegValue* v = GetRaw(Key, Name, 0);
    return v ? int(v->data.size()) : 0;
}

QPoint TRegistryCtrl::ReadPoint(const QString& Key, const QString& Name, const QPoint& Default)
{
    const RegValue* v = GetRaw(Key, Name, 8);
    if (!v)
        return Default;
    const uint8_t* p = bytesOf(v->data);
    return QPoint(LE::getI32(p), LE::getI32(p + 4));
}

QRect TRegistryCtrl::ReadRect(const QString& Key, const QString& Name, const QRect& Default)
{
    const RegValue* v = GetRaw(Key, Name, 16);
    if (!v)
        return Default;
    const uint8_t* p = bytesOf(v->data);
    QRect r;
    r.setCoords(LE::getI32(p), LE::getI32(p + 4), LE::getI32(p + 8), LE::getI32(p + 12));
    return r;
}

uint8_t TRegistryCtrl::ReadByte(const QString& Key, const QString& Name, uint8_t Default)
{
    const RegValue* v = GetRaw(Key, Name, 1);
    return v ? uint8_t(v->data[0]) : Default;
}

bool TRegistryCtrl::ReadBool(const QString& Key, const QString& Name, bool Default)
{
    return ReadByte(Key, Name, Default ? 1 : 0) != 0;
}

TWindowState TRegistryCtrl::ReadWindowState(const QString& Key, const QString& Name,
                                            TWindowState Default)
{
    const uint8_t v = ReadByte(Key, Name, uint8_t(Default));
    return v <= uint8_t(wsMaximized) ? TWindowState(v) : Default;
}

bool TRegistryCtrl::ValueExists(const QString& Key, const QString& Name)
{
    const RegKey* k = OpenKey(Key, false);
    return k && k->hasValue(Name);
}

bool TRegistryCtrl::KeyExists(const QString& Key, const QString& SubKey)
{
    // Key is resolved (and remembered) even when SubKey does not need it.
    const QString full = FullKey(Key);
    if (SubKey.startsWith(QLatin1Char('\\')))
        return OpenPath(SubKey, false) != nullptr;
    return OpenPath(full + QLatin1Char('\\') + SubKey, false) != nullptr;
}

void TRegistryCtrl::DeleteValue(const QString& Key, const QString& Name)
{
    if (RegKey* k = OpenKey(Key, false))
        k->deleteValue(Name);
}

void TRegistryCtrl::GetValueNames(const QString& Key, QStringList& List)
{
    List.clear();
    if (const RegKey* k = OpenKey(Key, false))
        List = k->valueNames();
}

void TRegistryCtrl::GetKeyNames(const QString& Key, QStringList& List)
{
    List.clear();
    if (const RegKey* k = OpenKey(Key, false))
        List = k->subKeyNames();
}

int TRegistryCtrl::GetDataSize(const QString& Key, const QString& Name)
{
    const RegValue* v = GetValue(Key, Name);
    return v ? int(v->data.size()) : 0;
}

bool TRegistryCtrl::ExportKey(const QString& Key, const QString& FileName)
{
    return ExportRegEdit4(RootKey(), Key, FileName, hive);
}

bool TRegistryCtrl::ImportFile(const QString& Prefix, const QString& FileName)
{
    return ImportRegEdit4(Prefix, FileName, RootKey(), false, hive);
}

bool TRegistryCtrl::DeleteKeyTree(const QString& Key)
{
    DeleteRegKeyTree(RootKey(), Key, hive);
    return true;
}

HKEY TRegistryCtrl::RootKey() const
{
    return RootKeyOf(root);
}

bool TRegistryCtrl::ExtractResource(const QString& ResName, const QString& FileName) const
{
    if (FileName.isEmpty())
        return false;
    const QString resPath = QStringLiteral(":/") + ResName;
    if (!QFileInfo(resPath).isFile())
        return false;
    QFile res(resPath);
    if (!res.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = res.readAll();
    if (data.isEmpty())
        return false;
    // Written whole or not at all: an existing file is replaced only by a complete copy.
    QSaveFile out(FileName);
    if (!out.open(QIODevice::WriteOnly)) {
        qCWarning(lcRegistryCtrl).noquote() << "Cannot create" << FileName << out.errorString();
        return false;
    }
    if (out.write(data) != data.size()) {
        qCWarning(lcRegistryCtrl).noquote() << "Cannot write" << FileName << out.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        qCWarning(lcRegistryCtrl).noquote() << "Cannot write" << FileName << out.errorString();
        return false;
    }
    return true;
}

// ---- free functions -----------------------------------------------------------------------

void ForEachSubKey(HKEY Root, const QString& Path, const TSubKeyProc& Proc, Registry::RegHive* hive)
{
    RegHive& h = hive ? *hive : Registry::hive();
    Registry::Root r;
    if (!Proc || !HiveRootOf(Root, &r))
        return;
    const RegKey* k = h.openKey(r, Path, false);
    if (!k)
        return;
    // The names first: Proc may change the tree, and a sub-key gone by its turn is passed over.
    const QStringList names = k->subKeyNames();
    for (const QString& name : names) {
        if (RegKey* sub = h.openKey(r, Path + QLatin1Char('\\') + name, false))
            Proc(*sub, name);
    }
}

void DeleteRegKeyTree(HKEY Root, const QString& Path, Registry::RegHive* hive)
{
    RegHive& h = hive ? *hive : Registry::hive();
    Registry::Root r;
    if (!HiveRootOf(Root, &r))
        return;
    RegKey* k = h.openKey(r, Path, false);
    if (!k)
        return;
    if (k->parent()) {
        k->parent()->deleteSubKey(k->name());
        return;
    }
    // A root key cannot be deleted itself: only its sub-keys go.
    for (const QString& name : k->subKeyNames())
        k->deleteSubKey(name);
}

HKEY RootKeyOf(TRegRootKey Root)
{
    // In the order of TRegRootKey.
    constexpr HKEY keys[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                             HKEY_USERS, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA};
    const int i = int(Root);
    return i >= 0 && i < int(std::size(keys)) ? keys[i] : HKEY_NONE;
}
