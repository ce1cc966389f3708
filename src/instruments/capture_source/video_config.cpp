/*
 * Keeps one cached device list per category (sources, compressors, formats) and an optional
 * replacement enumerator per category, both held in one function-local static. EnumCategory gets
 * friendly names from the replacement if one is set. Otherwise it uses the system: the video
 * inputs, the layout tool's compressor names, or the distinct format texts of every input that
 * opens. It drops blank names and pairs each remaining name with its numbered display name. List
 * and the *Names functions fill a cache when it is empty, the Enum* functions always fill it
 * again, and TVideoConfigChoice holds the lists and picks the dialog edits.
 */
#include "instruments/capture_source/video_config.h"

#include "log/video_devices.h"
#include "shell/tools/video_layout.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

QStringList systemSources()
{
    QStringList names;
    for (const TVideoInput& in : TVideoDevices::Current().Inputs())
        names.push_back(in.Name);
    return names;
}

QStringList systemFormats()
{
    TVideoDevices& devices = TVideoDevices::Current();
    QStringList texts;
    for (const TVideoInput& in : devices.Inputs()) {
        // Each input is opened only to read its formats; one that fails to open is skipped, and
        // the capture is released at the end of its iteration.
        const std::unique_ptr<TVideoCapture> capture = devices.Open(in.Id);
        if (!capture)
            continue;
        for (const TVideoFormatInfo& f : capture->Formats()) {
            const QString text = VideoFormatText(f);
            // Formats are deduplicated by text in first-seen order, so two inputs offering the
            // same format give one entry.
            if (!texts.contains(text))
                texts.push_back(text);
        }
    }
    return texts;
}

struct TVideoConfigLists
{
    std::array<VideoConfig::TEnumerator, VideoConfig::CategoryCount> enumerators;
    std::array<TCapDeviceList, VideoConfig::CategoryCount> lists;
};

TVideoConfigLists& videoConfigLists()
{
    // Built on first use and shared by every caller for the rest of the run.
    static TVideoConfigLists all;
    return all;
}

QStringList videoConfigNames(VideoConfig::TCategory Category, bool Refresh)
{
    TCapDeviceList& list = videoConfigLists().lists[Category];
    // An empty cache counts as not enumerated, so a category with no devices is queried again on
    // every call.
    if (Refresh || list.isEmpty())
        VideoConfig::EnumCategory(Category, list);
    QStringList names;
    for (const TCapDeviceInfo& d : list)
        names.push_back(d.DisplayName);
    return names;
}

} // namespace

void VideoConfig::SetEnumerator(TCategory Category, TEnumerator Enumerator)
{
    videoConfigLists().enumerators[Category] = std::move(Enumerator);
}

QStringList VideoConfig::DisplayNames(const QStringList& FriendlyNames)
{
    QStringList out;
    for (int i = 0; i < FriendlyNames.size(); ++i) {
        const QString& name = FriendlyNames[i];
        // n is one plus the count of equal names before i, compared case-sensitively. For example,
        // ["Cam","Cam","Usb","Cam"] becomes "Cam", "Cam (2)", "Usb", "Cam (3)".
        const int n = 1 + int(std::count(FriendlyNames.begin(), FriendlyNames.begin() + i, name));
        out.push_back(n > 1 ? QStringLiteral("%1 (%2)").arg(name).arg(n) : name);
    }
    return out;
}

void VideoConfig::EnumCategory(TCategory Category, TCapDeviceList& List)
{
    // The list is cleared first, so a failed or empty enumeration leaves it empty rather than
    // stale.
    List.clear();
    const TEnumerator& replaced = videoConfigLists().enumerators[Category];
    QStringList names;
    if (replaced)
        names = replaced();
    else if (Category == vcSources)
        names = systemSources();
    else if (Category == vcCompressors)
        names = VideoLayout::CompressorNames();
    else
        names = systemFormats();
    // Blanks are removed before numbering, so they never shift the counts, and names and shown
    // keep equal length for the loop below.
    names.removeIf([](const QString& Name) { return Name.trimmed().isEmpty(); });
    const QStringList shown = DisplayNames(names);
    for (int i = 0; i < names.size(); ++i)
        List.push_back({names[i], shown[i]});
}

const TCapDeviceList& VideoConfig::List(TCategory Category)
{
    TCapDeviceList& list = videoConfigLists().lists[Category];
    if (list.isEmpty())
        EnumCategory(Category, list);
    return list;
}

void EnumVideoSources()
{
    VideoConfig::EnumCategory(VideoConfig::vcSources, videoConfigLists().lists[VideoConfig::vcSources]);
}

void EnumVideoCompressors()
{
    VideoConfig::EnumCategory(VideoConfig::vcCompressors, videoConfigLists().lists[VideoConfig::vcCompressors]);
}

void EnumVideoFormats()
{
    VideoConfig::EnumCategory(VideoConfig::vcFormats, videoConfigLists().lists[VideoConfig::vcFormats]);
}

QStringList VideoSourceNames(bool Refresh)
{
    return videoConfigNames(VideoConfig::vcSources, Refresh);
}

QStringList VideoCompressorNames(bool Refresh)
{
    return videoConfigNames(VideoConfig::vcCompressors, Refresh);
}

QStringList VideoFormatNames(bool Refresh)
{
    return videoConfigNames(VideoConfig::vcFormats, Refresh);
}

// --- TVideoConfigChoice ------------------------------------------------------------------------

int TVideoConfigChoice::Find(const QStringList& Names, const QString& Name)
{
    // Only an empty list gives -1. A non-empty list with no match gives 0, so a stored name that
    // is no longer present selects the first item.
    if (Names.isEmpty())
        return -1;
    for (int i = 0; i < Names.size(); ++i)
        if (Names[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

void TVideoConfigChoice::Fill()
{
    Sources = VideoSourceNames(true);
    Compressors = VideoCompressorNames(true);
    Formats = VideoFormatNames(true);
}

void TVideoConfigChoice::Load(const TVidConfig& Config)
{
    CompressorEnable = Config.CompressorEnabled;
    Source = Find(Sources, Config.SourceName);
    Compressor = Find(Compressors, Config.CompressorName);
    Format = Find(Formats, Config.FormatName);
}

void TVideoConfigChoice::Store(TVidConfig& Config) const
{
    const auto text = [](const QStringList& Names, int Index) {
        // An index outside the list, such as -1, stores an empty name.
        return Index >= 0 && Index < Names.size() ? Names[Index] : QString();
    };
    Config.CompressorEnabled = CompressorEnable;
    Config.SourceName = text(Sources, Source);
    Config.FormatName = text(Formats, Format);
    // While the compressor list is disabled, Config keeps whatever compressor name it already had.
    if (CompressorsEnabled())
        Config.CompressorName = text(Compressors, Compressor);
}
