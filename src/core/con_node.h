#pragma once

// TConNode: base of every object that talks to a node (device controllers, links, sockets, the
// global values node). Node objects never call each other; they register under their node
// number on an exchange (TBasicConExchange) and hand it messages, which the exchange delivers
// to the other objects registered on that number.
//
// Everything here runs on the main thread, except TNodeWindow::PostMessage, which any thread
// may call.

#include "core/con_defs.h"
#include "core/con_msg.h"
#include "core/date_time.h"
#include "core/node_records.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVarLengthArray>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

class TBasicConExchange;
class TConNode;
class TConNodeList;
class TRegistryCtrl;
class TTimeNow;
class TTimerClient;
class TTimerList;

// Node-object traces (DebugOut). Off by default; enable with QT_LOGGING_RULES="velkor.node.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcConNode)

using TConNodeConnectEvent = std::function<void(TConNode* Sender, TNodes nd, bool Connected)>;
using TConNodeEvent = std::function<void(TConNode* Sender, TNodes nd)>;
using TConNodeStringEvent = std::function<void(TConNode* Sender, TNodes nd, const QString& Str)>;

// The message that link threads post to a node object's hidden window.
constexpr int WM_NodeEvent = 2024;

// One post to a node's hidden window: the arguments of its WndProc.
struct TNodePost
{
    int Msg = 0;
    quintptr WParam = 0;
    qintptr LParam = 0;
};

// A node object's hidden window. Any thread may post to it; the posts run the node's WndProc on
// the main thread, in order, a turn of the event loop later: all those waiting at one wake, so a
// burst from a link's thread wakes the main thread once rather than once a post; those posted
// while they run wait for the next turn. Once released
// (ReleaseHandle, or the node destroyed, also from a post's own WndProc) posts are refused and
// those still pending are dropped.
class TNodeWindow : public std::enable_shared_from_this<TNodeWindow>
{
public:
    bool PostMessage(int Msg, quintptr WParam = 0, qintptr LParam = 0);
    // Several at once, in order: a thread that has more than one to post wakes the main thread
    // once, after the last.
    bool PostMessages(std::span<const TNodePost> Posts);
    bool Released() const;
    int Pending() const;             // posts not run yet
    static QEvent::Type WakeEvent();  // what wakes the main thread for them

private:
    friend class TConNode;
    class Receiver;
    using TPost = TNodePost;
    explicit TNodeWindow(TConNode* owner);
    void Release();
    void runPosts(TConNode* Node);   // main thread
    bool takePost(TPost& Post);

    mutable std::mutex lock;
    QObject* receiver = nullptr;   // lives on the main thread; deleting it drops its wake
    std::deque<TPost> posts;
    bool wakePosted = false;       // a wake is on its way to the receiver
    std::atomic<int> waking{0};    // threads posting a wake to the receiver outside the lock
};
using TNodeHandle = std::shared_ptr<TNodeWindow>;

class TConNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Key MEMBER Key)
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(quint8 Node READ Node WRITE SetNode)
    Q_PROPERTY(quint8 Priority MEMBER Priority)
    Q_PROPERTY(bool ForceRemote MEMBER ForceRemote)
    Q_PROPERTY(QString IP_Addr READ IP_Addr WRITE SetIP_Addr)
    Q_PROPERTY(ConDefs::TAppClasses ConClass MEMBER ConClass)
    // Listed by name for peers (the QObject's objectName is not listed).
    Q_PROPERTY(QString Name READ objectName)
    Q_PROPERTY(TBasicConExchange* Connection READ Connection)
    Q_PROPERTY(TTimeNow* TimeNow READ timeNowProp)
    Q_PROPERTY(TTimerList* TimerList READ timerListProp)
    Q_PROPERTY(TRegistryCtrl* RegCtrl READ regCtrlProp)
    Q_MOC_INCLUDE("core/con_exchange.h")
    Q_MOC_INCLUDE("core/registry_ctrl.h")
    Q_MOC_INCLUDE("core/time_now.h")
    Q_MOC_INCLUDE("core/timer_list.h")

