#include "engine/buffer/buffer_builtins.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/buffer.h"
#include "engine/core/error.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/net/buffer_async.h"
#include "engine/net/http_requests.h"
#include "engine/run/builtin_groups.h"
#include "engine/runtime/step_phases.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/files/file_sandbox_fixture.h"

namespace {

using builtin_call::Call;
using builtin_call::Raised;
using file_test::ReadAll;
using file_test::Text;
using file_test::WriteAll;
using object_cleanup::Real;
using object_cleanup::Str;
namespace fs = std::filesystem;

constexpr double kGrow = 1, kFixed = 0, kWrap = 2, kFast = 3;
constexpr double kU8 = 1, kU32 = 5, kString = 11;

double Number(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_INT32: return value.v32;
    case VALUE_INT64: return double(value.v64);
    case VALUE_REAL:
    case VALUE_BOOL: return value.val;
    default: return -12345.0;
    }
}

class BufferBuiltinsTest : public file_test::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        file_test::EnsureRegistered(Buffer_BuiltinRows());
        Buffer_FreeAll();
    }
    void TearDown() override
    {
        Http_FreeAll();
        BufferAsync_Reset();
        Buffer_FreeAll();
        VM_ResetStack();
        SandboxTest::TearDown();
    }

    double Create(double size, double kind, double alignment = 1)
    {
        return Call("buffer_create", {Real(size), Real(kind), Real(alignment)}).val;
    }
    double Write(double id, double type, RValue value)
    {
        return Call("buffer_write", {Real(id), Real(type), value}).val;
    }
    double Bytes(std::initializer_list<uint8_t> bytes, double kind = kFixed)
    {
        const double id = Create(double(bytes.size()), kind);
        for (uint8_t b : bytes) Write(id, kU8, Real(b));
        return id;
    }

    // The async pump's work on every request: process, complete, read the
    // result map ("id", "status"), destroy it and the request.
    struct Event {
        double id, status;
    };
    std::vector<Event> Pump()
    {
        std::vector<Event> events;
        while (HTTP_REQ_CONTEXT* request = Http_FirstRequest()) {
            request->perStep(request);
            EXPECT_EQ(request->status, HTTP_STATUS_DONE);
            Http_Unlink(request);
            int32_t map = -1;
            EXPECT_EQ(request->completion(request, &map), EVENT_OTHER_ASYNC_SAVE_LOAD);
            Event event{-1, -1};
            if (CDS_Map* m = DS_GetMap(map)) {
                m->ForEach([&](const CDS_MapPair* pair) {
                    const std::string key = pair->key.pRefString->Get();
                    if (key == "id") event.id = pair->value.val;
                    if (key == "status") event.status = pair->value.val;
                });
                DS_DestroyMap(map);
            }
            Http_DeleteRequest(request);
            events.push_back(event);
        }
        return events;
    }
};

TEST_F(BufferBuiltinsTest, EveryBuiltinIsRegisteredWithItsArgumentCount)
{
    const struct {
        const char* name;
        int32_t count;
    } expected[] = {
        {"buffer_create", 3}, {"buffer_delete", 1}, {"buffer_write", 3}, {"buffer_read", 2}, {"buffer_poke", 4},
        {"buffer_peek", 3}, {"buffer_seek", 3}, {"buffer_save", 2}, {"buffer_save_ext", 4}, {"buffer_load", 1},
        {"buffer_load_ext", 3}, {"buffer_load_partial", 5}, {"buffer_save_async", 4}, {"buffer_load_async", 4},
        {"buffer_async_group_begin", 1}, {"buffer_async_group_end", 0}, {"buffer_async_group_option", 2},
        {"buffer_copy", 5}, {"buffer_exists", 1}, {"buffer_get_type", 1}, {"buffer_get_alignment", 1},
        {"buffer_fill", 5}, {"buffer_get_size", 1}, {"buffer_tell", 1}, {"buffer_resize", 2}, {"buffer_md5", 3},
        {"buffer_sha1", 3}, {"buffer_crc32", 3}, {"buffer_base64_encode", 3}, {"buffer_base64_decode", 1},
        {"buffer_base64_decode_ext", 3}, {"buffer_sizeof", 1}, {"buffer_get_address", 1},
        {"buffer_get_surface", 3}, {"buffer_set_surface", 3}, {"buffer_create_from_vertex_buffer", 3},
        {"buffer_create_from_vertex_buffer_ext", 5}, {"buffer_copy_from_vertex_buffer", 5},
        {"buffer_compress", 3}, {"buffer_decompress", 1},
    };
    int32_t previous = -1;
    for (const auto& row : expected) {
        int32_t index = -1;
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = -2;
        ASSERT_TRUE(Function_FindByName(row.name, &index)) << row.name;
        ASSERT_TRUE(Function_GetInfo(index, &name, &routine, &count));
        EXPECT_EQ(count, row.count) << row.name;
        EXPECT_GT(index, previous) << row.name << " in order";
        previous = index;
    }
}

