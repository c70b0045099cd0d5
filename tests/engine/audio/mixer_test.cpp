// The mixer on a loopback device: what a constant mono source sounds like
// by place, gain change, start time and listener mask; the kernels'
// interpolation and their ends; positions far past a buffer's end; the
// distance models; and multichannel layouts (not reachable through SDL's
// stereo output).
#include "tests/engine/audio/audio_test_support.h"

#include <cmath>
#include <numbers>

namespace audio_test {
namespace {

constexpr int32_t kBlock = 1600;
constexpr int16_t kHalf = 16384; // 0.5 in 16-bit
constexpr int16_t kCentred = 11585; // 0.5 × cos(pi/4) in 16-bit

class MixerTest : public AudioLibraryTest {
protected:
    // A playing source over a constant mono buffer of kHalf.
    int32_t PlayConstant(bool relative = true, int32_t frames = 48000)
    {
        m_data.assign(size_t(frames), kHalf);
        const int32_t s = GenSource();
        alSourcei(s, AL_SOURCE_RELATIVE, relative ? 1 : 0);
        alSourcei(s, AL_BUFFER, Mono16(m_data));
        alSourcePlay(s);
        return s;
    }

    std::vector<int16_t> m_data;
};

TEST_F(MixerTest, AMonoSourceAtTheListenerIsCentredOnBothChannels)
{
    PlayConstant();
    const std::vector<int16_t> out = device->Render16(kBlock);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], kCentred) << "sample " << i;

    MakeCurrent(AL_FORMAT_STEREO_FLOAT32);
    PlayConstant();
    const std::vector<float> floats = device->RenderFloat(kBlock);
    for (size_t i = 0; i < floats.size(); ++i) ASSERT_FLOAT_EQ(floats[i], 0.35355339f) << "sample " << i;
}

TEST_F(MixerTest, ASourceFarToTheRightIsHeardOnTheRightOnly)
{
    const int32_t s = PlayConstant(false);
    alSource3f(s, AL_POSITION, 1000.0f, 0.0f, 0.0f);
    alSourcei(s, AL_DISTANCE_MODEL, 0);
    const std::vector<int16_t> out = device->Render16(kBlock);
    for (int32_t k = 0; k < kBlock; ++k) {
        ASSERT_EQ(out[2 * k], 0) << "left, frame " << k;
        ASSERT_NEAR(out[2 * k + 1], kHalf, 1) << "right, frame " << k;
    }
}

