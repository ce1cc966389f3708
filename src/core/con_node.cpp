/*
 * Gives node objects their shared behaviour: their published properties read and written as text,
 * a per-object post queue that is drained on the main thread, and joining and leaving an exchange.
 * Property text goes through the meta-object system. Enumerations are found even when they are
 * declared in a namespace, and flag sets are written as comma-separated key lists. Posts from any
 * thread collect in the window's queue, and one wake event per batch reaches the Receiver, which
 * passes the waiting posts to WndProc. SetActive adds the object to its exchange and starts its
 * timer. The destructor deactivates the object, leaves every exchange that still lists it, and
 * releases the window before it deletes the timer client.
 */
#include "core/con_node.h"

#include "core/con_exchange.h"
#include "core/prop_info_list.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QVariant>

#include <algorithm>
#include <cstdarg>
#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(lcConNode, "velkor.node", QtInfoMsg)

namespace {

// --- property text ---------------------------------------------------------------------------

// The enumerator behind a property, also for enumerations declared in a namespace.
QMetaEnum propertyEnum(const QMetaProperty& p)
{
    if (p.isEnumType())
        return p.enumerator();
    // If the property is not itself marked as an enum, its metatype is tried instead. Only an
    // enumeration type that has a meta-object can be looked up; anything else gives an invalid
    // QMetaEnum.
    const QMetaType t = p.metaType();
    if (!(t.flags() & QMetaType::IsEnumeration) || !t.metaObject())
        return {};
    // The lookup uses the bare name, so a qualified name such as Ns::TKind is cut to TKind.
    QByteArray name = t.name();
    const int scope = name.lastIndexOf("::");
    if (scope >= 0)
        name = name.mid(scope + 2);
    const QMetaObject* mo = t.metaObject();
    const int i = mo->indexOfEnumerator(name.constData());
    return i >= 0 ? mo->enumerator(i) : QMetaEnum();
}

// Reads the stored value by its byte width. 1- and 2-byte values are read unsigned and 4- and
// 8-byte values signed, so a 1-byte 0xFF gives 255 while a 4-byte -1 stays -1. Any other width
// gives 0.
qint64 rawEnumValue(const QVariant& v)
{
    const void* d = v.constData();
    switch (v.metaType().sizeOf()) {
    case 1: return *static_cast<const uint8_t*>(d);
    case 2: return *static_cast<const uint16_t*>(d);
    case 4: return *static_cast<const int32_t*>(d);
    case 8: return *static_cast<const int64_t*>(d);
    default: return 0;
    }
}

// Builds a value of the property's own enum type by writing the integer truncated to that type's
// width. An unsupported width gives an invalid variant, which SetRemoteProperty treats as a
// failure.
QVariant enumVariant(QMetaType t, qint64 value)
{
    QVariant v(t, nullptr);
    void* d = v.data();
    switch (t.sizeOf()) {
    case 1: *static_cast<uint8_t*>(d) = uint8_t(value); break;
    case 2: *static_cast<uint16_t*>(d) = uint16_t(value); break;
    case 4: *static_cast<int32_t*>(d) = int32_t(value); break;
    case 8: *static_cast<int64_t*>(d) = value; break;
    default: return {};
    }
    return v;
}

// Case-insensitive, as member names are matched in settings and commands.
bool enumKeyValue(const QMetaEnum& e, const QString& key, int& value)
{
    for (int i = 0; i < e.keyCount(); ++i)
        if (key.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0) {
            value = e.value(i);
            return true;
        }
    return false;
}

QString enumText(const QMetaEnum& e, qint64 value)
{
    // A plain enum gives the first key with exactly that value, or an empty string when no key
    // matches.
    if (!e.isFlag()) {
        for (int i = 0; i < e.keyCount(); ++i)
            if (e.value(i) == value)
                return QString::fromLatin1(e.key(i));
        return {};
    }
    // For a flag set, every nonzero key whose bits are all present is listed. With keys A=1, B=2
    // and AB=3, the value 3 gives "A,B,AB".
    QStringList names;
    for (int i = 0; i < e.keyCount(); ++i) {
        const int k = e.value(i);
        if (k != 0 && (value & k) == k)
            names << QString::fromLatin1(e.key(i));
    }
    return names.join(QLatin1Char(','));
}

bool enumFromText(const QMetaEnum& e, const QString& text, int& value)
{
    if (!e.isFlag())
        return enumKeyValue(e, text.trimmed(), value);
    QString t = text.trimmed();
    // Flag text may be wrapped in brackets, as in "[A, B]". Each name is ORed in, one unknown name
    // fails the whole parse, and empty text parses as 0.
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    value = 0;
    for (const QString& part : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        int k = 0;
        if (!enumKeyValue(e, name, k))
            return false;
        value |= k;
    }
    return true;
}

template <class T>
bool integerVariant(const QString& text, QVariant& out)
{
    bool ok = false;
    const QString t = text.trimmed();
    // Text is parsed at 64-bit width in the C locale and then checked against T's range, so "300"
    // fails for an unsigned char instead of wrapping to 44.
    if constexpr (std::numeric_limits<T>::is_signed) {
        const qlonglong v = QLocale::c().toLongLong(t, &ok);
        if (!ok || v < qlonglong(std::numeric_limits<T>::min()) || v > qlonglong(std::numeric_limits<T>::max()))
            return false;
        out = QVariant::fromValue(T(v));
    } else {
        const qulonglong v = QLocale::c().toULongLong(t, &ok);
        if (!ok || v > qulonglong(std::numeric_limits<T>::max()))
            return false;
        out = QVariant::fromValue(T(v));
    }
    return true;
}

} // namespace

