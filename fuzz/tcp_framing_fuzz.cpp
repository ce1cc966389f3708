// The byte stream of a TCP connection, in whatever pieces the socket hands over: the ring cuts
// "@" and "#" packets, skips junk, and gives a close reason for a peer that cannot be talking
// the protocol. Every packet taken begins with its own length and framed again is the frame it
// came in.
//
// Input: one byte of options (bit 0: a port that takes commands only), then pieces of a 16-bit
// length and the bytes.

#include "core/byte_order.h"
#include "fuzz_support.h"
#include "links/packet_ring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    PacketRing ring;
    ring.AcceptMessages = !(in.u8() & 1);
    while (!in.empty() && ring.Reason() == PacketRing::TCloseReason::None) {
        QByteArrayView piece = in.chunk();
        while (!piece.isEmpty()) {
            const int took = ring.Feed(piece.data(), int(piece.size()));
            piece = piece.sliced(took);
            for (char sync; (sync = ring.Peek()) != 0;) {
                const QByteArray p = ring.Take();
                FUZZ_CHECK(p.size() >= PacketRing::MinPacket);
                FUZZ_CHECK(LE::get16(reinterpret_cast<const uint8_t*>(p.constData())) == p.size());
                FUZZ_CHECK(sync == PacketRing::CommandSync ? p.size() <= ring.MaxCommand
                                                           : p.size() >= PacketRing::MinMessage && ring.AcceptMessages);
                const QByteArray again = PacketRing::Frame(sync, p);
                FUZZ_CHECK(again.size() == p.size() + PacketRing::HeaderSize && again.endsWith(p));
            }
            FUZZ_CHECK(ring.Count() >= 0 && ring.Count() <= PacketRing::Capacity);
            if (ring.Reason() != PacketRing::TCloseReason::None) {
                FUZZ_CHECK(!ring.ReasonText().isEmpty());
                break;
            }
            // A full ring that holds no whole packet would stall the connection for ever.
            FUZZ_CHECK(took > 0 || ring.Free() > 0 || piece.isEmpty());
        }
    }
    return 0;
}
