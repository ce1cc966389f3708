/*
 * Finds the head that serves Node by asking the connection for that node's master. It forwards a
 * ping only once that head holds its user configuration.
 */
#include "sonar/con_responder.h"

#include "core/con_exchange.h"
#include "core/con_head.h"

TConHead* TConResponder::head() const
{
    if (!Connection)
        return nullptr;
    TConNode* master = Connection->GetMaster(Node);
    // A missing connection, or a master that is not a head, gives null.
    return master && master->IsHead() ? static_cast<TConHead*>(master) : nullptr;
}

bool TConResponder::HeadReady() const
{
    const TConHead* h = head();
    return h && h->HasUserCfg;
}

void TConResponder::Ping()
{
    if (HeadReady())
        head()->Ping();
}
