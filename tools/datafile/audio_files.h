// Audio data for the data-file writer: RIFF/WAVE images of PCM samples (the
// entries of AUDO chunks for plain sounds) and the audio-group files
// "audiogroup%d.dat" (a container header, then one AUDO chunk whose entry
// offsets are offsets in that file). Header-only.
//
//   std::vector<uint8_t> wave = DataFile_WaveImage(1, 48000, 16, samples);
//   std::vector<uint8_t> group = DataFile_AudioGroupFile({wave, oggBytes});
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace datafile_audio {

inline void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + 4);
}

inline void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + 2);
}

inline void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace datafile_audio

// A PCM RIFF/WAVE image: "fmt " then "data" holding bytes as they are.
inline std::vector<uint8_t> DataFile_WaveImage(uint16_t channels, uint32_t rate, uint16_t bits,
                                               const std::vector<uint8_t>& bytes)
{
    using namespace datafile_audio;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutU32(out, uint32_t(4 + 8 + 16 + 8 + bytes.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, channels);
    PutU32(out, rate);
    PutU32(out, rate * channels * (bits / 8));
    PutU16(out, uint16_t(channels * (bits / 8)));
    PutU16(out, bits);
    PutTag(out, "data");
    PutU32(out, uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// 16-bit samples as a mono or stereo WAVE image.
inline std::vector<uint8_t> DataFile_WaveImage16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return DataFile_WaveImage(channels, rate, 16, bytes);
}

// An audio-group file: "FORM", its size, then the AUDO chunk of entries.
inline std::vector<uint8_t> DataFile_AudioGroupFile(const std::vector<std::vector<uint8_t>>& entries)
{
    using namespace datafile_audio;
    std::vector<uint8_t> body;
    PutU32(body, uint32_t(entries.size()));
    const size_t tableAt = body.size();
    body.resize(body.size() + 4 * entries.size());
    std::vector<uint32_t> offsets;
    for (const std::vector<uint8_t>& entry : entries) {
        while (body.size() % 4) body.push_back(0);
        offsets.push_back(uint32_t(16 + body.size()));
        PutU32(body, uint32_t(entry.size()));
        body.insert(body.end(), entry.begin(), entry.end());
    }
    while (body.size() % 4) body.push_back(0);
    std::memcpy(body.data() + tableAt, offsets.data(), 4 * offsets.size());
    std::vector<uint8_t> file;
    PutTag(file, "FORM");
    PutU32(file, uint32_t(8 + body.size()));
    PutTag(file, "AUDO");
    PutU32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}