// --- hidden window ---------------------------------------------------------------------------

// Lives on the main thread and runs its window's posts when woken. Deleting it drops a wake on
// its way.
class TNodeWindow::Receiver : public QObject
{
public:
    Receiver(TConNode* Node, TNodeWindow* Window) : node(Node), window(Window) {}
    bool event(QEvent* e) override
    {
        // Only the registered wake event drains the queue; every other event goes to QObject.
        if (e->type() != WakeEvent())
            return QObject::event(e);
        window->runPosts(node);   // may free this receiver: nothing of it is used after
        return true;
    }

private:
    TConNode* node;
    TNodeWindow* window;
};

QEvent::Type TNodeWindow::WakeEvent()
{
    // Registered once, on first use, so all windows share one event type.
    static const auto t = QEvent::Type(QEvent::registerEventType());
    return t;
}

// The window owns its receiver until Release deletes it.
TNodeWindow::TNodeWindow(TConNode* owner) : receiver(new Receiver(owner, this)) {}

// A single post goes through the batch path, so it shares the same locking and wake logic.
bool TNodeWindow::PostMessage(int Msg, quintptr WParam, qintptr LParam)
{
    const TPost p{Msg, WParam, LParam};
    return PostMessages(std::span(&p, 1));
}

bool TNodeWindow::PostMessages(std::span<const TNodePost> Posts)
{
    QObject* wake = nullptr;
    {
        std::lock_guard<std::mutex> g(lock);
        // Once Release has cleared the receiver, posts are refused and the caller gets false.
        if (!receiver)
            return false;
        posts.insert(posts.end(), Posts.begin(), Posts.end());
        // Only the first batch since the last drain posts a wake; later batches just queue. An
        // empty batch queues and wakes nothing but still returns true.
        if (!Posts.empty() && !std::exchange(wakePosted, true)) {
            wake = receiver;
            ++waking;   // Release waits for this before it deletes the receiver
        }
    }
    if (wake) {
        // Outside the lock: the main thread this wakes takes the lock first thing, and would
        // otherwise sleep on it once more until this thread lets go.
        QCoreApplication::postEvent(wake, new QEvent(WakeEvent()));
        // The last poster to finish wakes any Release that is waiting for waking to reach 0.
        if (--waking == 0)
            waking.notify_all();
    }
    return true;
}

bool TNodeWindow::Released() const
{
    std::lock_guard<std::mutex> g(lock);
    return receiver == nullptr;
}

int TNodeWindow::Pending() const
{
    std::lock_guard<std::mutex> g(lock);
    return int(posts.size());
}

