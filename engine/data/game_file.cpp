#include "engine/data/game_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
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
    std::vector<std::pair<uint32_t, ChunkHandler>> checks;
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

// A chunk may read or scan this many times the file's bytes, plus a little:
// enough for every record and every name it refers to, far below what data
// shared by thousands of records would make it read.
constexpr uint64_t kReadsPerFileByte = 8;
constexpr uint64_t kReadSlack = 64 * 1024;

uint64_t ReadBudget(size_t fileSize)
{
    return kReadsPerFileByte * uint64_t(fileSize) + kReadSlack;
}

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

// The name of the file the loaded block came from, for refusal reports;
// empty for blocks the caller owns.
std::string g_BlockName;
FileBlock g_Block;

std::string FilePrefix(const uint8_t* block)
{
    if (block != g_Block.data() || g_BlockName.empty()) return "";
    return Console_EscapeText(g_BlockName.c_str()) + ": ";
}

// One line on standard error (and the log file) saying why the file is not
// loaded: "Bad game file: <file>: <reason>".
void Refuse(const uint8_t* block, const std::string& reason)
{
    g_ErrorConsole.Report("Bad game file: %s%s\n", FilePrefix(block).c_str(), reason.c_str());
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The container check shared by the file read and both passes: "FORM", a
// FORM length of the rest of the file. Empty when it holds.
std::string CheckForm(const uint8_t* header, size_t headerSize, uint64_t size)
{
    if (size < 8 || headerSize < 8) return Format("%llu bytes are too few for a FORM header", (unsigned long long)size);
    if (std::memcmp(header, "FORM", 4) != 0) return "it does not begin with FORM: not a game data file";
    const uint32_t formLength = LoadU32(header + 4);
    if (uint64_t(formLength) + 8 != size) {
        return Format("FORM length %u + 8 is not the file size %llu", formLength, (unsigned long long)size);
    }
    return "";
}

// The chunk list of a file whose FORM length matches its size; every chunk
// lies inside the file and no tag comes twice (the three header tags count
// as one). Otherwise Refused with the reason reported (when log is set).
ChunkList ListChunks(const uint8_t* block, size_t size, std::vector<ChunkSpan>* chunks, bool log)
{
    chunks->clear();
    const std::string form = CheckForm(block, size, size);
    if (!form.empty()) {
        if (log) Refuse(block, form);
        return ChunkList::Refused;
    }
    size_t pos = 8;
    while (pos < size) {
        if (size - pos < 8) {
            if (log) Refuse(block, Format("%zu bytes at file offset %zu are too few for a chunk header", size - pos, pos));
            return ChunkList::Refused;
        }
        const uint32_t tag = LoadU32(block + pos);
        const uint32_t length = LoadU32(block + pos + 4);
        if (length > size - pos - 8) {
            if (log) {
                Refuse(block, Format("chunk %s at file offset %zu: length %u runs past the end of the file",
                                     TagText(tag).text, pos, length));
            }
            return ChunkList::Refused;
        }
        // A second chunk of one kind would load its records over the first's.
        for (const ChunkSpan& earlier : *chunks) {
            if (earlier.tag == tag || (IsHeaderTag(earlier.tag) && IsHeaderTag(tag))) {
                if (log) {
                    Refuse(block, Format("chunk %s at file offset %zu repeats the %s chunk at file offset %zu",
                                         TagText(tag).text, pos, TagText(earlier.tag).text, earlier.start - 8));
                }
                return ChunkList::Refused;
            }
        }
        chunks->push_back({tag, pos + 8, length});
        pos += 8 + static_cast<size_t>(length);
    }
    return ChunkList::Ok;
}

void ReportFault(const uint8_t* block, const ChunkSpan& chunk, const ChunkFault& fault)
{
    std::string reason = Format("chunk %s: %s", TagText(chunk.tag).text, fault.what);
    if (!fault.detail.empty()) reason += " " + Console_EscapeText(fault.detail.c_str());
    reason += Format(" at file offset %zu", fault.fileOffset);
    Refuse(block, reason);
}

// A game data file has a header chunk with data (zero-length chunks are
// skipped by both passes).
bool HasHeader(const uint8_t* block, const std::vector<ChunkSpan>& chunks)
{
    for (const ChunkSpan& span : chunks) {
        if (IsHeaderTag(span.tag) && span.length > 0) return true;
    }
    Refuse(block, "no GEN8 header chunk");
    return false;
}

// The checks registered with Chunk_RegisterCheck, each over its chunk (an
// empty window when the file has none). False after the first refusal.
bool RunChecks(uint8_t* block, size_t size, const std::vector<ChunkSpan>& chunks)
{
    for (const auto& [tag, check] : Registrations().checks) {
        ChunkSpan span{tag, size, 0};
        for (const ChunkSpan& chunk : chunks) {
            if (chunk.tag == tag) span = chunk;
        }
        const TagText text(tag);
        ChunkFault fault;
        fault.readBudget = ReadBudget(size);
        ChunkReader chunk(block, size, span.start, span.length, text.text, &fault);
        check(chunk);
        if (fault.what) {
            ReportFault(block, span, fault);
            return false;
        }
    }
    return true;
}

// ---- State -------------------------------------------------------------------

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

enum class FileRead { Read, Unreadable, Refused };

// Reads path whole into *out, once its first 8 bytes show a FORM header whose
// length matches the file's size: a file that is no game is refused before
// its bytes are read (or allocated). *why says what is wrong otherwise.
FileRead ReadFormFile(const std::string& path, FileBlock* out, std::string* why)
{
    out->clear();
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        *why = ec ? ec.message() : std::strerror(ENOENT);
        return FileRead::Unreadable;
    }
    // A folder opens for reading on some systems and reports a meaningless
    // size; a pipe or a device has no size at all.
    if (std::filesystem::is_directory(status)) {
        *why = "a directory, not a file";
        return FileRead::Unreadable;
    }
    if (!std::filesystem::is_regular_file(status)) {
        *why = "not a regular file";
        return FileRead::Unreadable;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = std::strerror(errno);
        return FileRead::Unreadable;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) {
        *why = ec ? ec.message() : "0 bytes";
        std::fclose(file);
        return FileRead::Unreadable;
    }
    uint8_t header[8] = {};
    const size_t headerSize = std::fread(header, 1, sizeof header, file);
    *why = CheckForm(header, headerSize, size);
    if (!why->empty()) {
        std::fclose(file);
        return FileRead::Refused;
    }
    out->resize(static_cast<size_t>(size));
    std::memcpy(out->data(), header, sizeof header);
    const size_t rest = out->size() - sizeof header;
    const bool ok = std::fread(out->data() + sizeof header, 1, rest, file) == rest;
    std::fclose(file);
    if (!ok) {
        out->clear();
        *why = "read error";
        return FileRead::Unreadable;
    }
    return FileRead::Read;
}

