#include "platform/hive_file.h"

#include "platform/reg_tree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcHive, "velkor.hive", QtWarningMsg)

namespace Registry {

namespace {

// Far beyond any settings tree; a file this big is not one of ours.
constexpr qint64 MaxHiveBytes = 256 * 1024 * 1024;

class Fd
{
public:
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { closeNow(); }
    int get() const { return fd; }
    bool ok() const { return fd >= 0; }
    int closeNow()
    {
        if (fd < 0)
            return 0;
        const int r = ::close(fd);
        fd = -1;
        return r;
    }

private:
    int fd;
};

// "256 MiB", or the bytes when that is not a whole number of MiB.
QString fileSizeText(qint64 bytes)
{
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes >> 20)
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

bool writeAll(int fd, const char* p, qint64 n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

} // namespace

HiveFile::HiveFile(RegHive& h, QObject* parent) : QObject(parent), hive(h), maxBytes(MaxHiveBytes)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &HiveFile::onTimer);
}

HiveFile::~HiveFile()
{
    close();
}

QString HiveFile::defaultPath(const QString& program)
{
    const QByteArray env = qgetenv("VELKOR_HIVE");
    if (!env.isEmpty())
        return QFile::decodeName(env);
    QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty() || QDir::isRelativePath(base))   // a relative value is to be ignored
        base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/brantel/") + program + QLatin1String(".reg");
}

void HiveFile::setSaveDelays(int quietMs, int maxMs)
{
    quietDelay = std::max(0, quietMs);
    maxDelay = std::max(0, maxMs);
}

void HiveFile::setMaxFileBytes(qint64 bytes)
{
    maxBytes = std::max<qint64>(0, bytes);
}

void HiveFile::setStatus(const QString& text, bool warn)
{
    status = text;
    if (warn)
        qCWarning(lcHive).noquote() << text;
    else
        qCDebug(lcHive).noquote() << text;
    emit statusChanged(text);
}

void HiveFile::runFromMemory(const QString& text)
{
    state = Mode::MemoryOnly;
    setStatus(text, true);
}

bool HiveFile::open(const QString& path)
{
    close();
    hivePath = QFileInfo(path).absoluteFilePath();
    asidePath.clear();
    damage = HiveError();
    holder = 0;
    saves = 0;
    noFileYet = false;

    const QString dir = QFileInfo(hivePath).absolutePath();
    if (!QDir().mkpath(dir)) {
        hive.clear();
        runFromMemory(QStringLiteral("Cannot create the settings folder %1; running from memory, "
                                     "settings will not be saved").arg(dir));
        return true;
    }

    switch (takeLock()) {
    case LockTaken:
        break;
    case LockRefused:
        return false;
    case LockUnwritable: {
        // Still show what the file holds; it is only never written.
        hive.clear();
        QFile f(hivePath);
        if (f.open(QIODevice::ReadOnly) && f.size() <= maxBytes)
            HiveCodec::read(f.readAll(), hive);
        runFromMemory(QStringLiteral("Cannot write the settings folder %1; running from memory, "
                                     "settings will not be saved").arg(dir));
        return true;
    }
    }

    hive.clear();
    loadExisting();
    savedChanges = hive.changeCount();
    if (state == Mode::Saving)
        hiveConnection = connect(&hive, &RegHive::changed, this, &HiveFile::onHiveChanged);
    return true;
}

HiveFile::LockResult HiveFile::takeLock()
{
    lock = std::make_unique<QLockFile>(hivePath + QLatin1String(".lock"));
    // Only a dead holder makes a lock stale: a long-running holder keeps it however old it is.
    lock->setStaleLockTime(0);
    bool locked = lock->tryLock(0);
    qint64 pid = 0;
    QString host, app;
    const bool named = !locked && lock->getLockInfo(&pid, &host, &app);
    if (!locked && !named && lock->error() == QLockFile::LockFailedError) {
        // A lock that names no process: a holder fills it at once, so one that stays unreadable
        // was left half-made by a crash. Qt removes it only when no live holder has it locked.
        const QFileInfo li(lock->fileName());
        if (li.lastModified().msecsTo(QDateTime::currentDateTime()) > 5000 && lock->removeStaleLockFile())
            locked = lock->tryLock(0);
    }
    if (locked)
        return LockTaken;
    const QLockFile::LockError why = lock->error();
    const QString lockPath = lock->fileName();
    lock.reset();
    if (why != QLockFile::LockFailedError)
        return LockUnwritable;

    state = Mode::Refused;
    if (named) {
        holder = pid;
        const QString where = host.isEmpty() || host == QSysInfo::machineHostName()
                                  ? QString() : QStringLiteral(" on %1").arg(host);
        setStatus(QStringLiteral("Settings file %1 is in use by process %2%3")
                      .arg(hivePath).arg(pid).arg(where), true);
    } else {
        setStatus(QStringLiteral("Settings file %1 is in use: its lock %2 names no process; "
                                 "remove the lock if no other program uses it")
                      .arg(hivePath, lockPath), true);
    }
    return LockRefused;
}

