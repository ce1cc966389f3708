#include "shell/applicata.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <pwd.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "velkor.shell.instance", QtWarningMsg)

int liveComponents = 0;

// A hand-over larger than this is no command line of ours.
constexpr quint32 MaxHandOver = 64 * 1024;
constexpr char AckByte = 0x06;
constexpr quint8 RestoreFlag = 0x01;
// A connection that never completes its hand-over is dropped after this.
constexpr int ConnectionDeadlineMs = 10000;

QString userName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::geteuid());
}

QByteArray frame(quint8 flags, const QStringList& lines)
{
    const QByteArray text = lines.join(u'\n').toUtf8();
    const quint32 n = quint32(text.size() + 1);
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xFF));
    out.append(char(flags));
    out.append(text);
    return out;
}

} // namespace

// The process's listener: one per process, started by the first instance's first check and
// served by the component that has an owner.
class THandOverServer : public QObject
{
public:
    static THandOverServer* current;

    struct Macro
    {
        QStringList lines;
        bool restore;
    };

    explicit THandOverServer(const QString& path) : path(path)
    {
        server.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&server, &QLocalServer::newConnection, this, &THandOverServer::onNewConnection);
    }

    bool listen() { return server.listen(path); }
    QAbstractSocket::SocketError error() const { return server.serverError(); }
    const QString& socketPath() const { return path; }

    void attach(TApplicata* a)
    {
        serving = a;
        deliverLater();
    }
    void detach(TApplicata* a)
    {
        if (serving == a)
            serving = nullptr;
    }

private:
    void onNewConnection()
    {
        while (QLocalSocket* s = server.nextPendingConnection()) {
            auto* buf = new QByteArray;
            auto* deadline = new QTimer(s);
            deadline->setSingleShot(true);
            connect(deadline, &QTimer::timeout, s, [s] {
                qCWarning(lcInstance) << "hand-over not finished in time: dropped";
                s->abort();
            });
            deadline->start(ConnectionDeadlineMs);
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QObject::destroyed, this, [buf] { delete buf; });
            connect(s, &QLocalSocket::readyRead, this, [this, s, buf, deadline] { onReadable(s, *buf, deadline); });
            connect(s, &QLocalSocket::disconnected, this, [buf] {
                if (!buf->isEmpty())
                    qCWarning(lcInstance) << "hand-over cut off after" << buf->size() << "bytes: dropped";
            });
        }
    }

    void onReadable(QLocalSocket* s, QByteArray& buf, QTimer* deadline)
    {
        buf += s->readAll();
        if (buf.size() < 4)
            return;
        quint32 n = 0;
        for (int i = 0; i < 4; ++i)
            n |= quint32(uchar(buf[i])) << (8 * i);
        if (n == 0 || n > MaxHandOver + 1) {
            qCWarning(lcInstance) << "hand-over of" << n << "bytes: dropped";
            buf.clear();
            s->abort();
            return;
        }
        if (quint32(buf.size()) < 4 + n)
            return;
        const quint8 flags = quint8(buf[4]);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(QByteArrayView(buf).sliced(5, n - 1));
        buf.clear();
        deadline->stop();
        if (utf8.hasError()) {
            qCWarning(lcInstance) << "hand-over that is not UTF-8 text: dropped";
            s->abort();
            return;
        }
        queue.append({text.isEmpty() ? QStringList() : text.split(u'\n'), (flags & RestoreFlag) != 0});
        s->write(QByteArray(1, AckByte));
        s->flush();
        s->disconnectFromServer();
        deliverLater();
    }

    void deliverLater()
    {
        QTimer::singleShot(0, this, [this] {
            if (!serving)
                return;
            while (!queue.isEmpty() && serving) {
                const Macro m = queue.takeFirst();
                QPointer<TApplicata> a = serving;
                a->executeMacro(m.lines);
                if (a && m.restore)
                    a->restoreOwnerWindow();
            }
        });
    }

    QString path;
    QLocalServer server;
    QPointer<TApplicata> serving;
    QList<Macro> queue;
};

THandOverServer* THandOverServer::current = nullptr;

TApplicata::TApplicata(QObject* owner) : QObject(owner)
{
    if (liveComponents >= 1)
        throw TDuplicateError();
    ++liveComponents;
    for (int i = 0; i < 10; ++i)
        ProgramID += QChar(u'A' + QRandomGenerator::global()->bounded(24));
    Arguments = QCoreApplication::arguments().mid(1);
}

TApplicata::~TApplicata()
{
    for (const auto& c : appConnections)
        disconnect(c);
    if (THandOverServer::current)
        THandOverServer::current->detach(this);
    --liveComponents;
}

QString TApplicata::ServerName() const
{
    const QByteArray hive = QFileInfo(HivePath).absoluteFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(hive, QCryptographicHash::Sha1).toHex().left(16);
    return ProgramID + u'-' + userName() + u'-' + QString::fromLatin1(hash);
}

QString TApplicata::ServerPath() const
{
    // The runtime folder is the user's own (mode 0700): no other user can reach or squat the name.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(dir).filePath(ServerName());
}