bool TakeBlock(const char* name)
{
    if (g_Block.empty()) {
        g_OutputConsole.Output("FAILED to load File %s\n", name);
        return false;
    }
    g_BlockName = name;
    g_OutputConsole.Output("Loaded File %s(%zu)\n", name, g_Block.size());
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
    std::string why;
    // Damaged debugger data is ignored, as DebugData_Scan ignores it.
    if (ReadFormFile(debugPath.string(), &debug, &why) == FileRead::Read) DebugData_Scan(debug.data(), debug.size());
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

void Chunk_RegisterCheck(const char* tag, ChunkHandler check)
{
    ENGINE_ASSERT(tag && std::strlen(tag) == 4 && check && Chunk_IsKnownTag(tag));
    std::vector<std::pair<uint32_t, ChunkHandler>>& checks = Registrations().checks;
    const std::pair<uint32_t, ChunkHandler> entry{TagOf(tag), check};
    if (std::find(checks.begin(), checks.end(), entry) == checks.end()) checks.push_back(entry);
}

void GameFile_Refuse(const char* reason)
{
    Refuse(g_Block.data(), reason ? reason : "");
}

#ifdef ENGINE_TESTING_HOOKS
void Chunk_TestResetRegistrations()
{
    Registrations().checks.clear();
    Registrations().handlers.clear();
    for (std::vector<void (*)()>& routines : Registrations().stages) routines.clear();
}
#endif

// ---- The file ----------------------------------------------------------------------

bool GameFile_Read(const char* path, std::string* unreadable)
{
    GameData_Free();
    ReadDebugFile(path);
    g_OutputConsole.Output("Reading File %s\n", path);
    std::string why;
    const FileRead result = ReadFormFile(path, &g_Block, &why);
    if (result == FileRead::Refused) {
        g_OutputConsole.Output("FAILED to load File %s\n", path);
        g_ErrorConsole.Report("Bad game file: %s: %s\n", Console_EscapeText(path).c_str(), why.c_str());
        return false;
    }
    if (result == FileRead::Unreadable && unreadable) *unreadable = why;
    return TakeBlock(path);
}

bool GameFile_ReadMemory(const void* data, size_t size, const char* name)
{
    GameData_Free();
    g_OutputConsole.Output("Reading File %s\n", name);
    const auto* bytes = static_cast<const uint8_t*>(data);
    g_Block.assign(bytes, bytes + size);
    if (g_Block.empty()) {
        g_OutputConsole.Output("FAILED to load File %s\n", name);
        return false;
    }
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
    if (!HasHeader(block, chunks)) return false;
    for (const ChunkSpan& span : chunks) {
        if (span.length == 0) continue;
        if (std::find(std::begin(kScanTags), std::end(kScanTags), span.tag) == std::end(kScanTags)) continue;

        const TagText tag(span.tag);
        ChunkFault fault;
        fault.readBudget = ReadBudget(size);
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
            ReportFault(block, span, fault);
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
    if (!HasHeader(block, chunks)) return false;
    const ChunkSpan* unknown = nullptr;
    std::vector<uint32_t> reportedUnread; // each tag once per load
    for (const ChunkSpan& span : chunks) {
        const TagText tag(span.tag);
        g_OutputConsole.Output("Process Chunk: %s   %d\n", tag.text, static_cast<int>(span.length));
        if (span.length == 0) continue;

        const char* known = reinterpret_cast<const char*>(&span.tag);
        if (!Chunk_IsKnownTag(known)) {
            g_ErrorConsole.Output("unknown Chunk %s:%d\n", tag.text, static_cast<int32_t>(span.tag));
            if (!unknown) unknown = &span;
            continue;
        }
        MemoryManager::SetContext(tag.text);
        ChunkFault fault;
        fault.readBudget = ReadBudget(size);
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
            ReportFault(block, span, fault);
            return false;
        }
    }
    if (unknown) {
        Refuse(block, Format("chunk %s at file offset %zu is not a chunk of a game data file",
                             TagText(unknown->tag).text, unknown->start - 8));
        return false;
    }
    if (!RunChecks(block, size, chunks)) return false;
    RunStage(ChunkStage::Bind);
    return true;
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
    g_BlockName.clear();
    g_DebugData = DebugData{};
    g_HasCodeChunk = false;
    g_GameHeader = GameHeader{};
}
