// IniFile: an INI text parsed whole into named sections of name and value
// pairs (byte-order mark skipped, "#" and ";" comments, keys before the first
// section ignored, a key with nothing after its "=" dropped, quoted values),
// changed in memory and written back whole. Sections and keys are kept newest
// first and found from the front, so the last duplicate in the text wins and
// a file written back comes out reversed. A named file loads from the save
// area first, else the game folder, and is saved when its text is built after
// a change. It owns copies of every text. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <optional>
#include <string>
#include <string_view>

struct IniKey {
    std::string name;
    std::string value;
};

struct IniSection {
    std::string name;
    std::forward_list<IniKey> keys; // newest first
};

class IniFile {
public:
    // An empty file with no name.
    IniFile() = default;
    // Keeps the name; loads and parses the file when it is found anywhere,
    // else stays empty. (The load flag of other readers makes no difference.)
    explicit IniFile(const char* fileName);
    IniFile(IniFile&&) = default;
    IniFile& operator=(IniFile&&) = default;

    // Replaces the contents with the parse of text (null counts as empty).
    void OpenFromString(const char* text);

    const IniSection* FindSection(std::string_view name) const;
    // Null when either name is null or missing.
    const IniKey* FindKey(const char* section, const char* key) const;
    // The key's value, or fallback.
    const char* ReadString(const char* section, const char* key, const char* fallback) const;
    // The value as decimal text (saturating at the int32 range), or fallback.
    int32_t ReadInt(const char* section, const char* key, int32_t fallback) const;

    // Stores a copy of value (null: "") under the key, creating the section
    // and the key at the front when missing; false for a null section or key.
    // The section "SYSTEM_COMMAND" stores nothing: its key "INI_FILE_FLUSH"
    // with the value "NOW" writes the file at once.
    bool WriteString(const char* section, const char* key, const char* value);
    // True when there was something to remove.
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    // The whole text: per section "[name]" CR LF, per key name="value" CR LF.
    // A changed file with a name is written first (the flag then cleared; a
    // failed write leaves it set and writes a console line).
    std::string GetText();
    size_t GetTextLength() const;

    bool IsChanged() const { return m_changed; }
    // Null for a file made from a text.
    const char* FileName() const { return m_fileName ? m_fileName->c_str() : nullptr; }

private:
    void Parse(std::string_view text);
    std::string BuildText() const;

    std::optional<std::string> m_fileName;
    std::forward_list<IniSection> m_sections; // newest first
    bool m_changed = false;
};

// Decimal text as the option readers take it: leading white space, an
// optional sign, digits; 0 when there are none. Saturates at the int32 range.
int32_t Ini_ParseDecimal(const char* text);
