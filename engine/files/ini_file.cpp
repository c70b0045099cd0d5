#include "engine/files/ini_file.h"

#include <cstring>
#include <limits>

#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/files/save_area.h"

namespace {

bool IsSkipped(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';';
}

// Walks the text once; positions never pass its end.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    enum class KeyResult { Key, Dropped, None };

    void SkipBom()
    {
        if (m_text.size() > 2 && m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
    }

    // White space and comments; a comment runs to the end of its line.
    void SkipSpace()
    {
        while (m_pos < m_text.size() && IsSkipped(m_text[m_pos])) {
            const char c = m_text[m_pos];
            if (c == '#' || c == ';') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
                continue;
            }
            if (c == '\n') ++m_line;
            ++m_pos;
        }
    }

    // Moves to the next "[" and reads the section name up to "]". False when
    // there is no "[" or no "]" after it: the rest of the text is ignored.
    bool ReadSection(std::string* name)
    {
        const size_t open = m_text.find('[', m_pos);
        if (open == std::string_view::npos) return Finish();
        const size_t close = m_text.find(']', open + 1);
        if (close == std::string_view::npos) return Finish();
        for (size_t i = m_pos; i < open; ++i) {
            if (m_text[i] == '\n') ++m_line;
        }
        *name = std::string(m_text.substr(open + 1, close - open - 1));
        for (size_t i = open; i < close; ++i) {
            if (m_text[i] == '\n') ++m_line;
        }
        m_pos = close + 1;
        return true;
    }

    KeyResult ReadKey(std::string* name, std::string* value)
    {
        SkipSpace();
        if (AtEnd() || m_text[m_pos] == '[') return KeyResult::None;
        const size_t equals = m_text.find('=', m_pos);
        if (equals == std::string_view::npos) {
            Finish();
            return KeyResult::None;
        }
        size_t nameEnd = equals;
        while (nameEnd > m_pos && IsSkipped(m_text[nameEnd - 1])) --nameEnd;
        for (size_t i = m_pos; i < equals; ++i) {
            if (m_text[i] == '\n') ++m_line;
        }
        *name = std::string(m_text.substr(m_pos, nameEnd - m_pos));

        m_pos = equals + 1;
        const int32_t line = m_line;
        SkipSpace();
        // Nothing but blanks or a comment after the "=": no key.
        if (m_line != line) return KeyResult::Dropped;
        if (AtEnd()) {
            value->clear();
            return KeyResult::Key;
        }

        const char mark = m_text[m_pos];
        if (mark == '"' || mark == '\'') {
            const size_t start = ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != mark && m_text[m_pos] != '\r' &&
                   m_text[m_pos] != '\n') {
                ++m_pos;
            }
            *value = std::string(m_text.substr(start, m_pos - start));
            if (m_pos < m_text.size() && m_text[m_pos] == mark) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
            }
            return KeyResult::Key;
        }
        const size_t start = m_pos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\r' || c == '\n' || c == '#' || c == ';') break;
            ++m_pos;
        }
        size_t end = m_pos;
        while (end > start && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t')) --end;
        *value = std::string(m_text.substr(start, end - start));
        return KeyResult::Key;
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    bool AtSection() const { return !AtEnd() && m_text[m_pos] == '['; }

private:
    bool Finish()
    {
        m_pos = m_text.size();
        return false;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    int32_t m_line = 0;
};

constexpr const char* kSystemSection = "SYSTEM_COMMAND";

bool Same(std::string_view a, const char* b)
{
    return a == std::string_view(b);
}

} // namespace

IniFile::IniFile(const char* fileName)
{
    if (!fileName) return;
    m_fileName = fileName;
    size_t length = 0;
    void* text = LoadSave_SaveFileExists(fileName) ? LoadSave_ReadSaveFile(fileName, &length)
                                                   : LoadSave_ReadFile(fileName, &length);
    if (!text) return;
    Parse(std::string_view(static_cast<const char*>(text), length));
    MemoryManager::Free(text);
}