TEST_F(BufferBuiltinsTest, CreateRefusesKindsSizesAndAlignments)
{
    EXPECT_EQ(Raised("buffer_create", {Real(8), Real(7), Real(1)}),
              "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
              "buffer_vbuffer");
    EXPECT_EQ(Buffer_Count(), 0);
    EXPECT_EQ(Raised("buffer_create", {Real(8), Real(kGrow), Real(1025)}),
              "buffer_create: Illegal alignment size 1025");
    EXPECT_EQ(Raised("buffer_create", {Real(-1), Real(kGrow), Real(1)}), "buffer_create: Illegal size -1");

    // Ids: the first free slot; the 33rd buffer doubles the table.
    EXPECT_EQ(Create(1, kGrow), 0);
    EXPECT_EQ(Create(1, kGrow), 1);
    Call("buffer_delete", {Real(0)});
    EXPECT_EQ(Create(1, kGrow), 0);
    for (int i = 2; i < 33; ++i) Create(1, kFixed);
    EXPECT_EQ(Buffer_Capacity(), 64);
    EXPECT_EQ(Buffer_Count(), 33);
    Call("buffer_delete", {Real(0)});
    Call("buffer_delete", {Real(0)}); // a deleted id: nothing, no error
    EXPECT_FALSE(Call("buffer_exists", {Real(0)}).val);
    EXPECT_FALSE(Call("buffer_exists", {RValue()}).val);
    EXPECT_TRUE(Call("buffer_exists", {Str("1")}).val);
    EXPECT_EQ(Call("buffer_get_type", {Real(0)}).val, -1);
    EXPECT_EQ(Call("buffer_get_type", {Real(1)}).val, kGrow);
    EXPECT_EQ(Call("buffer_sizeof", {Real(kString)}).val, 0);
    EXPECT_EQ(Call("buffer_sizeof", {Real(12)}).val, 8);
}

TEST_F(BufferBuiltinsTest, ReadsPastTheEndAndBadIdsRaise)
{
    const double id = Create(2, kFixed);
    Call("buffer_seek", {Real(id), Real(2), Real(0)});
    EXPECT_EQ(Raised("buffer_read", {Real(id), Real(kU8)}), "Attempting to read from outside the buffer, returning 0");
    EXPECT_EQ(Raised("buffer_write", {Real(9), Real(kU8), Real(1)}), "Illegal Buffer Index 9");
    EXPECT_EQ(Raised("buffer_copy", {Real(id), Real(0), Real(1), Real(id), Real(0)}),
              "Source and Destination buffers can't be the same");
    EXPECT_EQ(Raised("buffer_copy", {Real(7), Real(0), Real(1), Real(8), Real(0)}), "Illegal Source Buffer Index 7");
    EXPECT_EQ(Raised("buffer_resize", {Real(id), Real(-4)}), "buffer_resize: Illegal size -4");

    // Direct_buffer_write is buffer_write for compiled code.
    const double grow = Create(1, kGrow);
    EXPECT_EQ(Direct_buffer_write(int32_t(grow), int32_t(kU32), Real(4294967295.0)), 0);
    Call("buffer_seek", {Real(grow), Real(0), Real(0)});
    EXPECT_EQ(Number(Call("buffer_read", {Real(grow), Real(kU32)})), 4294967295.0);
}

