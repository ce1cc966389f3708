#include "core/lan_processor.h"

TLanProcessor::TLanProcessor() : buf(ConMsgHeaderSize)
{
    buf.setLength(0);
}

void TLanProcessor::report(const QString& s)
{
    if (OnMessage)
        OnMessage(this, s);
}

void TLanProcessor::Reset()
{
    expected = 0;
    buf.setLength(0);
    payloadCount = 0;
}

// A 16-bit Length cannot describe a longer message: drop it rather than wrap the count.
bool TLanProcessor::refuseTooLong(int wanted)
{
    if (wanted <= ConMsgMaxLength)
        return false;
    report(QStringLiteral("Message too long, ABORTED Len=%1").arg(wanted));
    Reset();
    return true;
}

bool TLanProcessor::AddPart(const TConMsgView& Part)
{
    if (!Part.valid()) {   // Length below 15 (or more than the bytes held)
        Reset();
        return false;
    }
    const int index = Part.Seq() & 0x7F;
    if (index != expected) {
        report(QString::asprintf("Not in SEQ,  ABORTED Expect=%d, Got=%d", expected, index));
        Reset();
        if (index != 0)
            return false;
    }
    if (Part.Seq() == SeqAbort) {
        report(QString::asprintf("SEQ ABORTED Cur=%d", expected));
        Reset();
        return false;
    }
    const int n = Part.Length() - ConMsgHeaderSize;
    if (index == 0) {
        Reset();
        buf.setBytes(0, Part.data(), ConMsgHeaderSize);   // Length here is 15 + n
    } else {
        const int len = ConMsgHeaderSize + payloadCount + n;
        if (refuseTooLong(len))
            return false;
        buf.setLength(uint16_t(len));
    }
    buf.setBytes(size_t(ConMsgHeaderSize + payloadCount), Part.data() + ConMsgHeaderSize, size_t(n));
    payloadCount += n;
    if (Part.Seq() & SeqLastBit) {
        buf.setSeq(SeqSingle);
        return true;
    }
    ++expected;
    return false;
}

bool TLanProcessor::AppendData(const void* Data, int Len)
{
    if (Len <= 0)
        return true;
    const int len = ConMsgHeaderSize + payloadCount + Len;
    if (refuseTooLong(len))
        return false;
    buf.setLength(uint16_t(len));
    buf.setBytes(size_t(ConMsgHeaderSize + payloadCount), Data, size_t(Len));
    payloadCount += Len;
    return true;
}
