#pragma once

// Converts PCM between two formats: sample type, channel count and rate (nearest sample,
// counted from the start of the stream so a stream converts piece by piece as it would whole). Used where a sound
// device refuses the format of the data, 8-bit mono at 11025 samples per second for the
// console's own sound tracks.

#include "log/audio_device.h"

#include <QAudioFormat>
#include <QByteArray>

#include <cstdint>

class TPcmConverter
{
public:
    TPcmConverter() = default;
    TPcmConverter(const QAudioFormat& From, const QAudioFormat& To) { Configure(From, To); }

    void Configure(const QAudioFormat& From, const QAudioFormat& To);
    bool Passthrough() const { return from == to; }
    // Whole frames only: a partial frame at the end of Data waits for the next piece.
    QByteArray Convert(const QByteArray& Data);
    void Reset();   // a new stream begins

    // The Qt form of a wave format; invalid for anything but 8/16/32-bit integer PCM.
    static QAudioFormat ToQt(const TWaveFormat& Format);

private:
    QAudioFormat from, to;
    QByteArray pending;    // an incomplete frame kept from the last piece
    int64_t outCount = 0;  // output frames made since the stream began
    int64_t inBase = 0;    // input frames consumed before the current piece
};
