#pragma once

// Published properties by name, from the meta-object alone: the kind of a property as the
// sharing protocol names it, the one name lookup every by-name access uses, and the sorted
// property list of an object's class.

#include "core/device_defs.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QVector>

#include <cstdint>

namespace TypInfo {
Q_NAMESPACE

// Kind of a property's type. tkEnumeration covers bool and Q_ENUM types, tkSet Q_FLAG types,
// tkInteger integers up to 32 bits, tkClass QObject pointers.
enum TTypeKind : uint8_t {
    tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkSet, tkClass, tkMethod, tkWChar, tkLString,
    tkInt64
};
Q_ENUM_NS(TTypeKind)

} // namespace TypInfo

using TypInfo::TTypeKind;
using enum TypInfo::TTypeKind;
using TTypeKinds = TFlagWord<TTypeKind, uint32_t>;

// Every kind a property can have (Q_PROPERTY never gives tkMethod).
inline constexpr TTypeKinds tkProperties{tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkSet,
                                         tkClass, tkWChar, tkLString, tkInt64};

TTypeKind PropKind(const QMetaProperty& Prop);
QString TypeKindName(TTypeKind Kind);   // "tkInteger" ...

// Index of the property Name on Meta: the exact name first, then one that differs only in
// letter case; a redeclared property is found in its most derived class. -1 when none.
int IndexOfPropertyName(const QMetaObject* Meta, const QString& Name);

// The published properties of an object's class whose kind is in Kinds, sorted by name without
// regard to case. A property declared again in a descendant is listed once, as declared there;
// the QObject's own objectName is not listed (node objects publish it as Name).
class TPropInfoList
{
public:
    TPropInfoList(const QObject* Object, TTypeKinds Kinds);   // empty for no object

    const QObject* Object() const { return object; }
    int Count() const { return props.size(); }
    QMetaProperty Prop(int Index) const { return props.value(Index); }
    QString GetName(int Index) const;         // empty outside the list
    int IndexOf(const QString& Name) const;   // exact, case-sensitive; -1 when not listed
    // The element ordinal of ElementName (exact; the lowest ordinal of equal names) in the
    // enumeration of the listed set property PropName; 0 in every other case.
    uint8_t GetSetElement(const QString& PropName, const QString& ElementName) const;

private:
    const QObject* object = nullptr;
    QVector<QMetaProperty> props;
};
