#include "shell/tools/mem_info.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>

namespace MemInfo {

namespace {

// The kernel's file is a few kB; a stray large file is not read beyond this.
constexpr qint64 MemInfoMaxBytes = 256 * 1024;

std::optional<qint64> memInfoField(const QHash<QByteArray, qint64>& Fields, const char* Name)
{
    const auto it = Fields.constFind(QByteArray(Name));
    if (it == Fields.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

TMemory Parse(const QByteArray& Text)
{
    // "Name:   value kB" per line; a line that does not read so is skipped.
    QHash<QByteArray, qint64> fields;
    for (const QByteArray& line : Text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> rest = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qint64 v = rest.value(0).toLongLong(&ok);
        if (!ok || v < 0)
            continue;
        fields.insert(line.left(colon).trimmed(), v);
    }

    TMemory m;
    m.Physical = {memInfoField(fields, "MemAvailable"), memInfoField(fields, "MemTotal")};
    m.PageFile = {memInfoField(fields, "SwapFree"), memInfoField(fields, "SwapTotal")};
    const auto limit = memInfoField(fields, "CommitLimit");
    const auto committed = memInfoField(fields, "Committed_AS");
    m.Virtual.Total = limit;
    // Overcommit lets the committed amount pass the limit: nothing is left then.
    if (limit && committed)
        m.Virtual.Free = std::max<qint64>(0, *limit - *committed);
    return m;
}

TMemory Read(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The kernel's files report no size: read until the end.
    QByteArray text;
    while (text.size() < MemInfoMaxBytes) {
        const QByteArray chunk = f.read(MemInfoMaxBytes - text.size());
        if (chunk.isEmpty())
            break;
        text += chunk;
    }
    return Parse(text);
}

QString Label(const TFigure& Figure)
{
    if (!Figure.Known())
        return QStringLiteral("N/A");
    return QString::number(*Figure.Free) + QStringLiteral("/ ") + QString::number(*Figure.Total)
        + QStringLiteral(" kBytes");
}

int Percent(const TFigure& Figure)
{
    if (!Figure.Known() || *Figure.Total <= 0)
        return 0;
    const qint64 free = std::min(*Figure.Free, *Figure.Total);
    // In floating point: a file's figures may be near the top of the integer range.
    return int(double(free) * 100.0 / double(*Figure.Total));
}

} // namespace MemInfo
