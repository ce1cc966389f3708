#pragma once

// Small helpers shared by the hive and registry tests: files as bytes and their times, values by
// path, runs of bytes for binary values.

#include "platform/reg_tree.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

namespace HiveTest {

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file's modification time set, not left to the clock: files written together often share
// one, and code that compares them (a cache beside its source, a lock's age) needs them apart.
inline bool setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

inline const Registry::RegValue* value(Registry::RegHive& h, const QString& key, const QString& name,
                                       Registry::Root root = Registry::Root::CurrentUser)
{
    Registry::RegKey* k = h.openKey(root, key, false);
    return k ? k->value(name) : nullptr;
}

// n bytes counting up from first.
inline QByteArray byteRun(int n, int first)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(first + i));
    return out;
}

inline QString text(Registry::RegHive& h, const QString& key, const QString& name)
{
    const Registry::RegValue* v = value(h, key, name);
    return v ? v->toText() : QStringLiteral("<missing>");
}

inline bool isEmpty(const Registry::RegHive& h)
{
    for (int i = 0; i < Registry::RootCount; ++i) {
        const Registry::RegKey* r = h.root(Registry::Root(i));
        if (!r->values().empty() || r->subKeyCount() != 0)
            return false;
    }
    return true;
}

} // namespace HiveTest
