#include "core/timer_list.h"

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
    for (TTimerClient* c : std::as_const(clients))
        if (c->list == this)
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
    if (client && !clients.contains(client))
        clients.append(client);
}

void TTimerList::RemoveClient(TTimerClient* client)
{
    clients.removeAll(client);
}

void TTimerList::AttachClient(TTimerList* list, TTimerClient* client)
{
    if (list && client)
        list->AddClient(client);
}

bool TTimerList::HasClient(const TTimerClient* client) const
{
    return clients.contains(const_cast<TTimerClient*>(client));
}

void TTimerList::Tick()
{
    if (destroying)
        return;
    QPointer<TTimerList> self(this);
    // Guards catch clients freed by an earlier call; the membership test catches removals and a
    // new client that happens to reuse a freed one's address.
    QList<QPointer<TTimerClient>> snapshot;
    snapshot.reserve(clients.size());
    for (TTimerClient* c : std::as_const(clients))
        snapshot.append(c);
    for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
        if (!self || destroying)
            return;
        TTimerClient* c = snapshot[i];
        if (c && clients.contains(c) && c->OnTimer)
            c->OnTimer(c);
    }
    if (self && OnTimer)
        OnTimer(this);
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
