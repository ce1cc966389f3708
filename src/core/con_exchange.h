#pragma once

// The in-process exchange: node objects register under a node number; a message handed to the
// exchange for node n is delivered, synchronously, to the other objects registered on n. Each
// list is ordered by priority (highest first, equals in order of registration); item 0 is the
// master candidate. Main thread only.
//
// Re-entrancy: receivers may send, register, unregister or destroy objects from inside Write.
// Every walk over a list (Send, ConNodeConnected, ConNodeListChanged, DeactivateAll) gives
// each object that was on the list when the walk began, and is still on it when its turn
// comes, one call; objects added meanwhile wait for the next walk. Other objects may be freed
// at once; an object whose call is still running (the receiver itself, or one further up the
// stack) and the exchange itself must be freed with deleteLater().

#include "core/con_defs.h"
#include "core/con_msg.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TBasicConExchange;
class TConExchange;
class TConNode;
class TLoggerLink;
class TTimeNow;
class TTimerList;
struct TNodeParamsRec;
struct TNodeVersionRec;

// Exchange traces. Off by default; enable with QT_LOGGING_RULES="velkor.exchange.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcConExchange)

using TConConnectEvent = std::function<void(TBasicConExchange* Sender, bool Connected)>;
using TConChangedEvent = std::function<void(TBasicConExchange* Sender, TNodes nd)>;
using TOnRemoteConnectEvent = std::function<void(TConExchange* Sender, TNodes nd, TAppClasses& RemoteClass,
                                                 TRemoteConnectTypes& RemoteConnectType)>;

// The objects registered on one node number, highest priority first. It does not own them.
class TConNodeList
{
public:
    explicit TConNodeList(TNodes nd) : nd_(nd) {}

