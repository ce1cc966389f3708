#include "core/prop.h"

#include <QPointer>

#include <utility>

TProp::TProp(QObject* owner) : QObject(owner) {}

TProp::~TProp()
{
    ReleaseDispProps();
}

void TProp::AddDispProp(TPropBinding* Disp)
{
    if (Disp && !dispProps.contains(Disp))
        dispProps.append(Disp);
}

void TProp::RemoveDispProp(TPropBinding* Disp)
{
    dispProps.removeOne(Disp);
}

void TProp::Changed()
{
    // An Update may unbind, free a control or even this object's controller.
    const QList<TPropBinding*> walk = dispProps;
    QPointer<TProp> self(this);
    for (TPropBinding* d : walk) {
        if (!self)
            return;
        if (dispProps.contains(d))
            d->Update();
    }
}

void TProp::ReleaseDispProps()
{
    // Each binding forgets this object; none is left registered.
    const QList<TPropBinding*> walk = std::exchange(dispProps, {});
    for (TPropBinding* d : walk)
        d->PropFreed(this);
}

// --- TIntProp ------------------------------------------------------------------------------

TIntProp::TIntProp(TGetIntMethod Get, TSetIntMethod Set, QObject* owner)
    : TIntProp(std::move(Get), std::move(Set), TGetIntMethod(), TGetTextMethod(), owner)
{
}

TIntProp::TIntProp(TGetIntMethod Get, TSetIntMethod Set, TGetIntMethod GetDisp, TGetTextMethod GetText,
                   QObject* owner)
    : TProp(owner), get(std::move(Get)), set(std::move(Set)), getDisp(GetDisp ? std::move(GetDisp) : get),
      getText(std::move(GetText))
{
}

int TIntProp::GetValue() const
{
    return get ? get() : 0;
}

int TIntProp::GetDispValue() const
{
    return getDisp ? getDisp() : 0;
}

QString TIntProp::GetText() const
{
    return getText ? getText() : QString();
}

void TIntProp::SetValue(int Value)
{
    if (!set)
        return;
    set(Value);
    Changed();
}

// --- TBooProp ------------------------------------------------------------------------------

TBooProp::TBooProp(TGetBoolMethod Get, TSetBoolMethod Set, TGetTextMethod GetText, QObject* owner)
    : TProp(owner), get(std::move(Get)), set(std::move(Set)), getText(std::move(GetText))
{
}

bool TBooProp::GetValue() const
{
    return get ? get() : false;
}

QString TBooProp::GetText() const
{
    return getText ? getText() : QString();
}

void TBooProp::SetValue(bool Value)
{
    if (!set)
        return;
    set(Value);
    Changed();
}

// --- TBitProp ------------------------------------------------------------------------------

TBitProp::TBitProp(TGetBitMethod GetBit, TSetBitMethod SetBit, QObject* owner)
    : TProp(owner), getBit(std::move(GetBit)), setBit(std::move(SetBit))
{
}

bool TBitProp::GetBit(uint8_t Bit) const
{
    return getBit ? getBit(Bit) : false;
}

void TBitProp::SetBit(uint8_t Bit, bool State)
{
    if (!setBit)
        return;
    setBit(Bit, State);
    Changed();
}