TEST_F(BufferBuiltinsTest, Digests)
{
    const double abc = Create(3, kFixed);
    Write(abc, kU8, Real('a'));
    Write(abc, kU8, Real('b'));
    Write(abc, kU8, Real('c'));
    EXPECT_EQ(Call("buffer_crc32", {Real(abc), Real(0), Real(-1)}).val, 3403398717.0);
    EXPECT_EQ(Call("buffer_crc32", {Real(abc), Real(0), Real(0)}).val, 4294967295.0);
    EXPECT_EQ(Text(Call("buffer_md5", {Real(abc), Real(0), Real(-1)})), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text(Call("buffer_sha1", {Real(abc), Real(0), Real(-1)})), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // A wrap region runs over the end: (2, 4) of 1 2 3 4 is 3 4 1 2.
    const double wrap = Bytes({1, 2, 3, 4}, kWrap);
    const double plain = Bytes({3, 4, 1, 2});
    EXPECT_EQ(Text(Call("buffer_md5", {Real(wrap), Real(2), Real(4)})),
              Text(Call("buffer_md5", {Real(plain), Real(0), Real(-1)})));
    EXPECT_EQ(Call("buffer_crc32", {Real(wrap), Real(2), Real(4)}).val,
              Call("buffer_crc32", {Real(plain), Real(0), Real(-1)}).val);

    const double empty = Create(0, kGrow);
    EXPECT_EQ(Call("buffer_md5", {Real(empty), Real(0), Real(-1)}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Text(Call("buffer_sha1", {Real(empty), Real(0), Real(-1)})), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(BufferBuiltinsTest, CompressionRoundTripsAndRefusesGarbage)
{
    const double source = Create(1, kGrow);
    for (int i = 0; i < 5000; ++i) Write(source, kU32, Real(i % 97));
    const double packed = Call("buffer_compress", {Real(source), Real(0), Real(-1)}).val;
    ASSERT_GE(packed, 0);
    EXPECT_LT(Call("buffer_get_size", {Real(packed)}).val, 20000);
    EXPECT_EQ(Call("buffer_tell", {Real(packed)}).val, 0);
    const double unpacked = Call("buffer_decompress", {Real(packed)}).val;
    ASSERT_GE(unpacked, 0);
    ASSERT_EQ(Call("buffer_get_size", {Real(unpacked)}).val, 20000);
    EXPECT_EQ(std::memcmp(Buffer_Get(int32_t(unpacked))->data, Buffer_Get(int32_t(source))->data, 20000), 0);

    EXPECT_EQ(Call("buffer_compress", {Real(Create(16, kFixed)), Real(0), Real(-1)}).val, -1) << "never written";

    const double fast = Create(4, kFast);
    for (int i = 0; i < 4; ++i) Write(fast, kU8, Real(i));
    const double fastPacked = Call("buffer_compress", {Real(fast), Real(0), Real(-1)}).val;
    EXPECT_EQ(Call("buffer_get_type", {Real(fastPacked)}).val, kFast);
    EXPECT_EQ(Call("buffer_tell", {Real(fastPacked)}).val, Call("buffer_get_size", {Real(fastPacked)}).val);

    Console();
    EXPECT_EQ(Call("buffer_decompress", {Real(Bytes({1, 2, 3, 4, 5}))}).val, -1);
    EXPECT_NE(Console().find("inflate failed with error:"), std::string::npos);
    EXPECT_EQ(Raised("buffer_compress", {Real(99), Real(0), Real(-1)}), "Error in buffer_compress(): Illegal Buffer Index");
}

TEST_F(BufferBuiltinsTest, FilesHoldTheUsedBytes)
{
    const double blank = Create(16, kFixed);
    EXPECT_EQ(Call("buffer_save", {Real(blank), Str("blank.bin")}).val, 0);
    ASSERT_TRUE(fs::exists(save / "blank.bin"));
    EXPECT_EQ(fs::file_size(save / "blank.bin"), 0u) << "only the used part is saved";

    const double words = Bytes({'h', 'e', 'l', 'l', 'o'});
    Call("buffer_save_ext", {Real(words), Str("part.bin"), Real(1), Real(3)});
    EXPECT_EQ(ReadAll(save / "part.bin"), "ell");

    // buffer_load reads the save area, then the game folder.
    WriteAll(game / "shipped.bin", "abc");
    const double loaded = Call("buffer_load", {Str("shipped.bin")}).val;
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Call("buffer_get_size", {Real(loaded)}).val, 3);
    EXPECT_EQ(Call("buffer_get_type", {Real(loaded)}).val, kGrow);

    Console();
    EXPECT_EQ(Call("buffer_load", {Str("missing.bin")}).val, -1);
    EXPECT_NE(Console().find("ERROR!!! :: Failed to open file: missing.bin for buffer_load()\n"), std::string::npos);
    const int32_t count = Buffer_Count();

    // A URL touches nothing; a partial load past a short file's end copies nothing.
    Call("buffer_load_ext", {Real(words), Str("https://x"), Real(0)});
    Call("buffer_load_partial", {Real(words), Str("shipped.bin"), Real(5), Real(2), Real(0)});
    EXPECT_EQ(Buffer_Get(int32_t(words))->data[0], 'h');
    Call("buffer_load_partial", {Real(words), Str("shipped.bin"), Real(1), Real(2), Real(3)});
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(int32_t(words))->data), 5), "helbc");
    EXPECT_EQ(Buffer_Count(), count);

    // A sparse file above the buffer limit is refused without reading it.
    {
        std::FILE* f = std::fopen((game / "huge.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ftruncate(fileno(f), off_t(INT32_MAX) + 16), 0);
        std::fclose(f);
    }
    EXPECT_EQ(Call("buffer_load", {Str("huge.bin")}).val, -1);
    EXPECT_NE(Console().find("larger than a buffer can hold"), std::string::npos);
}

TEST_F(BufferBuiltinsTest, AFailedSaveKeepsTheOldFile)
{
    WriteAll(save / "keep.bin", "old");
    const double id = Create(4096, kFixed);
    Call("buffer_fill", {Real(id), Real(0), Real(kU8), Real(7), Real(-1)});
    // Writes past 16 bytes fail (root ignores folder permissions).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Call("buffer_save", {Real(id), Str("keep.bin")});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(ReadAll(save / "keep.bin"), "old");
}

TEST_F(BufferBuiltinsTest, AsyncLoadsHoldTheirBufferUntilTheEvent)
{
    WriteAll(save / "default" / "in.bin", "xyz");
    const double id = Create(1, kGrow);
    const double request = Call("buffer_load_async", {Real(id), Str("in.bin"), Real(0), Real(-1)}).val;
    ASSERT_GE(request, 0);
    EXPECT_EQ(Raised("buffer_delete", {Real(id)}), "Cannot delete buffer, it's in use by 1 others");
    const double missing = Call("buffer_load_async", {Real(id), Str("none.bin"), Real(0), Real(-1)}).val;
    const std::vector<Event> events = Pump();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, request);
    EXPECT_EQ(events[0].status, 1);
    EXPECT_EQ(events[1].id, missing);
    EXPECT_EQ(events[1].status, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(int32_t(id))->data), 3), "xyz");
    Call("buffer_delete", {Real(id)});
    EXPECT_FALSE(Call("buffer_exists", {Real(id)}).val);
}

