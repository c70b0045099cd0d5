// Test support: a data image holding an SCPT chunk, loaded into the script
// table and emptied again when the image goes away.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/core/script.h"

class ScriptImage {
public:
    // Script i gets code index i unless codeIndices says otherwise; a null
    // name leaves slot i empty.
    explicit ScriptImage(std::initializer_list<const char*> names, std::vector<int32_t> codeIndices = {})
    {
        const uint32_t count = uint32_t(names.size());
        // Layout: chunk {count, offsets}, then records {name offset, code index}, then names.
        Put(count);
        const size_t offsetsAt = bytes.size();
        for (uint32_t i = 0; i < count; ++i) Put(0);
        std::vector<size_t> recordAt;
        uint32_t i = 0;
        for (size_t n = 0; n < names.size(); ++n) {
            recordAt.push_back(bytes.size());
            Put(0);
            Put(uint32_t(i < codeIndices.size() ? codeIndices[i] : int32_t(i)));
            ++i;
        }
        i = 0;
        for (const char* name : names) {
            if (name) {
                Patch(offsetsAt + 4 * i, uint32_t(recordAt[i]));
                Patch(recordAt[i], uint32_t(bytes.size()));
                bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
            }
            ++i;
        }
        chunkSize = uint32_t(4 + 4 * count);
    }
    ~ScriptImage()
    {
        const uint8_t empty[4] = {};
        Script_Load(empty, sizeof empty, empty);
    }
    ScriptImage(const ScriptImage&) = delete;
    ScriptImage& operator=(const ScriptImage&) = delete;

    bool Load() { return Script_Load(bytes.data(), chunkSize, bytes.data()); }

private:
    void Put(uint32_t value)
    {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    void Patch(size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

    std::vector<uint8_t> bytes;
    uint32_t chunkSize = 0;
};
