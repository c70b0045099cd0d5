// VMBuffer::Prepare and Release: verification of outside bytecode and the
// per-instruction handler table, shared by buffers over the same bytes.
#include <unordered_map>

#include "engine/core/builtin_variables.h"
#include "engine/core/code.h"
#include "engine/object/vm_context.h"

namespace {

std::unordered_map<const uint8_t*, VMPrepared*>& SharedTables()
{
    static std::unordered_map<const uint8_t*, VMPrepared*> tables;
    return tables;
}

bool IsBranch(int32_t op)
{
    return op == VMOP_B || op == VMOP_BT || op == VMOP_BF || op == VMOP_PUSHENV || op == VMOP_POPENV;
}

// Instructions whose operation reads a data operand whatever bit 30 says.
bool NeedsData(uint32_t word)
{
    const int32_t op = VM_Op(word);
    const int32_t t1 = VM_T1(word);
    if (op == VMOP_PUSH) return t1 <= VMT_DSTRING && t1 != VMT_VAR;
    if (op == VMOP_PUSHLOC || op == VMOP_PUSHGLB || op == VMOP_PUSHBLTN) return true;
    if (op == VMOP_CALL) return t1 == VMT_INT;
    return false;
}

VMOperation HandlerFor(uint32_t word, const uint8_t* data)
{
    const int32_t op = VM_Op(word);
    if (op == VMOP_POP && VM_T1(word) == VMT_VAR && VM_T2(word) == VMT_VAR && VM_Operand16(word) == -7 &&
        VM_HasData(word)) {
        return VM_PopLocalFast;
    }
    if (op == VMOP_CONV && (word & 0xF00) == 0 && ((word >> 16) & 0xFF) == 0x52) return VM_ConvIntToReal;
    if (op == VMOP_CALL && VM_T1(word) == VMT_INT) {
        const int32_t id = VM_Read<int32_t>(data);
        if (id >= 0 && id < VM_CALL_SCRIPT_BASE) return VM_CallBuiltinFast;
        if (id >= VM_CALL_SCRIPT_BASE && id <= VM_CALL_EXTENSION_BASE && id != VM_CALL_SCRIPT_BY_ARGUMENT) {
            return VM_CallScriptFast;
        }
    }
    return g_VMOperations[op];
}

} // namespace

const char* VM_Verify(const uint8_t* bytes, int32_t size)
{
    if (size < 0 || size % 4 != 0) return "code size is not a whole number of words";
    if (size > 0 && !bytes) return "no code bytes";
    std::vector<uint8_t> starts(size_t(size / 4) + 1, 0);
    for (int32_t pc = 0; pc < size;) {
        const uint32_t word = VM_Read<uint32_t>(bytes + pc);
        const int32_t length = VM_InstructionSize(word);
        if (NeedsData(word) && !VM_HasData(word)) return "an instruction lacks its data operand";
        if (length > size - pc) return "an instruction runs past the end of the code";
        starts[size_t(pc / 4)] = 1;
        pc += length;
    }
    starts[size_t(size / 4)] = 1;
    for (int32_t pc = 0; pc < size;) {
        const uint32_t word = VM_Read<uint32_t>(bytes + pc);
        const int32_t op = VM_Op(word);
        const uint8_t* data = bytes + pc + 4;
        const bool exitForm = op == VMOP_POPENV && ((word >> 16) & 0xFF) == 0xF0;
        if (IsBranch(op) && !VM_IsBreakWord(word) && !exitForm) {
            const int64_t target = int64_t(pc) + int64_t(VM_BranchOffset(word)) * 4;
            if (target < 0 || target > size || !starts[size_t(target / 4)]) {
                return "a branch target is not an instruction start";
            }
        }
        if (op == VMOP_PUSH && VM_T1(word) == VMT_STRING) {
            const int32_t index = VM_Read<int32_t>(data);
            if (index < 0 || index >= VM_StringTableCount()) return "a string index is outside the string table";
        }
        if (op == VMOP_PUSH && VM_T1(word) == VMT_DSTRING) return "no debugger text table";
        if (op == VMOP_PUSHLOC) {
            const int32_t slot = int32_t(VM_Read<uint32_t>(data) & 0x07FFFFFF);
            if (slot >= VM_LocalsMax()) return "a local slot is out of range";
        }
        if (op == VMOP_PUSHBLTN) {
            const int32_t slot = int32_t(VM_Read<uint32_t>(data) & 0x07FFFFFF);
            if (slot >= g_BuiltinVariables.count) return "a built-in variable index is out of range";
        }
        pc += VM_InstructionSize(word);
    }
    return nullptr;
}

bool VMBuffer::Prepare(const char** error)
{
    if (!prepared) {
        auto& tables = SharedTables();
        auto found = tables.find(data);
        if (found != tables.end() && found->second->size == size) {
            prepared = found->second;
        } else {
            auto* built = new VMPrepared();
            built->bytes = data;
            built->size = size;
            const char* failure = VM_Verify(data, size);
            built->valid = failure == nullptr;
            built->error = failure ? failure : "";
            if (built->valid) {
                built->offsetMap.assign(size_t(size / 4) + 1, -1);
                for (int32_t pc = 0; pc < size;) {
                    const uint32_t word = VM_Read<uint32_t>(data + pc);
                    built->offsetMap[size_t(pc / 4)] = int32_t(built->handlers.size());
                    built->handlers.push_back(HandlerFor(word, data + pc + 4));
                    pc += VM_InstructionSize(word);
                }
                // The spare map entry (the end of the code) stays 0: the loop
                // stops there before fetching.
                built->offsetMap[size_t(size / 4)] = 0;
                built->handlers.push_back(g_VMOperations[VMOP_POPZ]);
            }
            // Only the first buffer over these bytes registers them.
            if (found == tables.end()) tables.emplace(data, built);
            prepared = built;
        }
        ++prepared->refs;
    }
    if (!prepared->valid) {
        if (error) *error = prepared->error;
        return false;
    }
    return true;
}

void VMBuffer::Release()
{
    if (!prepared) return;
    VMPrepared* tables = prepared;
    prepared = nullptr;
    if (--tables->refs > 0) return;
    auto& shared = SharedTables();
    auto found = shared.find(tables->bytes);
    if (found != shared.end() && found->second == tables) shared.erase(found);
    delete tables;
}
