#include "tools/game_build/game_manifest.h"

#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// One table: its header's column names and the rows below it.
struct Table {
    std::string file;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<int32_t> lines; // the file line of each row
};

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::vector<std::string> SplitSpaces(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Reports "file:line: what" once: the first fault ends the read.
class Reader {
public:
    Reader(const std::string& folder, std::string* error) : m_folder(folder), m_error(error) {}

    bool Failed() const { return m_failed; }

    bool Fail(const Table& table, size_t row, const std::string& what)
    {
        if (!m_failed) {
            *m_error = table.file + ":" + std::to_string(row < table.lines.size() ? table.lines[row] : 1) + ": " + what;
            m_failed = true;
        }
        return false;
    }

    bool Load(const char* name, Table* table)
    {
        table->file = std::string(name);
        std::ifstream in(m_folder + "/" + name);
        if (!in) {
            *m_error = table->file + ": cannot be read";
            m_failed = true;
            return false;
        }
        std::string line;
        int32_t number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            if (table->columns.empty()) {
                table->columns = SplitTabs(line);
                continue;
            }
            std::vector<std::string> fields = SplitTabs(line);
            if (fields.size() > table->columns.size()) {
                table->lines.push_back(number);
                return Fail(*table, table->rows.size(), "more fields than the header has columns");
            }
            fields.resize(table->columns.size());
            table->rows.push_back(std::move(fields));
            table->lines.push_back(number);
        }
        if (table->columns.empty()) {
            *m_error = table->file + ": no header line";
            m_failed = true;
            return false;
        }
        return true;
    }

    // The field of column name in row; a missing column fails the read.
    const std::string& Field(const Table& table, size_t row, const char* name)
    {
        static const std::string kEmpty;
        for (size_t c = 0; c < table.columns.size(); ++c) {
            if (table.columns[c] == name) return table.rows[row][c];
        }
        Fail(table, row, std::string("no column \"") + name + "\"");
        return kEmpty;
    }

    int32_t Int(const Table& table, size_t row, const char* name, int32_t fallback = 0, bool optional = false)
    {
        const std::string& text = Field(table, row, name);
        if (text.empty() && optional) return fallback;
        int32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) {
            Fail(table, row, std::string("column \"") + name + "\" is not a whole number: \"" + text + "\"");
            return fallback;
        }
        return value;
    }

    bool Flag(const Table& table, size_t row, const char* name)
    {
        const std::string& text = Field(table, row, name);
        if (text == "yes") return true;
        if (text != "no") Fail(table, row, std::string("column \"") + name + "\" is neither yes nor no: \"" + text + "\"");
        return false;
    }

    // Index column equal to the row's position: tables list every index once, in order.
    bool Indexed(const Table& table, size_t row)
    {
        const int32_t index = Int(table, row, "index");
        if (!m_failed && index != int32_t(row)) {
            return Fail(table, row, "index " + std::to_string(index) + " where " + std::to_string(row) + " is due");
        }
        return !m_failed;
    }

private:
    std::string m_folder;
    std::string* m_error;
    bool m_failed = false;
};

struct EventKind {
    const char* name;
    int32_t type;
};
constexpr EventKind kEventKinds[] = {
    {"Create", 0},  {"Destroy", 1},  {"Alarm", 2},   {"Step", 3},       {"Collision", 4},
    {"Keyboard", 5}, {"Mouse", 6},   {"Other", 7},   {"Draw", 8},       {"KeyPress", 9},
    {"KeyRelease", 10}, {"Trigger", 11}, {"CleanUp", 12}, {"Gesture", 13}, {"PreCreate", 14},
};