    TNodes NodeNumber() const { return nd_; }
    int Count() const { return int(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    TConNode* Items(int i) const { return i >= 0 && i < Count() ? items[size_t(i)] : nullptr; }
    TConNode* First() const { return items.empty() ? nullptr : items.front(); }
    TConNode* Last() const { return items.empty() ? nullptr : items.back(); }
    int IndexOf(const TConNode* n) const;
    bool Contains(const TConNode* n) const { return IndexOf(n) >= 0; }

    // Takes n out if listed, then inserts it before the first item of lower Priority (unsigned),
    // so a newcomer goes behind every object of equal or higher priority.
    void InsertNode(TConNode* n);
    bool RemoveNode(TConNode* n);
    void Move(int from, int to);

private:
    friend class TBasicConExchange;
    std::vector<TConNode*> items;
    TNodes nd_;
};

class TBasicConExchange : public QObject
{
    Q_OBJECT
public:
    explicit TBasicConExchange(QObject* owner = nullptr);
    // Deactivates every object; objects still listed after that are reported (qCritical) and
    // detached (their Connection cleared), never freed.
    ~TBasicConExchange() override;

    // --- virtual operations -----------------------------------------------------------------
    virtual void SetActive(bool Value);       // on False: DeactivateAll
    // Node is item 0 of its list, its Priority is above 0 and no log is being replayed.
    virtual bool IsMaster(const TConNode* Node) const;
    virtual void Remove(TConNode* Node);      // from every list; an emptied list is freed
    virtual void Add(TConNode* Node, TNodes nd);
    // nd 0: Send to 1..255 in turn (without FirstOnly). Else Write to every object on list nd
    // but Sender; FirstOnly: only the object at index 0 (nothing when that is Sender).
    virtual void Send(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg);
    // As Send on list nd, but only remote-client sockets receive; node 0 is not expanded.
    virtual void SendToSockets(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg);
    virtual void InvalidateNode(TNodes nd);   // the master of nd: Invalidate(nd)
    virtual void Shutdown();

    // --- operations -------------------------------------------------------------------------
    bool Active() const { return active; }
    bool IsLocal() const { return local; }

    // Write to every head of priority 0 on list nd, Sender excepted.
    void SendToPassiveHeads(TConNode* Sender, TNodes nd, const TConMsgView& Msg);
    void InvalidateOthers(TConNode* Except);
    // OnConNodeConnected, then ConnectedState of every registered object (0..255, last first).
    void ConNodeConnected(bool Connected);
    // OnConNodeListChanged, then ConNodeListChanged(nd) of every object on list nd, last first.
    void ConNodeListChanged(TNodes nd);
    void SetNodePriority(TConNode* Node, TPriority Priority);
    void MoveToFront(TConNode* Node, TNodes nd);   // not while replaying
    // Puts Node on list nd by priority (creating the list), without reporting the change;
    // the base Add is InsertNode followed by ConNodeListChanged.
    void InsertNode(TConNode* Node, TNodes nd);

    TConNode* GetMaster(TNodes nd) const;                // item 0, or null
    const TConNodeList* GetNodeList(TNodes nd) const;    // null when nothing is registered on nd
    TAppClasses MasterClass(TNodes nd) const;
    TAppClasses NodeClass(TNodes nd) const;   // first non-zero ConClass on list nd
    QString GetClassesText() const;           // 256 comma-separated NodeClass values, bit 7 clear

    // Logger link. guard: the QObject whose destruction ends the link (normally the logger).
    void SetLogger(TLoggerLink* Logger, QObject* Guard = nullptr);
    TLoggerLink* Logger() const;              // null once its guard is gone
    QObject* LoggerGuard() const { return loggerGuard.data(); }
    // To the logger while it is logging. Inside a Send, a message whose bytes equal the last one
    // an earlier receiver of the same Send logged is skipped: every object on a list logs what
    // it handles, and the log must hold each delivered message once.
    void LogMsg(const TConMsgView& Msg);
    void StoreVersionRec(const TNodeVersionRec& Rec);   // unless replaying
    void StoreParamsRec(const TNodeParamsRec& Rec);     // unless replaying
    bool IsReplaying() const;
    bool Delivering() const { return walks != nullptr; }   // inside a Send

    // SetActive(False) of every registered object (0..255, last first), then one turn of the
    // event loop.
    void DeactivateAll();

    QPointer<TTimeNow> TimeNow;
    QPointer<TTimerList> TimerList;

    TConConnectEvent OnConNodeConnected;
    TConChangedEvent OnConNodeListChanged;

protected:
    void SetLocal(bool Value) { local = Value; }

private:
    friend class TConNode;
    struct Walk;
    template <class Accept>
    void walkSend(TConNode* Sender, TNodes nd, bool FirstOnly, const TConMsgView& Msg, Accept accept);
    void beforeChange(TNodes nd);      // hands pending walks of list nd their own copy
    void freeListIfEmpty(TNodes nd);
    void dropMembership(TConNode* Node);
    bool onList(const TConNode* Node, TNodes nd) const;
    bool loggedByEarlierReceiver(const TConMsgView& Msg);   // records Msg when it was not
    // Runs action(node, nd) on every object listed on First..Last when the walk starts, the
    // last item of each list first, skipping those that left their list meanwhile. False when
    // the exchange was freed during the walk: nothing of it may be touched then.
    template <class Action>
    bool walkRegistered(int First, int Last, Action action);

    std::array<std::unique_ptr<TConNodeList>, 256> nodeMap;
    Walk* walks = nullptr;             // innermost Send in progress
    // The last message logged during each Send in progress, by nesting depth; kept between
    // Sends so logging allocates only while a buffer grows.
    std::vector<std::vector<uint8_t>> walkLogged;
    TLoggerLink* logger = nullptr;
    QPointer<QObject> loggerGuard;
    bool loggerGuarded = false;
    bool active = false;
    bool local = true;
    bool destroying = false;
};

// This computer's identity as the exchange compares locations with it.
struct TLocalHostInfo
{
    QString HostName;   // upper case
    QString FirstIP;    // dotted IPv4
};
using THostInfoSource = std::function<TLocalHostInfo()>;

// Installed by the links library: make the remote exchange for a node whose location is another
// computer (owned by Self), and open the port-4000 server (returns the server, owned by Self;
// freeing it closes it).
using TRemoteExchangeFactory = std::function<TBasicConExchange*(TConExchange* Self, TNodes nd, TConNode* Node)>;
using TExchangeServerOpener = std::function<QObject*(TConExchange* Self)>;

// The exchange of a console: registers objects whose location is another computer on a remote
// exchange of their own, and serves peer consoles on port 4000.
class TConExchange : public TBasicConExchange
{
    Q_OBJECT
public:
    explicit TConExchange(QObject* owner = nullptr);
    ~TConExchange() override;

    void SetActive(bool Value) override;
    void Shutdown() override;      // close the server, deactivate and free the remote exchanges
    void Add(TConNode* Node, TNodes nd) override;

    TBasicConExchange* GetRemote(int Index) const;
    int RemoteCount() const;

    bool AllowRemoteConnects = true;
    TOnRemoteConnectEvent OnRemoteConnect;

    // Why the last object that had to go remote stays unregistered (empty when none did).
    QString RemoteStatus() const { return remoteStatus; }
    QObject* Server() const { return server.data(); }

    // This computer's host name and first IP address, looked up once on first need.
    void SetHostInfoSource(THostInfoSource Source);
    const TLocalHostInfo& LocalHost();
    static TLocalHostInfo SystemHostInfo();
    // Whether Text reads as a dotted address: digits and dots only, exactly three dots, none
    // doubled, one to three digits between them, not ending with a dot.
    static bool IsDottedAddress(const QString& Text);

    // Process-wide hooks of the links library (empty until it installs them).
    static void InstallRemoteHooks(TRemoteExchangeFactory Factory, TExchangeServerOpener Opener);
    static TRemoteExchangeFactory& RemoteFactory();
    static TExchangeServerOpener& ServerOpener();

private:
    QList<QPointer<TBasicConExchange>> remotes;   // owned
    QPointer<QObject> server;
    THostInfoSource hostSource;
    TLocalHostInfo host;
    bool hostKnown = false;
    QString remoteStatus;
};