void TApplicata::ApplyToApplication()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    if (!Title.isEmpty() && QGuiApplication::applicationDisplayName() != Title)
        QGuiApplication::setApplicationDisplayName(Title);
    if (!Icon.isNull())
        QApplication::setWindowIcon(Icon);
    QPalette tips = QToolTip::palette();
    if (tips.color(QPalette::ToolTipBase) != HintColor) {
        tips.setColor(QPalette::ToolTipBase, HintColor);
        QToolTip::setPalette(tips);
    }
    for (const auto& c : appConnections)
        disconnect(c);
    appConnections.clear();
    appConnections << connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive && OnActivate)
            OnActivate(this);
        else if (s != Qt::ApplicationActive && OnDeactivate)
            OnDeactivate(this);
    });
    appConnections << connect(app, &QApplication::focusChanged, this, [this] {
        if (OnActiveControlChange)
            OnActiveControlChange(this);
    });
    appConnections << connect(app, &QGuiApplication::focusWindowChanged, this, [this] {
        if (OnActiveFormChange)
            OnActiveFormChange(this);
    });
}

void TApplicata::Loaded()
{
    ApplyToApplication();
    handOver = hoNone;
    handOverError.clear();
    const QString path = ServerPath();
    // This process listens already (start-up's check): it is the first instance.
    if (THandOverServer::current && THandOverServer::current->socketPath() == path) {
        instances = 1;
        if (parent())
            THandOverServer::current->attach(this);
        return;
    }
    // Two attempts: a start that loses the race to listen finds the winner on the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(1000)) {
            instances = 2;
            if (instances > AllowedInstances) {
                if (OnSecondInstance)
                    OnSecondInstance(this);
                handOverTo(probe);
                if (FoundAction == faQuit || FoundAction == faRestoreAndQuit)
                    return;
            }
            return;
        }
        instances = 1;
        // Refused: the socket of an instance that died. Take it over.
        if (probe.error() == QLocalSocket::ConnectionRefusedError)
            QLocalServer::removeServer(path);
        if (THandOverServer::current && THandOverServer::current->socketPath() != path)
            StopServing();
        if (!THandOverServer::current) {
            auto* server = new THandOverServer(path);
            if (!server->listen()) {
                const auto err = server->error();
                delete server;
                if (err == QAbstractSocket::AddressInUseError)
                    continue;
                qCWarning(lcInstance) << "cannot listen for later starts at" << path;
                return;
            }
            server->setParent(QCoreApplication::instance());
            THandOverServer::current = server;
        }
        if (parent())
            THandOverServer::current->attach(this);
        return;
    }
}

void TApplicata::handOverTo(QLocalSocket& socket)
{
    const bool restore = FoundAction == faRestore || FoundAction == faRestoreAndQuit;
    if (Arguments.isEmpty() && !restore)
        return;
    QStringList lines;
    if (!Arguments.isEmpty())
        lines << (ParamPassing == ppOneTurn ? QStringLiteral("PARAMS") : QStringLiteral("PARAM")) << Arguments;
    const QByteArray out = frame(restore ? RestoreFlag : 0, lines);
    if (quint32(out.size()) > 4 + MaxHandOver + 1) {
        handOver = hoNoAnswer;
        handOverError = QStringLiteral("command line too long to hand over (%1 bytes)").arg(out.size());
        return;
    }
    socket.write(out);
    // Serve events while waiting, so a first instance in this very process can answer too.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    deadline.start(HandOverTimeout);
    while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState && deadline.isActive())
        loop.exec();
    if (socket.read(1) == QByteArray(1, AckByte)) {
        handOver = hoAcknowledged;
    } else {
        handOver = hoNoAnswer;
        handOverError = deadline.isActive()
            ? QStringLiteral("the running instance closed the hand-over without an answer")
            : QStringLiteral("the running instance did not answer within %1 s").arg(HandOverTimeout / 1000.0);
    }
    socket.disconnectFromServer();
}

void TApplicata::executeMacro(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    if (lines[0] == QLatin1String("PARAMS") && OnParams) {
        OnParams(this, lines.mid(1));
    } else if (lines[0] == QLatin1String("PARAM") && OnParam) {
        QPointer<TApplicata> self(this);
        for (const QString& l : lines.mid(1)) {
            OnParam(this, l);
            if (!self)
                return;
        }
    }
}

void TApplicata::restoreOwnerWindow()
{
    auto* w = qobject_cast<QWidget*>(parent());
    if (!w)
        return;
    w = w->window();
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

void TApplicata::StopServing()
{
    delete THandOverServer::current;
    THandOverServer::current = nullptr;
}

bool CheckSingleInstance(const QString& ProgramID, const QString& HivePath, const QStringList& Arguments,
                         TApplicata::THandOver* Result, QString* Error, int TimeoutMs)
{
    TApplicata a;
    a.Title = QStringLiteral("Velkor");
    a.ProgramID = ProgramID;
    a.ParamPassing = ppOneTurn;
    a.Icon = QGuiApplication::windowIcon();
    a.AllowedInstances = 1;
    a.FoundAction = faRestoreAndQuit;
    a.HivePath = HivePath;
    a.Arguments = Arguments;
    a.HandOverTimeout = TimeoutMs;
    a.Loaded();
    if (Result)
        *Result = a.HandOverResult();
    if (Error)
        *Error = a.HandOverError();
    return a.AllowedInstances >= a.InstanceCount();
}
