#pragma once

// What an exchange needs of the logger that attached itself to it. The logger implements this;
// the exchange only calls it.

#include "core/con_msg.h"

struct TNodeParamsRec;
struct TNodeVersionRec;

class TLoggerLink
{
public:
    virtual ~TLoggerLink() = default;

    virtual bool IsLogging() const = 0;
    virtual bool IsReplaying() const = 0;
    virtual void LogMsg(const TConMsgView& Msg) = 0;
    // Kept in the logger's per-node table under the record's Tx byte.
    virtual void StoreParamsRec(const TNodeParamsRec& Rec) = 0;
    virtual void StoreVersionRec(const TNodeVersionRec& Rec) = 0;
};