// "Kind_Number", or "Collision_<object>" naming the other object.
bool ParseEvent(const std::string& token, const std::map<std::string, int32_t>& objects, ManifestEvent* event,
                std::string* why)
{
    const size_t underscore = token.find('_');
    if (underscore == std::string::npos) {
        *why = "event \"" + token + "\" has no _<number>";
        return false;
    }
    const std::string kind = token.substr(0, underscore);
    const std::string rest = token.substr(underscore + 1);
    for (const EventKind& k : kEventKinds) {
        if (kind != k.name) continue;
        event->token = token;
        event->type = k.type;
        if (k.type == 4) {
            const auto found = objects.find(rest);
            if (found == objects.end()) {
                *why = "collision event names no object: \"" + rest + "\"";
                return false;
            }
            event->subtype = found->second;
            return true;
        }
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), event->subtype);
        if (ec != std::errc() || end != rest.data() + rest.size() || rest.empty()) {
            *why = "event \"" + token + "\" has no number";
            return false;
        }
        return true;
    }
    *why = "unknown event kind \"" + kind + "\"";
    return false;
}

bool ReadObjects(Reader& r, GameManifest* m)
{
    Table t;
    if (!r.Load("objects.tsv", &t)) return false;
    std::map<std::string, int32_t> byName;
    for (size_t i = 0; i < t.rows.size() && r.Indexed(t, i); ++i) {
        const std::string& name = r.Field(t, i, "name");
        if (name.empty() || !byName.emplace(name, int32_t(i)).second) return r.Fail(t, i, "name empty or used twice: \"" + name + "\"");
    }
    std::set<int32_t> depthRows;
    for (size_t i = 0; i < t.rows.size() && !r.Failed(); ++i) {
        ManifestObject o;
        o.index = int32_t(i);
        o.name = r.Field(t, i, "name");
        o.parent = r.Field(t, i, "parent");
        if (!o.parent.empty()) {
            const auto found = byName.find(o.parent);
            if (found == byName.end()) return r.Fail(t, i, "parent \"" + o.parent + "\" is no object");
            o.parentIndex = found->second;
        }
        o.depth = r.Int(t, i, "depth");
        o.depthRow = r.Int(t, i, "depth_row", -1, true);
        if (o.depthRow >= 0 && !depthRows.insert(o.depthRow).second) return r.Fail(t, i, "depth row used twice");
        o.persistent = r.Flag(t, i, "persistent");
        o.visible = r.Flag(t, i, "visible");
        o.solid = r.Flag(t, i, "solid");
        o.sprite = r.Int(t, i, "sprite");
        o.mask = r.Int(t, i, "mask");
        std::set<std::string> seen;
        for (const std::string& token : SplitSpaces(r.Field(t, i, "events"))) {
            ManifestEvent event;
            std::string why;
            if (!ParseEvent(token, byName, &event, &why)) return r.Fail(t, i, why);
            if (!seen.insert(token).second) return r.Fail(t, i, "event \"" + token + "\" listed twice");
            o.events.push_back(event);
        }
        m->objects.push_back(std::move(o));
    }
    // A parent chain that comes back to itself would hang every inherited call.
    for (const ManifestObject& o : m->objects) {
        int32_t at = o.parentIndex;
        for (size_t steps = 0; at >= 0; ++steps) {
            if (steps > m->objects.size()) return r.Fail(t, size_t(o.index), "parent chain of \"" + o.name + "\" loops");
            at = m->objects[size_t(at)].parentIndex;
        }
    }
    for (size_t k = 0; k < depthRows.size(); ++k) {
        if (!depthRows.count(int32_t(k))) return r.Fail(t, 0, "depth table has no row " + std::to_string(k));
    }
    return !r.Failed();
}

