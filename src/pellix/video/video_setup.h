#pragma once

// The "Log Options" dialog's rules: what its controls show of the video's logging values and
// what each change does to them. There is no OK or Cancel: every change applies at once. The
// dialog itself (TfrmVideoSetup) only shows the state and hands its clicks here.

#include <QString>
#include <QStringList>

namespace Pellix {

class TVideoLog;

// What the controls show.
struct TVideoSetupState
{
    bool VideoLog = false;             // "Enable Video Logging "
    bool AudioLog = false;             // "Enable Audio Logging "
    bool RateEnabled = false;
    int Rate = 5;                      // "Log Frame Rate (fps)"
    bool CompressionEnabled = false;
    bool Compression = false;          // "Compression On"
    bool CodecEnabled = false;         // "Set Codec" and the codec text
    QString CodecText;                 // "None" for uncompressed
    bool ResolutionEnabled = false;    // "Log Frame Resolution"
    QStringList Resolutions;
    int Resolution = -1;
    bool operator==(const TVideoSetupState&) const = default;
};

class TVideoSetupView
{
public:
    virtual ~TVideoSetupView() = default;
    virtual void ShowState(const TVideoSetupState& State) = 0;
    // The compressor choice: a four-character code, empty when cancelled.
    virtual QString ChooseCodec() = 0;
    // Focus to the options group.
    virtual void FocusOptions() = 0;
};

class TVideoSetup
{
public:
    // MainOnTop: the main window stays on top, so "Set Codec" also closes the dialog.
    TVideoSetup(TVideoSetupView& View, TVideoLog& Video, bool MainOnTop);

    bool SetCodecCloses() const { return mainOnTop; }
    bool Updating() const { return updating; }
    TVideoSetupState State() const;

    // The dialog shows (activates).
    void Activate();
    void RefreshControls();

    void VideoLogClick(bool Checked);
    void AudioLogClick(bool Checked);
    void FrameRateChange(int Value);
    void CompressionClick(bool Checked);
    void SetCodecClick();
    void ResolutionChange(int Index);

private:
    TVideoSetupView& view;
    TVideoLog& video;
    bool mainOnTop;
    bool updating = false;
};

} // namespace Pellix
