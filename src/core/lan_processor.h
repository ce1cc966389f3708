#pragma once

// Joins a run of node-message parts (same header, consecutive payload slices, Seq numbering the
// parts) back into one message in a buffer that only grows.

#include "core/con_msg.h"

#include <QString>
#include <functional>

class TLanProcessor
{
public:
    using TMessageEvent = std::function<void(TLanProcessor* Sender, const QString& S)>;

    TLanProcessor();

    // Adds one received part; True when the joined message is now complete.
    bool AddPart(const TConMsgView& Part);
    // The joined message; valid until the next AddPart, AppendData or Reset.
    TConMsgView GetMsg() const { return buf.view(); }
    void Reset();
    // Appends Len bytes behind the joined payload; False (and Reset) when the message would
    // pass the 16-bit length.
    bool AppendData(const void* Data, int Len);

    // Payload bytes joined so far: what the joined message's Length says beyond its header.
    int PayloadCount() const { return buf.Length() ? buf.Length() - ConMsgHeaderSize : 0; }
    int ExpectedPart() const { return expected; }

    TMessageEvent OnMessage;   // error texts

private:
    void report(const QString& s);
    bool refuseTooLong(int wanted);

    TConMsg buf;   // Length 0 while nothing is joined
    int expected = 0;
};
