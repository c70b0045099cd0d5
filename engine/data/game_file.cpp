#include "engine/data/game_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "platform/system/assert.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/gen8.h"

namespace {

// ---- Tags ----------------------------------------------------------------------

// A tag as the file stores it: four letters read as a little-endian u32.
constexpr uint32_t Tag(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

uint32_t TagOf(const char* text)
{
    uint32_t tag = 0;
    std::memcpy(&tag, text, 4);
    return tag;
}

constexpr uint32_t kKnownTags[] = {
    Tag("GEN8"), Tag("GEN7"), Tag("GENL"), Tag("OPTN"), Tag("LANG"), Tag("EXTN"), Tag("SOND"), Tag("AGRP"),
    Tag("AUDO"), Tag("SPRT"), Tag("BGND"), Tag("PATH"), Tag("SCPT"), Tag("GLOB"), Tag("DKEN"), Tag("SHDR"),
    Tag("FONT"), Tag("TMLN"), Tag("OBJT"), Tag("ROOM"), Tag("TPAG"), Tag("TGIN"), Tag("TXTR"), Tag("EMBI"),
    Tag("CODE"), Tag("FUNC"), Tag("ACRV"), Tag("SEQN"), Tag("TAGS"), Tag("NINE"), Tag("STRG"), Tag("VARI"),
    Tag("DAFL"), Tag("HELP"), Tag("RASP"), Tag("PSPS"), Tag("STAT"),
};
constexpr uint32_t kScanTags[] = {Tag("GEN8"), Tag("GEN7"), Tag("GENL"), Tag("CODE"), Tag("STRG"), Tag("VARI")};

bool IsHeaderTag(uint32_t tag)
{
    return tag == Tag("GEN8") || tag == Tag("GEN7") || tag == Tag("GENL");
}

// The tag's four letters for log lines; bytes that are not printable ASCII
// show as '?' so a damaged file cannot garble the console.
struct TagText {
    explicit TagText(uint32_t tag)
    {
        std::memcpy(text, &tag, 4);
        for (int i = 0; i < 4; ++i) {
            if (text[i] < 0x20 || text[i] > 0x7E) text[i] = '?';
        }
    }
    char text[5] = {};
};

// ---- Registrations ---------------------------------------------------------

struct Registration {
    uint32_t tag;
    ChunkPass pass;
    std::vector<ChunkHandler> handlers;
};

struct Registry {
    std::vector<Registration> handlers;
    std::array<std::vector<void (*)()>, 3> stages;
};

// Built on first use, so modules may register from static initialisers.
Registry& Registrations()
{
    static Registry registry;
    return registry;
}

const std::vector<ChunkHandler>* HandlersFor(uint32_t tag, ChunkPass pass)
{
    for (const Registration& r : Registrations().handlers) {
        if (r.tag == tag && r.pass == pass) return &r.handlers;
    }
    return nullptr;
}

// Tags of the second pass that no module reads here: the header (read by
// the pass itself) and the chunks the tag table leaves unread.
bool HasNoReaderByDesign(uint32_t tag)
{
    constexpr uint32_t kUnread[] = {Tag("GEN8"), Tag("GEN7"), Tag("GENL"), Tag("NINE"), Tag("STRG"), Tag("VARI"),
                                    Tag("DAFL"), Tag("HELP"), Tag("RASP"), Tag("PSPS"), Tag("STAT")};
    return std::find(std::begin(kUnread), std::end(kUnread), tag) != std::end(kUnread);
}

void RunHandlers(uint32_t tag, ChunkPass pass, ChunkReader& chunk)
{
    const std::vector<ChunkHandler>* handlers = HandlersFor(tag, pass);
    if (!handlers) return;
    for (ChunkHandler handler : *handlers) {
        if (chunk.Failed()) return;
        ChunkReader window = chunk;
        handler(window);
    }
}

void RunStage(ChunkStage stage)
{
    for (void (*routine)() : Registrations().stages[static_cast<size_t>(stage)]) routine();
}

// ---- Container ---------------------------------------------------------------

struct ChunkSpan {
    uint32_t tag;
    size_t start; // of the data
    uint32_t length;
};

enum class ChunkList { Ok, Refused };

uint32_t LoadU32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// The chunk list of a file whose FORM length matches its size; every chunk
// lies inside the file. Otherwise Refused with the reason on the error
// console (when log is set).
ChunkList ListChunks(const uint8_t* block, size_t size, std::vector<ChunkSpan>* chunks, bool log)
{
    chunks->clear();
    if (size < 8) {
        if (log) g_ErrorConsole.Output("Bad game file: %zu bytes are too few for a FORM header\n", size);
        return ChunkList::Refused;
    }
    const uint32_t formLength = LoadU32(block + 4);
    if (static_cast<uint64_t>(formLength) + 8 != size) {
        if (log) {
            g_ErrorConsole.Output("Bad game file: FORM length %u + 8 is not the file size %zu\n", formLength, size);
        }
        return ChunkList::Refused;
    }
    size_t pos = 8;
    while (pos < size) {
        if (size - pos < 8) {
            if (log) {
                g_ErrorConsole.Output("Bad game file: %zu bytes at file offset %zu are too few for a chunk header\n",
                                      size - pos, pos);
            }
            return ChunkList::Refused;
        }
        const uint32_t tag = LoadU32(block + pos);
        const uint32_t length = LoadU32(block + pos + 4);
        if (length > size - pos - 8) {
            if (log) {
                g_ErrorConsole.Output("Bad game file: chunk %s at file offset %zu: length %u runs past the end "
                                      "of the file\n",
                                      TagText(tag).text, pos, length);
            }
            return ChunkList::Refused;
        }
        chunks->push_back({tag, pos + 8, length});
        pos += 8 + static_cast<size_t>(length);
    }
    return ChunkList::Ok;
}

void ReportFault(const ChunkSpan& chunk, const ChunkFault& fault)
{
    g_ErrorConsole.Output("Bad game file: chunk %s: %s at file offset %zu\n", TagText(chunk.tag).text, fault.what,
                          fault.fileOffset);
}

// ---- State -------------------------------------------------------------------

// A byte block whose growth leaves the new bytes uninitialised: the file
// read overwrites all of them, so zeroing them first is wasted.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using FileBlock = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

FileBlock g_Block;
bool g_HasCodeChunk = false;

struct DebugData {
    std::vector<uint8_t> block;
    const uint8_t* entries = nullptr; // DBGI first table: code index -> second-table index
    uint32_t entryCount = 0;
    const uint8_t* offsets = nullptr; // DBGI second table: offsets into block
    uint32_t offsetCount = 0;
    DebugDataLists lists;
};
DebugData g_DebugData;

bool ReadWholeFile(const std::string& path, FileBlock* out)
{
    // Only regular files: a folder opens for reading on some systems and
    // reports a meaningless size.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out->resize(static_cast<size_t>(size));
    const bool ok = std::fread(out->data(), 1, out->size(), file) == out->size();
    std::fclose(file);
    return ok;
}

bool TakeBlock(const char* name)
{
    if (g_Block.empty()) {
        g_OutputConsole.Output("FAILED to load File %s\n", name);
        return false;
    }
    g_OutputConsole.Output("Loaded File %s(%d)\n", name, static_cast<int>(g_Block.size()));
    if (g_Block.size() >= 4 && (std::memcmp(g_Block.data(), "FORM", 4) == 0 ||
                                std::memcmp(g_Block.data(), "MROF", 4) == 0)) {
        g_OutputConsole.Output("IFF wad found\n");
    }
    return true;
}

void ReadDebugFile(const char* path)
{
    std::filesystem::path debugPath(path);
    debugPath.replace_extension(".qxdebug");
    FileBlock debug;
    if (ReadWholeFile(debugPath.string(), &debug)) DebugData_Scan(debug.data(), debug.size());
}

} // namespace

// ---- Registration ----------------------------------------------------------------

bool Chunk_IsKnownTag(const char* tag)
{
    const uint32_t value = TagOf(tag);
    return std::find(std::begin(kKnownTags), std::end(kKnownTags), value) != std::end(kKnownTags);
}

void Chunk_RegisterHandler(const char* tag, ChunkPass pass, ChunkHandler handler)
{
    ENGINE_ASSERT(tag && std::strlen(tag) == 4 && handler);
    ENGINE_ASSERT(Chunk_IsKnownTag(tag));
    const uint32_t value = TagOf(tag);
    ENGINE_ASSERT(pass != ChunkPass::Scan ||
                  std::find(std::begin(kScanTags), std::end(kScanTags), value) != std::end(kScanTags));
    for (Registration& r : Registrations().handlers) {
        if (r.tag == value && r.pass == pass) {
            if (std::find(r.handlers.begin(), r.handlers.end(), handler) == r.handlers.end()) {
                r.handlers.push_back(handler);
            }
            return;
        }
    }
    Registrations().handlers.push_back({value, pass, {handler}});
}

void Chunk_RegisterStage(ChunkStage stage, void (*routine)())
{
    ENGINE_ASSERT(routine);
    std::vector<void (*)()>& routines = Registrations().stages[static_cast<size_t>(stage)];
    if (std::find(routines.begin(), routines.end(), routine) == routines.end()) routines.push_back(routine);
}

#ifdef ENGINE_TESTING_HOOKS
void Chunk_TestResetRegistrations()
{
    Registrations().handlers.clear();
    for (std::vector<void (*)()>& routines : Registrations().stages) routines.clear();
}
#endif

// ---- The file ----------------------------------------------------------------------

bool GameFile_Read(const char* path)
{
    GameData_Free();
    ReadDebugFile(path);
    g_OutputConsole.Output("Reading File %s\n", path);
    if (!ReadWholeFile(path, &g_Block)) g_Block.clear();
    return TakeBlock(path);
}

bool GameFile_ReadMemory(const void* data, size_t size, const char* name)
{
    GameData_Free();
    g_OutputConsole.Output("Reading File %s\n", name);
    const auto* bytes = static_cast<const uint8_t*>(data);
    g_Block.assign(bytes, bytes + size);
    return TakeBlock(name);
}

uint8_t* GameFile_Data()
{
    return g_Block.data();
}

size_t GameFile_Size()
{
    return g_Block.size();
}

bool GameFile_HasCodeChunk()
{
    return g_HasCodeChunk;
}

// ---- The passes ------------------------------------------------------------------

bool Game_ScanChunks(uint8_t* block, size_t size)
{
    std::vector<ChunkSpan> chunks;
    if (ListChunks(block, size, &chunks, true) != ChunkList::Ok) return false;
    for (const ChunkSpan& span : chunks) {
        if (span.length == 0) continue;
        if (std::find(std::begin(kScanTags), std::end(kScanTags), span.tag) == std::end(kScanTags)) continue;

        const TagText tag(span.tag);
        ChunkFault fault;
        ChunkReader chunk(block, size, span.start, span.length, tag.text, &fault);
        if (IsHeaderTag(span.tag)) {
            ChunkReader header = chunk;
            Header_Scan(header);
        } else if (span.tag == Tag("CODE")) {
            g_OutputConsole.Output("Code_Load()\n");
            g_HasCodeChunk = true;
        } else if (span.tag == Tag("STRG")) {
            g_OutputConsole.Output("ID_STRG\n");
        } else {
            g_OutputConsole.Output("VARI_Load()\n");
        }
        RunHandlers(span.tag, ChunkPass::Scan, chunk);
        if (fault.what) {
            ReportFault(span, fault);
            return false;
        }
    }
    return true;
}

bool Game_ProcessChunks(uint8_t* block, size_t size)
{
    g_OutputConsole.Output("initialise everything!\n");
    RunStage(ChunkStage::Reset);
    RunStage(ChunkStage::Variables);

    std::vector<ChunkSpan> chunks;
    if (ListChunks(block, size, &chunks, true) != ChunkList::Ok) return false;
    bool allKnown = true;
    std::vector<uint32_t> reportedUnread; // each tag once per load
    for (const ChunkSpan& span : chunks) {
        const TagText tag(span.tag);
        g_OutputConsole.Output("Process Chunk: %s   %d\n", tag.text, static_cast<int>(span.length));
        if (span.length == 0) continue;

        const char* known = reinterpret_cast<const char*>(&span.tag);
        if (!Chunk_IsKnownTag(known)) {
            g_ErrorConsole.Output("unknown Chunk %s:%d\n", tag.text, static_cast<int32_t>(span.tag));
            allKnown = false;
            continue;
        }
        MemoryManager::SetContext(tag.text);
        ChunkFault fault;
        ChunkReader chunk(block, size, span.start, span.length, tag.text, &fault);
        if (IsHeaderTag(span.tag)) {
            ChunkReader header = chunk;
            Header_Load(header);
        } else if (span.tag == Tag("NINE")) {
            g_ErrorConsole.Output("Nine-slice resource type not handled yet\n");
        } else if (!HasNoReaderByDesign(span.tag) && !HandlersFor(span.tag, ChunkPass::Process) &&
                   std::find(reportedUnread.begin(), reportedUnread.end(), span.tag) == reportedUnread.end()) {
            // A chunk whose module is not built yet: its data is not used.
            reportedUnread.push_back(span.tag);
            g_ErrorConsole.Output("Chunk %s has no reader yet, skipped\n", tag.text);
        }
        RunHandlers(span.tag, ChunkPass::Process, chunk);
        MemoryManager::ClearContext();
        if (fault.what) {
            ReportFault(span, fault);
            return false;
        }
    }
    RunStage(ChunkStage::Bind);
    return allKnown;
}

bool LoadGameData()
{
    g_OutputConsole.Output("LoadGameData()\n");
    return Game_ProcessChunks(g_Block.data(), g_Block.size());
}

// ---- Debugger side file ------------------------------------------------------

bool DebugData_Scan(const uint8_t* block, size_t size)
{
    g_DebugData = DebugData{};
    DebugData data;
    data.block.assign(block, block + size);
    std::vector<ChunkSpan> chunks;
    if (ListChunks(data.block.data(), size, &chunks, false) != ChunkList::Ok) return true;

    ChunkFault fault;
    for (const ChunkSpan& span : chunks) {
        const TagText tag(span.tag);
        g_OutputConsole.Output("Process Chunk: %s   %d\n", tag.text, static_cast<int>(span.length));
        if (span.length == 0) continue;
        ChunkReader chunk(data.block.data(), size, span.start, span.length, tag.text, &fault);
        if (span.tag == Tag("DBGI")) {
            data.entryCount = chunk.ReadU32();
            if (!chunk.CheckCount(data.entryCount, 4)) break;
            data.entries = chunk.Data();
            chunk.Skip(4 * static_cast<size_t>(data.entryCount));
            data.offsetCount = chunk.ReadU32();
            if (!chunk.CheckCount(data.offsetCount, 4)) break;
            data.offsets = chunk.Data();
        } else if (span.tag == Tag("SCPT")) {
            chunk.Skip(4);
            data.lists.scripts = chunk.Data();
            data.lists.scriptsSize = chunk.Remaining();
        } else if (span.tag == Tag("INST")) {
            data.lists.instanceCount = chunk.ReadU32();
            data.lists.instances = chunk.Data();
            data.lists.instancesSize = chunk.Remaining();
        }
        if (fault.what) break;
    }
    // Damaged debugger data is ignored as a whole: it only serves bytecode
    // listings and the debugger.
    if (!fault.what) g_DebugData = std::move(data);
    return true;
}

const uint8_t* DebugData_GetCodeEntry(int32_t index)
{
    const DebugData& d = g_DebugData;
    if (index < 0 || static_cast<uint32_t>(index) >= d.entryCount) return nullptr;
    const uint32_t j = LoadU32(d.entries + 4 * static_cast<size_t>(index));
    if (j >= d.offsetCount) return nullptr;
    const uint32_t k = LoadU32(d.offsets + 4 * static_cast<size_t>(j));
    if (k == 0 || k >= d.block.size()) return nullptr;
    return d.block.data() + k;
}

const DebugDataLists& DebugData_GetLists()
{
    return g_DebugData.lists;
}

void GameData_Free()
{
    FileBlock().swap(g_Block);
    g_DebugData = DebugData{};
    g_HasCodeChunk = false;
    g_GameHeader = GameHeader{};
}
