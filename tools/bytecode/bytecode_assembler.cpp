#include "tools/bytecode/bytecode_assembler.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "engine/core/builtin_variables.h"
#include "engine/core/code.h"
#include "engine/core/function_table.h"
#include "engine/core/memory_manager.h"
#include "engine/core/script.h"
#include "engine/core/variable_names.h"
#include "engine/object/vm_context.h"
#include "engine/object/vm_format.h"
#include "platform/system/assert.h"

namespace {

struct OpName {
    const char* name;
    uint8_t opcode;
};

// Mnemonic -> opcode byte (bit 30 set: a data operand follows).
constexpr OpName kOps[] = {
    {"push", 0xC0},  {"pushv", 0x80},   {"push.loc", 0xC1}, {"push.glb", 0xC2}, {"push.bltn", 0xC3},
    {"pop", 0x45},   {"popv", 0x05},    {"dup", 0x86},      {"conv", 0x07},     {"mul", 0x08},
    {"div", 0x09},   {"rem", 0x0A},     {"mod", 0x0B},      {"add", 0x0C},      {"sub", 0x0D},
    {"and", 0x0E},   {"or", 0x0F},      {"xor", 0x10},      {"neg", 0x11},      {"not", 0x12},
    {"shl", 0x13},   {"shr", 0x14},     {"set", 0x15},      {"b", 0xB6},        {"bt", 0xB7},
    {"bf", 0xB8},    {"call", 0xD9},    {"pushenv", 0xBA},  {"popenv", 0xBB},   {"ret", 0x9C},
    {"exit", 0x9D},  {"popz", 0x9E},    {"break", 0xFF},
};

constexpr const char* kBreaks[] = {"chkindex", "pushaf", "popaf", "pushac", "setowner",
                                   "isstaticok", "setstatic", "savearef", "restorearef"};

int32_t TypeOf(const std::string& suffix)
{
    static const std::map<std::string, int32_t> types = {{"d", 0}, {"f", 1}, {"i", 2}, {"l", 3}, {"b", 4}, {"v", 5},
                                                         {"s", 6}, {"ds", 7}, {"~", 8}, {"u", 9}, {"e", 15}};
    auto found = types.find(suffix);
    return found == types.end() ? -1 : found->second;
}

int32_t SetKind(const std::string& word)
{
    static const std::map<std::string, int32_t> kinds = {
        {"lt", 1}, {"le", 2}, {"eq", 3}, {"ne", 4}, {"ge", 5}, {"gt", 6}, {"jslt", 7}, {"jsgt", 8}, {"jsle", 9},
        {"jsge", 10}, {"in", 11}, {"jseq", 12}, {"jsne", 13}, {"jsseq", 14}, {"jssne", 15}};
    auto found = kinds.find(word);
    return found == kinds.end() ? std::atoi(word.c_str()) : found->second;
}

int32_t InstanceOf(const std::string& word, bool* found)
{
    static const std::map<std::string, int32_t> instances = {
        {"self", -1},    {"other", -2},  {"all", -3},     {"noone", -4}, {"global", -5}, {"builtin", -6},
        {"local", -7},   {"localself", -8}, {"target", -9}, {"member", -10}, {"scope", -11}, {"scopes", -12},
        {"argscope", -13}, {"unset", -14}, {"arg", -15}, {"static", -16}};
    auto it = instances.find(word);
    *found = true;
    if (it != instances.end()) return it->second;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 0);
    *found = !word.empty() && *end == '\0';
    return int32_t(value);
}

std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
        } else if (line[i] == ';') {
            break;
        } else if (line[i] == '"') {
            std::string text = "\"";
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                    text += line[i] == 'n' ? '\n' : line[i];
                } else {
                    text += line[i];
                }
            }
            ++i;
            tokens.push_back(text);
        } else {
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
            tokens.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return tokens;
}

struct Pending {
    size_t code;
    size_t word;   // index of the instruction word
    std::string label;
    int32_t line;
};

struct Assembler {
    Assembly out;
    std::map<std::string, int32_t> strings;
    std::map<std::string, int32_t> locals;
    std::vector<std::map<std::string, size_t>> labels;
    std::vector<Pending> branches;
    std::vector<Pending> calls; // label = callee name
    std::vector<std::string> scriptNames;
    int32_t line = 0;