TEST_F(BufferBuiltinsTest, AsyncSavesOfAGroupAreOneRequest)
{
    const double a = Bytes({'a'});
    const double b = Bytes({'b', 'b'});
    Call("buffer_async_group_begin", {Str("slot1")});
    EXPECT_EQ(Call("buffer_save_async", {Real(a), Str("a.bin"), Real(0), Real(-1)}).val, -1);
    Call("buffer_save_async", {Real(b), Str("b.bin"), Real(0), Real(-1)});
    Call("buffer_delete", {Real(a)}); // the bytes were copied at the call
    EXPECT_EQ(Raised("buffer_load_async", {Real(b), Str("c.bin"), Real(0), Real(-1)}),
              "mixing async save and loads in the same group");
    const double request = Call("buffer_async_group_end").val;
    ASSERT_EQ(Pump().size(), 1u);
    EXPECT_GE(request, 0);
    EXPECT_EQ(ReadAll(save / "slot1" / "a.bin"), "a");
    EXPECT_EQ(ReadAll(save / "slot1" / "b.bin"), "bb");

    Call("buffer_save_async", {Real(b), Str("alone.bin"), Real(1), Real(1)});
    EXPECT_EQ(Pump().size(), 1u);
    EXPECT_EQ(ReadAll(save / "default" / "alone.bin"), "b");
}

