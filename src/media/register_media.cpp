/*
 * Installs function-local static instances of the Qt audio and video devices, the ALSA MIDI output
 * and the SDL joystick, so each lives until program exit.
 */
#include "media/register_media.h"

#include "media/alsa_midi_out.h"
#include "media/qt_audio_devices.h"
#include "media/qt_video_devices.h"
#include "media/sdl_joystick.h"

void RegisterMedia()
{
    static TQtAudioDevices audioDevices;
    TAudioDevices::Install(&audioDevices);
    AlsaMidiOut::Install();
    static TQtVideoDevices videoDevices;
    TVideoDevices::Install(&videoDevices);
    TSdlJoystick::Install();
}
