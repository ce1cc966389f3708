/*
 * Builds test video frames that encode a number as a grid of black and white blocks, reads that
 * number back from raw pixels, and fakes a camera list with captures. NumberedFrame and
 * ReadFrameNumber share the same bit layout, so a frame fed through a capture and then scaled or
 * compressed can still be identified. TTestVideoDevices keeps every added device, hides dropped
 * ones from Inputs and Open, and tracks the captures it opened. Each TTestVideoCapture adds itself
 * to its owner's list when built and removes itself when destroyed, so the owner must outlive
 * every capture.
 */
#include "support/test_video_devices.h"

#include <algorithm>
#include <cstring>

namespace TestSupport {

namespace {

constexpr int VideoGrid = 4;
constexpr uint32_t VideoWhite = 0xffffffffu, VideoBlack = 0xff000000u;

// Block (col, row) is white.
bool videoBlockWhite(int Number, int Col, int Row)
{
    if (Row == 0)
        return Col % 2 == 0;
    // Maps rows 1..3 onto bits 11..0, most significant first: row 1, col 0 gives 11 - 0 = bit 11,
    // and row 3, col 3 gives 11 - (2 * 4 + 3) = bit 0.
    const int bit = (VideoGrid - 1) * VideoGrid - 1 - ((Row - 1) * VideoGrid + Col);
    return (Number >> bit) & 1;
}

} // namespace

TVideoFrame NumberedFrame(int Number, int Width, int Height, int64_t TimeUs)
{
    TVideoFrame f;
    f.Width = Width;
    f.Height = Height;
    f.BytesPerLine = Width * 4;
    f.TimeUs = TimeUs;
    f.Pixels.resize(qsizetype(f.BytesPerLine) * Height);
    for (int y = 0; y < Height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(f.Pixels.data() + qsizetype(y) * f.BytesPerLine);
        // Integer division assigns each pixel to a block: with Width 320, x 79 gives 316 / 320 =
        // column 0 and x 80 gives column 1.
        for (int x = 0; x < Width; ++x)
            row[x] = videoBlockWhite(Number, x * VideoGrid / Width, y * VideoGrid / Height) ? VideoWhite : VideoBlack;
    }
    return f;
}

int ReadFrameNumber(const uchar* Bits, int Width, int Height, qsizetype BytesPerLine)
{
    // At least 16 pixels each way keeps every block's sampled middle at least one pixel wide.
    if (!Bits || Width < VideoGrid * 4 || Height < VideoGrid * 4)
        return -1;
    int number = 0;
    for (int row = 0; row < VideoGrid; ++row)
        for (int col = 0; col < VideoGrid; ++col) {
            // The middle half of the block, away from the edges where coding blurs.
            const int x0 = (4 * col + 1) * Width / (4 * VideoGrid), x1 = (4 * col + 3) * Width / (4 * VideoGrid);
            // The window spans quarters 1 to 3 of each block: with Width 320, column 0 samples x
            // 20 up to 60 of its 0..80.
            const int y0 = (4 * row + 1) * Height / (4 * VideoGrid), y1 = (4 * row + 3) * Height / (4 * VideoGrid);
            int64_t sum = 0, n = 0;
            for (int y = y0; y < y1; ++y) {
                const auto* line = reinterpret_cast<const uint32_t*>(Bits + qsizetype(y) * BytesPerLine);
                for (int x = x0; x < x1; ++x) {
                    const uint32_t p = line[x];
                    // Alpha is ignored; the mean is over the R, G and B channels.
                    sum += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
                    n += 3;
                }
            }
            // The fallback of 128 falls in the grey band below, so an empty sample counts as no
            // number.
            const int64_t mean = n ? sum / n : 128;
            // A block that is neither clearly dark (64 or below) nor clearly light (192 or above)
            // rejects the whole picture.
            if (mean > 64 && mean < 192)
                return -1;
            const bool white = mean >= 192;
            if (row == 0) {
                // The top row must alternate white and black, which rejects pictures that only
                // happen to be black and white.
                if (white != (col % 2 == 0))
                    return -1;
                continue;
            }
            // Bits are shifted in most significant first, in the order NumberedFrame writes them.
            number = number * 2 + (white ? 1 : 0);
        }
    return number;
}

TTestVideoCapture::TTestVideoCapture(TTestVideoDevices* Owner, QByteArray DeviceId, std::vector<QSize> Accepted,
                                     std::optional<QSize> Initial)
    : Id(std::move(DeviceId)), Sizes(std::move(Accepted)), current(Initial), owner(Owner)
{
    // The owner keeps only a raw pointer; the destructor below removes it again.
    owner->captures.push_back(this);
}

TTestVideoCapture::~TTestVideoCapture()
{
    auto& list = owner->captures;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool TTestVideoCapture::SetFormat(const QSize& Size, int64_t FrameInterval)
{
    // Each request is recorded, including rejected ones.
    asked.push_back({Size, FrameInterval});
    if (std::find(Sizes.begin(), Sizes.end(), Size) == Sizes.end())
        return false;
    current = Size;
    return true;
}

QList<TVideoFormatInfo> TTestVideoCapture::Formats() const
{
    QList<TVideoFormatInfo> out;
    for (const QSize& s : Sizes)
        out.push_back({QStringLiteral("RGB32"), s});
    return out;
}

// Starts from an invalid QSize, which is returned when Sizes is empty; on equal areas the first
// size wins, and areas are multiplied in 64 bits.
QSize TTestVideoCapture::LargestSize() const
{
    QSize best;
    for (const QSize& s : Sizes)
        if (int64_t(s.width()) * s.height() > int64_t(best.width()) * best.height())
            best = s;
    return best;
}

bool TTestVideoCapture::Start()
{
    // Never fails; starts counts every call, repeated ones included.
    ++starts;
    running = true;
    return true;
}

void TTestVideoCapture::Feed(int Number, int64_t TimeUs)
{
    // Without a size set or given initially, frames come out 320 x 240.
    const QSize s = current.value_or(QSize(320, 240));
    // With no OnFrame handler the frame is not built at all.
    if (OnFrame)
        OnFrame(NumberedFrame(Number, s.width(), s.height(), TimeUs));
}

int TTestVideoDevices::Add(const QString& Name, std::vector<QSize> Sizes, std::optional<QSize> Initial)
{
    // Devices are never erased, so an index and its "test-camera-N" id stay valid for the whole
    // run.
    const int index = int(devices.size());
    const QByteArray id = QByteArray("test-camera-") + QByteArray::number(index);
    devices.push_back({{id, Name}, std::move(Sizes), Initial, true});
    emit InputsChanged();
    return index;
}

void TTestVideoDevices::Drop(int Device)
{
    // Only hides the device from Inputs and Open; any capture already open keeps running. at()
    // throws for an index never added.
    devices.at(size_t(Device)).Present = false;
    emit InputsChanged();
}

void TTestVideoDevices::Restore(int Device)
{
    devices.at(size_t(Device)).Present = true;
    emit InputsChanged();
}

QList<TVideoInput> TTestVideoDevices::Inputs() const
{
    QList<TVideoInput> out;
    for (const TDevice& d : devices)
        if (d.Present)
            out.push_back(d.Input);
    return out;
}

std::unique_ptr<TVideoCapture> TTestVideoDevices::Open(const QByteArray& Id)
{
    for (const TDevice& d : devices)
        if (d.Present && d.Input.Id == Id)
            return std::make_unique<TTestVideoCapture>(this, Id, d.Sizes, d.Initial);
    return nullptr;
}

TTestVideoCapture* TTestVideoDevices::CaptureOf(int Device) const
{
    const QByteArray& id = devices.at(size_t(Device)).Input.Id;
    // Searches from the back so the capture opened last wins when several of one device live.
    for (auto it = captures.rbegin(); it != captures.rend(); ++it)
        if ((*it)->Id == id)
            return *it;
    return nullptr;
}

} // namespace TestSupport
