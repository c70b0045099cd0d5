#include "engine/audio/audio_debug.h"

#include "engine/audio/al_context.h"
#include "engine/audio/audio_voice.h"

namespace {

constexpr float kLeft = 10.0f;
constexpr float kTop = 100.0f;
constexpr uint32_t kOutline = 0x0FF00000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBarText = 0xFFFF0000;
constexpr float kBarWidth = 100.0f;
constexpr float kBarStride = 105.0f;
constexpr float kBarLabel = 40.0f;

uint32_t StateColour(int32_t state)
{
    switch (state) {
    case AL_PLAYING: return 0xFFFFFFFF;
    case AL_PAUSED: return 0xFF00FFFF;
    default: return 0xFF0000FF;
    }
}

// A voice is active on the source when the voice table has one at id - 1.
bool HasVoice(const ALsource& source)
{
    const int64_t index = int64_t(source.id) - 1;
    return index >= 0 && index < int64_t(g_AudioVoices.size()) && g_AudioVoices[size_t(index)] &&
           g_AudioVoices[size_t(index)]->active;
}

float Width(const AudioDebugCanvas& canvas, const char* text)
{
    int32_t count = 0;
    while (text[count]) ++count;
    return canvas.textWidth(text, count);
}

void DrawBars(const AudioDebugCanvas& canvas, const ALsource& source, float x, float y, uint32_t colour)
{
    const float height = canvas.lineHeight;
    for (const ALbuffer* buffer = source.queueHead; buffer; buffer = buffer->queueNext) {
        canvas.fillRect(x, y, kBarWidth, height, colour);
        canvas.printOutlined(x + kBarLabel, y, 0, kBarText, "%d", buffer->id);
        if (buffer == source.current) {
            const float into = buffer->frames > 0 ? float(int64_t(source.playPosition) * 100 / buffer->frames) : 0.0f;
            canvas.fillRect(x + into, y, 1.0f, height, kBarText);
        }
        x += kBarStride;
    }
}

} // namespace

void AudioDebug_Draw(const AudioDebugCanvas& canvas)
{
    const float w3 = Width(canvas, "MMM");
    const float w5 = Width(canvas, "MMMMM");
    const float w8 = Width(canvas, "MMMMMMMM");
    AL_CurrentContext current;
    if (!current.context) return;
    const float line = canvas.lineHeight;
    canvas.printOutlined(kLeft, kTop, kOutline, kWhite, "Audio Debug!");
    canvas.printOutlined(kLeft, kTop + line, kOutline, kWhite, "Active Sources");
    float y = kTop + 2.0f * line;
    for (const ALsource* source = current.context->sourceHead; source; source = source->next) {
        if (source->state == AL_INITIAL) continue;
        const uint32_t colour = StateColour(source->state);
        const ALbuffer* shown = HasVoice(*source) ? source->current : nullptr;
        const float x1 = kLeft + w3;
        const float x2 = x1 + w3;
        const float x3 = x2 + w3;
        const float x4 = x3 + w3;
        const float x5 = x4 + w5;
        const float x6 = x5 + 2.0f * w8;
        canvas.printOutlined(kLeft, y, kOutline, colour, "%d", source->id);
        canvas.printOutlined(x1, y, kOutline, colour, "%d", shown ? shown->id : -1);
        canvas.printOutlined(x2, y, kOutline, colour, "%d", source->buffersProcessed);
        canvas.printOutlined(x3, y, kOutline, colour, "%d", source->buffersQueued);
        canvas.printOutlined(x4, y, kOutline, colour, "%d",
                             int32_t(AL_FloatToInt(double(source->appliedGain) * 65536.0, INT32_MIN, INT32_MAX)));
        canvas.printOutlined(x5, y, kOutline, colour, "%-10s", shown ? AL_BufferLabel(*shown) : "none");
        canvas.printOutlined(x6, y, kOutline, colour, "%08x", source->playPosition);
        DrawBars(canvas, *source, x6 + w8, y, colour);
        y += line;
    }
}

int32_t g_DebugOverlayMode = 2;

void Audio_SetDebug(bool on)
{
    g_DebugOverlayMode = on ? DEBUG_OVERLAY_AUDIO : 0;
}
