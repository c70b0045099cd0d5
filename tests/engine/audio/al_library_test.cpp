// The library's operations on a loopback context: values refused and kept,
// the error code, buffers and queues, reuse of deleted sources, and the
// safe forms for buffers deleted while in use and offsets without a buffer.
#include "tests/engine/audio/audio_test_support.h"

#include <cmath>
#include <utility>

namespace audio_test {
namespace {

using LibraryTest = AudioLibraryTest;

TEST_F(LibraryTest, FloatParametersStoreOrRefuseAndKeepTheValue)
{
    struct Case {
        const char* name;
        int32_t param;
        float value;
        int32_t error;
        float* field; // read back from the record
        float expected;
    };
    const int32_t s = GenSource();
    ALsource* r = Record(s);
    const Case cases[] = {
        {"pitch below 0.001 raised", AL_PITCH, 0.0005f, 0, &r->pitch, 0.001f},
        {"pitch kept", AL_PITCH, 2.0f, 0, &r->pitch, 2.0f},
        {"gain below 0 refused", AL_GAIN, -0.1f, AL_INVALID_VALUE, &r->gain, 1.0f},
        {"gain NaN refused", AL_GAIN, std::nanf(""), AL_INVALID_VALUE, &r->gain, 1.0f},
        {"max gain above 1 refused", AL_MAX_GAIN, 1.5f, AL_INVALID_VALUE, &r->maxGain, 1.0f},
        {"cone outer angle above 360 refused", AL_CONE_OUTER_ANGLE, 400.0f, AL_INVALID_VALUE, &r->coneOuterAngle, 360.0f},
        {"max distance unbounded", AL_MAX_DISTANCE, 1e30f, 0, &r->maxDistance, 1e30f},
        {"not a float parameter", AL_LOOPING, 1.0f, AL_INVALID_ENUM, &r->gain, 1.0f},
    };
    for (const Case& c : cases) {
        alSourcef(s, c.param, c.value);
        EXPECT_EQ(alGetError(), c.error) << c.name;
        EXPECT_FLOAT_EQ(*c.field, c.expected) << c.name;
    }
}

TEST_F(LibraryTest, GainAnswersTheAppliedGainUntilABlockIsMixed)
{
    const std::vector<int16_t> data(4800, 1000);
    const int32_t s = GenSource();
    alSourcei(s, AL_BUFFER, Mono16(data));
    alSourcePlay(s);
    alSourcef(s, AL_GAIN, 0.5f);
    float gain = 0.0f;
    alGetSourcef(s, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 1.0f);
    device->Render(480);
    alGetSourcef(s, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    EXPECT_EQ(alGetError(), 0);
}

TEST_F(LibraryTest, BufferIsRefusedWhilePlayingOrPaused)
{
    const std::vector<int16_t> data(100, 1);
    const int32_t b = Mono16(data);
    const int32_t s = GenSource();
    alSourcei(s, AL_BUFFER, b);
    EXPECT_EQ(alGetError(), 0);
    for (auto [name, change] : {std::pair<const char*, void (*)(int32_t)>{"playing", alSourcePlay},
                                {"paused", alSourcePause}}) {
        change(s);
        alSourcei(s, AL_BUFFER, 0);
        EXPECT_EQ(alGetError(), AL_INVALID_VALUE) << name;
        EXPECT_EQ(Get(s, AL_BUFFER), 1) << name;
    }
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), 0);
    EXPECT_EQ(Get(s, AL_BUFFER), 0);
}

TEST_F(LibraryTest, UnqueueBeyondTheProcessedBuffersRemovesNone)
{
    const std::vector<int16_t> data(100, 1);
    const int32_t ids[2] = {Mono16(data), Mono16(data)};
    const int32_t s = GenSource();
    alSourceQueueBuffers(s, 2, ids);
    int32_t out[2] = {0, 0};
    alSourceUnqueueBuffers(s, 1, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(Get(s, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(out[0], 0);

    alSourceStop(s); // every queued buffer counts as processed
    alSourceUnqueueBuffers(s, 2, out);
    EXPECT_EQ(alGetError(), 0);
    EXPECT_EQ(out[0], ids[0]);
    EXPECT_EQ(out[1], ids[1]);
    EXPECT_EQ(Get(s, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(Get(s, AL_BUFFER), 0);
}

TEST_F(LibraryTest, ADeletedSourceComesBackWithItsPropertiesAndAnEmptyQueue)
{
    const std::vector<int16_t> data(100, 1);
    const int32_t buffer = Mono16(data);
    const int32_t s = GenSource();
    alSourcei(s, AL_LOOPING, 1);
    alSourcef(s, AL_GAIN, 0.25f);
    alSourceQueueBuffers(s, 1, &buffer);
    alDeleteSources(1, &s);
    EXPECT_EQ(Record(s), nullptr);

    const int32_t again = GenSource();
    EXPECT_EQ(again, s);
    EXPECT_EQ(Get(again, AL_LOOPING), 1);
    EXPECT_FLOAT_EQ(Record(again)->gain, 0.25f);
    EXPECT_EQ(Get(again, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(Get(again, AL_BUFFER), 0);
    // The buffer is free to queue elsewhere.
    const int32_t other = GenSource();
    alSourceQueueBuffers(other, 1, &buffer);
    EXPECT_EQ(alGetError(), 0);
    EXPECT_EQ(Get(other, AL_BUFFERS_QUEUED), 1);
}

TEST_F(LibraryTest, BufferDataRefusesSizesFormatsAndRates)
{
    struct Case {
        const char* name;
        int32_t format;
        int32_t size;
        int32_t rate;
        int32_t error;
    };
    const Case cases[] = {
        {"stereo16, 6 bytes is not whole frames", AL_FORMAT_STEREO16, 6, 48000, AL_INVALID_VALUE},
        {"quad16 is a device format", AL_FORMAT_QUAD16, 8, 48000, AL_INVALID_ENUM},
        {"size 0", AL_FORMAT_MONO16, 0, 48000, AL_INVALID_VALUE},
        {"rate 0", AL_FORMAT_MONO16, 8, 0, AL_INVALID_VALUE},
        {"rate above 384000", AL_FORMAT_MONO16, 8, 384001, AL_INVALID_VALUE},
        {"stereo16, 8 bytes", AL_FORMAT_STEREO16, 8, 48000, 0},
        {"mono double", AL_FORMAT_MONO_DOUBLE_EXT, 16, 8000, 0},
    };
    const uint8_t bytes[16] = {};
    for (const Case& c : cases) {
        int32_t id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, c.format, bytes, c.size, c.rate);
        EXPECT_EQ(alGetError(), c.error) << c.name;
        int32_t size = -1;
        alGetBufferi(id, AL_SIZE, &size);
        EXPECT_EQ(size, c.error ? 0 : c.size) << c.name;
    }
    int32_t mono8 = 0;
    alGenBuffers(1, &mono8);
    alBufferData(mono8, AL_FORMAT_MONO8, bytes, 3, 11025);
    int32_t bits = 0;
    alGetBufferi(mono8, AL_BITS, &bits);
    EXPECT_EQ(bits, 8);
}

TEST_F(LibraryTest, TheErrorIsTheLastFailureAndReadingClearsIt)
{
    const int32_t s = GenSource();
    alSourcef(s, AL_GAIN, -1.0f);                  // AL_INVALID_VALUE
    alGetSourcei(s + 100, AL_SOURCE_STATE, nullptr); // no out: AL_INVALID_VALUE
    int32_t state = 0;
    alGetSourcei(s + 100, AL_SOURCE_STATE, &state); // AL_INVALID_NAME
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    EXPECT_EQ(alGetError(), 0);
}

TEST_F(LibraryTest, OffsetsWithoutABufferChangeNothingAndReadZero)
{
    const int32_t s = GenSource();
    alSourcePlay(s);
    alSourcef(s, AL_SEC_OFFSET, 2.0f);
    EXPECT_EQ(alGetError(), 0);
    EXPECT_EQ(Record(s)->playPosition, 0u);
    float seconds = -1.0f;
    alGetSourcef(s, AL_SEC_OFFSET, &seconds);
    EXPECT_EQ(seconds, 0.0f);

    const std::vector<int16_t> data(96000, 1);
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, Mono16(data));
    alSourcePlay(s);
    alSourcef(s, AL_SEC_OFFSET, 1.5f);
    alGetSourcef(s, AL_SEC_OFFSET, &seconds);
    EXPECT_FLOAT_EQ(seconds, 1.5f);
    EXPECT_EQ(Get(s, AL_SAMPLE_OFFSET), 72000);
    // Huge offsets are held (the mixer reads nothing outside the buffer).
    alSourcef(s, AL_SAMPLE_OFFSET, 1e20f);
    EXPECT_EQ(Record(s)->playPosition, 0xFFFFFFFFu);
}

TEST_F(LibraryTest, DeletingABufferInUseTakesItFromItsSourcesWhichStop)
{
    const std::vector<int16_t> data(4800, 1000);
    const std::vector<int16_t> longer(48000, 1000);
    const int32_t queued[3] = {Mono16(data), Mono16(data), Mono16(longer)};
    const int32_t playing = GenSource();
    const int32_t queue = GenSource();
    alSourcei(playing, AL_BUFFER, queued[2]);
    alSourceQueueBuffers(queue, 2, queued);
    alSourcePlay(playing);
    alSourcePlay(queue);
    device->Render(4800); // the queue's first buffer is processed

    alDeleteBuffers(1, &queued[1]); // the queue's current buffer
    alDeleteBuffers(1, &queued[2]); // the other source's buffer
    EXPECT_EQ(alGetError(), 0);
    EXPECT_EQ(Get(queue, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Get(queue, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(Get(queue, AL_BUFFERS_PROCESSED), 1);
    EXPECT_EQ(Get(queue, AL_BUFFER), 0);
    EXPECT_EQ(Get(playing, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Get(playing, AL_BUFFER), 0);
    EXPECT_FALSE(alIsBuffer(queued[1]));
    device->Render(480); // nothing left refers to the freed buffers (ASan)
    int32_t out = 0;
    alSourceUnqueueBuffers(queue, 1, &out);
    EXPECT_EQ(out, queued[0]);
}

TEST_F(LibraryTest, ABufferIsQueuedOnOneSourceAtATime)
{
    const std::vector<int16_t> data(100, 1);
    const int32_t buffer = Mono16(data);
    const int32_t a = GenSource();
    const int32_t b = GenSource();
    alSourceQueueBuffers(a, 1, &buffer);
    alSourceQueueBuffers(b, 1, &buffer);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(Get(a, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(Get(b, AL_BUFFERS_QUEUED), 0);
}

TEST_F(LibraryTest, ListenerAndContextParameters)
{
    alListenerf(AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alListener3f(AL_DIRECTION, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    const float orientation[6] = {0, 0, 1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(context->listener.at[2], 1.0f);
    EXPECT_EQ(context->listener.up[1], 1.0f);
    alDistanceModel(0xD007);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alDistanceModel(AL_INVERSE_DISTANCE);
    EXPECT_EQ(context->distanceModel, AL_INVERSE_DISTANCE);
}

TEST_F(LibraryTest, WithoutACurrentContextNothingHappens)
{
    alcMakeContextCurrent(nullptr);
    int32_t id = 0;
    alGenSources(1, &id);
    alGenBuffers(1, &id);
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(alIsBuffer(1));
    EXPECT_EQ(alGetError(), 0);
    alcMakeContextCurrent(context);
}

} // namespace
} // namespace audio_test