void HiveFile::loadExisting()
{
    const QFileInfo info(hivePath);
    if (!info.exists() && !info.isSymLink()) {
        state = Mode::Saving;
        noFileYet = true;
        setStatus(QStringLiteral("New settings file %1").arg(hivePath), false);
        return;
    }
    QFile f(hivePath);
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        runFromMemory(QStringLiteral("Cannot read settings file %1 (%2); running from memory, the "
                                     "file is not overwritten")
                          .arg(hivePath, info.isDir() ? QStringLiteral("it is a folder") : f.errorString()));
        return;
    }
    if (f.size() > maxBytes) {
        damage.reason = QStringLiteral("file larger than %1").arg(fileSizeText(maxBytes));
    } else {
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            runFromMemory(QStringLiteral("Cannot read settings file %1 (%2); running from memory, "
                                         "the file is not overwritten").arg(hivePath, f.errorString()));
            return;
        }
        if (HiveCodec::read(bytes, hive, &damage)) {
            // Keys named only by a deep key's path each get a header of their own when saved, so
            // a small file can make a big one: what would not open again is refused now.
            QString why;
            if (HiveCodec::writtenSize(hive, &why, maxBytes) >= 0) {
                state = Mode::Saving;
                setStatus(QStringLiteral("Settings loaded from %1").arg(hivePath), false);
                return;
            }
            hive.clear();
            damage.line = 0;
            damage.reason = QStringLiteral("it could not be saved again: %1").arg(why);
        }
    }
    f.close();

    // Damaged: keep it aside for whoever wants to look, and start empty. We hold the lock, so
    // no one else picks the same name between the check and the rename.
    const QString stem = hivePath + QLatin1String(".corrupt-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    if (::rename(QFile::encodeName(hivePath).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = qt_error_string(errno);
        runFromMemory(QStringLiteral("Settings file %1 is damaged (%2) and could not be moved to %3 "
                                     "(%4); running from memory, the file is not overwritten")
                          .arg(hivePath, damage.text(), target, why));
        return;
    }
    asidePath = target;
    state = Mode::Saving;
    noFileYet = true;
    setStatus(QStringLiteral("Settings file %1 was damaged (%2); it was moved to %3 and the "
                             "settings start empty").arg(hivePath, damage.text(), target), true);
}

void HiveFile::onHiveChanged()
{
    if (state != Mode::Saving)
        return;
    sinceLast.start();
    if (!timer.isActive()) {
        sinceFirst.start();
        timer.start(std::min(quietDelay, maxDelay));
    }
}

void HiveFile::onTimer()
{
    const qint64 quiet = sinceLast.elapsed();
    const qint64 first = sinceFirst.elapsed();
    if (quiet >= quietDelay || first >= maxDelay) {
        saveNow();
        return;
    }
    timer.start(int(std::min<qint64>(quietDelay - quiet, maxDelay - first)));
}

bool HiveFile::saveNow()
{
    if (state != Mode::Saving)
        return false;
    timer.stop();
    const quint64 now = hive.changeCount();
    if (now == savedChanges && !noFileYet)
        return true;

    QString why;
    // Never a file the next open would refuse.
    const QByteArray bytes = HiveCodec::write(hive, &why, maxBytes);
    if (bytes.isEmpty() || !writeFile(bytes, &why)) {
        // The next change tries again; the file on disk stays as it was.
        setStatus(QStringLiteral("Cannot save settings to %1: %2; the previous file is kept")
                      .arg(hivePath, why), true);
        return false;
    }
    const bool recovered = status.startsWith(QLatin1String("Cannot save"));
    savedChanges = now;
    noFileYet = false;
    ++saves;
    if (recovered)
        setStatus(QStringLiteral("Settings saved to %1").arg(hivePath), false);
    emit saved();
    return true;
}

bool HiveFile::writeFile(const QByteArray& bytes, QString* why)
{
    const QString tmp = hivePath + QLatin1String(".tmp");
    const QByteArray tmpName = QFile::encodeName(tmp);
    Fd fd(::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.ok()) {
        *why = QStringLiteral("cannot create %1 (%2)").arg(tmp, qt_error_string(errno));
        return false;
    }
    auto failed = [&](const char* step) {
        *why = QStringLiteral("cannot %1 %2 (%3)").arg(QLatin1String(step), tmp, qt_error_string(errno));
        fd.closeNow();
        ::unlink(tmpName.constData());
        return false;
    };
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()))
        return failed("write");
    if (::fsync(fd.get()) != 0)
        return failed("flush");
    if (fd.closeNow() != 0)
        return failed("close");
    if (::rename(tmpName.constData(), QFile::encodeName(hivePath).constData()) != 0) {
        *why = QStringLiteral("cannot rename %1 (%2)").arg(tmp, qt_error_string(errno));
        ::unlink(tmpName.constData());
        return false;
    }
    // The rename is only durable once the folder is flushed too.
    const QByteArray dir = QFile::encodeName(QFileInfo(hivePath).absolutePath());
    Fd dfd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dfd.ok() || (::fsync(dfd.get()) != 0 && errno != EINVAL))
        qCWarning(lcHive) << "cannot flush the settings folder" << dir << qt_error_string(errno);
    return true;
}

bool HiveFile::close()
{
    bool ok = true;
    if (state == Mode::Saving)
        ok = saveNow();
    disconnect(hiveConnection);
    timer.stop();
    if (lock) {
        lock->unlock();
        lock.reset();
    }
    state = Mode::Closed;
    return ok;
}

} // namespace Registry
