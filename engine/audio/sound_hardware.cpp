#include "engine/audio/sound_hardware.h"

#include "engine/audio/al_context.h"
#include "engine/audio/al_device.h"
#include "engine/audio/audio.h"
#include "engine/core/console.h"

namespace {

bool g_opened = false;
ALCcontext_struct* g_context = nullptr;

} // namespace

int32_t SoundHardware::Init()
{
    if (g_AudioSwitches.noAudio) return 0;
    SoundHardware_OpenContext();
    SoundHardware_ReportError();
    return 0;
}

bool SoundHardware_OpenContext()
{
    if (g_opened) return false;
    ALCdevice_struct* device = AudioDevice_Open();
    if (!device) return false;
    ALCcontext_struct* context = AudioContext_Create(device);
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    alcMakeContextCurrent(context);
    g_context = context;
    g_opened = true;
    return true;
}

void SoundHardware_ReportError()
{
    const int32_t code = alGetError();
    if (code != AL_NO_ERROR) g_ErrorConsole.Output("AL Error : %08x(%d)\n", unsigned(code), code);
}

void SoundHardware_Close()
{
    if (!g_opened) return;
    // The device's thread takes the context lock: the device goes first,
    // and is closed without that lock held.
    alcCloseDevice(g_context->device);
    g_context->device = nullptr;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(g_context);
    g_context = nullptr;
    g_opened = false;
}

ALCcontext_struct* SoundHardware_Context()
{
    return g_context;
}
