// The vehicle's telemetry in arbitrary chunks: the cutter takes at most one frame per chunk,
// every frame it takes starts with '@', what it keeps while waiting starts with '@', and the
// buffer never passes its cap; the read-outs of each frame stay in range and the depth scale
// stays a proper window.
//
// Input: chunks of a 16-bit length and the bytes.

#include "fuzz_support.h"
#include "instruments/rov/video_ray_command.h"
#include "instruments/rov/video_ray_processor.h"
#include "widgets/vertical_scale_layout.h"

namespace {

class FuzzScale : public VideoRay::TDepthScale
{
public:
    TVerticalScaleValues v{0, 15, 15};
    double MinValue() const override { return v.MinValue; }
    double MaxValue() const override { return v.MaxValue; }
    void SetMinValue(double X) override { v.SetMinValue(X); }
    void SetMaxValue(double X) override { v.SetMaxValue(X); }
    void SetCursorPos(double) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    TVideoRayProcessor p;
    FuzzScale scale;
    qint64 dropped = 0;
    while (!in.empty()) {
        const QByteArrayView chunk = in.chunk();
        const bool taken = p.AddData(chunk);
        FUZZ_CHECK(taken == p.FrameReady());
        FUZZ_CHECK(p.RxBuffer().size() <= TVideoRayProcessor::MaxBuffer);
        FUZZ_CHECK(taken || p.RxBuffer().isEmpty() || p.RxBuffer().front() == '@');
        FUZZ_CHECK(taken || p.RxBuffer().size() < TVideoRayProcessor::FrameSize);
        FUZZ_CHECK(p.Dropped() >= dropped);
        dropped = p.Dropped();
        if (!taken)
            continue;
        FUZZ_CHECK(p.Frame()[0] == '@');
        const int heading = VideoRay::HeadingOf(p.HeadingWord());
        FUZZ_CHECK(heading >= 0 && heading < 360);
        const float depth = VideoRay::DepthOf(p.DepthWord(), 100);
        VideoRay::FollowDepth(scale, depth, 3.75, 15.325);
        FUZZ_CHECK(scale.MinValue() >= 0 && scale.MinValue() < scale.MaxValue());
    }
    return 0;
}
