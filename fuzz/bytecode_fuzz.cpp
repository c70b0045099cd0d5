// libFuzzer target for the interpreter: each input is taken as code words
// (cut to whole words), verified by VMBuffer::Prepare and, when accepted, run
// with a cap of 20,000 instructions and a small string table. A refused
// buffer, a raised runtime error or the step cap ends the run; a crash, a
// sanitizer report, a leak or a timeout is a find. Build and run (clang):
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DENGINE_FUZZ=ON -DENGINE_SANITIZE=ON -DENGINE_TESTS=OFF -DENGINE_BENCHMARKS=OFF
//   cmake --build build-fuzz --target bytecode_fuzz
//   build-fuzz/fuzz/bytecode_fuzz corpus -max_total_time=600 -timeout=10
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/code.h"
#include "engine/core/error.h"
#include "engine/object/vm_context.h"
#include "engine/run/engine_modules.h"

namespace {

const char* const kTexts[] = {"", "1.5", "abc", "true"};
const char* Text(int32_t index) { return kTexts[index]; }
int32_t Count() { return 4; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        EngineModules_InstallKernelHooks();
        g_ErrorState.headless = true;
        VM_SetStringTable(Text, Count);
        VM_SetLocalsMax(8);
        VM_SetStepLimit(20000);
        return true;
    }();
    (void)ready;
    // A copy of exactly the whole words, so a read past them is caught.
    std::vector<uint8_t> words(data, data + (size & ~size_t(3)));
    VMBuffer buffer;
    buffer.size = int32_t(words.size());
    buffer.data = words.empty() ? nullptr : words.data();
    CCode code(-1, false);
    code.name = "fuzz";
    code.bytecode = &buffer;
    RValue result;
    try {
        VM_ExecCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, nullptr);
    } catch (const QXDKLException&) {
        // A runtime error of the code: an expected end.
    }
    code.bytecode = nullptr;
    buffer.Release();
    buffer.data = nullptr;
    return 0;
}
