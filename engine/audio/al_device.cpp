#include "engine/audio/al_device.h"

#include "engine/audio/al_context.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sdl_output_device.h"
#include "engine/audio/speaker_panning.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/timing.h"

namespace {

constexpr int64_t kMicroseconds = 1000000;
// The null device looks at the clock again after this wait.
constexpr int64_t kPollMicroseconds = 1000;

#ifdef ENGINE_TESTING_HOOKS
AudioDeviceFactory g_factory = nullptr;
#endif

// Mixes a block for every whole block of time that has passed, so a stall
// is caught up at the next wake-up; the blocks are discarded.
int NullDevice_ThreadMain(Thread* thread)
{
    auto* device = static_cast<ALCdevice_struct*>(thread->userData);
    const int64_t frequency = device->frequency;
    const int64_t block = device->updateSize;
    const size_t bytes = size_t(AudioFormat_BytesPerSample(device->format)) *
                         size_t(AudioFormat_Channels(device->format)) * size_t(block);
    device->mixBuffer = MemoryManager::Alloc(bytes, __FILE__, __LINE__, true);
    int64_t base = Timing_Time();
    while (!thread->stopRequested.load()) {
        int64_t available = (Timing_Time() - base) * frequency / kMicroseconds;
        if (available < block) {
            Timing_Wait(kPollMicroseconds, false);
            continue;
        }
        while (available >= block) {
            Mixer_MixBlock(device, device->mixBuffer, int32_t(block));
            Mixer_AdvanceSources(device, int32_t(block));
            available -= block;
            base += int64_t(uint64_t(block) * kMicroseconds / uint64_t(frequency));
        }
    }
    return 0;
}

// True when no library error is pending.
bool NoError()
{
    return alGetError() == AL_NO_ERROR;
}

ALCdevice_struct* MakeOutputDevice()
{
#ifdef ENGINE_TESTING_HOOKS
    if (g_factory) return g_factory();
#endif
    return new ALCdevice_sdl();
}

} // namespace

ALCdevice_null::~ALCdevice_null()
{
    thread.stopRequested.store(true);
    thread.Join();
    MemoryManager::Free(mixBuffer);
    mixBuffer = nullptr;
}

void ALCdevice_null::StartThread()
{
    if (!Thread_Create(&thread, NullDevice_ThreadMain, this, "ALCdevice_null thread", 1)) {
        g_ErrorConsole.Output("ALCdevice_null: could not start its thread (error %d)\n", thread.lastError);
    }
}

void ALCdevice_null::StopThread()
{
    thread.stopRequested.store(true);
}

ALCdevice_struct* AudioDevice_Open()
{
    ALCdevice_struct* device = MakeOutputDevice();
    device->OpenPlayback("null");
    if (NoError()) {
        Speaker_SetupPanning(device);
        if (NoError()) {
            device->StartPlayback();
            if (NoError()) {
                device->StartThread();
                if (NoError()) return device;
            }
        }
    }
    delete device;
    g_OutputConsole.Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    device = new ALCdevice_null();
    device->OpenPlayback("null");
    Speaker_SetupPanning(device);
    device->StartPlayback();
    device->StartThread();
    return device;
}

bool alcCloseDevice(ALCdevice_struct* device)
{
    if (!device) return true;
    device->StopThread();
    device->StopPlayback();
    delete device;
    return true;
}

#ifdef ENGINE_TESTING_HOOKS
void AudioDevice_TestSetFactory(AudioDeviceFactory factory)
{
    g_factory = factory;
}
#endif