void TNodeWindow::runPosts(TConNode* Node)
{
    // Kept while its posts run: one of them may release it.
    const std::shared_ptr<TNodeWindow> self = shared_from_this();
    size_t waiting = 0;
    {
        // Posts from now on wake again, so a WndProc waiting in an event loop of its own still
        // gets them, in order. Only those waiting now run at this wake: a link that posts faster
        // than its posts run would otherwise keep the loop from timers, paints and input.
        std::lock_guard<std::mutex> g(lock);
        wakePosted = false;
        waiting = posts.size();
    }
    TPost p;
    // With 3 posts waiting and 2 arriving during the loop, 3 run now and the other 2 get their own
    // wake. takePost fails after Release, so a post that releases the window ends the loop.
    for (; waiting > 0 && takePost(p); --waiting)
        Node->WndProc(p.Msg, p.WParam, p.LParam);
}

bool TNodeWindow::takePost(TPost& Post)
{
    std::lock_guard<std::mutex> g(lock);
    if (!receiver || posts.empty())
        return false;
    Post = posts.front();
    posts.pop_front();
    return true;
}

void TNodeWindow::Release()
{
    QObject* r = nullptr;
    {
        // Clearing the receiver, queue and flag under the lock refuses new posts and drops the
        // queued ones.
        std::lock_guard<std::mutex> g(lock);
        r = receiver;
        receiver = nullptr;
        posts.clear();
        wakePosted = false;
    }
    // A thread still posting to it finishes first (no new one starts: receiver is null).
    for (int n = waking.load(); n != 0; n = waking.load())
        waking.wait(n);
    delete r;   // removes its wake
}

// --- TConNode --------------------------------------------------------------------------------

TConNode::TConNode(QObject* owner) : QObject(owner)
{
    // Timer ticks go to TimerTick; SetActive turns the client on and off with the object's
    // activity.
    timerClient = new TTimerClient(this, [this](QObject* sender) { TimerTick(sender); });
}

TConNode::~TConNode()
{
    qCDebug(lcConNode).noquote() << metaObject()->className() << "Destroy" << objectName();
    // The qualified call detaches from the exchange and stops the timer before the memberships are
    // cleared.
    TConNode::SetActive(false);
    // Leave every exchange that still lists this object, so none keeps a dangling entry.
    while (!memberOf.isEmpty()) {
        // Each pass takes the last exchange. If Remove leaves it listed, dropMembership removes it
        // so the loop can move on.
        TBasicConExchange* ex = memberOf.back();
        ex->Remove(this);
        if (!memberOf.isEmpty() && memberOf.back() == ex)
            ex->dropMembership(this);   // an override of Remove that kept it
    }
    // Release drops queued posts and waits for any thread still posting, so no wake arrives while
    // the object is torn down.
    ReleaseHandle();
    if (timerClient) {
        timerClient->SetEnabled(false);
        delete timerClient;
        timerClient = nullptr;
    }
}

void TConNode::SetActive(bool Value)
{
    if (Value) {
        TBasicConExchange* ex = Connection();
        // Activation needs a connection and Ready, and does nothing when the object is already
        // active.
        if (!ex || !Ready || active)
            return;
        active = true;
        // During a replay, the master's version and params records are written first, but only if
        // both are valid and the params came from this node (Tx equals node).
        if (ex->IsReplaying()) {
            // Catch up with what the node's current objects know, as if the head had said it.
            if (TConNode* master = ex->GetMaster(node)) {
                TNodeVersionRec ver;
                TNodeParamsRec params;
                master->GetVersionRec(ver);
                master->GetParamsRec(params);
                if (ver.view().valid() && params.view().valid() && params.Tx() == node) {
                    // Write runs OnWrite, which may delete this object; the QPointer catches that
                    // before anything else is touched.
                    QPointer<TConNode> self(this);
                    Write(ver.view());
                    if (!self)
                        return;
                    Write(params.view());
                    if (!self)
                        return;
                }
            }
            // The connection is read again because the writes may have changed or cleared it.
            ex = Connection();
            if (!ex)
                return;
        }
        ex->Add(this, node);
        if (timerClient) {
            // The timer client takes the current timer list each time the object is activated.
            timerClient->SetTimerList(TimerList.data());
            timerClient->SetEnabled(true);
        }
        // Add may have handed this object to a remote exchange.
        if (TBasicConExchange* now = Connection(); now && now->IsLocal())
            now->ConNodeConnected(true);
        return;
    }
    // The timer stops and active is cleared before any callbacks, so a re-entrant SetActive(false)
    // returns at once.
    if (!active)
        return;
    if (timerClient)
        timerClient->SetEnabled(false);
    active = false;
    // ConNodeConnected may delete this object, so Remove runs only if it survived.
    QPointer<TConNode> self(this);
    if (TBasicConExchange* ex = Connection(); ex && ex->IsLocal())
        ex->ConNodeConnected(false);
    if (!self)
        return;
    if (TBasicConExchange* ex = Connection())
        ex->Remove(this);
}

