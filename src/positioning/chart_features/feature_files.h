#pragma once

// The file rules of chart features, without widgets: which files of a job's features folder are
// reference feature files, the stored "On" selection, where the user features file lives and its
// ".BAK" backup.

#include <QString>
#include <QStringList>

#include <vector>

// The single row of a features folder that is missing, or holds no feature file.
inline constexpr const char* NoFeatureDirectory = "No Directory";
inline constexpr const char* NoFeatureFiles = "No Files";
// The user features file, in the job folder (the log folder while replaying).
inline constexpr const char* UserFeaturesName = "NewFeatures.txt";

// A stored folder name: doubled backslashes reduced to one, either separator read as "/".
QString NormaliseFeatureFolder(const QString& Folder);

// A feature file's extension, upper-cased with its dot, occurs within ".TXT": ".TXT", ".TX" and
// ".T" qualify; a file without extension does not.
bool IsFeatureFileName(const QString& FileName);

struct TFeatureFileList
{
    QStringList Names;      // file names, or the single NoFeatureDirectory / NoFeatureFiles row
    bool Present = false;   // at least one feature file
};
// The feature files of Folder in name order.
TFeatureFileList ListFeatureFiles(const QString& Folder);

// The "On" boxes of Rows rows from the stored comma list: only a list of exactly Rows items
// counts, and then a "0" switches its row off; everything else leaves every row on.
std::vector<bool> FeatureSelection(const QString& Setting, int Rows);
// The comma list stored for the boxes: "1" or "0" per row.
QString FeatureSelectionText(const std::vector<bool>& On);

// The user features file: the log folder while replaying, else the job folder; empty without one.
QString UserFeaturesFile(bool Replaying, const QString& LogFolder, const QString& JobPath);

// File with its extension replaced by ".BAK" (appended when it has none).
QString BakFileName(const QString& File);
// Moves File to its ".BAK" name, an older ".BAK" deleted first. False, File kept under its name,
// when the old backup cannot be deleted, the rename fails or File already ends in ".BAK".
bool BackupToBak(const QString& File);
