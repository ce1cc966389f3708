#pragma once

// What the video simulator pane asks of its form besides the store and messages: the video
// tool's devices, compressors, preview, recording and playing, and the world's frame rate.

#include "shell/head_pane_view.h"

#include <QSize>
#include <QStringList>

#include <cstdint>

class TVideo3DSimView : public TAppPaneView
{
public:
    virtual QStringList VideoDeviceNames() const = 0;
    virtual QStringList VideoCompressorNames() const = 0;
    virtual void SelectVideoDevice(int Index) = 0;
    // -1: none.
    virtual void SelectVideoCompressor(int Index) = 0;
    virtual QSize VideoPreviewSize() const = 0;
    virtual void SetVideoPreviewSize(const QSize& Size) = 0;
    virtual void SetVideoCaptureFormat(const QSize& Size, int FrameRate) = 0;
    // False, with the tool's status as a message, when it cannot record.
    virtual bool StartVideoCapture(const QString& FileName) = 0;
    // Ends a recording and rebuilds the video with the devices chosen.
    virtual void StopVideoCapture() = 0;
    virtual bool VideoCapturing() const = 0;
    virtual void PlayVideoFile(const QString& FileName) = 0;
    virtual int64_t VideoLength() const = 0;
    virtual void SeekVideoFrame(int64_t Frame) = 0;
    virtual void StopVideo() = 0;
    // The most frames a second the simulator world is drawn at.
    virtual void SetSceneFrameRate(int Fps) = 0;
};
