// A read-only INI reader for the engine's own "options.ini", parsed whole
// into sections of name and value pairs by the engine's INI text rules
// (byte-order mark skipped, "#" and ";" comments, keys before the first
// section ignored, a key with nothing after its "=" dropped, quoted values).
// Names compare case-sensitively; among duplicates the last in the text
// wins. It owns copies of every text. The full script-side INI module can
// replace it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IniReader {
public:
    IniReader() = default;
    explicit IniReader(std::string_view text) { Parse(text); }

    // Reads and parses the file at path; a missing or unreadable file gives
    // an empty reader and false.
    bool Load(const char* path);
    // Replaces the contents with the parse of text.
    void Parse(std::string_view text);

    // The key's value, or null when the section or the key is missing.
    const std::string* FindKey(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    // The value, or fallback when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // The value read as decimal text, or fallback when the key is missing.
    int32_t ReadInt(std::string_view section, std::string_view key, int32_t fallback) const;

private:
    struct Key {
        std::string name;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Key> keys;
    };
    const Section* FindSection(std::string_view name) const;

    std::vector<Section> m_sections;
};

// Decimal text as the option readers take it: leading white space, an
// optional sign, digits; 0 when there are none. Saturates at the int32 range.
int32_t Ini_ParseDecimal(const char* text);
