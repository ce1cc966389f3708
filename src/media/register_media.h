#pragma once

// The system's sound devices and MIDI sequencer in place of the silent stand-ins. Call once at
// start-up, after the application object exists.

void RegisterMedia();