    bool Fail(const std::string& why)
    {
        out.error = "line " + std::to_string(line) + ": " + why;
        return false;
    }
    int32_t String(const std::string& text)
    {
        auto found = strings.find(text);
        if (found != strings.end()) return found->second;
        const int32_t index = int32_t(out.strings.size());
        out.strings.push_back(text);
        strings.emplace(text, index);
        return index;
    }
    int32_t Local(const std::string& name)
    {
        auto found = locals.find(name);
        if (found != locals.end()) return found->second;
        const int32_t slot = int32_t(locals.size());
        locals.emplace(name, slot);
        out.localsCount = int32_t(locals.size());
        return slot;
    }
    std::vector<uint32_t>& Words() { return out.codes.back().words; }

    // "instance.name[]" -> reference word and the word's 16-bit instance.
    bool Reference(const std::string& text, uint32_t* ref, int32_t* instance)
    {
        std::string body = text;
        bool indexed = false;
        if (body.size() > 2 && body.compare(body.size() - 2, 2, "[]") == 0) {
            indexed = true;
            body.resize(body.size() - 2);
        }
        const size_t dot = body.find('.');
        if (dot == std::string::npos) return Fail("variable reference needs instance.name: " + text);
        bool ok = false;
        const std::string where = body.substr(0, dot), name = body.substr(dot + 1);
        const bool fromStack = where == "stack";
        *instance = fromStack ? 0 : InstanceOf(where, &ok);
        if (!fromStack && !ok) return Fail("unknown instance " + where);
        int32_t id = 0;
        char* end = nullptr;
        const long numeric = std::strtol(name.c_str(), &end, 0);
        if (!name.empty() && *end == '\0') {
            id = int32_t(numeric);
        } else if (*instance == -7) {
            id = Local(name);
        } else if (Variable_BuiltIn_Find(name.c_str()) >= 0) {
            id = Variable_BuiltIn_Find(name.c_str());
        } else {
            id = Variable_FindOrAddInstanceName(name.c_str());
        }
        *ref = uint32_t(id) & VMREF_ID_MASK;
        if (!indexed) *ref |= VMREF_NO_INDEX;
        if (!fromStack) *ref |= VMREF_INSTANCE_IN_WORD;
        return true;
    }

