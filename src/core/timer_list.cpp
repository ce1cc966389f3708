#include "core/timer_list.h"

#include <algorithm>

TTimerList::TTimerList(QObject* owner) : QObject(owner)
{
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, &TTimerList::Tick);
    timer.start();
}

TTimerList::~TTimerList()
{
    destroying = true;
    timer.stop();
    for (const QPointer<TTimerClient>& c : std::as_const(clients))
        if (c && c->list == this)
            c->list = nullptr;
    clients.clear();
}

void TTimerList::SetEnabled(bool on)
{
    if (on)
        timer.start();
    else
        timer.stop();
}

void TTimerList::AddClient(TTimerClient* client)
{
    if (client && !HasClient(client))
        clients.append(client);
}

void TTimerList::RemoveClient(TTimerClient* client)
{
    clients.removeIf([client](const QPointer<TTimerClient>& c) { return c.isNull() || c == client; });
}

void TTimerList::AttachClient(TTimerList* list, TTimerClient* client)
{
    if (list && client)
        list->AddClient(client);
}

bool TTimerList::HasClient(const TTimerClient* client) const
{
    // Guards of freed clients read as null, so null is never a client.
    return client && clients.contains(client);
}

int TTimerList::ClientCount() const
{
    return int(std::count_if(clients.begin(), clients.end(), [](const QPointer<TTimerClient>& c) { return !c.isNull(); }));
}

void TTimerList::Tick()
{
    if (destroying || !Enabled())
        return;
    QPointer<TTimerList> self(this);
    // The guards catch clients freed by an earlier call; the membership test catches removals
    // and a client added meanwhile at a freed one's address.
    const QList<QPointer<TTimerClient>> snapshot = clients;
    for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
        if (!self || destroying)
            return;
        TTimerClient* c = snapshot[i];
        if (!c || !HasClient(c) || !c->OnTimer)
            continue;
        // A copy, so that a handler that frees its own client does not destroy itself mid-call.
        const TTimerClient::TickHandler handler = c->OnTimer;
        handler(c);
    }
    if (self && !destroying && OnTimer) {
        const auto handler = OnTimer;
        handler(this);
    }
}

TTimerClient::TTimerClient(QObject* owner, TickHandler onTimer) : QObject(owner), OnTimer(std::move(onTimer)) {}

TTimerClient::~TTimerClient()
{
    if (list)
        list->RemoveClient(this);
}

void TTimerClient::SetEnabled(bool value)
{
    enabled = value;
    if (!list)
        return;
    if (value)
        list->AddClient(this);
    else
        list->RemoveClient(this);
}

void TTimerClient::SetTimerList(TTimerList* l)
{
    if (l == list)
        return;
    if (list)
        list->RemoveClient(this);
    list = l;
    if (list && enabled)
        list->AddClient(this);
}

void DetachTimerClient(TTimerList*& list, TTimerClient* client)
{
    if (list && client)
        list->RemoveClient(client);
    list = nullptr;
}

void FreeTimerClient(TTimerList*& list, TTimerClient*& client)
{
    DetachTimerClient(list, client);
    delete client;
    client = nullptr;
}