TEST_F(MixerTest, AGainChangeRampsOverOneBlockThenHolds)
{
    const int32_t s = PlayConstant();
    device->Render16(kBlock);
    alSourcef(s, AL_GAIN, 0.0f);
    const std::vector<int16_t> ramp = device->Render16(kBlock);
    // The gain steps by a float increment each frame, so 1600 steps drift a
    // little past the truncation's one unit.
    for (int32_t k = 0; k < kBlock; ++k) {
        const double expected = kCentred * (1.0 - double(k) / kBlock);
        ASSERT_NEAR(ramp[2 * k], expected, 1.25) << "frame " << k;
        ASSERT_NEAR(ramp[2 * k + 1], expected, 1.25) << "frame " << k;
    }
    const std::vector<int16_t> after = device->Render16(kBlock);
    EXPECT_EQ(after, std::vector<int16_t>(after.size(), 0));
    EXPECT_EQ(Get(s, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(MixerTest, ASourceStartedPartWayIntoABlockIsSilentBeforeItsStart)
{
    AudioClock_SetLastBlock(5000000);
    AudioClock_SetTickTime(5010000); // 10 ms later: 480 frames at 48000 Hz
    const int32_t s = PlayConstant();
    const std::vector<int16_t> out = device->Render16(kBlock);
    for (int32_t k = 0; k < kBlock; ++k) ASSERT_EQ(out[2 * k], k < 480 ? 0 : kCentred) << "frame " << k;
    EXPECT_EQ(Record(s)->delayedFrames, kBlock - 480);
    EXPECT_EQ(Get(s, AL_SAMPLE_OFFSET), kBlock - 480) << "advanced by the frames it was mixed into";
}

TEST_F(MixerTest, ASourceOutsideTheDevicesListenerMaskIsSilentButAdvances)
{
    alContextListenerMask(2); // stamped on the source by alSourcePlay
    const int32_t s = PlayConstant(true, 2000);
    EXPECT_EQ(device->Render16(kBlock), std::vector<int16_t>(2 * kBlock, 0));
    EXPECT_EQ(Get(s, AL_SAMPLE_OFFSET), kBlock);
    device->Render16(kBlock);
    EXPECT_EQ(Get(s, AL_SOURCE_STATE), AL_STOPPED);
}

TEST_F(MixerTest, AFormatWithoutAKernelIsReportedEachBlockAndNotHeard)
{
    const std::vector<double> data(4800, 0.5);
    const int32_t s = GenSource();
    alSourcei(s, AL_BUFFER, Buffer(AL_FORMAT_MONO_DOUBLE_EXT, data.data(), int32_t(data.size() * 8)));
    alSourcePlay(s);
    testing::internal::CaptureStdout();
    const std::vector<int16_t> out = device->Render16(kBlock);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "no mixing function for 1 source channels 8 source bytes\n");
    EXPECT_EQ(out, std::vector<int16_t>(2 * kBlock, 0));
    EXPECT_EQ(Get(s, AL_SAMPLE_OFFSET), kBlock);
}

TEST_F(MixerTest, StepsAndSixteenBitConversion)
{
    EXPECT_EQ(Mixer_SourceStep(1.0f, 2.0f, 44100, 48000), 30105u);
    EXPECT_EQ(Mixer_SourceStep(1.0f, 1.0f, 22050, 48000), 7526u);
    EXPECT_EQ(Mixer_SourceStep(std::nanf(""), 1.0f, 48000, 48000), 0u);
    EXPECT_EQ(Mixer_SourceStep(1e30f, 1.0f, 48000, 48000), uint32_t(INT32_MAX));
    struct Case {
        float in;
        int16_t out;
    };
    for (const Case& c : {Case{1.5f, 32767}, Case{-1.5f, -32768}, Case{0.99999f, 32767}, Case{0.5f, 16384},
                          Case{std::nanf(""), 0}, Case{-1e30f, -32768}}) {
        EXPECT_EQ(Mixer_ToInt16(c.in), c.out) << c.in;
    }
}

TEST_F(MixerTest, KernelsInterpolateAndWrapALoopAfterTheBlocksFirstFrame)
{
    std::vector<int16_t> data(100);
    for (int i = 0; i < 100; ++i) data[size_t(i)] = int16_t(64 * (i + 1));
    ALbuffer buffer;
    buffer.data = reinterpret_cast<const uint8_t*>(data.data());
    buffer.format = AL_FORMAT_MONO16;
    buffer.frequency = 48000;
    buffer.frameBytes = 2;
    buffer.frames = 100;
    auto f = [&](int i) { return float(data[size_t(i)]) / 32768.0f; };
    struct Case {
        const char* name;
        uint32_t position, fraction;
        bool looping;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"loop: s1 of the last frame is frame 0, then on from 0", 98, 8192, true,
         {(f(98) + f(99)) / 2, (f(99) + f(0)) / 2, (f(0) + f(1)) / 2}},
        {"the block's first frame at the end keeps s0", 99, 8192, true, {f(99), (f(0) + f(1)) / 2, (f(1) + f(2)) / 2}},
        {"no loop: the last frame keeps s0, then the kernel stops", 98, 8192, false,
         {(f(98) + f(99)) / 2, f(99)}},
    };
    const MixerFetchKernel kernel = Mixer_FetchKernel(1, 2);
    ASSERT_NE(kernel, nullptr);
    for (const Case& c : cases) {
        ALsource source;
        source.playPosition = c.position;
        source.fraction = c.fraction;
        source.looping = c.looping;
        float out[3] = {-1, -1, -1};
        const int32_t produced = kernel(out, 3, &buffer, source, *device);
        ASSERT_EQ(produced, int32_t(c.expected.size())) << c.name;
        for (size_t k = 0; k < c.expected.size(); ++k) EXPECT_FLOAT_EQ(out[k], c.expected[k]) << c.name << " " << k;
        EXPECT_EQ(source.playPosition, c.position) << "the kernel changes nothing";
    }
    EXPECT_EQ(Mixer_FetchKernel(3, 2), nullptr);
    EXPECT_EQ(Mixer_FetchKernel(1, 8), nullptr);
}

TEST_F(MixerTest, SourcesEndInTheAdvance)
{
    const std::vector<int16_t> data(100, kHalf);
    const int32_t lone = GenSource();
    const int32_t buffer = Mono16(data);
    alSourcei(lone, AL_BUFFER, buffer);
    const int32_t queue = GenSource();
    const int32_t queued[2] = {Mono16(data), Mono16(data)};
    alSourceQueueBuffers(queue, 2, queued);
    alSourcePlay(lone);
    alSourcePlay(queue);
    device->Render16(kBlock);

    EXPECT_EQ(Get(lone, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Record(lone)->playPosition, 0u);
    EXPECT_EQ(Record(lone)->current, AL_FindBuffer(context, buffer)) << "kept, to play again";
    EXPECT_EQ(Get(queue, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Get(queue, AL_BUFFER), 0);
    EXPECT_EQ(Get(queue, AL_BUFFERS_PROCESSED), 2);
}

// Each buffer is its own exact-size block, so any read outside it is caught.
TEST_F(MixerTest, PositionsFarPastTheEndReadNothingOutsideTheBuffer)
{
    const std::vector<int16_t> long1(1000, kHalf), short1(10, kHalf), long2(1000, kHalf), tiny(3, kHalf);
    struct Case {
        const char* name;
        std::vector<const std::vector<int16_t>*> queue;
        bool looping;
        float pitch;
        float sampleOffset; // < 0: none
        int32_t state;      // after one block
    };
    const Case cases[] = {
        {"offset far past a lone buffer", {&long1}, false, 1.0f, 1e9f, AL_STOPPED},
        {"offset far past a looping buffer", {&long1}, true, 1.0f, 4e9f, AL_PLAYING},
        {"high pitch on a short looping buffer", {&tiny}, true, 256.0f, -1.0f, AL_PLAYING},
        {"high pitch steps over a shorter queued buffer", {&long1, &short1, &long2}, false, 256.0f, -1.0f,
         AL_STOPPED},
        {"offset past a whole queue", {&long1, &short1}, false, 1.0f, 5000.0f, AL_STOPPED},
    };
    for (const Case& c : cases) {
        const int32_t s = GenSource();
        alSourcei(s, AL_SOURCE_RELATIVE, 1);
        alSourcei(s, AL_LOOPING, c.looping ? 1 : 0);
        alSourcef(s, AL_PITCH, c.pitch);
        std::vector<int32_t> ids;
        for (const std::vector<int16_t>* data : c.queue) ids.push_back(Mono16(*data));
        alSourceQueueBuffers(s, int32_t(ids.size()), ids.data());
        alSourcePlay(s);
        if (c.sampleOffset >= 0.0f) alSourcef(s, AL_SAMPLE_OFFSET, c.sampleOffset);
        device->Render16(kBlock);
        EXPECT_EQ(Get(s, AL_SOURCE_STATE), c.state) << c.name;
        const ALsource* r = Record(s);
        if (r->current) {
            EXPECT_LT(r->playPosition, uint32_t(r->current->frames)) << c.name;
        }
        alSourceStop(s);
        alDeleteSources(1, &s);
    }
    EXPECT_EQ(alGetError(), 0);
}

TEST_F(MixerTest, DistanceModelsAndDoppler)
{
    struct Case {
        const char* name;
        int32_t model;
        float distance, reference, maxDistance, rolloff;
        float attenuation;
    };
    const Case cases[] = {
        {"inverse clamped at distance 0", AL_INVERSE_DISTANCE_CLAMPED, 0.0f, 1.0f, 100.0f, 1.0f, 1.0f},
        {"inverse", AL_INVERSE_DISTANCE, 3.0f, 1.0f, 100.0f, 1.0f, 1.0f / 3.0f},
        {"exponent at twice the reference", AL_EXPONENT_DISTANCE, 2.0f, 1.0f, 100.0f, 1.0f, 0.5f},
        {"linear with reference = max", AL_LINEAR_DISTANCE, 5.0f, 4.0f, 4.0f, 1.0f, 1.0f},
        {"linear clamped halfway", AL_LINEAR_DISTANCE_CLAMPED, 6.0f, 1.0f, 11.0f, 1.0f, 0.5f},
        {"none", 0, 50.0f, 1.0f, 100.0f, 1.0f, 1.0f},
    };
    ALsource source;
    source.relative = 1;
    source.directOutput = 1; // the dry gain on every channel, no panning
    for (const Case& c : cases) {
        source.distanceModel = c.model;
        source.position[2] = -c.distance;
        source.referenceDistance = c.reference;
        source.maxDistance = c.maxDistance;
        source.rolloffFactor = c.rolloff;
        float gains[kGainSetSize];
        Mixer_SourceGains(source, *context, *device, 1.0f, gains);
        EXPECT_FLOAT_EQ(gains[0], c.attenuation) << c.name;
        EXPECT_FLOAT_EQ(gains[1], c.attenuation) << c.name;
    }
    source.directOutput = 0;
    source.velocity[2] = -100.0f; // moving away from the listener at the origin
    float gains[kGainSetSize];
    Mixer_SourceGains(source, *context, *device, 1.0f, gains);
    EXPECT_LT(gains[9], 1.0f);
    source.dopplerFactor = 0.0f;
    Mixer_SourceGains(source, *context, *device, 1.0f, gains);
    EXPECT_EQ(gains[9], 1.0f);
}

TEST_F(MixerTest, FivePointOneOutputPansBetweenSpeakersAndFeedsTheLfeUnpanned)
{
    MakeCurrent(AL_FORMAT_51CHN16);
    const int32_t s = PlayConstant(false);
    alSource3f(s, AL_POSITION, 1000.0f, 0.0f, 0.0f); // right: between front right (30) and back right (110)
    alSourcei(s, AL_DISTANCE_MODEL, 0);
    const std::vector<int16_t> out = device->Render16(4);
    const double t = 60.0 / 80.0 * std::numbers::pi / 2.0;
    const double expected[6] = {0, kHalf * std::cos(t), 0, kHalf, 0, kHalf * std::sin(t)}; // FL FR FC LFE BL BR
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(out[size_t(6 + c)], expected[c], 1.0) << "channel " << c;

    // A stereo source's left channel on 5.1: front and back left whole, centre
    // and LFE at half.
    const std::vector<int16_t> left = {kHalf, 0, kHalf, 0, kHalf, 0, kHalf, 0};
    const int32_t stereo = GenSource();
    alSourcei(stereo, AL_SOURCE_RELATIVE, 1);
    alSourcei(stereo, AL_BUFFER, Buffer(AL_FORMAT_STEREO16, left.data(), int32_t(left.size() * 2)));
    alSourceStop(s);
    alSourcePlay(stereo);
    const std::vector<int16_t> mixed = device->Render16(1);
    const double ambient = kHalf / std::sqrt(6.0);
    const double weighted[6] = {ambient, 0, ambient / 2, kHalf / 2.0, ambient, 0};
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(mixed[size_t(c)], weighted[c], 1.0) << "channel " << c;
}

} // namespace
} // namespace audio_test
