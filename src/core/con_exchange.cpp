#include "core/con_exchange.h"

#include "core/con_node.h"
#include "core/logger_link.h"
#include "core/node_records.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QVarLengthArray>

#include <algorithm>

Q_LOGGING_CATEGORY(lcConExchange, "velkor.exchange", QtInfoMsg)

namespace {

struct Registered
{
    TNodes nd;
    QPointer<TConNode> node;
};

} // namespace

// --- TConNodeList ----------------------------------------------------------------------------

int TConNodeList::IndexOf(const TConNode* n) const
{
    const auto it = std::find(items.begin(), items.end(), n);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TConNodeList::InsertNode(TConNode* n)
{
    RemoveNode(n);
    const auto it = std::find_if(items.begin(), items.end(),
                                 [p = n->Priority](const TConNode* i) { return i->Priority < p; });
    items.insert(it, n);
}

bool TConNodeList::RemoveNode(TConNode* n)
{
    const auto it = std::find(items.begin(), items.end(), n);
    if (it == items.end())
        return false;
    items.erase(it);
    return true;
}

void TConNodeList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    TConNode* n = items[size_t(from)];
    items.erase(items.begin() + from);
    items.insert(items.begin() + to, n);
}

// --- TBasicConExchange -----------------------------------------------------------------------

// One Send in progress over list nd. While no list changes it walks the list itself (no copy,
// no allocation); the first change to list nd hands it a guarded copy of the items it has not
// reached yet, and from then on each of those is delivered only while still on list nd.
struct TBasicConExchange::Walk
{
    Walk* outer = nullptr;
    const TConNodeList* list = nullptr;   // used only while !detached
    size_t next = 0;
    TNodes nd = 0;
    size_t depth = 0;                     // of nesting: the walkLogged slot of this Send
    const TConNode* current = nullptr;    // receiver whose Write is running
    const TConNode* loggedBy = nullptr;   // receiver that logged walkLogged[depth]; null: none yet
    bool detached = false;
    bool dead = false;                    // the exchange was destroyed
    QVarLengthArray<QPointer<TConNode>, 8> rest;
    qsizetype restPos = 0;
};

TBasicConExchange::TBasicConExchange(QObject* owner) : QObject(owner) {}

TBasicConExchange::~TBasicConExchange()
{
    destroying = true;
    qCDebug(lcConExchange).noquote() << metaObject()->className() << "Destroy" << objectName();
    TBasicConExchange::SetActive(false);
    // Sends still running further up the stack stop at their next turn.
    for (Walk* w = walks; w; w = w->outer)
        w->dead = true;
    walks = nullptr;
    for (int nd = 0; nd < 256; ++nd) {
        TConNodeList* list = nodeMap[size_t(nd)].get();
        if (!list || list->IsEmpty())
            continue;
        const int count = list->Count();
        qCritical("TBasicConExchange.FreeNodeMap ERROR [%d].Count=%d <> 0", nd, count);
        // Objects left are detached, not freed: their owners free them.
        for (TConNode* n : list->items) {
            qCritical("TBasicConExchange.FreeNodeMap ERROR [%d].Count=%d Freeing %s", nd, count,
                      n->metaObject()->className());
            n->memberOf.removeAll(this);
            if (n->connection == this)
                n->connection = nullptr;
        }
    }
    for (auto& l : nodeMap)
        l.reset();
}

void TBasicConExchange::SetActive(bool Value)
{
    if (Value == active)
        return;
    active = Value;
    if (!Value)
        DeactivateAll();
}

bool TBasicConExchange::IsMaster(const TConNode* Node) const
{
    if (!Node)
        return false;
    const TConNodeList* list = nodeMap[Node->Node()].get();
    return list && list->First() == Node && Node->Priority > 0 && !IsReplaying();
}

void TBasicConExchange::InsertNode(TConNode* Node, TNodes nd)
{
    if (!Node)
        return;
    beforeChange(nd);
    auto& list = nodeMap[nd];
    if (!list)
        list = std::make_unique<TConNodeList>(nd);
    list->InsertNode(Node);
    if (!Node->memberOf.contains(this))
        Node->memberOf.append(this);
}

void TBasicConExchange::Add(TConNode* Node, TNodes nd)
{
    if (!Node)
        return;
    InsertNode(Node, nd);
    ConNodeListChanged(nd);
}

