#pragma once

// The shared slow tick: once a second every registered client's OnTimer runs on the main thread.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QList>
#include <functional>

class TTimerClient;

class TTimerList : public QObject
{
    Q_OBJECT
public:
    explicit TTimerList(QObject* owner = nullptr);
    ~TTimerList() override;

    void AddClient(TTimerClient* client);      // appends unless listed
    void RemoveClient(TTimerClient* client);   // removes if listed
    static void AttachClient(TTimerList* list, TTimerClient* client);
    bool HasClient(const TTimerClient* client) const;
    int ClientCount() const;

    int Interval() const { return timer.interval(); }
    void SetInterval(int ms) { timer.setInterval(ms); }
    bool Enabled() const { return timer.isActive(); }
    void SetEnabled(bool on);

    // One tick (nothing while disabled): every client registered when the tick starts and still
    // registered when its turn comes is called once, last to first; clients added meanwhile
    // wait for the next tick. A client may free itself, others or the list during its call.
    void Tick();

    std::function<void(QObject* Sender)> OnTimer;   // the list's own event, after the clients

private:
    QTimer timer;
    // Guarded: a client freed without leaving the list simply drops out of it.
    QList<QPointer<TTimerClient>> clients;
    bool destroying = false;
};

class TTimerClient : public QObject
{
    Q_OBJECT
public:
    using TickHandler = std::function<void(QObject* Sender)>;

    explicit TTimerClient(QObject* owner = nullptr, TickHandler onTimer = {});
    ~TTimerClient() override;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);               // True registers on TimerList, False leaves it
    TTimerList* TimerList() const { return list; }
    // An enabled client moves its registration from the old list to the new one, so that no
    // list keeps a client that no longer points back at it.
    void SetTimerList(TTimerList* l);

    TickHandler OnTimer;

private:
    friend class TTimerList;
    QPointer<TTimerList> list;
    bool enabled = false;
};

// When both are set, takes client off list; then list := none.
void DetachTimerClient(TTimerList*& list, TTimerClient* client);
// DetachTimerClient, then frees the client and sets it to none.
void FreeTimerClient(TTimerList*& list, TTimerClient*& client);
