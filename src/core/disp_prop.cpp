#include "core/disp_prop.h"

#include "core/int_format.h"
#include "core/prop_info_list.h"

#include <QMetaProperty>

#include <cmath>
#include <limits>

TDispProp::TDispProp(QObject* owner) : QObject(owner) {}

TDispProp::~TDispProp()
{
    Unlink();
}

void TDispProp::SetControl(QObject* Value)
{
    Unlink();
    control = Value;
    Link();
    Update();
}

void TDispProp::Unlink()
{
    if (linked)
        linked->RemoveDispProp(this);
    linked = nullptr;
}

void TDispProp::PropFreed(TProp* Prop)
{
    if (linked == Prop)
        linked = nullptr;
}

TProp* TDispProp::FindProp(const QString& Name) const
{
    const QObject* c = control.data();
    if (!c || Name.isEmpty())
        return nullptr;
    const int idx = IndexOfPropertyName(c->metaObject(), Name);
    if (idx < 0)
        return nullptr;
    const QMetaProperty p = c->metaObject()->property(idx);
    if (!(p.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return qobject_cast<TProp*>(p.read(c).value<QObject*>());
}

void TDispProp::LinkTo(TProp* Prop)
{
    Unlink();
    linked = Prop;
    if (linked)
        linked->AddDispProp(this);
}

// --- TIntDispProp --------------------------------------------------------------------------

TIntDispProp::TIntDispProp(TDispTextMethod TextMethod, QObject* owner)
    : TDispProp(owner), textMethod(std::move(TextMethod))
{
}

void TIntDispProp::Link()
{
    LinkTo(qobject_cast<TIntProp*>(FindProp(IntParam)));
}

QString TIntDispProp::Text() const
{
    const TIntProp* p = Prop();
    if (!p)
        return {};
    if (DispString)
        return p->GetText();
    int v = p->GetDispValue();
    if (Scale != 0) {
        // Extended precision from the single-precision settings, ties to even: 0.1 x 5 is just
        // above a half and shows 1.
        const long double r = std::nearbyint(static_cast<long double>(Scale) * v + static_cast<long double>(Offset));
        v = r >= std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
            : r <= std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
            : std::isnan(r)                        ? 0
                                                   : int(r);
    }
    return FormatInt(Format.isEmpty() ? QStringLiteral("%d") : Format, v).value_or(QStringLiteral("Conv Err"));
}

void TIntDispProp::Update()
{
    if (Prop() && textMethod)
        textMethod(Text());
}

// --- TBooDispProp --------------------------------------------------------------------------

TBooDispProp::TBooDispProp(TDispBoolMethod ValueMethod, QObject* owner)
    : TDispProp(owner), valueMethod(std::move(ValueMethod))
{
}

void TBooDispProp::Link()
{
    LinkTo(qobject_cast<TBooProp*>(FindProp(BooParam)));
}

void TBooDispProp::Update()
{
    if (Prop() && valueMethod)
        valueMethod(Prop()->GetValue());
}

// --- TBitDispProp --------------------------------------------------------------------------

TBitDispProp::TBitDispProp(TDispBitMethod BitMethod, QObject* owner)
    : TDispProp(owner), bitMethod(std::move(BitMethod))
{
}

void TBitDispProp::Link()
{
    LinkTo(qobject_cast<TBitProp*>(FindProp(BitParam)));
    if (Prop())
        bitNumber = TPropInfoList(Prop(), TTypeKinds{tkSet}).GetSetElement(QStringLiteral("Value"), Bit);
}

void TBitDispProp::Update()
{
    if (Prop() && bitMethod)
        bitMethod(bitNumber, Prop()->GetBit(bitNumber));
}

// --- TNotifyProp ---------------------------------------------------------------------------

TNotifyProp::TNotifyProp(TProp* Prop, TNotifyEvent Event, QObject* owner)
    : TDispProp(owner), event(std::move(Event))
{
    LinkTo(Prop);
}

void TNotifyProp::Update()
{
    if (event)
        event(this);
}