    bool Instruction(const std::vector<std::string>& tokens)
    {
        std::string mnemonic = tokens[0];
        std::vector<int32_t> types;
        // The base name is the longest known prefix; the rest are suffixes.
        std::string base = mnemonic;
        bool special = false;
        for (const char* name : {"push.loc", "push.glb", "push.bltn"}) special = special || mnemonic == name;
        if (!special) {
            const size_t dot = mnemonic.find('.');
            base = mnemonic.substr(0, dot);
            for (size_t at = dot; at != std::string::npos;) {
                const size_t next = mnemonic.find('.', at + 1);
                const std::string suffix = mnemonic.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
                const int32_t type = TypeOf(suffix);
                if (type < 0) return Fail("unknown type suffix " + suffix);
                types.push_back(type);
                at = next;
            }
        }
        const int32_t t1 = types.size() > 0 ? types[0] : 0;
        const int32_t t2 = types.size() > 1 ? types[1] : (types.empty() ? 0 : t1);
        auto arg = [&](size_t i) -> std::string { return i < tokens.size() ? tokens[i] : std::string(); };
        for (size_t b = 0; b < std::size(kBreaks); ++b) {
            if (base == kBreaks[b]) {
                Words().push_back(0xFF0F0000u | (uint32_t(-int32_t(b) - 1) & 0xFFFF));
                return true;
            }
        }
        uint8_t opcode = 0;
        bool known = false;
        for (const OpName& op : kOps) {
            if (base == op.name) {
                opcode = op.opcode;
                known = true;
            }
        }
        if (!known) return Fail("unknown mnemonic " + mnemonic);
        uint32_t modifier = 0;
        std::vector<std::string> rest;
        for (size_t i = 1; i < tokens.size(); ++i) {
            if (tokens[i][0] == '#') {
                modifier = uint32_t(std::strtol(tokens[i].c_str() + 1, nullptr, 0)) & 0xFF;
            } else {
                rest.push_back(tokens[i]);
            }
        }
        auto restArg = [&](size_t i) -> std::string { return i < rest.size() ? rest[i] : std::string(); };
        (void)arg;
        const int32_t op = opcode & 0x1F;
        uint32_t word = (uint32_t(opcode) << 24) | (uint32_t(t2) << 20) | (uint32_t(t1) << 16) | (modifier << 8);
        switch (op) {
        case VMOP_PUSH: {
            if (opcode == 0x80) { // pushv: instance in the word, no data
                bool ok = false;
                word = 0x80000000u | (uint32_t(VMT_VAR) << 16) | (uint32_t(InstanceOf(restArg(0), &ok)) & 0xFFFF);
                Words().push_back(word);
                return ok ? true : Fail("pushv needs an instance");
            }
            const std::string value = restArg(0);
            if (t1 == VMT_INT) {
                const long v = std::strtol(value.c_str(), nullptr, 0);
                if (v >= -32768 && v <= 32767) {
                    Words().push_back(0x84000000u | (uint32_t(VMT_INT) << 16) | (uint32_t(v) & 0xFFFF));
                    return true;
                }
            }
            if (t1 == VMT_ERROR) {
                Words().push_back(0x80000000u | (uint32_t(VMT_ERROR) << 16) |
                                  (uint32_t(std::strtol(value.c_str(), nullptr, 0)) & 0xFFFF));
                return true;
            }
            if (t1 == VMT_VAR) {
                uint32_t ref = 0;
                int32_t instance = 0;
                if (!Reference(value, &ref, &instance)) return false;
                Words().push_back(word | (uint32_t(instance) & 0xFFFF));
                Words().push_back(ref);
                return true;
            }
            Words().push_back(word);
            return Data(t1, value);
        }
        case VMOP_PUSHLOC:
        case VMOP_PUSHGLB:
        case VMOP_PUSHBLTN: {
            const std::string value = restArg(0);
            char* end = nullptr;
            long slot = std::strtol(value.c_str(), &end, 0);
            if (value.empty() || *end != '\0') {
                slot = op == VMOP_PUSHLOC ? Local(value)
                     : op == VMOP_PUSHBLTN ? Variable_BuiltIn_Find(value.c_str())
                                           : Variable_FindOrAddGlobalName(value.c_str());
            }
            Words().push_back((uint32_t(opcode) << 24) | (uint32_t(VMT_VAR) << 16));
            Words().push_back(uint32_t(slot));
            return true;
        }
        case VMOP_POP: {
            if (t1 == VMT_ERROR) {
                const uint32_t n = uint32_t(std::strtol(restArg(0).c_str(), nullptr, 0)) & 0xFF;
                const uint32_t m = uint32_t(std::strtol(restArg(1).c_str(), nullptr, 0)) & 0xFF;
                Words().push_back((0x05u << 24) | (uint32_t(t2) << 20) | (uint32_t(t1) << 16) | (m << 8) | n);
                return true;
            }
            if (opcode == 0x05) {
                bool ok = false;
                Words().push_back(word | (uint32_t(InstanceOf(restArg(0), &ok)) & 0xFFFF));
                return true;
            }
            uint32_t ref = 0;
            int32_t instance = 0;
            if (!Reference(restArg(0), &ref, &instance)) return false;
            Words().push_back((word & ~0x40000000u) | 0x40000000u | (uint32_t(instance) & 0xFFFF));
            Words().push_back(ref);
            return true;
        }
        case VMOP_DUP: {
            uint32_t n = uint32_t(std::strtol(restArg(0).c_str(), nullptr, 0));
            if (restArg(2) == "swap") {
                n = (n & 0x7FF) | ((uint32_t(std::strtol(restArg(1).c_str(), nullptr, 0)) & 0xF) << 11) | 0x8000;
            }
            Words().push_back((word & 0xFFFF0000u) | (n & 0xFFFF));
            return true;
        }
        case VMOP_SET:
            Words().push_back((word & ~0xFF00u) | (uint32_t(SetKind(restArg(0))) << 8));
            return true;
        case VMOP_B:
        case VMOP_BT:
        case VMOP_BF:
        case VMOP_PUSHENV:
        case VMOP_POPENV: {
            word = uint32_t(opcode) << 24;
            if (op == VMOP_POPENV && restArg(0) == "exit") {
                Words().push_back(word | 0x00F00000u);
                return true;
            }
            if (op == VMOP_PUSHENV && restArg(1) == "struct") word |= 0x800000u;
            branches.push_back({out.codes.size() - 1, Words().size(), restArg(0), line});
            Words().push_back(word);
            return true;
        }
        case VMOP_CALL: {
            if (t1 == VMT_VAR) {
                Words().push_back(0x99000000u | (uint32_t(VMT_VAR) << 16) |
                                  (uint32_t(std::strtol(restArg(0).c_str(), nullptr, 0)) & 0xFFFF));
                return true;
            }
            Words().push_back(0xD9000000u | (uint32_t(VMT_INT) << 16) |
                              (uint32_t(std::strtol(restArg(1).c_str(), nullptr, 0)) & 0xFFFF));
            calls.push_back({out.codes.size() - 1, Words().size(), restArg(0), line});
            Words().push_back(0);
            return true;
        }
        case VMOP_BREAK:
            Words().push_back(0xFF0F0000u | (uint32_t(std::strtol(restArg(0).c_str(), nullptr, 0)) & 0xFFFF));
            return true;
        default:
            if (types.size() == 1 && op != VMOP_RET && op != VMOP_EXIT && op != VMOP_POPZ && op != VMOP_NEG &&
                op != VMOP_NOT) {
                word = (word & ~0x00F00000u) | (uint32_t(t1) << 20);
            }
            Words().push_back(word);
            return true;
        }
    }

