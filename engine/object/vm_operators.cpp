// The interpreter's typed operators: the two-operand arithmetic and bitwise
// operations, neg, not, conv, set (comparisons) and dup. Operands are typed
// stack entries; a .v entry is classified by its kind first. Integer
// arithmetic wraps, shifts take their counts modulo the width and
// double-to-integer conversions saturate, so no input is undefined behaviour.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/operators.h"
#include "engine/core/string_builtins.h"
#include "engine/object/js_compare.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"
#include "engine/object/vm_context.h"
#include "engine/object/vm_operand.h"

using namespace vm_operand;

namespace vm_operand {

const char* const kNames[32] = {
    "", "", "", "", "", "", "DoDup", "DoConv", "DoMul", "DoDiv", "DoRem", "DoMod", "DoAdd", "DoSub", "DoAnd", "DoOr",
    "DoXor", "DoNeg", "DoNot", "DoShl", "DoShr", "DoSet", "", "", "", "", "", "", "", "", "", "",
};

// The text of a classification error for operator op on side (1 right, 2 left).
void RaiseClassError(VMExecContext* ctx, int32_t op, int32_t side, const char* what)
{
    if (op == VMOP_MUL) {
        VM_Error(ctx, "%s", std::strcmp(what, "Malformed variable") == 0 ? "Variable is malformed" : what);
    } else if (op == VMOP_SHL && side == 1) {
        VM_Error(ctx, "DoShl :: %s", what);
    } else {
        VM_Error(ctx, "%s :%d: %s", kNames[op], side, what);
    }
}

// Takes the entry of type t at `at` into out (ownership of strings moves);
// false after raising for kinds the operator cannot use.
bool LoadOperand(VMExecContext* ctx, int32_t op, int32_t side, int32_t t, const uint8_t* at, Operand* out)
{
    out->type = t;
    switch (t) {
    case VMT_DOUBLE: out->d = VM_Read<double>(at); return true;
    case VMT_FLOAT: out->d = VM_Read<float>(at); return true;
    case VMT_INT:
    case VMT_BOOL: out->l = VM_Read<int32_t>(at); return true;
    case VMT_LONG: out->l = VM_Read<int64_t>(at); return true;
    case VMT_STRING: out->s = VM_Read<RefString*>(at); return true;
    case VMT_VAR: break;
    default: return true; // the operator's own error follows
    }
    RValue value;
    std::memcpy(static_cast<void*>(&value), at, 16);
    const uint32_t kind = value.Kind();
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: out->type = VMT_DOUBLE; out->d = value.val; return true;
    case VALUE_INT32: out->type = VMT_INT; out->l = value.v32; return true;
    case VALUE_INT64: out->type = VMT_LONG; out->l = value.v64; return true;
    case VALUE_STRING:
        out->type = VMT_STRING;
        out->s = value.pRefString;
        value.kind = VALUE_UNDEFINED; // the operand owns the reference now
        return true;
    default: break;
    }
    if (op == VMOP_SET) {
        if (kind == VALUE_UNDEFINED) {
            out->type = kUndefinedMarker;
            out->l = value.v32;
            return true;
        }
        if (kind == VALUE_ARRAY || kind == VALUE_PTR || kind == VALUE_OBJECT) {
            out->type = VMT_INT;
            out->l = int32_t(reinterpret_cast<uintptr_t>(value.ptr)); // as the typed rules compare it
            out->array = kind == VALUE_ARRAY;
            return true;
        }
    }
    const char* what = kind == VALUE_ARRAY ? "illegal array use"
                     : kind == VALUE_PTR ? "illegal pointer use"
                     : kind == VALUE_UNDEFINED ? "undefined value" : "Malformed variable";
    if (kind == VALUE_UNSET) value.kind = VALUE_UNDEFINED;
    RaiseClassError(ctx, op, side, what);
    return false;
}

