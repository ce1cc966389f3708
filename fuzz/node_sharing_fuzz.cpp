// A peer console or outside program on the sharing port: control packets (attach, queries,
// priority, property names, property text) and node messages, in the byte stream of one
// connection. A head controller serves node 20; what the peer attaches as sits beside it.
//
// Input: pieces of a 16-bit length and the bytes, as the socket hands them over.

#include "core/con_exchange.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "links/con_exchange_server_socket.h"
#include "links/socket_processor.h"

#include <QCoreApplication>

namespace {

class Server : public TConExchangeServerSocket
{
public:
    using TConExchangeServerSocket::TConExchangeServerSocket;
    using TConExchangeServerSocket::CreateProcessor;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static TConExchange* ex = [] {
        auto* e = new TConExchange;
        e->AllowRemoteConnects = false;
        return e;
    }();
    static Server* server = new Server(nullptr, ex);

    Fuzz::Head head(20);
    head.Priority = 100;
    head.SetConnection(ex);
    head.SetActive(true);

    TSocketPacketProcessor* p = server->CreateProcessor(nullptr);
    Fuzz::Input in(data, size);
    Fuzz::FeedConnection(in, p, [p](char sync, const QByteArray& packet) {
        // A copy: an attach replaces the handlers.
        const auto handler = sync == PacketRing::CommandSync ? p->OnCommand : p->OnMessage;
        if (handler)
            handler(p, packet);
    });
    QCoreApplication::sendPostedEvents();
    p->Release();   // the connection ends: its node object leaves the exchange
    delete p;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    head.SetActive(false);
    head.SetConnection(nullptr);
    for (int nd = 0; nd < 256; ++nd)
        FUZZ_CHECK(ex->GetNodeList(TNodes(nd)) == nullptr);   // nothing of this input stays
    return 0;
}
