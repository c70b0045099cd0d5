#include "engine/files/ini_file.h"

#include <cstdio>
#include <limits>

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

} // namespace

bool IniReader::Load(const char* path)
{
    m_sections.clear();
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return false;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) return false;
    Parse(text);
    return true;
}

void IniReader::Parse(std::string_view text)
{
    m_sections.clear();
    Parser parser(text);
    parser.SkipBom();
    parser.SkipSpace();
    Section section;
    if (!parser.ReadSection(&section.name)) return;
    m_sections.push_back(std::move(section));

    std::string name, value;
    while (!parser.AtEnd()) {
        switch (parser.ReadKey(&name, &value)) {
        case Parser::KeyResult::Key:
            m_sections.back().keys.push_back({name, value});
            break;
        case Parser::KeyResult::Dropped:
            break;
        case Parser::KeyResult::None:
            if (!parser.AtSection()) return;
            Section next;
            if (!parser.ReadSection(&next.name)) return;
            m_sections.push_back(std::move(next));
            break;
        }
    }
}

const IniReader::Section* IniReader::FindSection(std::string_view name) const
{
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

bool IniReader::HasSection(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

const std::string* IniReader::FindKey(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    if (!found) return nullptr;
    for (auto it = found->keys.rbegin(); it != found->keys.rend(); ++it) {
        if (it->name == key) return &it->value;
    }
    return nullptr;
}

std::string IniReader::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const std::string* value = FindKey(section, key);
    return value ? *value : std::string(fallback);
}

int32_t IniReader::ReadInt(std::string_view section, std::string_view key, int32_t fallback) const
{
    const std::string* value = FindKey(section, key);
    return value ? Ini_ParseDecimal(value->c_str()) : fallback;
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
