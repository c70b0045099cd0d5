#include "tools/game_build/game_builder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/core/compiled_code.h"
#include "tools/datafile/audio_files.h"
#include "tools/datafile/datafile_writer.h"
#include "tools/datafile/resource_chunks.h"
#include "tools/datafile/texture_chunks.h"
#include "tools/game_build/placeholder_sound.h"

namespace {

constexpr uint64_t kOptionShowCursor = 0x10;
constexpr uint64_t kOptionAudio = 0x4;
constexpr int32_t kPadding = 2; // texels between packed images: glyphs sample one beyond their edge
constexpr int32_t kFirstInstanceId = 100001;

// A font's glyphs drawn in one row-wrapped atlas image.
struct FontAtlas {
    ArtImage image;
    std::vector<DataFileGlyph> glyphs;
    int32_t ascender = 0;
};

FontAtlas RasteriseFont(const ManifestFont& font, GlyphRasteriser& glyphs)
{
    FontAtlas atlas;
    const int32_t lineHeight = font.size + font.size / 3 + 2;
    atlas.ascender = glyphs.Ascender(font.size);
    constexpr int32_t kAtlasWidth = 256;
    std::vector<std::pair<ArtGlyph, uint16_t>> rendered;
    for (int32_t c = font.first; c <= font.last; ++c) rendered.emplace_back(glyphs.Render(uint32_t(c), font.size), uint16_t(c));
    int32_t x = 0, y = 0;
    std::vector<std::pair<int32_t, int32_t>> at;
    for (const auto& [glyph, c] : rendered) {
        const int32_t w = std::max({1, glyph.advance, std::max(0, glyph.left) + glyph.image.width});
        if (x + w + kPadding > kAtlasWidth) {
            x = 0;
            y += lineHeight + kPadding;
        }
        at.emplace_back(x, y);
        x += w + kPadding;
    }
    atlas.image = ArtImage(kAtlasWidth, y + lineHeight);
    for (size_t i = 0; i < rendered.size(); ++i) {
        const ArtGlyph& glyph = rendered[i].first;
        const int32_t w = std::max({1, glyph.advance, std::max(0, glyph.left) + glyph.image.width});
        atlas.image.Blit(glyph.image, at[i].first + std::max(0, glyph.left), at[i].second + atlas.ascender - glyph.top);
        DataFileGlyph g;
        g.character = rendered[i].second;
        g.x = int16_t(at[i].first);
        g.y = int16_t(at[i].second);
        g.width = int16_t(w);
        g.height = int16_t(lineHeight);
        g.shift = int16_t(glyph.advance);
        g.offset = 0;
        atlas.glyphs.push_back(g);
    }
    return atlas;
}

DataFileObject ObjectRecord(const ManifestObject& o, const std::vector<int32_t>& eventRows)
{
    DataFileObject record;
    record.name = o.name;
    record.sprite = o.sprite;
    record.visible = o.visible;
    record.solid = o.solid;
    record.depth = o.depth;
    record.persistent = o.persistent;
    record.parent = o.parentIndex;
    record.mask = o.mask;
    for (size_t e = 0; e < o.events.size(); ++e) {
        record.events.push_back({o.events[e].type, o.events[e].subtype, eventRows[e]});
    }
    return record;
}

// An identifier for a name that may hold other characters ("@@x@@").
std::string Identifier(const std::string& name)
{
    std::string id;
    for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return id;
}

} // namespace