// A string operand of the arithmetic operators becomes a .d (strings of add
// and mul keep their own rules).
bool StringToReal(VMExecContext* ctx, int32_t op, Operand* o)
{
    if (o->type != VMT_STRING) return true;
    bool failed = false;
    std::string text = o->Text();
    o->s->Release();
    o->s = nullptr;
    bool bad = false;
    const double d = String_ToRealOrRaise(text.c_str(), false, &bad);
    if (bad) {
        VM_Error(ctx, "unable to convert string \"%s\" to float", text.c_str());
        failed = true;
    }
    if (failed) {
        VM_Error(ctx, "%s :: Execution Engine - Cannot operate on string type", kNames[op]);
        return false;
    }
    o->type = VMT_DOUBLE;
    o->d = d;
    return true;
}

struct Result {
    int32_t type = VMT_DOUBLE;
    double d = 0.0;
    int64_t l = 0;
    RefString* s = nullptr;
};

double AsDouble(const Operand& o) { return o.type == VMT_DOUBLE ? o.d : double(o.l); }

// Stores r in place of the consumed entries (above) as a raw entry, or as an
// RValue when asValue.
uint8_t* StoreResult(uint8_t* above, const Result& r, bool asValue)
{
    if (asValue) {
        RValue v;
        switch (r.type) {
        case VMT_DOUBLE: v = RValue::MakeReal(r.d); break;
        case VMT_INT: v.kind = VALUE_INT32; v.v64 = 0; v.v32 = int32_t(r.l); break;
        case VMT_LONG: v.kind = VALUE_INT64; v.v64 = r.l; break;
        case VMT_BOOL: RValue_SetBool(&v, r.l != 0); break;
        case VMT_STRING:
            v.kind = VALUE_STRING;
            v.pRefString = r.s;
            break;
        default: break;
        }
        uint8_t* at = above - 16;
        std::memcpy(static_cast<void*>(at), &v, 16);
        v.kind = VALUE_UNDEFINED;
        v.v64 = 0;
        return at;
    }
    switch (r.type) {
    case VMT_DOUBLE: VM_Write(above - 8, r.d); return above - 8;
    case VMT_LONG: VM_Write(above - 8, r.l); return above - 8;
    case VMT_STRING: VM_Write(above - 8, r.s); return above - 8;
    default: VM_Write(above - 4, int32_t(r.l)); return above - 4;
    }
}

RefString* NewString(const std::string& text) { return RefString::Create(text.c_str()); }

// Integer operators on 64-bit (or wrapped 32-bit) operands. False: divide by zero.
bool IntegerOp(int32_t op, int64_t a, int64_t b, bool wide, int64_t* out)
{
    const uint64_t ua = uint64_t(a), ub = uint64_t(b);
    switch (op) {
    case VMOP_ADD: *out = int64_t(ua + ub); break;
    case VMOP_SUB: *out = int64_t(ua - ub); break;
    case VMOP_MUL: *out = int64_t(ua * ub); break;
    case VMOP_DIV:
    case VMOP_REM:
        if (b == 0) return false;
        if (b == -1) {
            *out = int64_t(0 - ua); // MIN / -1 wraps to MIN
        } else {
            *out = a / b;
        }
        break;
    case VMOP_MOD:
        if (b == 0) return false;
        *out = b == -1 ? 0 : a % b;
        break;
    case VMOP_AND: *out = a & b; break;
    case VMOP_OR: *out = a | b; break;
    case VMOP_XOR: *out = a ^ b; break;
    case VMOP_SHL: *out = int64_t(ua << (ub & (wide ? 63 : 31))); break;
    case VMOP_SHR: *out = a >> (ub & (wide ? 63 : 31)); break;
    default: break;
    }
    if (!wide) *out = Wrap32(*out);
    return true;
}

// Both entries as RValues (taking ownership); false after raising for an unset one.
bool TakeValues(uint32_t word, uint8_t* sp, RValue* left, RValue* right, const char* leftText,
                const char* rightText)
{
    const int32_t t1 = VM_T1(word), t2 = VM_T2(word);
    const uint8_t* next = VM_ValueFromStack(right, t1, sp);
    VM_ValueFromStack(left, t2, next);
    const bool leftUnset = left->Kind() == VALUE_UNSET, rightUnset = right->Kind() == VALUE_UNSET;
    if (leftUnset) left->kind = VALUE_UNDEFINED;
    if (rightUnset) right->kind = VALUE_UNDEFINED;
    if (leftUnset || rightUnset) {
        JS_ThrowReferenceError(leftUnset ? leftText : rightText);
        return false;
    }
    return true;
}