void TBasicConExchange::Remove(TConNode* Node)
{
    if (!Node)
        return;
    QPointer<TBasicConExchange> self(this);
    for (int nd = 0; nd < 256; ++nd) {
        TConNodeList* list = nodeMap[size_t(nd)].get();
        if (!list || !list->Contains(Node))
            continue;
        beforeChange(TNodes(nd));
        list->RemoveNode(Node);
        ConNodeListChanged(TNodes(nd));
        if (!self)
            return;
        freeListIfEmpty(TNodes(nd));
    }
    dropMembership(Node);
}

void TBasicConExchange::dropMembership(TConNode* Node)
{
    for (const auto& l : nodeMap)
        if (l && l->Contains(Node))
            return;   // put back by a handler meanwhile
    Node->memberOf.removeAll(this);
}

void TBasicConExchange::freeListIfEmpty(TNodes nd)
{
    auto& list = nodeMap[nd];
    if (list && list->IsEmpty()) {
        beforeChange(nd);
        list.reset();
    }
}

bool TBasicConExchange::onList(const TConNode* Node, TNodes nd) const
{
    const TConNodeList* list = nodeMap[nd].get();
    return list && list->Contains(Node);
}

template <class Action>
bool TBasicConExchange::walkRegistered(int First, int Last, Action action)
{
    QPointer<TBasicConExchange> self(this);
    QVarLengthArray<Registered, 32> all;
    for (int nd = First; nd <= Last; ++nd)
        if (const TConNodeList* list = nodeMap[size_t(nd)].get())
            for (auto it = list->items.rbegin(); it != list->items.rend(); ++it)
                all.append({TNodes(nd), *it});
    for (const Registered& r : all) {
        if (!self)
            return false;
        if (r.node && onList(r.node, r.nd))
            action(r.node.data(), r.nd);
    }
    return bool(self);
}

void TBasicConExchange::beforeChange(TNodes nd)
{
    for (Walk* w = walks; w; w = w->outer) {
        if (w->detached || w->nd != nd)
            continue;
        const auto& items = w->list->items;
        for (size_t i = w->next; i < items.size(); ++i)
            w->rest.append(QPointer<TConNode>(items[i]));
        w->detached = true;
        w->list = nullptr;
    }
}

template <class Accept>
void TBasicConExchange::walkSend(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg, Accept accept)
{
    const TConNodeList* list = nodeMap[nd].get();
    if (!list || list->IsEmpty())
        return;
    if (FirstOnly) {
        TConNode* first = list->First();
        if (first != Sender && accept(first))
            first->Write(Msg);
        return;
    }
    Walk w;
    w.list = list;
    w.nd = nd;
    w.outer = walks;
    w.depth = walks ? walks->depth + 1 : 0;
    walks = &w;
    for (;;) {
        TConNode* target;
        if (!w.detached) {
            if (w.next >= w.list->items.size())
                break;
            target = w.list->items[w.next++];
        } else {
            if (w.restPos >= w.rest.size())
                break;
            target = w.rest[w.restPos++].data();
            if (!target || !onList(target, nd))
                continue;
        }
        if (target != Sender && accept(target)) {
            w.current = target;
            target->Write(Msg);
        }
        if (w.dead)
            return;   // the exchange is gone; touch nothing of it
    }
    walks = w.outer;
}

void TBasicConExchange::Send(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg)
{
    if (nd == 0) {
        QPointer<TBasicConExchange> self(this);
        for (int i = 1; i < 256 && self; ++i)
            Send(Sender, TNodes(i), false, Msg);
        return;
    }
    walkSend(Sender, nd, FirstOnly, Msg, [](const TConNode*) { return true; });
}

void TBasicConExchange::SendToSockets(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg)
{
    walkSend(Sender, nd, FirstOnly, Msg, [](const TConNode* n) { return n->IsClientSocket(); });
}

void TBasicConExchange::SendToPassiveHeads(TConNode* Sender, TNodes nd, const TConMsgView& Msg)
{
    walkSend(Sender, nd, false, Msg, [](const TConNode* n) { return n->IsHead() && n->Priority == 0; });
}

void TBasicConExchange::InvalidateNode(TNodes nd)
{
    if (TConNode* master = GetMaster(nd))
        master->Invalidate(nd);
}

void TBasicConExchange::InvalidateOthers(TConNode* Except)
{
    QPointer<TBasicConExchange> self(this);
    for (int nd = 0; nd < 256 && self; ++nd) {
        TConNode* master = GetMaster(TNodes(nd));
        if (master && master != Except)
            master->Invalidate(TNodes(nd));
    }
}

void TBasicConExchange::Shutdown() {}

void TBasicConExchange::ConNodeConnected(bool Connected)
{
    QPointer<TBasicConExchange> self(this);
    if (OnConNodeConnected)
        OnConNodeConnected(this, Connected);
    if (!self)
        return;
    walkRegistered(0, 255, [Connected](TConNode* n, TNodes) { n->ConnectedState(Connected); });
}