bool ReadSprites(Reader& r, GameManifest* m)
{
    Table t;
    if (!r.Load("sprites.tsv", &t)) return false;
    for (size_t i = 0; i < t.rows.size() && r.Indexed(t, i); ++i) {
        ManifestSprite s;
        s.index = int32_t(i);
        s.name = r.Field(t, i, "name");
        s.width = r.Int(t, i, "width");
        s.height = r.Int(t, i, "height");
        s.originX = r.Int(t, i, "origin_x");
        s.originY = r.Int(t, i, "origin_y");
        s.frames = r.Int(t, i, "frames");
        s.bboxLeft = r.Int(t, i, "bbox_left");
        s.bboxTop = r.Int(t, i, "bbox_top");
        s.bboxRight = r.Int(t, i, "bbox_right");
        s.bboxBottom = r.Int(t, i, "bbox_bottom");
        s.style = r.Field(t, i, "style");
        s.firstCharacter = r.Int(t, i, "first_character", 0, true);
        if (r.Failed()) return false;
        // Pages are at most 2048 wide; int16 texture-page fields.
        if (s.width < 1 || s.height < 1 || s.width > 2048 || s.height > 2048 || s.frames < 1 || s.frames > 4096)
            return r.Fail(t, i, "size or frame count out of range");
        if (s.bboxLeft < 0 || s.bboxTop < 0 || s.bboxRight >= s.width || s.bboxBottom >= s.height ||
            s.bboxLeft > s.bboxRight || s.bboxTop > s.bboxBottom)
            return r.Fail(t, i, "bounding box outside the image");
        if (s.style == "glyphs" && s.firstCharacter < 32) return r.Fail(t, i, "a glyph strip needs its first character");
        m->sprites.push_back(std::move(s));
    }
    return !r.Failed();
}

bool ReadSounds(Reader& r, GameManifest* m)
{
    Table t;
    if (!r.Load("sounds.tsv", &t)) return false;
    for (size_t i = 0; i < t.rows.size() && r.Indexed(t, i); ++i) {
        ManifestSound s;
        s.index = int32_t(i);
        s.name = r.Field(t, i, "name");
        const std::string& kind = r.Field(t, i, "kind");
        if (kind != "music" && kind != "effect") return r.Fail(t, i, "kind is neither music nor effect");
        s.music = kind == "music";
        s.looped = r.Flag(t, i, "looped");
        m->sounds.push_back(std::move(s));
    }
    return !r.Failed();
}

bool ReadRooms(Reader& r, GameManifest* m)
{
    Table t;
    if (!r.Load("rooms.tsv", &t)) return false;
    std::map<std::string, int32_t> objects;
    for (const ManifestObject& o : m->objects) objects.emplace(o.name, o.index);
    std::set<std::string> names;
    for (size_t i = 0; i < t.rows.size() && r.Indexed(t, i); ++i) {
        ManifestRoom room;
        room.index = int32_t(i);
        room.name = r.Field(t, i, "name");
        if (room.name.empty() || !names.insert(room.name).second) return r.Fail(t, i, "room name empty or used twice");
        room.width = r.Int(t, i, "width");
        room.height = r.Int(t, i, "height");
        room.speed = r.Int(t, i, "speed");
        room.persistent = r.Flag(t, i, "persistent");
        room.creationCode = r.Flag(t, i, "creation_code");
        // "object x y" triples, one per placed instance.
        const std::vector<std::string> words = SplitSpaces(r.Field(t, i, "instances"));
        if (words.size() % 3 != 0) return r.Fail(t, i, "instances are not \"object x y\" triples");
        for (size_t w = 0; w < words.size(); w += 3) {
            ManifestInstance instance;
            instance.object = words[w];
            const auto found = objects.find(instance.object);
            if (found == objects.end()) return r.Fail(t, i, "placed object \"" + instance.object + "\" is no object");
            instance.objectIndex = found->second;
            const auto [e1, c1] = std::from_chars(words[w + 1].data(), words[w + 1].data() + words[w + 1].size(), instance.x);
            const auto [e2, c2] = std::from_chars(words[w + 2].data(), words[w + 2].data() + words[w + 2].size(), instance.y);
            if (c1 != std::errc() || c2 != std::errc()) return r.Fail(t, i, "placed instance position is not a number");
            room.instances.push_back(instance);
        }
        m->rooms.push_back(std::move(room));
    }
    if (!r.Failed() && m->rooms.empty()) return r.Fail(t, 0, "no room");
    return !r.Failed();
}

bool ReadNames(Reader& r, const char* file, bool indexed, std::vector<std::string>* names)
{
    Table t;
    if (!r.Load(file, &t)) return false;
    std::set<std::string> seen;
    for (size_t i = 0; i < t.rows.size() && (!indexed || r.Indexed(t, i)); ++i) {
        const std::string& name = r.Field(t, i, "name");
        if (name.empty() || !seen.insert(name).second) return r.Fail(t, i, "name empty or used twice: \"" + name + "\"");
        names->push_back(name);
    }
    return !r.Failed();
}

