// Sound hardware start-up: opens the output device (falling back to the
// null device) and the library context, and makes it current, once per
// run. Nothing opens under "-noaudio". Close takes everything down again,
// the device first so no block is mixed from a context being freed. Main
// thread only.
#pragma once

#include <cstdint>

class ALCdevice_struct;
struct ALCcontext_struct;

class SoundHardware {
public:
    // Opens the context unless audio is switched off, then reports a
    // pending library error; 0 in every case.
    int32_t Init();
};

// True when it opened the device and a current context now; false when
// one is already open (nothing changes) or the context cannot be made.
bool SoundHardware_OpenContext();
// "AL Error : %08x(%d)\n" on the error console for a pending library error.
void SoundHardware_ReportError();
// Closes the device, then frees the context with its sources and buffers;
// a later SoundHardware_OpenContext opens afresh. Nothing when none is open.
void SoundHardware_Close();
// The opened context, or none.
ALCcontext_struct* SoundHardware_Context();