void TBasicConExchange::ConNodeListChanged(TNodes nd)
{
    QPointer<TBasicConExchange> self(this);
    if (OnConNodeListChanged)
        OnConNodeListChanged(this, nd);
    if (!self)
        return;
    walkRegistered(nd, nd, [](TConNode* n, TNodes nd) { n->ConNodeListChanged(nd); });
}

void TBasicConExchange::SetNodePriority(TConNode* Node, TPriority Priority)
{
    if (!Node)
        return;
    const TNodes nd = Node->Node();
    TConNodeList* list = nodeMap[nd].get();
    if (!list || !list->Contains(Node) || Node->Priority == Priority)
        return;
    beforeChange(nd);
    Node->Priority = Priority;
    list->InsertNode(Node);   // takes it out and puts it back by its new priority
    ConNodeListChanged(nd);
}

void TBasicConExchange::MoveToFront(TConNode* Node, TNodes nd)
{
    if (IsReplaying())
        return;
    TConNodeList* list = nodeMap[nd].get();
    const int i = list ? list->IndexOf(Node) : -1;
    if (i < 1)
        return;
    beforeChange(nd);
    list->Move(i, 0);
    ConNodeListChanged(nd);
}

TConNode* TBasicConExchange::GetMaster(TNodes nd) const
{
    const TConNodeList* list = nodeMap[nd].get();
    return list ? list->First() : nullptr;
}

const TConNodeList* TBasicConExchange::GetNodeList(TNodes nd) const
{
    return nodeMap[nd].get();
}

TAppClasses TBasicConExchange::MasterClass(TNodes nd) const
{
    const TConNode* master = GetMaster(nd);
    return master ? master->ConClass : atNull;
}

TAppClasses TBasicConExchange::NodeClass(TNodes nd) const
{
    if (const TConNodeList* list = nodeMap[nd].get())
        for (const TConNode* n : list->items)
            if (n->ConClass != atNull)
                return n->ConClass;
    return atNull;
}

QString TBasicConExchange::GetClassesText() const
{
    QString s;
    s.reserve(256 * 3);
    for (int nd = 0; nd < 256; ++nd) {
        if (nd > 0)
            s += QLatin1Char(',');
        s += QString::number(int(NodeClass(TNodes(nd))) & 0x7F);
    }
    return s;
}

void TBasicConExchange::SetLogger(TLoggerLink* Logger, QObject* Guard)
{
    logger = Logger;
    loggerGuard = Guard;
    loggerGuarded = Guard != nullptr;
}

TLoggerLink* TBasicConExchange::Logger() const
{
    if (loggerGuarded && !loggerGuard)
        return nullptr;
    return logger;
}

void TBasicConExchange::LogMsg(const TConMsgView& Msg)
{
    TLoggerLink* l = Logger();
    if (!l || !l->IsLogging())
        return;
    if (walks && Msg.valid() && loggedByEarlierReceiver(Msg))
        return;
    l->LogMsg(Msg);
}

// Only another receiver's copy counts: one object logging the same bytes twice means it.
bool TBasicConExchange::loggedByEarlierReceiver(const TConMsgView& Msg)
{
    Walk& w = *walks;
    if (walkLogged.size() <= w.depth)
        walkLogged.resize(w.depth + 1);
    std::vector<uint8_t>& last = walkLogged[w.depth];
    const size_t n = Msg.Length();
    if (w.loggedBy && w.loggedBy != w.current && last.size() == n && std::equal(last.begin(), last.end(), Msg.data()))
        return true;
    last.assign(Msg.data(), Msg.data() + n);
    w.loggedBy = w.current;
    return false;
}

void TBasicConExchange::StoreVersionRec(const TNodeVersionRec& Rec)
{
    if (TLoggerLink* l = Logger(); l && !l->IsReplaying())
        l->StoreVersionRec(Rec);
}

void TBasicConExchange::StoreParamsRec(const TNodeParamsRec& Rec)
{
    if (TLoggerLink* l = Logger(); l && !l->IsReplaying())
        l->StoreParamsRec(Rec);
}

bool TBasicConExchange::IsReplaying() const
{
    const TLoggerLink* l = Logger();
    return l && l->IsReplaying();
}

