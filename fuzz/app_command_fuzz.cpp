// The application command port as an outside program drives it: the connection's byte stream
// is cut into packets and every command goes through the server's decoder and its handlers,
// deferred ones included. A payload that decodes encodes back to the same bytes.
//
// Input: pieces of a 16-bit length and the bytes, as the socket hands them over.

#include "fuzz_support.h"
#include "links/app_comms_server.h"
#include "links/socket_processor.h"

#include <QCoreApplication>

namespace {

class Server : public TAppCommsServerSocket
{
public:
    using TAppCommsServerSocket::CreateProcessor;
};

// Fixed-size payloads read back exactly (the compass record but for its zeroed padding); text
// and aux text only as far as their characters go.
void checkRoundTrip(const QByteArray& packet)
{
    const TAppCmdRow* row = AppCommandRow(packet.size() > 2 ? uint8_t(packet[2]) : 0);
    if (!row)
        return;
    const std::optional<TAppCmdValue> v = AppCmd::Decode(row->Shape, packet);
    if (!v)
        return;
    const QByteArray again = AppCmd::Encode(row->Op, row->Shape, *v);
    switch (row->Shape) {
    case TAppCmdShape::String:
        break;
    case TAppCmdShape::Compass:
        // The pad bytes after the flags and the unread tail are written as zeros.
        FUZZ_CHECK(again.mid(3, 33) == packet.mid(3, 33) && again.mid(43, 36) == packet.mid(43, 36));
        break;
    case TAppCmdShape::AuxString: {
        const int n = std::min<int>(uint8_t(packet[4]), TAppCmdAuxString::MaxChars);
        FUZZ_CHECK(again.mid(3, 2 + n) == packet.mid(3, 2 + n));
        break;
    }
    default:
        FUZZ_CHECK(again.size() == AppCmd::MinLength(row->Shape));
        if (again.mid(2) != packet.mid(2, again.size() - 2)) {
            std::fprintf(stderr, "op %d: %s reads back as %s\n", row->Op, packet.toHex().constData(),
                         again.toHex().constData());
            FUZZ_CHECK(!"payload reads back the same");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static Server* server = new Server;
    int commands = 0;
    server->OnCommand = [&commands](TAppCommsServerSocket*, const TCliSrvAppCmdRec&) { ++commands; };

    TSocketPacketProcessor* p = server->CreateProcessor(nullptr);
    Fuzz::Input in(data, size);
    Fuzz::FeedConnection(in, p, [p](char sync, const QByteArray& packet) {
        FUZZ_CHECK(sync == PacketRing::CommandSync);   // this port takes commands only
        checkRoundTrip(packet);
        const auto handler = p->OnCommand;
        handler(p, packet);
    });
    // Deferred commands run a turn later, then the connection goes.
    QCoreApplication::sendPostedEvents();
    p->Release();
    delete p;
    QCoreApplication::sendPostedEvents();
    server->OnCommand = nullptr;
    return 0;
}