double NumberOf(const RValue& v, const char* failure)
{
    RValue n;
    if (JS_ToNumber(&n, v, false) != 0 || n.Kind() != VALUE_REAL) {
        JS_ThrowTypeError(failure);
        return 0.0;
    }
    return n.val;
}

int32_t Int32Of(const RValue& v, const char* failure)
{
    const double d = NumberOf(v, failure);
    if (!std::isfinite(d)) return 0;
    return int32_t(uint32_t(uint64_t(int64_t(std::fmod(std::trunc(d), 4294967296.0)))));
}

// Modes 1 and 2 of the two-operand operators: the script-object rules.
uint8_t* ScriptArith(uint32_t word, uint8_t* sp, uint8_t* above, VMExecContext* ctx)
{
    (void)ctx;
    const int32_t op = VM_Op(word);
    const int32_t mode = int32_t((word >> 8) & 0xF);
    RValue left, right;
    static const char* const kBefore[32] = {
        "", "", "", "", "", "", "", "", "could not find lhs variable on multiply", "could not find lhs variable on div",
        "", "could not find lhs variable on mod", "could not find variable before '+'", "could not find variable before '-'",
        "could not find variable before '&'", "could not find variable before '|'", "could not find variable before '^'",
        "", "", "could not find variable before '<<'", "could not find variable before '>>'"};
    static const char* const kAfter[32] = {
        "", "", "", "", "", "", "", "", "could not find lhs variable on multiply", "could not find lhs variable on div",
        "", "could not find lhs variable on mod", "could not find variable after '+'", "could not find variable after '-'",
        "could not find variable after '&'", "could not find variable after '|'", "could not find variable after '^'",
        "", "", "could not find variable after '<<'", "could not find variable after '>>'"};
    std::string before = kBefore[op], after = kAfter[op];
    if (op == VMOP_ADD && mode == 1) {
        before += " operator";
        after += " operator";
    }
    if (!TakeValues(word, sp, &left, &right, before.c_str(), after.c_str())) return above;
    RValue out;
    if (op == VMOP_ADD && mode == 1) {
        RValue lp, rp;
        if (F_JS_ToPrimitive(&lp, left, 0) != 0) JS_ThrowTypeError("Could not convert left-hand-side of add operator to a primitive");
        if (F_JS_ToPrimitive(&rp, right, 0) != 0) JS_ThrowTypeError("Could not convert right-hand-side of add operator to a primitive");
        if (lp.Kind() == VALUE_STRING || rp.Kind() == VALUE_STRING) {
            RValue ls, rs;
            JS_ToString(&ls, lp);
            JS_ToString(&rs, rp);
            const std::string text = std::string(ls.pRefString && ls.pRefString->Get() ? ls.pRefString->Get() : "") +
                                     (rs.pRefString && rs.pRefString->Get() ? rs.pRefString->Get() : "");
            RValue_NewString(&out, text.c_str());
        } else {
            out = RValue::MakeReal(NumberOf(lp, "Could not convert left-hand-side of add operator to a number") +
                                   NumberOf(rp, "Could not convert right-hand-side of add operator to a number"));
        }
    } else {
        const char* lfail = "Could not convert left-hand-side of operator to a number";
        const char* rfail = "Could not convert right-hand-side of operator to a number";
        switch (op) {
        case VMOP_ADD:
            lfail = "Could not convert left-hand-side of add operator to a number # 2";
            rfail = "Could not convert right-hand-side of add operator to a number # 2";
            break;
        case VMOP_SUB:
            lfail = "Could not convert left-hand-side of subtraction operator to a number";
            rfail = "Could not convert right-hand-side of subtraction operator to a number";
            break;
        case VMOP_MUL:
        case VMOP_DIV:
            lfail = "Could not convert left-hand-side of '*' operator to a number";
            rfail = "Could not convert right-hand-side of '*' operator to a number";
            break;
        case VMOP_MOD:
            lfail = "Could not convert left-hand-side of '%' operator to a number";
            rfail = "Could not convert right-hand-side of '%' operator to a number";
            break;
        case VMOP_AND: lfail = "DoAdd - could not convert lhs expr to a number"; rfail = "DoAdd - could not convert rhs expr to a number"; break;
        case VMOP_OR:
        case VMOP_SHL: lfail = "DoOr - could not convert lhs expr to a number"; rfail = "DoOr - could not convert rhs expr to a number"; break;
        case VMOP_XOR: lfail = "DoXor - could not convert lhs expr to a number"; rfail = "DoXor - could not convert rhs expr to a number"; break;
        case VMOP_SHR:
            lfail = (word & 0x8000) ? "DoOr - could not convert lhs expr to a number #1" : "DoOr - could not convert lhs expr to a number #2";
            rfail = (word & 0x8000) ? "DoOr - could not convert rhs expr to a number #1" : "DoOr - could not convert rhs expr to a number #2";
            break;
        default: break;
        }
        double r = 0.0;
        if ((op >= VMOP_AND && op <= VMOP_XOR) || op == VMOP_SHL || op == VMOP_SHR) {
            const int32_t a = Int32Of(left, lfail), b = Int32Of(right, rfail);
            const uint32_t ua = uint32_t(a), count = uint32_t(b) & 31;
            switch (op) {
            case VMOP_AND: r = double(a & b); break;
            case VMOP_OR: r = double(a | b); break;
            case VMOP_XOR: r = double(a ^ b); break;
            case VMOP_SHL: r = double(int32_t(ua << count)); break;
            default: r = (word & 0x8000) ? double(ua >> count) : double(a >> count); break;
            }
        } else {
            const double a = NumberOf(left, lfail), b = NumberOf(right, rfail);
            switch (op) {
            case VMOP_ADD: r = a + b; break;
            case VMOP_SUB: r = a - b; break;
            case VMOP_MUL: r = a * b; break;
            case VMOP_DIV: r = a / b; break;
            default:
                if (std::isnan(a) || std::isnan(b) || std::isinf(a) || b == 0.0) {
                    r = std::numeric_limits<double>::quiet_NaN();
                } else if (std::isinf(b) || a == 0.0) {
                    r = a;
                } else {
                    r = std::fmod(a, b);
                }
                break;
            }
        }
        out = RValue::MakeReal(r);
    }
    uint8_t* at = above - 16;
    std::memcpy(static_cast<void*>(at), &out, 16);
    out.kind = VALUE_UNDEFINED;
    out.v64 = 0;
    return at;
}

} // namespace vm_operand

