// Audio: the sound system, the audio groups with their sounds, and the
// per-frame tick that feeds the mixer. Audio is not built yet: the game is
// silent, no sound is ever loaded and the preparation succeeds with nothing
// to do; each routine reports once that it is not built. Main thread only.
#pragma once

// The prepare steps: the sound system (not with -noaudio), then the sounds
// of the default audio group. False stops the start-up.
bool Audio_Prepare();
bool Audio_LoadDefaultGroup();
// After the game has started: the sound system's status to the console.
void Audio_ReportSystemStatus();
// Once per frame, before the step.
void Audio_Tick();
