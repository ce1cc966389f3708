#pragma once

// The program's hive file: loads a RegHive at open, saves it as registry text shortly after it
// changes and at close, and holds a lock so only one process writes the file.

#include "platform/hive_codec.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QLockFile;

namespace Registry {

class RegHive;

class HiveFile : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Closed,       // not opened, or closed
        Saving,       // the file is ours: changes are saved to it
        MemoryOnly,   // opened, but changes are never written (see statusText)
        Refused,      // another process holds the hive; nothing was read or touched
    };

    explicit HiveFile(RegHive& hive, QObject* parent = nullptr);
    ~HiveFile() override;   // closes (final save)

    // $VELKOR_HIVE when set, else $XDG_CONFIG_HOME/brantel/<program>.reg (~/.config when unset).
    static QString defaultPath(const QString& program);

    // Locks and loads path into the hive, replacing what it holds. False only when another
    // process holds the hive (Refused). A missing file starts empty; a damaged one is moved to
    // "<path>.corrupt-<yyyyMMdd-HHmmss>" and the hive starts empty (also one whose settings would
    // not fit the file limit when saved again); a folder that cannot be made or written, or a
    // damaged file that cannot be moved, leaves the program running from memory.
    bool open(const QString& path);
    // Writes the hive now when it changed since the last save. True when the file is up to date.
    // A hive the next open would refuse is not written: the save fails and the file stays.
    bool saveNow();
    // Final save, then releases the lock. True unless that save failed. A hive that has no file
    // yet (new, or its damaged file moved aside) is written here even when nothing changed, so
    // the program always leaves a readable hive behind.
    bool close();

    // Saves follow quietMs after the last change, and at most maxMs after the first unsaved one.
    void setSaveDelays(int quietMs, int maxMs);
    // The largest settings file read or written, 256 MiB unless set (before open).
    void setMaxFileBytes(qint64 bytes);

    Mode mode() const { return state; }
    QString path() const { return hivePath; }
    QString statusText() const { return status; }
    QString corruptPath() const { return asidePath; }     // where a damaged file went, if any
    const HiveError& loadError() const { return damage; }  // why the file counted as damaged
    qint64 holderPid() const { return holder; }            // when Refused: the holder (0 unknown)
    int saveCount() const { return saves; }                // successful writes since open

signals:
    void statusChanged(const QString& text);
    void saved();

private:
    void onHiveChanged();
    void onTimer();
    bool writeFile(const QByteArray& bytes, QString* why);
    void setStatus(const QString& text, bool warn);
    void runFromMemory(const QString& text);
    enum LockResult { LockTaken, LockRefused, LockUnwritable };
    LockResult takeLock();
    void loadExisting();

    RegHive& hive;
    QString hivePath;
    Mode state = Mode::Closed;
    std::unique_ptr<QLockFile> lock;
    QString status;
    QString asidePath;
    HiveError damage;
    qint64 holder = 0;
    int saves = 0;
    quint64 savedChanges = 0;
    bool noFileYet = false;   // opened without a file at the path: the next save writes one
    int quietDelay = 500;
    int maxDelay = 5000;
    qint64 maxBytes;
    QTimer timer;   // runs while changes wait to be saved
    QElapsedTimer sinceFirst;
    QElapsedTimer sinceLast;
    QMetaObject::Connection hiveConnection;
};

} // namespace Registry