uint8_t* VM_DoArith(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    const int32_t op = VM_Op(word);
    const int32_t t1 = VM_T1(word), t2 = VM_T2(word);
    const int32_t s1 = t1 == VMT_ERROR ? 0 : kVMStackSize[t1];
    const int32_t s2 = t2 == VMT_ERROR ? 0 : kVMStackSize[t2];
    if (!VM_Need(ctx, sp, s1 + s2)) return sp;
    uint8_t* above = sp + s1 + s2;
    const bool asValue = t1 == VMT_VAR || t2 == VMT_VAR;
    Operand right, left;
    if (t1 > VMT_STRING || t2 > VMT_STRING) {
        VM_Error(ctx, op == VMOP_SUB ? "DoSub:: Execution Error" : "%s :: Execution Error", kNames[op]);
        return above;
    }
    if (((word >> 8) & 0xF) != 0 && op != VMOP_REM) return ScriptArith(word, sp, above, ctx);
    if (!LoadOperand(ctx, op, 1, t1, sp, &right)) return above;
    if (!LoadOperand(ctx, op, 2, t2, sp + s1, &left)) return above;
    Result r;
    const auto fail = [&]() {
        VM_Error(ctx, op == VMOP_SUB ? "DoSub:: Execution Error" : "%s :: Execution Error", kNames[op]);
        return above;
    };
    if (left.type == VMT_FLOAT || right.type == VMT_FLOAT) return fail();
    // Strings: add and mul have their own rules, the others convert.
    if (op == VMOP_ADD && (left.type == VMT_STRING || right.type == VMT_STRING)) {
        if (left.type == VMT_STRING && right.type == VMT_STRING) {
            r.type = VMT_STRING;
            r.s = NewString(std::string(left.Text()) + right.Text());
        } else if (left.type == VMT_STRING) {
            return fail();
        } else if (left.type == VMT_DOUBLE) {
            bool bad = false;
            const double parsed = String_ToRealOrRaise(right.Text(), true, &bad);
            if (bad) return above;
            r.d = left.d + double(SaturateToInt32(parsed));
        } else if (left.type == VMT_INT || left.type == VMT_LONG) {
            bool bad = false;
            const int64_t parsed = String_ToInt64OrRaise(right.Text(), true, &bad);
            if (bad) return above;
            r.type = left.type;
            IntegerOp(VMOP_ADD, left.l, left.type == VMT_INT ? Wrap32(parsed) : parsed, left.type == VMT_LONG, &r.l);
        } else {
            return fail();
        }
        return StoreResult(above, r, asValue);
    }
    if (op == VMOP_MUL && (left.type == VMT_STRING || right.type == VMT_STRING)) {
        if (right.type != VMT_STRING || (left.type != VMT_DOUBLE && left.type != VMT_INT)) return fail();
        const int64_t count = left.type == VMT_DOUBLE ? SaturateToInt64(left.d) : left.l;
        const uint64_t length = std::strlen(right.Text());
        const uint64_t bytes = count > 0 ? length * uint64_t(count) : 0;
        if (count > 0 && length > 0 && (bytes / length != uint64_t(count) || bytes > uint64_t(STRING_RESULT_LIMIT))) {
            VM_Error(ctx, "string_repeat : result is too long (%llu bytes)",
                     static_cast<unsigned long long>(bytes / length == uint64_t(count) ? bytes : UINT64_MAX));
            return above;
        }
        std::string text;
        text.reserve(size_t(bytes));
        for (int64_t i = 0; length > 0 && i < count; ++i) text += right.Text();
        r.type = VMT_STRING;
        r.s = NewString(text);
        return StoreResult(above, r, asValue);
    }
    if (!StringToReal(ctx, op, &right) || !StringToReal(ctx, op, &left)) return above;
    const bool leftBool = left.type == VMT_BOOL, rightBool = right.type == VMT_BOOL;
    if (leftBool || rightBool) {
        const bool logical = op == VMOP_AND || op == VMOP_OR || op == VMOP_XOR;
        if (!logical) return fail();
        if (leftBool && rightBool) {
            const bool a = left.l != 0, b = right.l != 0;
            r.type = VMT_BOOL;
            r.l = op == VMOP_AND ? (a && b) : op == VMOP_OR ? (a || b) : (a != b);
            return StoreResult(above, r, asValue);
        }
        const Operand& other = leftBool ? right : left;
        const Operand& flag = leftBool ? left : right;
        if (other.type != VMT_DOUBLE || op == VMOP_XOR) return fail();
        const int64_t b = op == VMOP_AND ? flag.l : (flag.l == 1 ? 1 : 0);
        const int64_t d = SaturateToInt64(other.d);
        r.d = double(op == VMOP_AND ? (b & d) : (b | d));
        return StoreResult(above, r, asValue);
    }
    if (left.type == VMT_DOUBLE || right.type == VMT_DOUBLE) {
        const double a = AsDouble(left), b = AsDouble(right);
        const int32_t pair = left.type * 16 + right.type;
        switch (op) {
        case VMOP_ADD: r.d = a + b; break;
        case VMOP_SUB: r.d = a - b; break;
        case VMOP_MUL: r.d = a * b; break;
        case VMOP_DIV: r.d = a / b; break;
        case VMOP_REM: {
            const int64_t ia = SaturateToInt64(a), ib = SaturateToInt64(b);
            int64_t q = 0;
            if (!IntegerOp(VMOP_DIV, ia, ib, true, &q)) {
                VM_Error(ctx, "DoRem :: Divide by zero");
                return above;
            }
            if (pair == 0x03) {
                r.type = VMT_LONG;
                r.l = q;
            } else {
                r.d = double(q);
            }
            break;
        }
        case VMOP_MOD:
            if (right.type == VMT_DOUBLE ? std::fabs(b) < 1e-10 : b == 0.0) {
                VM_Error(ctx, "DoMod :: Divide by zero");
                return above;
            }
            r.d = std::fmod(a, b);
            break;
        case VMOP_AND:
        case VMOP_OR:
        case VMOP_XOR:
        case VMOP_SHR: {
            int64_t v = 0;
            IntegerOp(op, SaturateToInt64(a), SaturateToInt64(b), true, &v);
            r.d = double(v);
            break;
        }
        case VMOP_SHL: {
            int64_t v = 0;
            if (pair == 0x20) {
                IntegerOp(op, left.l, SaturateToInt64(b), false, &v);
            } else {
                IntegerOp(op, SaturateToInt64(a), SaturateToInt64(b), true, &v);
            }
            r.d = double(v);
            break;
        }
        default: return fail();
        }
        if (op == VMOP_SHR && (word & 0x8000)) r.d = double(int64_t(uint64_t(SaturateToInt64(r.d)) & 0x7FFFFFFFFFFFFFFFull));
        return StoreResult(above, r, asValue);
    }
    if ((left.type != VMT_INT && left.type != VMT_LONG) || (right.type != VMT_INT && right.type != VMT_LONG)) {
        return fail();
    }
    const bool wide = left.type == VMT_LONG || right.type == VMT_LONG;
    r.type = wide ? VMT_LONG : VMT_INT;
    if (!IntegerOp(op, left.l, right.l, wide, &r.l)) {
        VM_Error(ctx, "%s :: Divide by zero", kNames[op]);
        return above;
    }
    if (op == VMOP_SHR && (word & 0x8000)) r.l = wide ? int64_t(uint64_t(r.l) & 0x7FFFFFFFFFFFFFFFull) : (r.l & 0x7FFFFFFF);
    return StoreResult(above, r, asValue);
}

