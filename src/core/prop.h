#pragma once

// Parameter objects: every adjustable parameter of a node controller (gain, range, control
// words ...) is one small object that the controller publishes as a read-only pointer property
// under the parameter's name. Display bindings (disp_prop.h) find it by that name and register
// with it; every write through the object calls the controller's setter and then refreshes
// every registered binding, even when the value did not change. The object holds no value of
// its own: it reaches the controller through callables, and an empty callable is "unassigned"
// (reads give 0, False or an empty text, writes do nothing and notify nobody).

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class TProp;

// What a parameter object tells the controls bound to it (disp_prop.h): that its value was
// written, and that it is going away.
class TPropBinding
{
public:
    virtual void Update() = 0;
    virtual void PropFreed(TProp* Prop) = 0;

protected:
    ~TPropBinding() = default;
};

class TProp : public QObject
{
    Q_OBJECT

public:
    explicit TProp(QObject* owner = nullptr);
    // Tells every registered binding first (PropFreed), so none keeps a dangling link.
    ~TProp() override;

    void AddDispProp(TPropBinding* Disp);      // registers unless registered
    void RemoveDispProp(TPropBinding* Disp);   // removes when present
    // Update of every registered binding, first registered first. A binding removed during the
    // walk is skipped; one added during it waits for the next change.
    void Changed();
    void ReleaseDispProps();                // PropFreed of every registered binding
    int DispPropCount() const { return dispProps.size(); }

private:
    QList<TPropBinding*> dispProps;   // not owned
};

using TGetIntMethod = std::function<int()>;
using TSetIntMethod = std::function<void(int)>;
using TGetTextMethod = std::function<QString()>;

class TIntProp : public TProp
{
    Q_OBJECT
    Q_PROPERTY(int Value READ GetValue WRITE SetValue)

public:
    // The display value is the value unless GetDisp is given (and not empty).
    TIntProp(TGetIntMethod Get, TSetIntMethod Set, QObject* owner = nullptr);
    TIntProp(TGetIntMethod Get, TSetIntMethod Set, TGetIntMethod GetDisp, TGetTextMethod GetText = {},
             QObject* owner = nullptr);

    int GetValue() const;        // 0 without a get method
    int GetDispValue() const;    // 0 without a display getter
    QString GetText() const;     // empty without a text getter
    void SetValue(int Value);    // the set method, then Changed; nothing without one

private:
    TGetIntMethod get;
    TSetIntMethod set;
    TGetIntMethod getDisp;
    TGetTextMethod getText;
};

using TGetBoolMethod = std::function<bool()>;
using TSetBoolMethod = std::function<void(bool)>;

class TBooProp : public TProp
{
    Q_OBJECT
    Q_PROPERTY(bool Value READ GetValue WRITE SetValue)

public:
    TBooProp(TGetBoolMethod Get, TSetBoolMethod Set, TGetTextMethod GetText = {}, QObject* owner = nullptr);

    bool GetValue() const;       // False without a get method
    QString GetText() const;
    void SetValue(bool Value);

private:
    TGetBoolMethod get;
    TSetBoolMethod set;
    TGetTextMethod getText;
};

using TGetBitMethod = std::function<bool(uint8_t Bit)>;
using TSetBitMethod = std::function<void(uint8_t Bit, bool State)>;
using TGenBitSet = uint32_t;   // bits 0..31

// Single bits of a control word. Its own Value reads as the empty set and ignores writes; the
// control-word classes (control_word_props.h) declare Value again with their own set types.
class TBitProp : public TProp
{
    Q_OBJECT
    Q_PROPERTY(TGenBitSet Value READ Value WRITE SetValue)

public:
    TBitProp(TGetBitMethod GetBit, TSetBitMethod SetBit, QObject* owner = nullptr);

    bool GetBit(uint8_t Bit) const;           // False without a get-bit method
    void SetBit(uint8_t Bit, bool State);     // the set-bit method, then Changed

    TGenBitSet Value() const { return 0; }
    void SetValue(TGenBitSet) {}

private:
    TGetBitMethod getBit;
    TSetBitMethod setBit;
};
