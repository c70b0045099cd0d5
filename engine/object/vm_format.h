// The bytecode's instruction format: operation indices, type nibbles and the
// one size table that the interpreter, its verifier and the test assembler
// share. An instruction is one little-endian 32-bit word, followed by a data
// operand whose size the first type nibble gives when bit 30 is set. Stack
// entries are sized for 64-bit: strings and frame words are pointer-sized.
// Pure constants and inline decoders; no state.
#pragma once

#include <cstdint>

enum VMOp : int32_t {
    VMOP_PUSH = 0, VMOP_PUSHLOC = 1, VMOP_PUSHGLB = 2, VMOP_PUSHBLTN = 3, VMOP_PUSHI = 4,
    VMOP_POP = 5, VMOP_DUP = 6, VMOP_CONV = 7, VMOP_MUL = 8, VMOP_DIV = 9, VMOP_REM = 10,
    VMOP_MOD = 11, VMOP_ADD = 12, VMOP_SUB = 13, VMOP_AND = 14, VMOP_OR = 15, VMOP_XOR = 16,
    VMOP_NEG = 17, VMOP_NOT = 18, VMOP_SHL = 19, VMOP_SHR = 20, VMOP_SET = 21, VMOP_B = 22,
    VMOP_BT = 23, VMOP_BF = 24, VMOP_CALL = 25, VMOP_PUSHENV = 26, VMOP_POPENV = 27,
    VMOP_RET = 28, VMOP_EXIT = 29, VMOP_POPZ = 30, VMOP_BREAK = 31,
};

enum VMType : int32_t {
    VMT_DOUBLE = 0, VMT_FLOAT = 1, VMT_INT = 2, VMT_LONG = 3, VMT_BOOL = 4, VMT_VAR = 5,
    VMT_STRING = 6, VMT_DSTRING = 7, VMT_DELETE = 8, VMT_UNDEFINE = 9, VMT_ERROR = 15,
};

// Bytes of the data operand by type nibble.
constexpr int32_t kVMDataSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
// Bytes of a stack entry by type nibble (.s holds a string pointer; .ds is
// pushed as .s; .e as an int32).
constexpr int32_t kVMStackSize[16] = {8, 4, 4, 8, 4, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 4};

constexpr int32_t VM_Op(uint32_t word) { return int32_t((word >> 24) & 0x1F); }
constexpr int32_t VM_T1(uint32_t word) { return int32_t((word >> 16) & 0xF); }
constexpr int32_t VM_T2(uint32_t word) { return int32_t((word >> 20) & 0xF); }
constexpr int32_t VM_Modifier(uint32_t word) { return int32_t((word >> 8) & 0xFF); }
constexpr int32_t VM_Operand16(uint32_t word) { return int32_t(int16_t(word & 0xFFFF)); }
constexpr bool VM_HasData(uint32_t word) { return (word & 0x40000000u) != 0; }
constexpr bool VM_IsBreakWord(uint32_t word) { return (word >> 24) == 0xFF; }
// Signed 23-bit word offset of b, bt, bf, pushenv and popenv.
constexpr int32_t VM_BranchOffset(uint32_t word) { return int32_t(word << 9) >> 9; }
// Bytes that an instruction occupies, data operand included.
constexpr int32_t VM_InstructionSize(uint32_t word)
{
    return 4 + (VM_HasData(word) ? kVMDataSize[VM_T1(word)] : 0);
}

// Variable-reference word of push/pop .v.
constexpr uint32_t VMREF_ID_MASK = 0x07FFFFFF;
constexpr uint32_t VMREF_ARRAY = 1u << 28;
constexpr uint32_t VMREF_INSTANCE_IN_WORD = 1u << 29;
constexpr uint32_t VMREF_ADD_100000 = 1u << 30;
constexpr uint32_t VMREF_NO_INDEX = 1u << 31;

// break sub-operations.
enum VMBreak : int32_t {
    VMBRK_DEBUG = 0, VMBRK_CHKINDEX = -1, VMBRK_PUSHAF = -2, VMBRK_POPAF = -3, VMBRK_PUSHAC = -4,
    VMBRK_SETOWNER = -5, VMBRK_ISSTATICOK = -6, VMBRK_SETSTATIC = -7, VMBRK_SAVEAREF = -8,
    VMBRK_RESTOREAREF = -9,
};

// Function ids of call.i.
constexpr int32_t VM_CALL_SCRIPT_BASE = 100000;
constexpr int32_t VM_CALL_SCRIPT_BY_ARGUMENT = 499999;
constexpr int32_t VM_CALL_EXTENSION_BASE = 500000;