void TConNode::TimerTick(QObject*) {}

// Activity from node nd is credited to that node's master, not to this object.
void TConNode::NodeActivity(QObject*, TNodes nd)
{
    if (TBasicConExchange* ex = Connection())
        if (TConNode* master = ex->GetMaster(nd))
            master->ActivitySeen();
}

void TConNode::ActivitySeen() {}

void TConNode::WndProc(int, quintptr, qintptr) {}

void TConNode::ConNodeListChanged(TNodes nd)
{
    if (OnConNodeListChanged)
        OnConNodeListChanged(this, nd);
}

void TConNode::SetNode(TNodes Value)
{
    node = Value;
}

// AlwaysSend lets the object send without being master; otherwise only the master sends, and an
// object with no connection never does.
bool TConNode::CanSend() const
{
    if (AlwaysSend)
        return true;
    TBasicConExchange* ex = Connection();
    return ex && ex->IsMaster(this);
}

void TConNode::ConnectedState(bool Connected)
{
    if (OnConnectedState)
        OnConnectedState(this, node, Connected);
}

void TConNode::LogEvent(int Kind)
{
    // Only kind 0 stores anything. The connection is read again before each store, so losing it
    // skips the rest.
    if (Kind != 0 || !Connection())
        return;
    TNodeVersionRec ver;
    GetVersionRec(ver);
    if (TBasicConExchange* ex = Connection())
        ex->StoreVersionRec(ver);
    TNodeParamsRec params;
    GetParamsRec(params);
    if (TBasicConExchange* ex = Connection())
        ex->StoreParamsRec(params);
}

void TConNode::Write(const TConMsgView& Msg)
{
    if (OnWrite)
        OnWrite(this, Msg);
}

void TConNode::Invalidate(TNodes) {}

void TConNode::GetParamsRec(TNodeParamsRec& Rec)
{
    Rec.Clear();
}

void TConNode::GetVersionRec(TNodeVersionRec& Rec)
{
    Rec.Clear();
}

