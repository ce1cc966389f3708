/*
 * Turns the video log's logging values into the state the Log Options controls show, and writes
 * each control's change straight back into those values. The view draws whatever State() returns
 * through ShowState. Compression, codec and resolution changes skip their refresh while Activate
 * is running. The two logging checkboxes refresh every time, and a frame-rate change never
 * triggers a refresh.
 */
#include "pellix/video/video_setup.h"

#include "instruments/video/video_pane.h"
#include "pellix/video/video_log.h"

namespace Pellix {

TVideoSetup::TVideoSetup(TVideoSetupView& View, TVideoLog& Video, bool MainOnTop)
    : view(View), video(Video), mainOnTop(MainOnTop)
{
}

// Every option except audio logging is enabled only while video logging is on, and the codec also
// needs compression on. Resolution drops to -1 (no selection) when the stored index is outside the
// format list; for example, index 3 with two formats gives -1.
TVideoSetupState TVideoSetup::State() const
{
    TVideoSetupState s;
    s.VideoLog = video.Values.LogVideoEnable;
    s.AudioLog = video.Values.LogAudioEnable;
    s.RateEnabled = video.Values.LogVideoEnable;
    s.Rate = video.Values.VideoLogFrameRate;
    s.CompressionEnabled = video.Values.LogVideoEnable;
    s.Compression = video.Values.VideoCompressorEnable;
    s.CodecEnabled = video.Values.VideoCompressorEnable && video.Values.LogVideoEnable;
    s.CodecText = VideoPane::CodecText(video.Values.VideoCodec);
    s.ResolutionEnabled = video.Values.LogVideoEnable;
    s.Resolutions = video.VideoFormats;
    s.Resolution = video.VideoFormatIdx >= 0 && video.VideoFormatIdx < video.VideoFormats.size() ? video.VideoFormatIdx : -1;
    return s;
}

void TVideoSetup::Activate()
{
    // The flag stays raised for the whole refresh, so handlers that fire during it skip their own
    // refresh and the format-name update.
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
    video.Values.LogVideoEnable = Checked;
    RefreshControls();
}

void TVideoSetup::AudioLogClick(bool Checked)
{
    video.Values.LogAudioEnable = Checked;
    RefreshControls();
}

void TVideoSetup::FrameRateChange(int Value)
{
    video.Values.VideoLogFrameRate = Value;
}

void TVideoSetup::CompressionClick(bool Checked)
{
    video.Values.VideoCompressorEnable = Checked;
    if (!updating)
        RefreshControls();
}

void TVideoSetup::SetCodecClick()
{
    // Whatever the chooser returns is stored as the codec, including an empty code.
    video.Values.VideoCodec = view.ChooseCodec();
    if (!updating)
        RefreshControls();
    view.FocusOptions();
}

void TVideoSetup::ResolutionChange(int Index)
{
    // The index is stored even while updating; only the name update and the refresh wait for a
    // real change.
    video.VideoFormatIdx = Index;
    if (!updating) {
        video.UpdateVideoFormatName();
        RefreshControls();
    }
    view.FocusOptions();
}

} // namespace Pellix