public:
    explicit TConNode(QObject* owner = nullptr);
    // Deactivates (base SetActive only: a descendant that overrides SetActive or Write should
    // deactivate in its own destructor), leaves every exchange it is still registered on,
    // releases the hidden window and frees the timer client.
    ~TConNode() override;

    // --- virtual operations -------------------------------------------------------------
    // True: registers on Connection under Node and joins the timer list (needs Connection and
    // Ready). False: leaves both. Descendants set Ready before calling the base.
    virtual void SetActive(bool Value);
    virtual void TimerTick(QObject* Sender);           // once a second while active
    virtual void NodeActivity(QObject* Sender, TNodes nd);   // a link saw traffic from nd
    virtual void ActivitySeen();
    // Procedure of the hidden window: runs on the main thread for every post.
    virtual void WndProc(int Msg, quintptr WParam, qintptr LParam);
    virtual void ConNodeListChanged(TNodes nd);         // raises OnConNodeListChanged
    virtual void SetNode(TNodes Value);
    virtual bool CanSend() const;                       // AlwaysSend, or master of its node
    virtual void ConnectedState(bool Connected);        // raises OnConnectedState
    virtual void LogEvent(int Kind);                    // kind 0: logging starts
    // Delivery of a message. The base raises OnWrite; descendants dispatch first and call the
    // base last. A receiver that wants to free itself (or its exchange) from here must use
    // deleteLater(): the caller still holds it.
    virtual void Write(const TConMsgView& Msg);
    virtual void Invalidate(TNodes nd);
    virtual void GetParamsRec(TNodeParamsRec& Rec);     // base: all zero
    virtual void GetVersionRec(TNodeVersionRec& Rec);   // base: all zero
    // A Q_PROPERTY of the object by name (exact, else ignoring case) as text: numbers in
    // decimal ("." point), Booleans, enumerations and sets by member names (sets
    // comma-separated). Unknown names, unreadable properties and kinds without a text form read
    // as empty text.
    virtual QString GetRemoteProperty(const QString& Name);
    // The reverse; returns whether the property was written. An unknown name, a property
    // without write access or text that does not convert changes nothing.
    virtual bool SetRemoteProperty(const QString& Name, const QString& Value);

    // What the exchange asks of a node object's kind (no RTTI on hot paths).
    virtual bool IsHead() const { return false; }           // a TConHead
    virtual bool IsClientSocket() const { return false; }   // a remote-client socket

    // --- links ------------------------------------------------------------------------------
    TBasicConExchange* Connection() const;
    void SetConnection(TBasicConExchange* Value);
    QPointer<TTimeNow> TimeNow;
    QPointer<TTimerList> TimerList;
    QPointer<TRegistryCtrl> RegCtrl;

    // --- state ------------------------------------------------------------------------------
    QString Key;                 // the object's registry key
    bool Active() const { return active; }
    TNodes Node() const { return node; }
    QString IP_Addr() const { return ipAddr; }
    void SetIP_Addr(const QString& Value);   // ignored while registered
    TPriority Priority = 0;
    bool ForceRemote = false;
    bool ForceLocal = false;
    bool AlwaysSend = false;
    bool NoRoute = false;        // the card group learns no route from this object's traffic
    TAppClasses ConClass = atNull;
    TRemoteConnectTypes RemoteConnectType = 0;
    int Tag = 0;

    // --- events -----------------------------------------------------------------------------
    TConNodeConnectEvent OnConnectedState;
    TConMsgEvent OnWrite;
    TConNodeEvent OnConNodeListChanged;
    TConNodeStringEvent OnRemotePropertyNames;
    TConNodeStringEvent OnRemotePropertyInfo;

    // --- other operations -------------------------------------------------------------------
    // "LOCAL" clears IP_Addr; another name reads IP_Addr from the settings key "Locations".
    void SetLocation(const QString& Location);
    // What a node's own key says of its place: "Location", "Node", "Priority", "AppClass" and
    // "RemoteConnectType". A node or priority out of 0..255 reads as its limit, a class the
    // console does not know as the default one.
    struct TKeyDefaults
    {
        QString Location;
        int Node = 0;
        int Priority = 0;
        TAppClasses AppClass = atNull;
        uint8_t RemoteConnectType = 1;
    };
    void ReadNodeKey(TRegistryCtrl& Reg, const TKeyDefaults& Defaults);
    bool IsRegistered() const;   // on its Connection's list of its Node
    int PeerCount() const;       // objects on its node list, itself included
    bool HasPeers() const;       // registered and not the last item of its list
    QString RegName(const QString& Name) const;   // Name, or objectName() + Name when Tag != 0

    // Node-object traces; both cost only a flag test while lcConNode's debug level is off.
    static bool DebugOn() { return lcConNode().isDebugEnabled(); }
    void DebugOut(const QString& S) const;
    void DebugOut(const char* Format, ...) const __attribute__((format(printf, 2, 3)));

    void SendToPeers(const TConMsgView& Msg);
    void SendToPeerSockets(const TConMsgView& Msg);
    void SendToPassivePeers(const TConMsgView& Msg);

    // Header rules with this object's Node and clock.
    void InitMsgHeader(TConMsg& Msg, uint16_t Len) const;
    void SetMsgType(TConMsg& Msg, uint8_t MsgType) const;
    void StampTime(TConMsg& Msg) const;
    TDateTime GetNow() const;     // the linked clock's date-time, else the system's
    uint32_t GetMsOfDay() const;  // from the linked clock, 0 when none

    // The hidden window, created on first call (main thread). Links hand it to their threads.
    TNodeHandle GetHandle();
    bool PostMessage(int Msg, quintptr WParam = 0, qintptr LParam = 0);
    void ReleaseHandle();         // drops pending posts and frees the window

protected:
    bool Ready = false;

private:
    friend class TBasicConExchange;

    TTimeNow* timeNowProp() const;
    TTimerList* timerListProp() const;
    TRegistryCtrl* regCtrlProp() const;

    const TConNodeList* nodeList() const;   // the list of Node on Connection, null when none

    QPointer<TBasicConExchange> connection;
    TTimerClient* timerClient = nullptr;
    TNodeHandle window;
    QString ipAddr;
    TNodes node = 0;
    bool active = false;
    // Exchanges this object is registered on (kept by the exchanges), so that a destroyed
    // object leaves them all.
    QVarLengthArray<TBasicConExchange*, 2> memberOf;
};