bool ReadGlob(Reader& r, GameManifest* m)
{
    Table t;
    if (!r.Load("glob.tsv", &t)) return false;
    const std::set<std::string> scripts(m->scripts.begin(), m->scripts.end());
    for (size_t i = 0; i < t.rows.size() && !r.Failed(); ++i) {
        ManifestGlob g{r.Field(t, i, "name"), r.Field(t, i, "runs")};
        if (g.name.empty()) return r.Fail(t, i, "no name");
        if (!scripts.count(g.runs)) return r.Fail(t, i, "runs \"" + g.runs + "\", which is no script");
        m->glob.push_back(std::move(g));
    }
    return !r.Failed();
}

bool ReadFonts(Reader& r, GameManifest* m)
{
    Table t;
    if (!r.Load("fonts.tsv", &t)) return false;
    for (size_t i = 0; i < t.rows.size() && r.Indexed(t, i); ++i) {
        ManifestFont f;
        f.index = int32_t(i);
        f.name = r.Field(t, i, "name");
        f.size = r.Int(t, i, "size");
        f.first = r.Int(t, i, "first");
        f.last = r.Int(t, i, "last");
        if (!r.Failed() && (f.size < 4 || f.size > 128 || f.first < 32 || f.last < f.first || f.last > 0xFFFF))
            return r.Fail(t, i, "size or character range out of range");
        m->fonts.push_back(std::move(f));
    }
    return !r.Failed();
}

} // namespace

bool Manifest_Read(const std::string& folder, GameManifest* manifest, std::string* error)
{
    *manifest = GameManifest{};
    Reader r(folder, error);
    if (!ReadObjects(r, manifest) || !ReadSprites(r, manifest) || !ReadSounds(r, manifest) ||
        !ReadRooms(r, manifest) || !ReadNames(r, "scripts.tsv", true, &manifest->scripts) ||
        !ReadGlob(r, manifest) || !ReadFonts(r, manifest) ||
        !ReadNames(r, "variables.tsv", false, &manifest->variables) ||
        !ReadNames(r, "builtins.tsv", false, &manifest->builtins))
        return false;
    // Every object's default sprite and mask, every code name once.
    for (const ManifestObject& o : manifest->objects) {
        for (int32_t sprite : {o.sprite, o.mask}) {
            if (sprite < -1 || sprite >= int32_t(manifest->sprites.size())) {
                *error = "objects.tsv: object \"" + o.name + "\" names sprite " + std::to_string(sprite) + ", which does not exist";
                return false;
            }
        }
    }
    std::set<std::string> rows;
    for (const std::string& row : Manifest_CodeRows(*manifest)) {
        if (!rows.insert(row).second) {
            *error = "code entry \"" + row + "\" is made twice";
            return false;
        }
    }
    return true;
}

std::string Manifest_ScriptRow(const std::string& script) { return "dkl_Script_" + script; }
std::string Manifest_BinderRow(const std::string& script) { return "dkl_GlobalScript_" + script; }
std::string Manifest_RoomRow(const ManifestRoom& room) { return "dkl_Room_" + room.name + "_Create"; }
std::string Manifest_EventRow(const ManifestObject& object, const ManifestEvent& event)
{
    return "dkl_Object_" + object.name + "_" + event.token;
}

std::vector<std::string> Manifest_CodeRows(const GameManifest& m)
{
    std::vector<std::string> rows;
    for (const ManifestGlob& g : m.glob) rows.push_back(g.name);
    for (const std::string& script : m.scripts) {
        rows.push_back(Manifest_BinderRow(script));
        rows.push_back(Manifest_ScriptRow(script));
    }
    for (const ManifestRoom& room : m.rooms) {
        if (room.creationCode) rows.push_back(Manifest_RoomRow(room));
    }
    for (const ManifestObject& o : m.objects) {
        for (const ManifestEvent& e : o.events) rows.push_back(Manifest_EventRow(o, e));
    }
    return rows;
}
