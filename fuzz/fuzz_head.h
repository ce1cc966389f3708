#pragma once

// A head controller as the targets register it: ready as soon as it is activated, inactive
// again before it goes.

#include "core/con_head.h"

namespace Fuzz {

class Head : public TConHead
{
public:
    explicit Head(TNodes nd) { SetNode(nd); }
    ~Head() override { SetActive(false); }
    void SetActive(bool Value) override
    {
        Ready = true;
        TConHead::SetActive(Value);
    }
};

} // namespace Fuzz
