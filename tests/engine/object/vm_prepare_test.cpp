#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/code.h"
#include "vm_fixture.h"

namespace {

// A buffer over words (not owning them).
struct Buffer {
    VMBuffer buffer;
    explicit Buffer(std::vector<uint32_t>& words)
    {
        buffer.size = int32_t(words.size() * 4);
        buffer.data = reinterpret_cast<uint8_t*>(words.data());
    }
    ~Buffer()
    {
        buffer.Release();
        buffer.data = nullptr;
    }
};

TEST_F(VmTest, BuffersOverTheSameBytesShareTablesAndOutliveEachOther)
{
    std::vector<uint32_t> words = Bytecode_Assemble("push.d 4\nret.d").codes[0].words;
    auto first = std::make_unique<Buffer>(words);
    Buffer second(words);
    ASSERT_TRUE(first->buffer.Prepare(nullptr));
    ASSERT_TRUE(second.buffer.Prepare(nullptr));
    EXPECT_EQ(first->buffer.prepared, second.buffer.prepared);
    first.reset();
    // The tables stay for the other buffer: running it reads them.
    CCode code(-1, false);
    code.name = "shared";
    code.bytecode = &second.buffer;
    RValue result;
    VM_ExecCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, nullptr);
    code.bytecode = nullptr;
    EXPECT_EQ(Show(result), "real 4");
}

TEST_F(VmTest, TwelveByteInstructionMapsOneIndex)
{
    std::vector<uint32_t> words = Bytecode_Assemble("push.d 1").codes[0].words;
    ASSERT_EQ(words.size(), 3u);
    Buffer b(words);
    ASSERT_TRUE(b.buffer.Prepare(nullptr));
    EXPECT_EQ(b.buffer.prepared->offsetMap, (std::vector<int32_t>{0, -1, -1, 0}));
    EXPECT_EQ(b.buffer.prepared->handlers.size(), 2u);
}

TEST_F(VmTest, CallsGetTheirSpecialisedHandlers)
{
    struct Row {
        int32_t id;
        VMOperation handler;
    };
    const Row rows[] = {{12, VM_CallBuiltinFast},
                        {100005, VM_CallScriptFast},
                        {499999, g_VMOperations[VMOP_CALL]},
                        {500001, g_VMOperations[VMOP_CALL]}};
    for (const Row& row : rows) {
        std::vector<uint32_t> words = {0xD9020000u, uint32_t(row.id)};
        Buffer b(words);
        ASSERT_TRUE(b.buffer.Prepare(nullptr));
        EXPECT_EQ(b.buffer.prepared->handlers[0], row.handler) << row.id;
    }
}

TEST_F(VmTest, VerificationRefusesBadCode)
{
    struct Row {
        std::vector<uint32_t> words;
        const char* reason;
    };
    const Row rows[] = {
        {{0xC0000000u}, "an instruction runs past the end of the code"},       // push.d without its 8 bytes
        {{0xB6000002u, 0xC0000000u, 0, 0}, "a branch target is not an instruction start"}, // into data
        {{0xB6000009u}, "a branch target is not an instruction start"},        // past the end
        {{0xC0060000u, 5u}, "a string index is outside the string table"},
        {{0x84020000u}, nullptr},
    };
    for (const Row& row : rows) {
        std::vector<uint32_t> words = row.words;
        const char* reason = VM_Verify(reinterpret_cast<const uint8_t*>(words.data()), int32_t(words.size() * 4));
        EXPECT_STREQ(reason, row.reason);
    }
}

TEST_F(VmTest, RefusedCodeRaisesNamingItAndRunsNothing)
{
    BytecodeProgram& program = Load("push.i 1\npush.i 2\nret.i");
    CCode* code = program.Code("main");
    code->bytecode->Release();
    const uint32_t pastTheEnd = 0xB6000009u;
    std::memcpy(code->bytecode->data, &pastTheEnd, 4);
    RValue result = RValue::MakeReal(-1);
    EXPECT_EQ(Raised([&]() { program.Run(&result); }),
              "Bytecode of main cannot run: a branch target is not an instruction start");
    EXPECT_EQ(Show(result), "real -1");
}

} // namespace