void TBasicConExchange::DeactivateAll()
{
    if (!walkRegistered(0, 255, [](TConNode* n, TNodes) { n->SetActive(false); }))
        return;
    // Let what the deactivations posted run once; not from the destructor, where a handler
    // could reach this half-destroyed exchange.
    if (!destroying && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// --- TConExchange ----------------------------------------------------------------------------

TConExchange::TConExchange(QObject* owner) : TBasicConExchange(owner) {}

TConExchange::~TConExchange()
{
    TConExchange::Shutdown();
}

void TConExchange::SetActive(bool Value)
{
    if (Value == Active())
        return;
    TBasicConExchange::SetActive(Value);
    if (!Value) {
        Shutdown();
        return;
    }
    if (!AllowRemoteConnects || server)
        return;
    if (TExchangeServerOpener& open = ServerOpener())
        server = open(this);
    else
        qCDebug(lcConExchange) << "No peer server available";
}

void TConExchange::Shutdown()
{
    delete server.data();
    server = nullptr;
    for (qsizetype i = remotes.size() - 1; i >= 0; --i)
        if (TBasicConExchange* r = remotes[i].data())
            r->SetActive(false);
    const QList<QPointer<TBasicConExchange>> doomed = std::exchange(remotes, {});
    for (const QPointer<TBasicConExchange>& r : doomed)
        delete r.data();
}

void TConExchange::Add(TConNode* Node, TNodes nd)
{
    if (!Node)
        return;
    if (IsReplaying())
        Node->ForceLocal = true;
    if ((Node->IP_Addr().isEmpty() && !Node->ForceRemote) || Node->ForceLocal) {
        TBasicConExchange::Add(Node, nd);
        return;
    }
    const TLocalHostInfo& me = LocalHost();
    const QString reference = IsDottedAddress(Node->IP_Addr()) ? me.FirstIP : me.HostName;
    if (Node->ForceRemote && Node->IP_Addr().isEmpty())
        Node->SetIP_Addr(me.HostName);
    if (!Node->ForceRemote && Node->IP_Addr().toUpper() == reference) {
        TBasicConExchange::Add(Node, nd);
        return;
    }
    if (TRemoteExchangeFactory& make = RemoteFactory()) {
        if (TBasicConExchange* remote = make(this, nd, Node)) {
            remotes.append(remote);
            remoteStatus.clear();
            return;
        }
    }
    remoteStatus = QStringLiteral("Node %1 at %2: no remote link").arg(nd).arg(Node->IP_Addr());
    qCWarning(lcConExchange).noquote() << remoteStatus;
}

TBasicConExchange* TConExchange::GetRemote(int Index) const
{
    int i = 0;
    for (const QPointer<TBasicConExchange>& r : remotes)
        if (r && i++ == Index)
            return r.data();
    return nullptr;
}

int TConExchange::RemoteCount() const
{
    return int(std::count_if(remotes.begin(), remotes.end(), [](const auto& r) { return !r.isNull(); }));
}

void TConExchange::SetHostInfoSource(THostInfoSource Source)
{
    hostSource = std::move(Source);
    hostKnown = false;
}

const TLocalHostInfo& TConExchange::LocalHost()
{
    if (!hostKnown) {
        host = hostSource ? hostSource() : SystemHostInfo();
        host.HostName = host.HostName.toUpper();
        hostKnown = true;
    }
    return host;
}

TLocalHostInfo TConExchange::SystemHostInfo()
{
    TLocalHostInfo info;
    info.HostName = QHostInfo::localHostName().toUpper();
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nif : interfaces) {
        const auto flags = nif.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : nif.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                info.FirstIP = e.ip().toString();
                return info;
            }
    }
    info.FirstIP = QStringLiteral("127.0.0.1");
    return info;
}

bool TConExchange::IsDottedAddress(const QString& Text)
{
    if (Text.isEmpty() || Text.endsWith(QLatin1Char('.')))
        return false;
    int dots = 0;
    int digits = 0;
    bool lastDot = false;
    for (const QChar ch : Text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            if (++digits > 3)
                return false;
            lastDot = false;
        } else if (ch == QLatin1Char('.')) {
            if (lastDot)
                return false;
            ++dots;
            digits = 0;
            lastDot = true;
        } else {
            return false;
        }
    }
    return dots == 3;
}

void TConExchange::InstallRemoteHooks(TRemoteExchangeFactory Factory, TExchangeServerOpener Opener)
{
    RemoteFactory() = std::move(Factory);
    ServerOpener() = std::move(Opener);
}

TRemoteExchangeFactory& TConExchange::RemoteFactory()
{
    static TRemoteExchangeFactory factory;
    return factory;
}

TExchangeServerOpener& TConExchange::ServerOpener()
{
    static TExchangeServerOpener opener;
    return opener;
}