// --- neg, not -----------------------------------------------------------------------

namespace vm_operand {

// The top entry of type t as a real RValue (a string converted); false after raising.
bool StringEntryToReal(VMExecContext* ctx, RefString* s, double* out)
{
    bool failed = false;
    const std::string text = s && s->Get() ? s->Get() : "";
    if (s) s->Release();
    *out = VM_OperandToReal(ctx, text.c_str(), &failed);
    return !failed;
}

uint8_t* StoreValue(uint8_t* at, RValue* v)
{
    std::memcpy(static_cast<void*>(at), v, 16);
    v->kind = VALUE_UNDEFINED;
    v->v64 = 0;
    return at;
}

uint8_t* UnaryScript(uint32_t word, uint8_t* sp, VMExecContext* ctx, bool isNot)
{
    const int32_t t1 = VM_T1(word);
    const int32_t size = kVMStackSize[t1];
    if (!VM_Need(ctx, sp, size)) return sp;
    const int32_t mode = int32_t((word >> 8) & 0xF);
    RValue v;
    VM_ValueFromStack(&v, t1, sp);
    uint8_t* above = sp + size;
    if (v.Kind() == VALUE_UNSET) {
        v.kind = VALUE_UNDEFINED;
        JS_ThrowReferenceError(isNot ? (mode == 1 ? "could not find lhs variable in logical not"
                                                  : "could not find lhs variable in binary not")
                                     : (mode == 1 ? "could not find lhs variable in unary-"
                                                  : "could not find lhs variable in unary - #2"));
        return above;
    }
    if (isNot && mode == 1) {
        const bool b = JS_ToBoolean(v);
        VM_Write(above - 4, int32_t(b ? 0 : 1));
        return above - 4;
    }
    RValue out;
    if (isNot) {
        out = RValue::MakeReal(double(~Int32Of(v, "Unary ~ could not convert expr to a number")));
    } else {
        const double d = NumberOf(v, "Unary - could not convert expr to a number");
        out = RValue::MakeReal(mode == 1 ? -d : d);
    }
    return StoreValue(above - 16, &out);
}

uint8_t* Unary(uint32_t word, uint8_t* sp, VMExecContext* ctx, bool isNot)
{
    if (((word >> 8) & 0xF) != 0) return UnaryScript(word, sp, ctx, isNot);
    const int32_t t1 = VM_T1(word);
    if (t1 > VMT_STRING) return sp;
    const int32_t size = kVMStackSize[t1];
    if (!VM_Need(ctx, sp, size)) return sp;
    const char* name = isNot ? "DoNot" : "DoNeg";
    switch (t1) {
    case VMT_DOUBLE: {
        const double d = VM_Read<double>(sp);
        VM_Write(sp, isNot ? double(~SaturateToInt64(d)) : -d);
        return sp;
    }
    case VMT_FLOAT: {
        const float f = VM_Read<float>(sp);
        VM_Write(sp, isNot ? float(~SaturateToInt32(f)) : -f);
        return sp;
    }
    case VMT_INT: {
        const int32_t i = VM_Read<int32_t>(sp);
        VM_Write(sp, isNot ? ~i : int32_t(0u - uint32_t(i)));
        return sp;
    }
    case VMT_BOOL: {
        const int32_t i = VM_Read<int32_t>(sp);
        VM_Write(sp, isNot ? int32_t(i == 0) : int32_t(0u - uint32_t(i)));
        return sp;
    }
    case VMT_LONG: {
        const int64_t l = VM_Read<int64_t>(sp);
        VM_Write(sp, isNot ? ~l : int64_t(0ull - uint64_t(l)));
        return sp;
    }
    case VMT_STRING: {
        double d = 0.0;
        if (!StringEntryToReal(ctx, VM_Read<RefString*>(sp), &d)) return sp + size;
        RValue out = RValue::MakeReal(isNot ? double(~SaturateToInt64(d)) : -d);
        return StoreValue(sp + size - 16, &out);
    }
    default: break;
    }
    RValue v;
    std::memcpy(static_cast<void*>(&v), sp, 16);
    switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: v.val = isNot ? double(~SaturateToInt64(v.val)) : -v.val; break;
    case VALUE_INT32: v.v32 = isNot ? ~v.v32 : int32_t(0u - uint32_t(v.v32)); break;
    case VALUE_INT64: v.v64 = isNot ? ~v.v64 : int64_t(0ull - uint64_t(v.v64)); break;
    case VALUE_STRING: {
        RefString* s = v.pRefString;
        v.kind = VALUE_UNDEFINED;
        double d = 0.0;
        if (!StringEntryToReal(ctx, s, &d)) return sp + 16;
        v = RValue::MakeReal(isNot ? double(~SaturateToInt64(d)) : -d);
        break;
    }
    default: {
        const uint32_t kind = v.Kind();
        if (kind == VALUE_UNSET) v.kind = VALUE_UNDEFINED;
        const char* what = kind == VALUE_ARRAY ? "illegal array use"
                         : kind == VALUE_PTR && !isNot ? "illegal pointer use"
                         : kind == VALUE_UNDEFINED && !isNot ? "undefined value" : "Malformed variable";
        if (isNot) {
            VM_Error(ctx, "%s :: %s", name, what);
        } else {
            VM_Error(ctx, "%s :1: %s", name, what);
        }
        return sp + 16;
    }
    }
    return StoreValue(sp, &v);
}

} // namespace vm_operand

uint8_t* VM_DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx) { return Unary(word, sp, ctx, false); }
uint8_t* VM_DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx) { return Unary(word, sp, ctx, true); }

