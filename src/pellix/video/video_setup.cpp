#include "pellix/video/video_setup.h"

#include "instruments/video/video_pane.h"
#include "pellix/video/video_log.h"

namespace Pellix {

TVideoSetup::TVideoSetup(TVideoSetupView& View, TVideoLog& Video, bool MainOnTop)
    : view(View), video(Video), mainOnTop(MainOnTop)
{
}

TVideoSetupState TVideoSetup::State() const
{
    TVideoSetupState s;
    s.VideoLog = video.LogVideoEnable;
    s.AudioLog = video.LogAudioEnable;
    s.RateEnabled = video.LogVideoEnable;
    s.Rate = video.VideoLogFrameRate;
    s.CompressionEnabled = video.LogVideoEnable;
    s.Compression = video.VideoCompressorEnable;
    s.CodecEnabled = video.VideoCompressorEnable && video.LogVideoEnable;
    s.CodecText = VideoPane::CodecText(video.VideoCodec);
    s.ResolutionEnabled = video.LogVideoEnable;
    s.Resolutions = video.VideoFormats;
    s.Resolution = video.VideoFormatIdx >= 0 && video.VideoFormatIdx < video.VideoFormats.size() ? video.VideoFormatIdx : -1;
    return s;
}

void TVideoSetup::Activate()
{
    updating = true;
    RefreshControls();
    updating = false;
}

void TVideoSetup::RefreshControls()
{
    view.ShowState(State());
}

void TVideoSetup::VideoLogClick(bool Checked)
{
    video.LogVideoEnable = Checked;
    RefreshControls();
}

void TVideoSetup::AudioLogClick(bool Checked)
{
    video.LogAudioEnable = Checked;
    RefreshControls();
}

void TVideoSetup::FrameRateChange(int Value)
{
    video.VideoLogFrameRate = Value;
}

void TVideoSetup::CompressionClick(bool Checked)
{
    video.VideoCompressorEnable = Checked;
    if (!updating)
        RefreshControls();
}

void TVideoSetup::SetCodecClick()
{
    video.VideoCodec = view.ChooseCodec();
    if (!updating)
        RefreshControls();
    view.FocusOptions();
}

void TVideoSetup::ResolutionChange(int Index)
{
    video.VideoFormatIdx = Index;
    if (!updating) {
        video.UpdateVideoFormatName();
        RefreshControls();
    }
    view.FocusOptions();
}

} // namespace Pellix