// Unknown or unreadable properties and unsupported types give an empty string.
QString TConNode::GetRemoteProperty(const QString& Name)
{
    const QMetaObject* mo = metaObject();
    const int idx = IndexOfPropertyName(mo, Name);
    if (idx < 0)
        return {};
    const QMetaProperty p = mo->property(idx);
    if (!p.isReadable())
        return {};
    const QVariant v = p.read(this);
    // Enums are handled first, so they are returned as key text rather than as numbers.
    if (const QMetaEnum e = propertyEnum(p); e.isValid())
        return enumText(e, rawEnumValue(v));
    // The C locale leaves out group separators and uses a dot for decimals, so SetRemoteProperty
    // can parse the text back.
    const QLocale c = QLocale::c();
    switch (p.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return c.toString(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return c.toString(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest form: the fewest digits that read back to the same value.
        return c.toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QChar:
        return QString(v.toChar());
    case QMetaType::Char:
        // A char property becomes the Latin-1 character of its byte.
        return QString(QChar(uchar(v.value<char>())));
    default:
        return {};
    }
}

bool TConNode::SetRemoteProperty(const QString& Name, const QString& Value)
{
    const QMetaObject* mo = metaObject();
    const int idx = IndexOfPropertyName(mo, Name);
    if (idx < 0)
        return false;
    const QMetaProperty p = mo->property(idx);
    if (!p.isWritable())
        return false;
    QVariant v;
    // Enum keys match in any case and are stored at the property's own width.
    if (const QMetaEnum e = propertyEnum(p); e.isValid()) {
        int value = 0;
        if (!enumFromText(e, Value, value))
            return false;
        v = enumVariant(p.metaType(), value);
        if (!v.isValid())
            return false;
        return p.write(this, v);
    }
    bool ok = true;
    switch (p.metaType().id()) {
    case QMetaType::Bool: {
        const QString t = Value.trimmed();
        // Only True or False, in any case, are accepted; "1" or "yes" fail.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            v = true;
        else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            v = false;
        else
            ok = false;
        break;
    }
    // Integers go through integerVariant, so out-of-range text fails instead of being truncated.
    case QMetaType::Int: ok = integerVariant<int>(Value, v); break;
    case QMetaType::Short: ok = integerVariant<short>(Value, v); break;
    case QMetaType::Long: ok = integerVariant<long>(Value, v); break;
    case QMetaType::LongLong: ok = integerVariant<qlonglong>(Value, v); break;
    case QMetaType::SChar: ok = integerVariant<signed char>(Value, v); break;
    case QMetaType::UInt: ok = integerVariant<uint>(Value, v); break;
    case QMetaType::UShort: ok = integerVariant<ushort>(Value, v); break;
    case QMetaType::ULong: ok = integerVariant<ulong>(Value, v); break;
    case QMetaType::ULongLong: ok = integerVariant<qulonglong>(Value, v); break;
    case QMetaType::UChar: ok = integerVariant<uchar>(Value, v); break;
    case QMetaType::Double: {
        const double d = QLocale::c().toDouble(Value.trimmed(), &ok);
        v = d;
        break;
    }
    case QMetaType::Float: {
        const float f = QLocale::c().toFloat(Value.trimmed(), &ok);
        v = f;
        break;
    }
    case QMetaType::QString:
        v = Value;
        break;
    case QMetaType::QChar:
        // QChar needs exactly one UTF-16 unit; Char also needs it to be below 256 and stores it as
        // that byte.
        ok = Value.size() == 1;
        if (ok)
            v = Value.at(0);
        break;
    case QMetaType::Char:
        ok = Value.size() == 1 && Value.at(0).unicode() < 256;
        if (ok)
            v = QVariant::fromValue(char(Value.at(0).unicode()));
        break;
    default:
        ok = false;
    }
    // Any parse failure leaves the property untouched; otherwise the result is whatever the
    // property's write reports.
    if (!ok)
        return false;
    return p.write(this, v);
}

TBasicConExchange* TConNode::Connection() const
{
    return connection.data();
}

void TConNode::SetConnection(TBasicConExchange* Value)
{
    connection = Value;
}

TTimeNow* TConNode::timeNowProp() const
{
    return TimeNow.data();
}

TTimerList* TConNode::timerListProp() const
{
    return TimerList.data();
}

TRegistryCtrl* TConNode::regCtrlProp() const
{
    return RegCtrl.data();
}

// --- other operations ------------------------------------------------------------------------

void TConNode::SetIP_Addr(const QString& Value)
{
    // While the object is listed in its node list, the address cannot change and the call is
    // silently ignored.
    if (IsRegistered())
        return;
    ipAddr = Value;
}

void TConNode::ReadNodeKey(TRegistryCtrl& Reg, const TKeyDefaults& Defaults)
{
    SetLocation(Reg.ReadString(Key, QStringLiteral("Location"), Defaults.Location));
    // Node and Priority are clamped to 0..255, so a stored 300 becomes 255 and -1 becomes 0.
    SetNode(TNodes(std::clamp(Reg.ReadInteger(Key, QStringLiteral("Node"), Defaults.Node), 0, 255)));
    Priority = TPriority(std::clamp(Reg.ReadInteger(Key, QStringLiteral("Priority"), Defaults.Priority), 0, 255));
    const uint8_t cls = Reg.ReadByte(Key, QStringLiteral("AppClass"), uint8_t(Defaults.AppClass));
    // An AppClass byte outside the known classes falls back to the default.
    ConClass = cls < AppClassCount ? TAppClasses(cls) : Defaults.AppClass;
    RemoteConnectType = Reg.ReadByte(Key, QStringLiteral("RemoteConnectType"), Defaults.RemoteConnectType);
}

void TConNode::SetLocation(const QString& Location)
{
    if (!RegCtrl)
        return;
    // LOCAL gives an empty address. Any other name is looked up under Locations, and an unknown
    // name also gives an empty address.
    if (Location == QLatin1String("LOCAL"))
        SetIP_Addr(QString());
    else
        SetIP_Addr(RegCtrl->ReadString(QStringLiteral("Locations"), Location, QString()));
}

const TConNodeList* TConNode::nodeList() const
{
    const TBasicConExchange* ex = Connection();
    return ex ? ex->GetNodeList(node) : nullptr;
}

bool TConNode::IsRegistered() const
{
    const TConNodeList* list = nodeList();
    return list && list->Contains(this);
}

int TConNode::PeerCount() const
{
    const TConNodeList* list = nodeList();
    return list ? list->Count() : 0;
}

bool TConNode::HasPeers() const
{
    const TConNodeList* list = nodeList();
    // False when this object is the list's last entry, so a list holding only this object has no
    // peers.
    return list && list->Contains(this) && list->Last() != this;
}

QString TConNode::RegName(const QString& Name) const
{
    // Tag 0 uses the name as it is; any other tag adds the object name in front, so "Pump" and
    // "Rate" give "PumpRate".
    return Tag == 0 ? Name : objectName() + Name;
}

void TConNode::DebugOut(const QString& S) const
{
    qCDebug(lcConNode).noquote() << S;
}

void TConNode::DebugOut(const char* Format, ...) const
{
    // Unlike the string overload, this one checks DebugOn before formatting.
    if (!DebugOn())
        return;
    va_list ap;
    va_start(ap, Format);
    const QString s = QString::vasprintf(Format, ap);
    va_end(ap);
    qCDebug(lcConNode).noquote() << s;
}

void TConNode::SendToPeers(const TConMsgView& Msg)
{
    // HasPeers needs a connection, so Connection() is non-null here.
    if (CanSend() && HasPeers())
        Connection()->Send(this, node, false, Msg);
}

void TConNode::SendToPeerSockets(const TConMsgView& Msg)
{
    if (CanSend() && HasPeers())
        Connection()->SendToSockets(this, node, false, Msg);
}

void TConNode::SendToPassivePeers(const TConMsgView& Msg)
{
    if (CanSend() && HasPeers())
        Connection()->SendToPassiveHeads(this, node, Msg);
}

void TConNode::InitMsgHeader(TConMsg& Msg, uint16_t Len) const
{
    ::InitMsgHeader(Msg, Len, node);
}

void TConNode::SetMsgType(TConMsg& Msg, uint8_t MsgType) const
{
    ::SetMsgType(Msg, MsgType, node);
}

void TConNode::StampTime(TConMsg& Msg) const
{
    ::StampTime(Msg, TimeNow.data());
}

TDateTime TConNode::GetNow() const
{
    // Without TimeNow the local wall clock is used, while GetMsOfDay returns 0 in that case.
    return TimeNow ? TimeNow->Now() : DateTimeToDouble(LocalNow());
}

uint32_t TConNode::GetMsOfDay() const
{
    return TimeNow ? TimeNow->MsOfDay() : 0;
}

TNodeHandle TConNode::GetHandle()
{
    // Created on first use; after ReleaseHandle, the next call makes a new window.
    if (!window)
        window = TNodeHandle(new TNodeWindow(this));
    return window;
}

bool TConNode::PostMessage(int Msg, quintptr WParam, qintptr LParam)
{
    // A post after ReleaseHandle goes to a newly made window.
    return GetHandle()->PostMessage(Msg, WParam, LParam);
}

void TConNode::ReleaseHandle()
{
    // Release runs before the handle is dropped, so a runPosts still holding its own reference
    // finds the receiver gone and stops.
    if (!window)
        return;
    window->Release();
    window.reset();
}