    bool Data(int32_t type, const std::string& value)
    {
        switch (type) {
        case VMT_DOUBLE: {
            const double d = std::strtod(value.c_str(), nullptr);
            uint32_t w[2];
            std::memcpy(w, &d, 8);
            Words().push_back(w[0]);
            Words().push_back(w[1]);
            return true;
        }
        case VMT_FLOAT: {
            const float f = std::strtof(value.c_str(), nullptr);
            uint32_t w;
            std::memcpy(&w, &f, 4);
            Words().push_back(w);
            return true;
        }
        case VMT_LONG: {
            const int64_t l = std::strtoll(value.c_str(), nullptr, 0);
            uint32_t w[2];
            std::memcpy(w, &l, 8);
            Words().push_back(w[0]);
            Words().push_back(w[1]);
            return true;
        }
        case VMT_INT:
        case VMT_BOOL: Words().push_back(uint32_t(std::strtol(value.c_str(), nullptr, 0))); return true;
        case VMT_STRING:
            if (value.empty() || value[0] != '"') return Fail("push.s needs a quoted text");
            Words().push_back(uint32_t(String(value.substr(1))));
            return true;
        default: return Fail("no data operand for this type");
        }
    }

    bool Resolve()
    {
        for (const Pending& branch : branches) {
            line = branch.line;
            auto found = labels[branch.code].find(branch.label);
            if (found == labels[branch.code].end()) return Fail("unknown label " + branch.label);
            const int32_t offset = int32_t(found->second) - int32_t(branch.word);
            out.codes[branch.code].words[branch.word] |= uint32_t(offset) & 0x7FFFFF;
        }
        for (const Pending& call : calls) {
            line = call.line;
            int32_t id = -1;
            for (size_t i = 0; i < out.codes.size(); ++i) {
                if (out.codes[i].name == call.label) id = VM_CALL_SCRIPT_BASE + int32_t(i);
            }
            char* end = nullptr;
            const long numeric = std::strtol(call.label.c_str(), &end, 0);
            if (id < 0 && !call.label.empty() && *end == '\0') id = int32_t(numeric);
            if (id < 0 && !Function_FindByName(call.label.c_str(), &id)) return Fail("unknown callee " + call.label);
            out.codes[call.code].words[call.word] = uint32_t(id);
        }
        return true;
    }
};

// The installed program's string table.
std::vector<std::string>* g_Strings = nullptr;

const char* StringText(int32_t index) { return (*g_Strings)[size_t(index)].c_str(); }
int32_t StringCount() { return g_Strings ? int32_t(g_Strings->size()) : 0; }

} // namespace

