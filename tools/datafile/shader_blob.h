// Shader reflection blobs for the data-file writer's SHDR chunk: the header
// of 13 words (counts, code size, table offsets), the constant-buffer,
// uniform, sampler and input tables, the names they point at, then the
// code, here GLSL 330 whose blocks, samplers and inputs carry the names the
// tables give. Offsets are from the blob's start. Header-only; pure.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

struct DataFileShaderBlob {
    struct Buffer {
        const char* name;
        uint32_t slot, size;
    };
    struct Uniform {
        const char* name;
        uint32_t buffer, offset, size, cls, columns, rows, elements;
    };
    struct Sampler {
        const char* name;
        uint32_t reg;
    };
    struct Input {
        const char* semantic;
        uint32_t index;
    };
    std::vector<Buffer> buffers;
    std::vector<Uniform> uniforms;
    std::vector<Sampler> samplers;
    std::vector<Input> inputs;
    std::string code;
};

// Header, the four tables (the fourth, unread table stays empty), the names,
// then the code.
inline std::vector<uint8_t> DataFile_ShaderBlob(const DataFileShaderBlob& spec)
{
    std::vector<uint32_t> words(13, 0);
    std::vector<uint8_t> names;
    std::vector<std::pair<size_t, const char*>> nameFixups; // word index, text
    auto table = [&](size_t headerWord, size_t count, size_t entryWords) {
        words[headerWord] = count ? uint32_t(words.size() * 4) : 0;
        const size_t at = words.size();
        words.resize(words.size() + count * entryWords, 0);
        return at;
    };
    words[1] = uint32_t(spec.buffers.size());
    words[2] = uint32_t(spec.uniforms.size());
    words[3] = uint32_t(spec.samplers.size());
    words[5] = uint32_t(spec.inputs.size());
    words[6] = uint32_t(spec.code.size());
    size_t at = table(7, spec.buffers.size(), 5);
    for (const auto& b : spec.buffers) {
        nameFixups.push_back({at, b.name});
        words[at + 1] = b.slot;
        words[at + 4] = b.size;
        at += 5;
    }
    at = table(8, spec.uniforms.size(), 8);
    for (const auto& u : spec.uniforms) {
        nameFixups.push_back({at, u.name});
        const uint32_t fields[7] = {u.buffer, u.offset, u.size, u.cls, u.columns, u.rows, u.elements};
        for (int i = 0; i < 7; ++i) words[at + 1 + size_t(i)] = fields[i];
        at += 8;
    }
    at = table(9, spec.samplers.size(), 3);
    for (const auto& s : spec.samplers) {
        nameFixups.push_back({at, s.name});
        words[at + 1] = s.reg;
        at += 3;
    }
    at = table(11, spec.inputs.size(), 5);
    for (const auto& i : spec.inputs) {
        nameFixups.push_back({at, i.semantic});
        words[at + 1] = i.index;
        at += 5;
    }
    const size_t namesStart = words.size() * 4;
    for (const auto& [word, text] : nameFixups) {
        words[word] = uint32_t(namesStart + names.size());
        names.insert(names.end(), text, text + std::strlen(text) + 1);
    }
    std::vector<uint8_t> blob(namesStart);
    std::memcpy(blob.data(), words.data(), namesStart);
    blob.insert(blob.end(), names.begin(), names.end());
    words[12] = uint32_t(blob.size());
    std::memcpy(blob.data() + 48, &words[12], 4);
    blob.insert(blob.end(), spec.code.begin(), spec.code.end());
    return blob;
}
