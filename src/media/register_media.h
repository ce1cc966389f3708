#pragma once

// The system's sound devices, MIDI sequencer, cameras and joysticks in place of the stand-ins. Call once at
// start-up, after the application object exists.

void RegisterMedia();