Assembly Bytecode_Assemble(const std::string& text)
{
    Assembler as;
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) {
        ++as.line;
        const std::vector<std::string> tokens = Tokens(raw);
        if (tokens.empty()) continue;
        if (tokens[0] == ".script") {
            AssembledCode code;
            code.name = tokens.size() > 1 ? tokens[1] : "main";
            code.argumentCount = tokens.size() > 2 ? std::atoi(tokens[2].c_str()) : 0;
            as.out.codes.push_back(code);
            as.labels.emplace_back();
            continue;
        }
        if (as.out.codes.empty()) {
            as.out.codes.push_back(AssembledCode{"main", 0, {}});
            as.labels.emplace_back();
        }
        if (tokens[0].back() == ':') {
            as.labels.back()[tokens[0].substr(0, tokens[0].size() - 1)] = as.Words().size();
            continue;
        }
        if (!as.Instruction(tokens)) return as.out;
    }
    if (as.out.codes.empty()) {
        as.out.codes.push_back(AssembledCode{"main", 0, {}});
        as.labels.emplace_back();
    }
    as.out.ok = as.Resolve();
    return as.out;
}

BytecodeProgram::BytecodeProgram(const std::string& text) : assembly(Bytecode_Assemble(text))
{
    if (!assembly.ok) std::fprintf(stderr, "bytecode assembly failed: %s\n", assembly.error.c_str());
    ENGINE_ASSERT(assembly.ok);
    // A script chunk: count, record offsets, records {name offset, code index}, names.
    const uint32_t count = uint32_t(assembly.codes.size());
    std::vector<uint32_t> offsets;
    image.assign(4 + 4 * count, 0);
    std::memcpy(image.data(), &count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = uint32_t(image.size());
        std::memcpy(image.data() + 4 + 4 * i, &record, 4);
        image.resize(image.size() + 8);
        offsets.push_back(record);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t name = uint32_t(image.size());
        const std::string& text = assembly.codes[i].name;
        image.insert(image.end(), text.begin(), text.end());
        image.push_back(0);
        std::memcpy(image.data() + offsets[i], &name, 4);
        const int32_t codeIndex = int32_t(i);
        std::memcpy(image.data() + offsets[i] + 4, &codeIndex, 4);
    }
    Script_Load(image.data() + 0, uint32_t(4 + 4 * count), image.data());
    for (uint32_t i = 0; i < count; ++i) {
        CScript* script = Script_Get(int32_t(i));
        const AssembledCode& code = assembly.codes[i];
        auto* entry = new CCode(-1, false);
        entry->debugName = entry->name = entry->codeName = script->name;
        entry->argumentCount = code.argumentCount;
        entry->localsCount = assembly.localsCount;
        entry->bytecode = new VMBuffer();
        entry->bytecode->size = int32_t(code.words.size() * 4);
        entry->bytecode->data = static_cast<uint8_t*>(MemoryManager::Alloc(code.words.size() * 4 + 4, __FILE__, __LINE__, true));
        std::memcpy(entry->bytecode->data, code.words.data(), code.words.size() * 4);
        script->code = entry;
    }
    delete g_Strings;
    g_Strings = new std::vector<std::string>(assembly.strings);
    VM_SetStringTable(StringText, StringCount);
    VM_SetLocalsMax(assembly.localsCount > 8 ? assembly.localsCount : 8);
}

BytecodeProgram::~BytecodeProgram()
{
    for (size_t i = 0; i < assembly.codes.size(); ++i) {
        if (CScript* script = Script_Get(int32_t(i))) {
            if (script->code) {
                VMBuffer* buffer = script->code->bytecode;
                MemoryManager::Free(buffer->data);
                buffer->data = nullptr;
            }
        }
    }
    Script_Init();
    VM_SetStringTable(nullptr, nullptr);
    delete g_Strings;
    g_Strings = nullptr;
}

CCode* BytecodeProgram::Code(const std::string& name) const
{
    const int32_t id = ScriptId(name.empty() ? assembly.codes.front().name : name);
    CScript* script = id >= 0 ? Script_Get(id - VM_CALL_SCRIPT_BASE) : nullptr;
    return script ? script->code : nullptr;
}

int32_t BytecodeProgram::ScriptId(const std::string& name) const
{
    for (size_t i = 0; i < assembly.codes.size(); ++i) {
        if (assembly.codes[i].name == name) return VM_CALL_SCRIPT_BASE + int32_t(i);
    }
    return -1;
}

bool BytecodeProgram::Run(RValue* result, const std::string& name, QXObjectBase* self, QXObjectBase* other,
                          std::vector<RValue> args) const
{
    return VM_ExecCode(Code(name), self, other, result, nullptr, int32_t(args.size()), args.data(), nullptr);
}
