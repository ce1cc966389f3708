#pragma once

// The capture sources, compressors and formats the "Set Video Source" dialog offers, and the
// choice it hands back. Each list comes from an enumeration of friendly names that a test (or
// another platform) may replace; a name listed again is shown with its count, "N (2)", "N (3)".
// No widget here: the dialog (video_config_dialog) only shows what TVideoConfigChoice holds.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TCapDeviceInfo
{
    QString FriendlyName;   // as enumerated
    QString DisplayName;    // as shown: numbered when the name was listed before
};

using TCapDeviceList = QList<TCapDeviceInfo>;

namespace VideoConfig {

enum TCategory { vcSources, vcCompressors, vcFormats };
constexpr int CategoryCount = 3;

// Friendly names in the system's order.
using TEnumerator = std::function<QStringList()>;

// Replaces the enumeration of Category; nullptr goes back to the system's: the installed video
// inputs, the capture tool's compressors, and every format the inputs offer (each text once).
void SetEnumerator(TCategory Category, TEnumerator Enumerator);

// The names as shown, one per name: a name listed before takes its count, "N (2)".
QStringList DisplayNames(const QStringList& FriendlyNames);

// List filled afresh from Category; blank names are left out.
void EnumCategory(TCategory Category, TCapDeviceList& List);

// The program's lists, enumerated when first asked for.
const TCapDeviceList& List(TCategory Category);

} // namespace VideoConfig

void EnumVideoSources();
void EnumVideoCompressors();
void EnumVideoFormats();
// The display names of a list, enumerated again first when Refresh or when it is empty.
QStringList VideoSourceNames(bool Refresh);
QStringList VideoCompressorNames(bool Refresh);
QStringList VideoFormatNames(bool Refresh);

struct TVidConfig
{
    QString SourceName;
    QString CompressorName;
    QString FormatName;
    bool CompressorEnabled = false;

    void Clear()
    {
        SourceName.clear();
        CompressorName.clear();
        FormatName.clear();
    }
};

// What the dialog shows and edits: the three lists, the item picked in each (-1: none) and the
// "Enable" box.
struct TVideoConfigChoice
{
    QStringList Sources, Compressors, Formats;
    int Source = -1, Compressor = -1, Format = -1;
    bool CompressorEnable = false;

    // The lists freshly enumerated.
    void Fill();
    // Each stored name picks its item, ignoring case, else item 0.
    void Load(const TVidConfig& Config);
    // The compressor list takes a pick only while a compressor is picked and "Enable" is on.
    bool CompressorsEnabled() const { return Compressor >= 0 && CompressorEnable; }
    // "OK": the picks into Config; the compressor only while its list is enabled.
    void Store(TVidConfig& Config) const;

    // Index of Name in Names ignoring case; 0 when absent, -1 for an empty list.
    static int Find(const QStringList& Names, const QString& Name);
};
