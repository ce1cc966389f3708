/*
 * Holds the out-of-line helpers the fuzz targets share: the core application object, cutting an
 * input into node messages, backing parser file names with one in-memory file, and feeding a
 * socket's packet ring piece by piece.
 */
#include "fuzz_support.h"

#include "links/socket_processor.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

namespace Fuzz {

void EnsureApp()
{
    EnsureAppOf<QCoreApplication>();
}

void ForEachMessage(Input& in, const std::function<void(const uint8_t* Msg, size_t Held)>& f)
{
    while (!in.empty()) {
        // The Length word, clamped to between 2 and what is left: a word of 0 with 5 bytes left
        // gives 2, and a word of 300 with 10 left gives 10.
        const size_t n = std::min<size_t>(std::max<size_t>(in.peek16(), 2), in.left());
        const QByteArrayView v = in.take(n);
        // A heap copy of exactly n bytes, so a read past the message leaves the allocation.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[n]);
        std::memcpy(exact.get(), v.data(), n);
        f(exact.get(), n);
    }
}

QString MemoryFile(QByteArrayView contents)
{
    // The same memfd serves every call for the process's life; the truncate below empties it
    // first.
    static const int fd = memfd_create("velkor_fuzz", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(ftruncate(fd, 0) == 0);
    qsizetype done = 0;
    while (done < contents.size()) {
        // Writes at offset done and loops on short writes until every byte is in.
        const ssize_t k = pwrite(fd, contents.data() + done, size_t(contents.size() - done), done);
        FUZZ_CHECK(k > 0);
        done += k;
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

void FeedConnection(Input& in, TSocketPacketProcessor* p,
                    const std::function<void(char Sync, const QByteArray& Packet)>& f)
{
    while (!in.empty() && !p->Closing()) {
        QByteArrayView piece = in.chunk();
        while (!piece.isEmpty() && !p->Closing()) {
            const int took = p->Ring().Feed(piece.data(), int(piece.size()));
            piece = piece.sliced(took);
            // Takes every whole packet the ring now holds before feeding more; Peek giving 0 means
            // none is left.
            for (char sync; !p->Closing() && (sync = p->Ring().Peek()) != 0;) {
                const QByteArray packet = p->Ring().Take();
                f(sync, packet);
            }
            if (p->Ring().Reason() != PacketRing::TCloseReason::None)
                p->CloseWithReason(p->Ring().ReasonText());
            // When the ring takes nothing, this piece's remaining bytes are dropped instead of
            // retried forever.
            if (took == 0)
                break;
        }
    }
}

} // namespace Fuzz
