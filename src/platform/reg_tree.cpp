#include "platform/reg_tree.h"

namespace Registry {

namespace {
const char* const RootNames[RootCount] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
    "HKEY_USERS", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};
}

const char* rootName(Root r)
{
    const int i = int(r);
    return i >= 0 && i < RootCount ? RootNames[i] : "";
}

bool rootFromName(QStringView name, Root* out, Qt::CaseSensitivity cs)
{
    for (int i = 0; i < RootCount; ++i) {
        if (name.compare(QLatin1String(RootNames[i]), cs) == 0) {
            if (out)
                *out = Root(i);
            return true;
        }
    }
    return false;
}

QByteArray toUtf16le(QStringView s)
{
    QByteArray out(2 * s.size(), Qt::Uninitialized);
    char* p = out.data();
    for (QChar c : s) {
        *p++ = char(c.unicode() & 0xFF);
        *p++ = char(c.unicode() >> 8);
    }
    return out;
}

QString fromUtf16le(QByteArrayView bytes)
{
    const qsizetype n = bytes.size() / 2;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    QString out(n, Qt::Uninitialized);
    QChar* p = out.data();
    for (qsizetype i = 0; i < n; ++i)
        p[i] = QChar(char16_t(b[2 * i] | (b[2 * i + 1] << 8)));
    return out;
}

QString RegValue::toText() const
{
    QString s = fromUtf16le(data);
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    return s;
}

uint32_t RegValue::toDword() const
{
    if (data.size() < 4)
        return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(data.constData());
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

QByteArray RegValue::textData(const QString& s)
{
    QByteArray out = toUtf16le(s);
    out.append(2, '\0');
    return out;
}

QByteArray RegValue::dwordData(uint32_t v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

RegKey::RegKey(RegHive* h, RegKey* parent, QString name) : hive(h), up(parent), keyName(std::move(name)) {}

QString RegKey::path() const
{
    if (!up)
        return QString();
    const QString above = up->path();
    return above.isEmpty() ? keyName : above + QLatin1Char('\\') + keyName;
}

RegKey* RegKey::subKey(const QString& name) const
{
    auto it = children.find(fold(name));
    return it == children.end() ? nullptr : it->second.get();
}

RegKey* RegKey::createSubKey(const QString& name)
{
    const QString k = fold(name);
    auto it = children.find(k);
    if (it != children.end())
        return it->second.get();
    auto* child = new RegKey(hive, this, name);
    children.emplace(k, std::unique_ptr<RegKey>(child));
    changed();
    return child;
}

bool RegKey::deleteSubKey(const QString& name)
{
    if (children.erase(fold(name)) == 0)
        return false;
    changed();
    return true;
}

QStringList RegKey::subKeyNames() const
{
    QStringList out;
    out.reserve(qsizetype(children.size()));
    for (const auto& [k, child] : children)
        out.append(child->keyName);
    return out;
}

std::vector<RegKey*> RegKey::subKeys() const
{
    std::vector<RegKey*> out;
    out.reserve(children.size());
    for (const auto& [k, child] : children)
        out.push_back(child.get());
    return out;
}

const RegValue* RegKey::value(const QString& name) const
{
    const auto it = valIndex.constFind(fold(name));
    return it == valIndex.cend() ? nullptr : &vals[size_t(*it)];
}

void RegKey::setValue(const QString& name, uint32_t type, const QByteArray& data)
{
    const QString key = fold(name);
    const auto it = valIndex.constFind(key);
    if (it != valIndex.cend()) {
        RegValue& v = vals[size_t(*it)];
        v.type = type;
        v.data = data;
    } else {
        valIndex.insert(key, int(vals.size()));
        vals.push_back(RegValue{name, type, data});
        gap.push_back(false);
    }
    changed();
}

bool RegKey::deleteValue(const QString& name)
{
    const auto it = valIndex.find(fold(name));
    if (it == valIndex.end())
        return false;
    const size_t i = size_t(*it);
    valIndex.erase(it);
    vals[i] = RegValue();
    gap[i] = true;
    ++gapCount;
    if (2 * gapCount > vals.size())
        closeGaps();
    changed();
    return true;
}

const std::vector<RegValue>& RegKey::values() const
{
    closeGaps();
    return vals;
}

void RegKey::closeGaps() const
{
    if (gapCount == 0)
        return;
    std::vector<int> movedTo(vals.size(), -1);
    size_t to = 0;
    for (size_t from = 0; from < vals.size(); ++from) {
        if (gap[from])
            continue;
        if (to != from)
            vals[to] = std::move(vals[from]);
        movedTo[from] = int(to++);
    }
    vals.resize(to);
    gap.assign(to, false);
    gapCount = 0;
    for (int& at : valIndex)
        at = movedTo[size_t(at)];
    if (hive)
        hive->valueMoves += to + size_t(valIndex.size());
}

QStringList RegKey::valueNames() const
{
    QStringList out;
    out.reserve(qsizetype(vals.size() - gapCount));
    for (const RegValue& v : values())
        out.append(v.name);
    return out;
}

void RegKey::clear()
{
    const bool had = !children.empty() || vals.size() > gapCount;
    children.clear();
    vals.clear();
    gap.clear();
    gapCount = 0;
    valIndex.clear();
    if (had)
        changed();
}

void RegKey::changed()
{
    if (hive)
        hive->notifyChanged();
}

RegHive::RegHive(QObject* parent) : QObject(parent)
{
    for (int i = 0; i < RootCount; ++i)
        roots[i] = std::make_unique<RegKey>(this, nullptr, QLatin1String(RootNames[i]));
}

RegHive::~RegHive() = default;

RegKey* RegHive::openKey(Root r, const QString& path, bool create)
{
    const int ri = int(r);
    if (ri < 0 || ri >= RootCount)
        return nullptr;
    RegKey* k = roots[ri].get();
    for (const QString& part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        RegKey* next = k->subKey(part);
        if (!next) {
            if (!create)
                return nullptr;
            next = k->createSubKey(part);
        }
        k = next;
    }
    return k;
}

bool RegHive::deleteKey(Root r, const QString& path)
{
    RegKey* k = openKey(r, path, false);
    if (!k || !k->parent())
        return false;
    return k->parent()->deleteSubKey(k->name());
}

void RegHive::clear()
{
    for (auto& r : roots)
        r->clear();
}

void RegHive::notifyChanged()
{
    ++changes;
    emit changed();
}

RegHive& hive()
{
    static RegHive* h = new RegHive;   // lives as long as the process, like the system's registry
    return *h;
}

} // namespace Registry
