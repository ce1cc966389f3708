#pragma once

// The private exchange of a node object whose link is on another console: it holds that object
// on its node number and, on list 255, the attach client that carries what the object sends to
// the other console and brings back what that console's exchange delivers for the node.
// Whether the object is master is what the other console last said. When the object leaves,
// the exchange gives it back its former exchange and frees itself.

#include "core/con_exchange.h"
#include "core/con_node.h"

#include <QPointer>

class TConBasicRemoteClientSocket;

class TRemoteConExchange : public TBasicConExchange
{
    Q_OBJECT
public:
    // Takes over Owner's logger link, clock and timer list, moves Node here on list nd and
    // starts the attach client.
    TRemoteConExchange(TConExchange* Owner, TNodes nd, TConNode* Node);
    ~TRemoteConExchange() override;

    bool IsMaster(const TConNode* Node) const override;
    void Remove(TConNode* Node) override;

    TConBasicRemoteClientSocket* AttachClient() const { return client; }
    TConNode* Served() const { return served.data(); }

private:
    QPointer<TConNode> served;
    QPointer<TBasicConExchange> previous;
    TConBasicRemoteClientSocket* client = nullptr;
    bool destroying = false;
};
