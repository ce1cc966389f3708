#include "support/pty_head_peer.h"

#include <QTimer>

namespace TestSupport {

PtyHeadPeer::PtyHeadPeer(PtyPair& p, TNodes node) : head(node), pair(p)
{
    pair.onReceive = [this](QByteArrayView chunk) {
        cutter.Append(chunk);
        QByteArrayView rec;
        while (cutter.Next(rec)) {
            frames.push_back(QByteArray(1, V4Sync) + QByteArray::number(rec.size(), 16).toUpper().rightJustified(4, '0') + rec.toByteArray());
            TConMsg m;
            if (!RebuildV4Message(rec, m))
                continue;
            if (paced && m.MsgType() == mtSendData && m.Rx() == head.Node()) {
                const auto now = std::chrono::steady_clock::now();
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(head.PingDoneAt(now) - now);
                QTimer::singleShot(wait, Qt::PreciseTimer, &pending, [this, m] {
                    head.receive(m);
                    flush();
                });
            } else {
                head.receive(m);
            }
        }
        cutter.Compact();
        flush();
    };
}

void PtyHeadPeer::tick()
{
    head.tick();
    flush();
}

void PtyHeadPeer::flush()
{
    // A write the terminal cannot take at once runs the event loop, where the console may ask
    // the head again: that answer waits for this write, or its frames would land inside ours.
    if (flushing)
        return;
    flushing = true;
    QByteArray out, f;
    TConMsg m;
    do {
        out.clear();
        while (head.TakeOutput(m)) {
            if (onSend)
                onSend(m);
            BuildV4Frame(m, f);
            out += f;
        }
    } while (!out.isEmpty() && pair.write(out));
    flushing = false;
}

PtyHubPeer::PtyHubPeer(PtyPair& c, PtyPair& d, TNodes node) : head(node), control(c), data(d)
{
    head.SetUsblHub(true);
    control.onReceive = [this](QByteArrayView chunk) {
        cutter.Append(chunk);
        QByteArrayView rec;
        while (cutter.Next(rec)) {
            frames.push_back(QByteArray(1, V4Sync) + QByteArray::number(rec.size(), 16).toUpper().rightJustified(4, '0') + rec.toByteArray());
            TConMsg m;
            if (RebuildV4Message(rec, m))
                head.receive(m);
        }
        cutter.Compact();
        flush();
    };
}

QByteArray PtyHubPeer::HubFrame(const QByteArray& block)
{
    return '!' + QByteArray::number(qulonglong(block.size()), 16).toUpper().rightJustified(8, '0') + block;
}

void PtyHubPeer::tick()
{
    head.tick();
    flush();
}

void PtyHubPeer::flush()
{
    QByteArray out, f, block, blocks;
    bool open = false;
    auto endBlock = [&] {
        if (open)
            blocks += HubFrame(block);
        blocksSent += open ? 1 : 0;
        block.clear();
        open = false;
    };
    TConMsg m;
    while (head.TakeOutput(m)) {
        if (m.MsgType() != mtQuorNavRuvelHsData) {
            endBlock();
            BuildV4Frame(m.view(), f);
            out += f;
            continue;
        }
        // The hub puts a block's parts out together: they run to a last part or an abort.
        if (!SeqIsAbort(m.Seq())) {
            open = true;
            block.append(reinterpret_cast<const char*>(m.data()) + ConMsgHeaderSize, m.Length() - ConMsgHeaderSize);
        }
        if (SeqIsAbort(m.Seq()) || SeqIsLast(m.Seq()))
            endBlock();
    }
    endBlock();
    if (!out.isEmpty())
        control.write(out);
    if (!blocks.isEmpty())
        data.write(blocks);
}

PtyV3HeadPeer::PtyV3HeadPeer(PtyPair& p, TNodes node) : head(node), pair(p)
{
    pair.onReceive = [this](QByteArrayView chunk) {
        pending.append(chunk);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end + 1);
            pending.remove(0, end + 1);
            const qsizetype start = line.indexOf('*');
            if (start < 0)
                continue;   // keep-alive spaces and the like
            lines.push_back(line.mid(start));
            const QByteArray hex = line.mid(start + 1, line.size() - start - 2);
            const QByteArray block = QByteArray::fromHex(hex);
            if (hex.size() % 2 != 0 || block.size() * 2 != hex.size()) {
                ++badLines;
                continue;
            }
            head.receive(block);
        }
        flush();
    };
}

void PtyV3HeadPeer::flush()
{
    QByteArray out, rec;
    while (head.TakeReply(rec))
        out += '%' + QByteArray::number(rec.size(), 16).toUpper().rightJustified(4, '0') + rec;
    if (!out.isEmpty())
        pair.write(out);
}

} // namespace TestSupport