bool GameBuild_DataFile(const GameManifest& m, const GameBuildOptions& options, std::vector<uint8_t>* file,
                        GameBuildReport* report, std::string* error)
{
    GlyphRasteriser glyphs;
    if (!glyphs.Open(options.fontFile, error)) return false;

    // Every image: sprite frames in sprite order, then the font atlases.
    std::vector<ArtImage> images;
    std::vector<size_t> firstFrame;
    for (const ManifestSprite& s : m.sprites) {
        firstFrame.push_back(images.size());
        for (int32_t f = 0; f < s.frames; ++f) images.push_back(Art_SpriteFrame(s, f, glyphs));
    }
    std::vector<FontAtlas> atlases;
    for (const ManifestFont& font : m.fonts) {
        atlases.push_back(RasteriseFont(font, glyphs));
        images.push_back(atlases.back().image);
    }
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (const ArtImage& image : images) sizes.emplace_back(image.width, image.height);
    PackResult pack;
    if (!Art_PackShelves(sizes, options.pageSize, kPadding, &pack)) {
        *error = "an image is larger than a texture page";
        return false;
    }

    DataFileTextures textures;
    std::vector<ArtImage> pages;
    for (int32_t height : pack.pageHeights) pages.emplace_back(options.pageSize, std::max(1, height));
    for (size_t i = 0; i < images.size(); ++i) {
        const PackPlacement& p = pack.placements[i];
        pages[size_t(p.page)].Blit(images[i], p.x, p.y);
        const auto w = int16_t(images[i].width), h = int16_t(images[i].height);
        textures.entries.push_back({int16_t(p.x), int16_t(p.y), w, h, 0, 0, w, h, w, h, int16_t(p.page)});
    }
    for (const ArtImage& page : pages) textures.pages.push_back({.flags = 0, .mipCount = 0, .blob = Art_EncodePng(page)});
    DataFileTextureGroup group;
    group.name = "Default";
    for (int32_t p = 0; p < pack.pageCount; ++p) group.pages.push_back(p);
    for (const ManifestSprite& s : m.sprites) group.sprites.push_back(s.index);
    for (const ManifestFont& f : m.fonts) group.fonts.push_back(f.index);
    textures.groups.push_back(group);

    DataFileResources resources;
    for (const ManifestSprite& s : m.sprites) {
        DataFileSprite record;
        record.name = s.name;
        record.width = s.width;
        record.height = s.height;
        record.bboxLeft = s.bboxLeft;
        record.bboxRight = s.bboxRight;
        record.bboxTop = s.bboxTop;
        record.bboxBottom = s.bboxBottom;
        record.bboxMode = 2;      // manual: the manifest's box
        record.collisionKind = 0; // box
        record.originX = s.originX;
        record.originY = s.originY;
        for (int32_t f = 0; f < s.frames; ++f) record.frames.push_back(int32_t(firstFrame[size_t(s.index)] + size_t(f)));
        resources.sprites.push_back(std::move(record));
    }
    for (size_t i = 0; i < m.fonts.size(); ++i) {
        const ManifestFont& f = m.fonts[i];
        DataFileFont record;
        record.name = f.name;
        record.fontName = "DejaVu Sans Mono";
        record.size = float(f.size);
        record.first = uint16_t(f.first);
        record.last = uint32_t(f.last);
        record.antialiasByte = 2;
        record.entry = int32_t(images.size() - m.fonts.size() + i);
        record.glyphs = atlases[i].glyphs;
        resources.fonts.push_back(std::move(record));
    }

    // Code rows, each name once; the parts find their rows by name.
    const std::vector<std::string> rows = Manifest_CodeRows(m);
    std::map<std::string, int32_t> rowOf;
    for (size_t r = 0; r < rows.size(); ++r) rowOf.emplace(rows[r], int32_t(r));

    std::vector<DataFileObject> objects;
    for (const ManifestObject& o : m.objects) {
        std::vector<int32_t> eventRows;
        for (const ManifestEvent& e : o.events) eventRows.push_back(rowOf.at(Manifest_EventRow(o, e)));
        objects.push_back(ObjectRecord(o, eventRows));
    }
    std::vector<DataFileRoom> rooms;
    int32_t nextId = kFirstInstanceId;
    for (const ManifestRoom& room : m.rooms) {
        DataFileRoom record;
        record.name = room.name;
        record.width = room.width;
        record.height = room.height;
        record.speed = room.speed;
        record.persistent = room.persistent;
        record.creationCode = room.creationCode ? rowOf.at(Manifest_RoomRow(room)) : -1;
        for (const ManifestInstance& instance : room.instances) {
            record.instances.push_back({.x = instance.x, .y = instance.y, .object = instance.objectIndex, .id = nextId++});
        }
        rooms.push_back(std::move(record));
    }
    std::vector<DataFileScript> scripts;
    for (const std::string& script : m.scripts) scripts.push_back({.name = script, .codeIndex = rowOf.at(Manifest_ScriptRow(script))});
    // Start-up: every script's binder first, so the init entries find them bound.
    std::vector<int32_t> glob;
    for (const std::string& script : m.scripts) glob.push_back(rowOf.at(Manifest_BinderRow(script)));
    for (const ManifestGlob& g : m.glob) glob.push_back(rowOf.at(g.name));

    std::vector<DataFileSound> sounds;
    std::vector<std::vector<uint8_t>> audio;
    for (const ManifestSound& s : m.sounds) {
        if (!s.music) {
            sounds.push_back({.name = s.name, .kind = 101, .fileName = s.name + ".wav", .audioIndex = int32_t(audio.size())});
            audio.push_back(DataFile_WaveImage16(1, kPlaceholderRate, Sound_Placeholder(s)));
            continue;
        }
        const std::string path = options.musicFolder + "/" + s.name + ".ogg";
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) ogg.clear();
        if (ogg.empty()) {
            *error = "cannot read the music file " + path;
            return false;
        }
        sounds.push_back({.name = s.name, .kind = 103, .fileName = s.name + ".ogg", .audioIndex = int32_t(audio.size())});
        audio.push_back(std::move(ogg));
    }

    DataFileVariables variables;
    variables.globalCount = uint32_t(m.variables.size());
    variables.instanceCount = uint32_t(m.variables.size());
    DataFileFunctions functions;
    functions.names = m.builtins;

    DataFileHeader header;
    header.gameName = "game";
    header.displayName = "game";
    header.windowWidth = m.rooms.front().width;
    header.windowHeight = m.rooms.front().height;
    for (const ManifestRoom& room : m.rooms) header.roomOrder.push_back(room.index);

    DataFileWriter writer;
    writer.Gen8(header)
        .Optn({.flags = kOptionShowCursor | kOptionAudio})
        .Sond(sounds)
        .Agrp({"audiogroup_default"})
        .Audo(audio)
        .Objt(objects)
        .Room(rooms)
        .Scpt(scripts)
        .Shdr({}) // the game draws with the built-in shaders only
        .Code(rows)
        .Vari(variables)
        .Func(functions)
        .Glob(glob)
        .Dken({});
    DataFile_AddResourceChunks(writer, resources, textures);
    DataFile_AddTextureChunks(writer, textures);
    *file = DataFile_FinishWithResources(writer, textures, resources);
    if (report) {
        report->fileBytes = file->size();
        report->pageCount = pack.pageCount;
        report->fillRatio = pack.fillRatio;
        report->imageCount = images.size();
    }
    return true;
}

