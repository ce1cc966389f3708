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
    const int index = SeqPartIndex(Part.Seq());
    if (index != expected) {
        report(QString::asprintf("Not in SEQ,  ABORTED Expect=%d, Got=%d", expected, index));
        Reset();
        if (index != 0)
            return false;
    }
    if (SeqIsAbort(Part.Seq())) {
        report(QString::asprintf("SEQ ABORTED Cur=%d", expected));
        Reset();
        return false;
    }
    const int n = Part.Length() - ConMsgHeaderSize;
    const int at = ConMsgHeaderSize + (index == 0 ? 0 : PayloadCount());   // where this slice goes
    if (index == 0) {
        Reset();
        buf.setBytes(0, Part.data(), ConMsgHeaderSize);   // Length here is 15 + n
    } else {
        if (refuseTooLong(at + n))
            return false;
        buf.setLength(uint16_t(at + n));
    }
    buf.setBytes(size_t(at), Part.data() + ConMsgHeaderSize, size_t(n));
    if (SeqIsLast(Part.Seq())) {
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
    const int at = ConMsgHeaderSize + PayloadCount();
    if (refuseTooLong(at + Len))
        return false;
    buf.setLength(uint16_t(at + Len));
    buf.setBytes(size_t(at), Data, size_t(Len));
    return true;
}
