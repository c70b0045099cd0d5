// A small assembler for the interpreter's bytecode, for tests, fuzzing and
// benchmarks. Text in the listing's mnemonics and type suffixes (first
// suffix: the top operand's type t1, second: t2), one instruction a line:
//   .script name [args]     starts a code entry (the first may be implicit: "main")
//   label:                  marks a branch target
//   push.d 1.5 / push.s "text" / push.i 7 / push.l 9 / push.b 1 / push.e -3
//   push.v self.x / pop.v.i local.n / push.v self.a[] (index from the stack)
//   push.loc n / push.glb n / push.bltn name      (push.l, push.g, push.b slots)
//   call.i name argc / call.v argc / pushenv label [struct] / popenv label|exit
//   set.d.b eq / add.v.v #1 (modifier byte) / dup.v n [m swap] / chkindex ...
// Strings go to one string table; variables are named by instance and name
// (local names are slots in order of use); callees by built-in or script
// name. Install() registers the scripts (ids 100000 + position), their code
// entries and the string table; the program owns them until destroyed.
// Main thread only; one installed program at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCode;
class QXObjectBase;
struct RValue;

struct AssembledCode {
    std::string name;
    int32_t argumentCount = 0;
    std::vector<uint32_t> words;
};

struct Assembly {
    bool ok = false;
    std::string error; // "line N: reason"
    std::vector<AssembledCode> codes;
    std::vector<std::string> strings;
    int32_t localsCount = 0;
};

// Assembles text; scripts named in call.i resolve to the text's own scripts
// first, then built-ins.
Assembly Bytecode_Assemble(const std::string& text);

class BytecodeProgram {
public:
    // Assembles and installs; a failed assembly aborts the test (asserted).
    explicit BytecodeProgram(const std::string& text);
    ~BytecodeProgram();
    BytecodeProgram(const BytecodeProgram&) = delete;
    BytecodeProgram& operator=(const BytecodeProgram&) = delete;

    CCode* Code(const std::string& name) const;
    int32_t ScriptId(const std::string& name) const; // 100000 + position
    // Runs the named code (default the first) through the interpreter.
    bool Run(RValue* result, const std::string& name = "", QXObjectBase* self = nullptr,
             QXObjectBase* other = nullptr, std::vector<RValue> args = {}) const;

    const Assembly& Result() const { return assembly; }

private:
    Assembly assembly;
    std::vector<uint8_t> image; // script chunk names
};
