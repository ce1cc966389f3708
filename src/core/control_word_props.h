#pragma once

// Parameter objects of the head control words: single bits through the generic TBitProp
// interface (check boxes), the whole word as Value (settings, access by name). Value is the
// 16-bit word, or the 8-bit one of THdControl2BitsProp; its set type names the bits, so a
// binding's Bit "toggleadcmux" resolves to bit 6.

#include "core/device_defs.h"
#include "core/prop.h"

#include <cstdint>
#include <functional>

// The word-level half shared by the four classes below; bits go straight to the owner.
class TControlWordProp : public TBitProp
{
    Q_OBJECT

public:
    using TGetWordMethod = std::function<uint32_t()>;
    using TSetWordMethod = std::function<void(uint32_t)>;

    uint32_t Word() const;             // 0 without a get-word method
    void SetWord(uint32_t Value);      // the set-word method, then Changed

protected:
    TControlWordProp(TGetBitMethod GetBit, TSetBitMethod SetBit, TGetWordMethod GetWord, TSetWordMethod SetWord,
                     QObject* owner);

private:
    TGetWordMethod getWord;
    TSetWordMethod setWord;
};

// Adapts an owner's typed word methods to the word-level ones (empty stays empty).
template <class S>
TControlWordProp::TGetWordMethod WordGetter(std::function<S()> GetWord)
{
    if (!GetWord)
        return {};
    return [GetWord = std::move(GetWord)] { return uint32_t(GetWord().word()); };
}

template <class S>
TControlWordProp::TSetWordMethod WordSetter(std::function<void(S)> SetWord)
{
    if (!SetWord)
        return {};
    using W = decltype(S().word());
    return [SetWord = std::move(SetWord)](uint32_t w) { SetWord(S(W(w))); };
}

class THdControlBitsProp : public TControlWordProp
{
    Q_OBJECT
    Q_PROPERTY(DeviceDefs::TCtrlSetFlags Value READ ValueFlags WRITE SetValueFlags STORED false)

public:
    THdControlBitsProp(TGetBitMethod GetBit, TSetBitMethod SetBit, std::function<TCtrlSet()> GetWord,
                       std::function<void(TCtrlSet)> SetWord, QObject* owner = nullptr);
    TCtrlSet Value() const { return TCtrlSet(uint16_t(Word())); }
    void SetValue(TCtrlSet Value) { SetWord(Value.word()); }

private:
    DeviceDefs::TCtrlSetFlags ValueFlags() const { return DeviceDefs::TCtrlSetFlags::fromInt(Value().word()); }
    void SetValueFlags(DeviceDefs::TCtrlSetFlags F) { SetWord(uint16_t(F.toInt())); }
};

class THdControl2BitsProp : public TControlWordProp
{
    Q_OBJECT
    Q_PROPERTY(DeviceDefs::TCtrl2SetFlags Value READ ValueFlags WRITE SetValueFlags STORED false)

public:
    THdControl2BitsProp(TGetBitMethod GetBit, TSetBitMethod SetBit, std::function<TCtrl2Set()> GetWord,
                        std::function<void(TCtrl2Set)> SetWord, QObject* owner = nullptr);
    TCtrl2Set Value() const { return TCtrl2Set(uint8_t(Word())); }
    void SetValue(TCtrl2Set Value) { SetWord(Value.word()); }

private:
    DeviceDefs::TCtrl2SetFlags ValueFlags() const { return DeviceDefs::TCtrl2SetFlags::fromInt(Value().word()); }
    void SetValueFlags(DeviceDefs::TCtrl2SetFlags F) { SetWord(uint8_t(F.toInt())); }
};

using TModifyBitsMethod = std::function<void(uint16_t SetBits, uint16_t ClearBits)>;

class TPrfHdControlBitsProp : public TControlWordProp
{
    Q_OBJECT
    Q_PROPERTY(DeviceDefs::TPrfCtrlSetFlags Value READ ValueFlags WRITE SetValueFlags STORED false)

public:
    TPrfHdControlBitsProp(TGetBitMethod GetBit, TSetBitMethod SetBit, std::function<TPrfCtrlSet()> GetWord,
                          std::function<void(TPrfCtrlSet)> SetWord, TModifyBitsMethod ModifyBits,
                          QObject* owner = nullptr);
    TPrfCtrlSet Value() const { return TPrfCtrlSet(uint16_t(Word())); }
    void SetValue(TPrfCtrlSet Value) { SetWord(Value.word()); }
    // Both masks to the owner, which decides the new word; then Changed.
    void ModifyBits(uint16_t SetBits, uint16_t ClearBits);

private:
    DeviceDefs::TPrfCtrlSetFlags ValueFlags() const { return DeviceDefs::TPrfCtrlSetFlags::fromInt(Value().word()); }
    void SetValueFlags(DeviceDefs::TPrfCtrlSetFlags F) { SetWord(uint16_t(F.toInt())); }

    TModifyBitsMethod modifyBits;
};

class TPrfControl2BitsProp : public TControlWordProp
{
    Q_OBJECT
    Q_PROPERTY(DeviceDefs::TPrfCtrl2SetFlags Value READ ValueFlags WRITE SetValueFlags STORED false)

public:
    TPrfControl2BitsProp(TGetBitMethod GetBit, TSetBitMethod SetBit, std::function<TPrfCtrl2Set()> GetWord,
                         std::function<void(TPrfCtrl2Set)> SetWord, QObject* owner = nullptr);
    TPrfCtrl2Set Value() const { return TPrfCtrl2Set(uint16_t(Word())); }
    void SetValue(TPrfCtrl2Set Value) { SetWord(Value.word()); }

private:
    DeviceDefs::TPrfCtrl2SetFlags ValueFlags() const { return DeviceDefs::TPrfCtrl2SetFlags::fromInt(Value().word()); }
    void SetValueFlags(DeviceDefs::TPrfCtrl2SetFlags F) { SetWord(uint16_t(F.toInt())); }
};
