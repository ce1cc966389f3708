#pragma once

// Display bindings: the view side of a parameter object (prop.h). A control holds one, names
// the component (in practice a node controller) and the published name of the parameter, and
// is told to refresh through one of its own methods whenever the parameter is written, by
// whoever. The binding finds the parameter object only when linked (Link, SetControl).

#include "core/prop.h"
#include "core/sys_utils.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class TDispProp : public QObject, public TPropBinding
{
    Q_OBJECT
    Q_PROPERTY(QObject* Control READ Control WRITE SetControl)

public:
    explicit TDispProp(QObject* owner = nullptr);
    ~TDispProp() override;   // unregisters first

    QObject* Control() const { return control.data(); }
    // Unlink, store, Link, Update.
    virtual void SetControl(QObject* Value);
    // Finds the parameter on Control by its name (exact, else ignoring case) and registers
    // with it when it is of the binding's class; otherwise the binding stays unlinked.
    virtual void Link() = 0;
    void Unlink();                 // unregisters and forgets the parameter
    void PropFreed(TProp* Prop) override;   // the parameter is being destroyed: forget it
    void Update() override = 0;     // refresh the control from the parameter

    TProp* LinkedProp() const { return linked; }
    bool IsLinked() const { return linked != nullptr; }

protected:
    // The object Control publishes under Name, when it is a parameter object.
    TProp* FindProp(const QString& Name) const;
    void LinkTo(TProp* Prop);      // Unlink, then register with Prop (when given)

private:
    QPointer<QObject> control;
    TProp* linked = nullptr;
};

using TDispTextMethod = std::function<void(const QString& Text)>;

// Shows a TIntProp as text: the display value, scaled when Scale is not 0, through Format
// ("%d" when empty), or the parameter's own text with DispString.
class TIntDispProp : public TDispProp
{
    Q_OBJECT
    Q_PROPERTY(QString IntParam MEMBER IntParam)
    Q_PROPERTY(float Scale MEMBER Scale)
    Q_PROPERTY(float Offset MEMBER Offset)
    Q_PROPERTY(bool DispString MEMBER DispString)
    Q_PROPERTY(QString Format MEMBER Format)

public:
    explicit TIntDispProp(TDispTextMethod TextMethod, QObject* owner = nullptr);

    void Link() override;
    void Update() override;
    TIntProp* Prop() const { return static_cast<TIntProp*>(LinkedProp()); }
    // The text Update shows: "Conv Err" when Format cannot take the integer.
    QString Text() const;

    QString IntParam;
    float Scale = 0;
    float Offset = 0;
    bool DispString = false;
    QString Format;

private:
    TDispTextMethod textMethod;
};

using TDispBoolMethod = std::function<void(bool Value)>;

class TBooDispProp : public TDispProp
{
    Q_OBJECT
    Q_PROPERTY(QString BooParam MEMBER BooParam)
    Q_PROPERTY(QString Format MEMBER Format)

public:
    explicit TBooDispProp(TDispBoolMethod ValueMethod, QObject* owner = nullptr);

    void Link() override;
    void Update() override;
    TBooProp* Prop() const { return static_cast<TBooProp*>(LinkedProp()); }

    QString BooParam;
    QString Format;   // how an image panel captions the parameter's text

private:
    TDispBoolMethod valueMethod;
};

using TDispBitMethod = std::function<void(uint8_t Bit, bool State)>;

// Shows one bit of a bit-set parameter. Bit names an element of the set type that the
// parameter's class declares for its Value ("toggleadcmux" of a head control word); a name
// that is no such element gives bit 0.
class TBitDispProp : public TDispProp
{
    Q_OBJECT
    Q_PROPERTY(QString BitParam MEMBER BitParam)
    Q_PROPERTY(QString Bit MEMBER Bit)

public:
    explicit TBitDispProp(TDispBitMethod BitMethod, QObject* owner = nullptr);

    void Link() override;
    void Update() override;
    TBitProp* Prop() const { return static_cast<TBitProp*>(LinkedProp()); }
    uint8_t BitNumber() const { return bitNumber; }

    QString BitParam;
    QString Bit;

private:
    TDispBitMethod bitMethod;
    uint8_t bitNumber = 0;
};

// A binding without a control, for code that only needs to hear of changes: every write of the
// watched parameter fires Event with this binding as sender.
class TNotifyProp : public TDispProp
{
    Q_OBJECT

public:
    TNotifyProp(TProp* Prop, TNotifyEvent Event, QObject* owner = nullptr);

    void Link() override {}   // the watched parameter is given, not looked up
    void Update() override;

private:
    TNotifyEvent event;
};
