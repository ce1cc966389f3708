#pragma once

// Display bindings that accept only a head controller as their Control: anything else given
// to SetControl leaves them without a control, hence unlinked.

#include "core/con_head.h"
#include "core/disp_prop.h"

class TSonIntDispProp : public TIntDispProp
{
    Q_OBJECT
    Q_PROPERTY(TConHead* Control READ Head WRITE SetControl)

public:
    using TIntDispProp::TIntDispProp;
    TConHead* Head() const { return qobject_cast<TConHead*>(Control()); }
    void SetControl(QObject* Value) override { TIntDispProp::SetControl(qobject_cast<TConHead*>(Value)); }
};

class TSonBooDispProp : public TBooDispProp
{
    Q_OBJECT
    Q_PROPERTY(TConHead* Control READ Head WRITE SetControl)

public:
    using TBooDispProp::TBooDispProp;
    TConHead* Head() const { return qobject_cast<TConHead*>(Control()); }
    void SetControl(QObject* Value) override { TBooDispProp::SetControl(qobject_cast<TConHead*>(Value)); }
};

class TSonBitDispProp : public TBitDispProp
{
    Q_OBJECT
    Q_PROPERTY(TConHead* Control READ Head WRITE SetControl)

public:
    using TBitDispProp::TBitDispProp;
    TConHead* Head() const { return qobject_cast<TConHead*>(Control()); }
    void SetControl(QObject* Value) override { TBitDispProp::SetControl(qobject_cast<TConHead*>(Value)); }
};