std::string GameBuild_TableHeader(const GameManifest& m)
{
    std::ostringstream out;
    out << "// Generated by make_game from game/data; edit the manifest, not this file.\n"
           "#pragma once\n\n#include \"engine/core/compiled_code.h\"\n\n#define GAME_CODE_ROWS(ROW)";
    for (const std::string& row : Manifest_CodeRows(m)) out << " \\\n    ROW(" << row << ")";
    out << "\n\n#define GAME_USER_VARIABLES(VAR)";
    for (const std::string& name : m.variables) out << " \\\n    VAR(" << Identifier(name) << ", \"" << name << "\")";
    out << "\n#define GAME_BOUND_VARIABLES(VAR)\n\n#define GAME_BUILTINS(FN)";
    for (const std::string& name : m.builtins) out << " \\\n    FN(" << Identifier(name) << ", \"" << name << "\")";
    out << "\n\nnamespace game {\nDKL_DECLARE_ROWS(GAME_CODE_ROWS)\n"
           "DKL_DECLARE_VARIABLES(GAME_USER_VARIABLES, GAME_BOUND_VARIABLES)\n"
           "DKL_DECLARE_BUILTINS(GAME_BUILTINS)\n"
           "constexpr int32_t kCodeRowCount = "
        << Manifest_CodeRows(m).size() << ";\n} // namespace game\n";
    return out.str();
}

