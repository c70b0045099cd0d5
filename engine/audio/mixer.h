// The mixer: one block of every audible playing source of the current
// context into a device's buffer, then the sources move on. Per source and
// block: one gain per output channel (distance, cone, listener, panning) and
// the Doppler ratio; resampled frames from a kernel chosen by the data's
// layout, accumulated in float with a ramp from the last block's gains.
// Positions advance in 64-bit fixed point (14 fraction bits); kernels read
// only inside buffers. One mixing thread calls it, each entry holding the
// context lock; the two process-wide working buffers only grow.
#pragma once

#include <cstdint>

class ALCdevice_struct;
struct ALbuffer;
struct ALCcontext_struct;
struct ALsource;

constexpr int32_t kFractionBits = 14;
constexpr uint32_t kFractionOne = 1u << kFractionBits;
constexpr int32_t kGainSetSize = 10; // 9 output channels, then the pitch factor

// Writes frames × device channels samples (16-bit or float by the device
// format; nothing for other sample sizes). False, writing nothing, without
// a current context.
bool Mixer_MixBlock(ALCdevice_struct* device, void* output, int32_t frames);
// Moves every playing source with a buffer on by the frames of the block
// just mixed (the frames it was mixed into when it started part-way in),
// whatever its listener mask; a source that runs out stops.
void Mixer_AdvanceSources(ALCdevice_struct* device, int32_t frames);

// The gain of each output channel and the pitch factor for source gain g.
void Mixer_SourceGains(const ALsource& source, const ALCcontext_struct& context, const ALCdevice_struct& device,
                       float g, float out[kGainSetSize]);
// Frames to step per output frame, in 1/16384 frame.
uint32_t Mixer_SourceStep(float pitchFactor, float pitch, int32_t bufferFrequency, int32_t deviceFrequency);

// A fetch kernel: up to frames resampled frames of source (from its
// position in buffer and the queue after it) into out, interleaved; answers
// the frames produced. Changes nothing of the source.
using MixerFetchKernel = int32_t (*)(float* out, int32_t frames, const ALbuffer* buffer, const ALsource& source,
                                     const ALCdevice_struct& device);
// The kernel for 1 or 2 channels of 1, 2 or 4 bytes; null for any other.
MixerFetchKernel Mixer_FetchKernel(int32_t channels, int32_t bytesPerSample);

// Accumulates E frames of a source of sourceChannels into out (interleaved
// by deviceChannels), ramping from prev to gains over the first R frames
// (R = 0: constant gains); a ramp leaves prev at the gains reached.
void Mixer_MixChannels(int32_t sourceChannels, const float* in, int32_t deviceChannels, float* out, float* prev,
                       const float* gains, int32_t rampFrames, int32_t frames);
// How much source channel (0 left, 1 right) of a stereo source feeds an
// output channel of a device with that many channels.
float Mixer_StereoWeight(int32_t deviceChannels, int32_t sourceChannel, int32_t outputChannel);

// A float sample as a 16-bit output sample: × 32768, clamped, truncated.
int16_t Mixer_ToInt16(float value);