TEST_F(BufferBuiltinsTest, AsyncGroupErrors)
{
    const double id = Create(4, kGrow);
    EXPECT_EQ(Raised("buffer_async_group_end"), "no matching buffer_group_begin");
    for (const char* name : {"a b", "a/b", "a\\b", "..", "."}) {
        EXPECT_EQ(Raised("buffer_async_group_begin", {Str(name)}),
                  "Group name should not contain whitespace or slash characters.")
            << name;
    }
    Call("buffer_async_group_begin", {Str("g")});
    EXPECT_EQ(Raised("buffer_async_group_begin", {Str("h")}), "only one buffer group at a time");
    EXPECT_EQ(Raised("buffer_async_group_end"), "no content in group to save");

    Call("buffer_async_group_begin", {Str("g")});
    Call("buffer_load_async", {Real(id), Str("x.bin"), Real(0), Real(-1)});
    EXPECT_EQ(Raised("buffer_save_async", {Real(id), Str("y.bin"), Real(0), Real(-1)}),
              "mixing async save and loads in the same group");
    Call("buffer_async_group_end");
    Pump();

    // Some files shipped with the game and some not: refused, and the
    // buffers are free again.
    WriteAll(game / "one.bin", "1");
    Call("buffer_async_group_begin", {Str("mixed")});
    for (const char* name : {"one.bin", "two.bin", "three.bin"})
        Call("buffer_load_async", {Real(id), Str(name), Real(0), Real(-1)});
    Console();
    EXPECT_EQ(Raised("buffer_async_group_end"), "Do not mix buffer loads from bundle and savedata in one group.");
    EXPECT_NE(Console().find("LOAD: numFiles 3, numBundleFiles 1\n"), std::string::npos);
    EXPECT_EQ(Http_RequestCount(), 0);
    Call("buffer_delete", {Real(id)});
    EXPECT_FALSE(Call("buffer_exists", {Real(id)}).val);

    EXPECT_EQ(Call("buffer_async_group_option", {Str("showdialog"), Real(1)}).val, 1);
    EXPECT_EQ(Call("buffer_async_group_option", {Str("savepadindex"), Real(1)}).val, 0);
    Console();
    Call("buffer_async_group_option", {Str("bogus"), Real(1)});
    EXPECT_NE(Console().find("unknown option bogus passed to F_BUFFER_Async_Group_Option\n"), std::string::npos);
}

} // namespace

namespace {

TEST_F(BufferBuiltinsTest, TheStepsAsyncPumpCompletesABufferLoad)
{
    WriteAll(save / "pumped.bin", "ok");
    const double id = Create(1, kGrow);
    ASSERT_GE(Call("buffer_load_async", {Real(id), Str("pumped.bin"), Real(0), Real(-1)}).val, 0);
    HandleAsyncEvents();
    EXPECT_EQ(Http_RequestCount(), 0);
    EXPECT_EQ(Buffer_Get(int32_t(id))->users, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(int32_t(id))->data), 2), "ok");

    // A path too long for its buffer is refused: status 0.
    const std::string longName(3000, 'n');
    Call("buffer_save_async", {Real(id), Str(longName.c_str()), Real(0), Real(-1)});
    const std::vector<Event> events = Pump();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 0);
}

} // namespace
