#include "core/prop_info_list.h"

#include <QMetaEnum>

#include <algorithm>
#include <limits>
#include <set>

TTypeKind PropKind(const QMetaProperty& Prop)
{
    const QMetaType t = Prop.metaType();
    if (t.flags() & QMetaType::PointerToQObject)
        return tkClass;
    if (Prop.isFlagType())
        return tkSet;
    if (Prop.isEnumType() || t.flags() & QMetaType::IsEnumeration)
        return tkEnumeration;
    switch (t.id()) {
    case QMetaType::Bool:
        return tkEnumeration;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return tkInteger;
    case QMetaType::Long:
    case QMetaType::ULong:
        return t.sizeOf() > 4 ? tkInt64 : tkInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return tkInt64;
    case QMetaType::Float:
    case QMetaType::Double:
        return tkFloat;
    case QMetaType::Char:
        return tkChar;
    case QMetaType::QChar:
        return tkWChar;
    case QMetaType::QString:
        return tkLString;
    default:
        return tkUnknown;
    }
}

QString TypeKindName(TTypeKind Kind)
{
    return QString::fromLatin1(QMetaEnum::fromType<TTypeKind>().valueToKey(Kind));
}

int IndexOfPropertyName(const QMetaObject* Meta, const QString& Name)
{
    if (!Meta || Name.isEmpty())
        return -1;
    if (const int exact = Meta->indexOfProperty(Name.toUtf8().constData()); exact >= 0)
        return exact;
    // Descendants' properties have the higher indexes.
    for (int i = Meta->propertyCount() - 1; i >= 0; --i)
        if (Name.compare(QLatin1String(Meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TPropInfoList::TPropInfoList(const QObject* Object, TTypeKinds Kinds) : object(Object)
{
    if (!object)
        return;
    const QMetaObject* mo = object->metaObject();
    std::set<QByteArray> seen{QByteArrayLiteral("objectName")};
    for (int i = mo->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty p = mo->property(i);
        if (!seen.insert(QByteArray(p.name())).second)
            continue;
        if (Kinds.test(PropKind(p)))
            props.append(p);
    }
    std::stable_sort(props.begin(), props.end(), [](const QMetaProperty& a, const QMetaProperty& b) {
        return QLatin1String(a.name()).compare(QLatin1String(b.name()), Qt::CaseInsensitive) < 0;
    });
}

QString TPropInfoList::GetName(int Index) const
{
    return Index >= 0 && Index < props.size() ? QString::fromLatin1(props[Index].name()) : QString();
}

int TPropInfoList::IndexOf(const QString& Name) const
{
    for (int i = 0; i < props.size(); ++i)
        if (Name == QLatin1String(props[i].name()))
            return i;
    return -1;
}

uint8_t TPropInfoList::GetSetElement(const QString& PropName, const QString& ElementName) const
{
    const int i = IndexOf(PropName);
    if (i < 0 || PropKind(props[i]) != tkSet)
        return 0;
    const QMetaEnum e = props[i].enumerator();
    int best = std::numeric_limits<int>::max();
    for (int k = 0; k < e.keyCount(); ++k)
        if (ElementName == QLatin1String(e.key(k)))
            best = std::min(best, e.value(k));
    return best >= 0 && best <= 255 ? uint8_t(best) : 0;
}
