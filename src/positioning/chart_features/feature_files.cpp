/*
 * Turns stored folder, file and selection text into the chart features' file rules, with no
 * widgets involved. ListFeatureFiles normalises the folder, keeps only names that
 * IsFeatureFileName accepts and falls back to a single placeholder row. FeatureSelection and
 * FeatureSelectionText convert between the stored comma list and one flag per row.
 * UserFeaturesFile builds the user file's path, and BackupToBak moves a file to the name
 * BakFileName derives.
 */
#include "positioning/chart_features/feature_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QString NormaliseFeatureFolder(const QString& Folder)
{
    QString f = Folder;
    // Doubled backslashes collapse before single ones turn into "/", so two stored backslash
    // characters between "a" and "b" give "a/b" rather than "a//b".
    f.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return f;
}

bool IsFeatureFileName(const QString& FileName)
{
    const QString name = FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // The test is substring containment, so "x.txt" gives ".TXT" and "x.tx" gives ".TX", both
    // accepted, while "x.txtx" gives ".TXTX" and is refused.
    return QStringLiteral(".TXT").contains(name.mid(dot).toUpper());
}

TFeatureFileList ListFeatureFiles(const QString& Folder)
{
    TFeatureFileList list;
    const QDir dir(NormaliseFeatureFolder(Folder));
    // The raw name is tested for emptiness because a QDir built from an empty path means the
    // current directory, which would otherwise be listed.
    if (Folder.isEmpty() || !dir.exists()) {
        list.Names << QLatin1String(NoFeatureDirectory);
        return list;
    }
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& f : files)
        if (IsFeatureFileName(f))
            list.Names << f;
    list.Present = !list.Names.isEmpty();
    if (!list.Present)
        list.Names << QLatin1String(NoFeatureFiles);
    return list;
}

std::vector<bool> FeatureSelection(const QString& Setting, int Rows)
{
    std::vector<bool> on(size_t(std::max(Rows, 0)), true);
    if (Rows <= 0)
        return on;
    const QStringList items = Setting.split(QLatin1Char(','));
    // The setting "1,0,1" with 3 rows switches row 1 off; the same text with 4 rows leaves all
    // four on.
    if (items.size() != Rows)
        return on;
    for (int i = 0; i < Rows; ++i)
        if (items[i] == QLatin1String("0"))
            on[size_t(i)] = false;
    return on;
}

QString FeatureSelectionText(const std::vector<bool>& On)
{
    QStringList items;
    for (const bool b : On)
        items << (b ? QStringLiteral("1") : QStringLiteral("0"));
    return items.join(QLatin1Char(','));
}

QString UserFeaturesFile(bool Replaying, const QString& LogFolder, const QString& JobPath)
{
    QString folder = NormaliseFeatureFolder(Replaying ? LogFolder : JobPath);
    if (folder.isEmpty())
        return QString();
    // Trailing slashes go but a lone "/" stays, so "D:/Job//" gives "D:/Job/NewFeatures.txt".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + QLatin1String(UserFeaturesName);
}

QString BakFileName(const QString& File)
{
    const qsizetype slash = File.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = File.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: "a.b/file" gives "a.b/file.BAK" and "x/f.txt" gives
    // "x/f.BAK".
    const QString stem = dot > slash ? File.left(dot) : File;
    return stem + QStringLiteral(".BAK");
}

bool BackupToBak(const QString& File)
{
    const QString bak = BakFileName(File);
    // A name already ending in ".BAK" maps onto itself and is refused here, before the next step
    // could delete it as an "older" backup.
    if (bak == File)
        return false;
    if (QFileInfo::exists(bak) && !QFile::remove(bak))
        return false;
    return QFile::rename(File, bak);
}