void IniFile::OpenFromString(const char* text)
{
    Parse(text ? std::string_view(text) : std::string_view());
}

void IniFile::Parse(std::string_view text)
{
    m_sections.clear();
    Parser parser(text);
    parser.SkipBom();
    parser.SkipSpace();
    IniSection section;
    if (!parser.ReadSection(&section.name)) return;
    m_sections.push_front(std::move(section));

    std::string name, value;
    while (!parser.AtEnd()) {
        switch (parser.ReadKey(&name, &value)) {
        case Parser::KeyResult::Key:
            m_sections.front().keys.push_front({name, value});
            break;
        case Parser::KeyResult::Dropped:
            break;
        case Parser::KeyResult::None:
            if (!parser.AtSection()) return;
            IniSection next;
            if (!parser.ReadSection(&next.name)) return;
            m_sections.push_front(std::move(next));
            break;
        }
    }
}

const IniSection* IniFile::FindSection(std::string_view name) const
{
    for (const IniSection& section : m_sections) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

const IniKey* IniFile::FindKey(const char* section, const char* key) const
{
    if (!section || !key) return nullptr;
    const IniSection* found = FindSection(section);
    if (!found) return nullptr;
    for (const IniKey& entry : found->keys) {
        if (Same(entry.name, key)) return &entry;
    }
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* fallback) const
{
    const IniKey* found = FindKey(section, key);
    return found ? found->value.c_str() : fallback;
}

int32_t IniFile::ReadInt(const char* section, const char* key, int32_t fallback) const
{
    const IniKey* found = FindKey(section, key);
    return found ? Ini_ParseDecimal(found->value.c_str()) : fallback;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value)
{
    if (!section || !key) return false;
    m_changed = true;
    if (Same(section, kSystemSection)) {
        if (Same(key, "INI_FILE_FLUSH") && value && Same(value, "NOW")) GetText();
        return true;
    }
    IniSection* target = const_cast<IniSection*>(FindSection(section));
    if (!target) {
        m_sections.push_front(IniSection{section, {}});
        target = &m_sections.front();
    }
    IniKey* entry = const_cast<IniKey*>(FindKey(section, key));
    if (!entry) {
        target->keys.push_front(IniKey{key, {}});
        entry = &target->keys.front();
    }
    entry->value = value ? value : "";
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    IniSection* found = section && key ? const_cast<IniSection*>(FindSection(section)) : nullptr;
    if (!found) return false;
    for (auto before = found->keys.before_begin(), it = found->keys.begin(); it != found->keys.end();
         before = it++) {
        if (Same(it->name, key)) {
            found->keys.erase_after(before);
            m_changed = true;
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section)
{
    if (!section) return false;
    m_changed = true;
    for (auto before = m_sections.before_begin(), it = m_sections.begin(); it != m_sections.end();
         before = it++) {
        if (Same(it->name, section)) {
            m_sections.erase_after(before);
            return true;
        }
    }
    return false;
}

std::string IniFile::BuildText() const
{
    std::string text;
    text.reserve(GetTextLength());
    for (const IniSection& section : m_sections) {
        text += '[';
        text += section.name;
        text += "]\r\n";
        for (const IniKey& key : section.keys) {
            text += key.name;
            text += "=\"";
            text += key.value;
            text += "\"\r\n";
        }
    }
    return text;
}

std::string IniFile::GetText()
{
    std::string text = BuildText();
    if (m_changed && m_fileName) {
        if (LoadSave_WriteFile(m_fileName->c_str(), text.data(), text.size())) {
            m_changed = false;
        } else {
            g_OutputConsole.Output("Unable to write INI file %s\n", m_fileName->c_str());
        }
    }
    return text;
}

size_t IniFile::GetTextLength() const
{
    size_t length = 0;
    for (const IniSection& section : m_sections) {
        length += section.name.size() + 4;
        for (const IniKey& key : section.keys) length += key.name.size() + key.value.size() + 5;
    }
    return length;
}

int32_t Ini_ParseDecimal(const char* text)
{
    if (!text) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(value > kLimit - 1 ? kLimit - 1 : value);
}