std::string GameBuild_TableSource(const GameManifest& m, const std::vector<std::string>& writtenRows)
{
    const std::set<std::string> written(writtenRows.begin(), writtenRows.end());
    std::ostringstream out;
    out << "// Generated by make_game from game/data; edit the manifest, not this file.\n"
           "#include \"game/game_code.h\"\n#include \"game_code_rows.h\"\n\nnamespace game {\n\n";
    for (const std::string& row : Manifest_CodeRows(m)) {
        if (!written.count(row)) out << "GAME_UNWRITTEN(" << row << ")\n";
    }
    out << "\nDKL_DEFINE_ROWS(g_GameRows, GAME_CODE_ROWS)\n"
           "DKL_DEFINE_VARIABLES(g_GameVariables, GAME_USER_VARIABLES, GAME_BOUND_VARIABLES)\n"
           "DKL_DEFINE_BUILTINS(g_GameBuiltins, GAME_BUILTINS)\n\n";
    // The object depth table, in its row order.
    std::vector<const ManifestObject*> depthRows;
    for (const ManifestObject& o : m.objects) {
        if (o.depthRow >= 0) depthRows.push_back(&o);
    }
    std::sort(depthRows.begin(), depthRows.end(), [](auto* a, auto* b) { return a->depthRow < b->depthRow; });
    out << "const ObjectDepthRow kObjectDepthTable[] = {\n";
    for (const ManifestObject* o : depthRows) out << "    {\"" << o->name << "\", " << o->depth << "},\n";
    out << "};\nconst size_t kObjectDepthTableSize = " << depthRows.size() << ";\n\n";
    out << "const SoundClass kSoundClasses[] = {\n";
    for (const ManifestSound& s : m.sounds) out << "    {" << (s.music ? "true" : "false") << ", " << (s.looped ? "true" : "false") << "},\n";
    out << "};\nconst size_t kSoundClassCount = " << m.sounds.size() << ";\n\n} // namespace game\n\n";
    out << "const CompiledCodeInfo& Game_CodeInfo()\n{\n"
           "    static const CompiledCodeInfo info = CompiledCode_MakeInfo(\n"
           "        game::g_GameRows, game::DKL_USER_VARIABLE_COUNT, game::g_GameVariables, game::g_GameBuiltins);\n"
           "    return info;\n}\n";
    return out.str();
}

std::vector<std::string> GameBuild_FindWrittenRows(const std::string& sourceText)
{
    static const std::regex kDefinition(R"(DKL_FUNCTION\s*\(\s*(dkl_[A-Za-z0-9_]+)\s*\)\s*\{)");
    std::vector<std::string> rows;
    for (auto it = std::sregex_iterator(sourceText.begin(), sourceText.end(), kDefinition); it != std::sregex_iterator(); ++it)
        rows.push_back((*it)[1].str());
    return rows;
}

bool GameBuild_ContactSheet(const GameManifest& m, const GameBuildOptions& options, ArtImage* sheet, std::string* error)
{
    GlyphRasteriser glyphs;
    if (!glyphs.Open(options.fontFile, error)) return false;
    constexpr int32_t kCell = 72, kLabel = 14, kColumns = 24;
    const int32_t rowsCount = (int32_t(m.sprites.size()) + kColumns - 1) / kColumns;
    *sheet = ArtImage(kColumns * kCell, std::max(1, rowsCount) * (kCell + kLabel));
    sheet->Fill(0, 0, sheet->width, sheet->height, 0xFF404040u);
    for (const ManifestSprite& s : m.sprites) {
        const int32_t cx = (s.index % kColumns) * kCell, cy = (s.index / kColumns) * (kCell + kLabel);
        sheet->Fill(cx + 1, cy + 1, kCell - 2, kCell - 2, 0xFF202020u);
        const ArtImage frame = Art_SpriteFrame(s, 0, glyphs);
        // Shrunk by whole steps to fit the cell, nearest pixel.
        const int32_t step = std::max({1, (frame.width + kCell - 5) / (kCell - 4), (frame.height + kCell - 5) / (kCell - 4)});
        const int32_t w = frame.width / step, h = frame.height / step;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = frame.At(x * step, y * step);
                if (p >> 24) sheet->At(cx + (kCell - w) / 2 + x, cy + (kCell - h) / 2 + y) = p | 0xFF000000u;
            }
        int32_t pen = cx + 2;
        for (char c : std::to_string(s.index) + " x" + std::to_string(s.frames)) {
            const ArtGlyph g = glyphs.Render(uint32_t(static_cast<unsigned char>(c)), 11);
            for (int32_t y = 0; y < g.image.height; ++y)
                for (int32_t x = 0; x < g.image.width; ++x) {
                    const int32_t sx = pen + g.left + x, sy = cy + kCell + 11 - g.top + y;
                    if (sx >= 0 && sx < sheet->width && sy >= 0 && sy < sheet->height && (g.image.At(x, y) >> 24) > 96)
                        sheet->At(sx, sy) = 0xFFFFFFFFu;
                }
            pen += g.advance;
        }
    }
    return true;
}
