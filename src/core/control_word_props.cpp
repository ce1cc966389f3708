#include "core/control_word_props.h"

TControlWordProp::TControlWordProp(TGetBitMethod GetBit, TSetBitMethod SetBit, TGetWordMethod GetWord,
                                   TSetWordMethod SetWord, QObject* owner)
    : TBitProp(std::move(GetBit), std::move(SetBit), owner), getWord(std::move(GetWord)),
      setWord(std::move(SetWord))
{
}

uint32_t TControlWordProp::Word() const
{
    return getWord ? getWord() : 0;
}

void TControlWordProp::SetWord(uint32_t Value)
{
    if (!setWord)
        return;
    setWord(Value);
    Changed();
}

THdControlBitsProp::THdControlBitsProp(TGetBitMethod GetBit, TSetBitMethod SetBit,
                                       std::function<TCtrlSet()> GetWord, std::function<void(TCtrlSet)> SetWord,
                                       QObject* owner)
    : TControlWordProp(std::move(GetBit), std::move(SetBit), WordGetter(std::move(GetWord)),
                       WordSetter(std::move(SetWord)), owner)
{
}

THdControl2BitsProp::THdControl2BitsProp(TGetBitMethod GetBit, TSetBitMethod SetBit,
                                         std::function<TCtrl2Set()> GetWord, std::function<void(TCtrl2Set)> SetWord,
                                         QObject* owner)
    : TControlWordProp(std::move(GetBit), std::move(SetBit), WordGetter(std::move(GetWord)),
                       WordSetter(std::move(SetWord)), owner)
{
}

TPrfHdControlBitsProp::TPrfHdControlBitsProp(TGetBitMethod GetBit, TSetBitMethod SetBit,
                                             std::function<TPrfCtrlSet()> GetWord,
                                             std::function<void(TPrfCtrlSet)> SetWord, TModifyBitsMethod ModifyBits,
                                             QObject* owner)
    : TControlWordProp(std::move(GetBit), std::move(SetBit), WordGetter(std::move(GetWord)),
                       WordSetter(std::move(SetWord)), owner),
      modifyBits(std::move(ModifyBits))
{
}

void TPrfHdControlBitsProp::ModifyBits(uint16_t SetBits, uint16_t ClearBits)
{
    if (!modifyBits)
        return;
    modifyBits(SetBits, ClearBits);
    Changed();
}

TPrfControl2BitsProp::TPrfControl2BitsProp(TGetBitMethod GetBit, TSetBitMethod SetBit,
                                           std::function<TPrfCtrl2Set()> GetWord,
                                           std::function<void(TPrfCtrl2Set)> SetWord, QObject* owner)
    : TControlWordProp(std::move(GetBit), std::move(SetBit), WordGetter(std::move(GetWord)),
                       WordSetter(std::move(SetWord)), owner)
{
}
