// The interpreter's conversions and comparisons: conv (with the specialised
// int-to-real form), set and dup.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/operators.h"
#include "engine/object/js_compare.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/object_base.h"
#include "engine/object/vm_context.h"
#include "engine/object/vm_operand.h"

using namespace vm_operand;

// --- conv ---------------------------------------------------------------------------

uint8_t* VM_ConvIntToReal(uint32_t, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    if (!VM_Need(ctx, sp, 4)) return sp;
    RValue v = RValue::MakeReal(double(VM_Read<int32_t>(sp)));
    return StoreValue(sp + 4 - 16, &v);
}

uint8_t* VM_DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    const int32_t from = VM_T1(word), to = VM_T2(word);
    if (from > VMT_STRING || to > VMT_STRING) {
        VM_Error(ctx, "DoConv :: Execution Error");
        return sp;
    }
    const int32_t size = kVMStackSize[from];
    if (!VM_Need(ctx, sp, size)) return sp;
    uint8_t* above = sp + size;
    if (word & 0x300) {
        RValue v;
        VM_ValueFromStack(&v, from, sp);
        if (v.Kind() == VALUE_UNSET) {
            v.kind = VALUE_UNDEFINED;
            JS_ThrowReferenceError("could not find lhs variable on conv");
            return above;
        }
        if (word & 0x100) {
            VM_Write(above - 4, int32_t(JS_ToBoolean(v) ? 1 : 0));
            return above - 4;
        }
        RValue out = RValue::MakeReal(NumberOf(v, "DoConv - could not convert expr to a number"));
        return StoreValue(above - 16, &out);
    }
    // The source as a typed operand; a .v is classified first.
    int32_t type = from;
    double d = 0.0;
    int64_t l = 0;
    RefString* s = nullptr;
    RValue value; // a .v source (released at the end)
    switch (from) {
    case VMT_DOUBLE: d = VM_Read<double>(sp); break;
    case VMT_FLOAT: d = VM_Read<float>(sp); break;
    case VMT_INT:
    case VMT_BOOL: l = VM_Read<int32_t>(sp); break;
    case VMT_LONG: l = VM_Read<int64_t>(sp); break;
    case VMT_STRING: s = VM_Read<RefString*>(sp); break;
    default: {
        std::memcpy(static_cast<void*>(&value), sp, 16);
        const uint32_t kind = value.Kind();
        if (to == VMT_VAR) {
            if (kind == VALUE_UNSET) value.kind = VALUE_UNDEFINED;
            VM_Error(ctx, "DoConv :: Execution Error");
            return above;
        }
        if (kind == VALUE_UNSET) {
            value.kind = VALUE_UNDEFINED;
            VM_Error(ctx, "DoConv :1: Could not find variable");
            return above;
        }
        if (kind == VALUE_ARRAY || kind == VALUE_PTR) {
            VM_Error(ctx, kind == VALUE_ARRAY ? "DoConv :1: illegal array use" : "DoConv :1: illegal pointer use");
            return above;
        }
        if ((kind == VALUE_UNDEFINED || kind == VALUE_NULL) && to != VMT_BOOL) {
            VM_Error(ctx, "DoConv :1: illegal undefined/null use");
            return above;
        }
        break;
    }
    }
    const std::string text = s && s->Get() ? s->Get() : "";
    const bool isValue = from == VMT_VAR;
    // Number of the source for the numeric targets.
    auto number = [&]() -> double {
        if (isValue) return QXGR(&value, 0);
        if (type == VMT_STRING) {
            bool bad = false;
            return String_ToRealOrRaise(text.c_str(), true, &bad);
        }
        return type == VMT_DOUBLE || type == VMT_FLOAT ? d : double(l);
    };
    auto integer = [&]() -> int64_t {
        if (isValue) return to == VMT_INT ? int64_t(QXGI32(&value, 0)) : RValue_ToInt64(value);
        if (type == VMT_STRING) {
            bool bad = false;
            return String_ToInt64OrRaise(text.c_str(), true, &bad);
        }
        if (type == VMT_DOUBLE || type == VMT_FLOAT) return SaturateToInt64(d);
        return l;
    };
    uint8_t* out = above;
    switch (to) {
    case VMT_DOUBLE: {
        double r = type == VMT_FLOAT ? std::trunc(d) : number();
        if (type == VMT_BOOL) r = l != 0 ? 1.0 : 0.0;
        out = above - 8;
        if (s) s->Release();
        VM_Write(out, r);
        break;
    }
    case VMT_FLOAT: {
        const float r = type == VMT_BOOL ? (l != 0 ? 1.0f : 0.0f) : isValue ? QXGF(&value, 0) : float(number());
        if (s) s->Release();
        out = above - 4;
        VM_Write(out, r);
        break;
    }
    case VMT_INT:
    case VMT_LONG: {
        int64_t r = type == VMT_BOOL ? (l != 0) : integer();
        if (type == VMT_DOUBLE || type == VMT_FLOAT) r = to == VMT_INT ? SaturateToInt32(d) : SaturateToInt64(d);
        if (s) s->Release();
        if (to == VMT_INT) {
            out = above - 4;
            VM_Write(out, Wrap32(r));
        } else {
            out = above - 8;
            VM_Write(out, r);
        }
        break;
    }
    case VMT_BOOL: {
        int32_t r = 0;
        if (isValue) {
            if (value.Kind() == VALUE_STRING) {
                r = std::strcmp(value.pRefString && value.pRefString->Get() ? value.pRefString->Get() : "", "true") == 0;
            } else if (value.Kind() == VALUE_UNDEFINED || value.Kind() == VALUE_NULL) {
                r = value.v32;
            } else {
                r = QXGB(&value, 0) ? 1 : 0;
            }
        } else if (type == VMT_STRING) {
            if (s) s->Release();
            bool bad = false;
            const bool b = String_ToBoolOrRaise(text.c_str(), false, &bad);
            if (bad) {
                Error_Raise("unable to convert string \"%s\" to bool", text.c_str());
                r = 0;
            } else {
                r = b ? 1 : 0;
            }
        } else if (type == VMT_DOUBLE || type == VMT_FLOAT) {
            r = d > 0.5;
        } else {
            r = type == VMT_BOOL ? l != 0 : l > 0;
        }
        out = above - 4;
        VM_Write(out, r);
        break;
    }
    case VMT_VAR: {
        RValue v;
        switch (type) {
        case VMT_DOUBLE:
        case VMT_FLOAT:
        case VMT_INT: v = RValue::MakeReal(type == VMT_INT ? double(l) : d); break;
        case VMT_LONG: v.kind = VALUE_INT64; v.v64 = l; break;
        case VMT_BOOL: RValue_SetBool(&v, l != 0); break;
        default: v.kind = VALUE_STRING; v.pRefString = s; break; // takes the reference over
        }
        out = StoreValue(above - 16, &v);
        break;
    }
    case VMT_STRING: {
        char buffer[64];
        RefString* r = nullptr;
        if (isValue) {
            if (value.Kind() == VALUE_STRING) {
                r = value.pRefString;
                if (r) r->Inc();
            } else {
                TextWriterScope text(64);
                RValue_ToString(&text.writer, value);
                r = RefString::Create(text.writer.start);
            }
        } else if (type == VMT_STRING) {
            r = s;
        } else {
            switch (type) {
            case VMT_DOUBLE:
            case VMT_FLOAT: std::snprintf(buffer, sizeof buffer, "%g", d); break;
            case VMT_INT: std::snprintf(buffer, sizeof buffer, "%d", int32_t(l)); break;
            case VMT_LONG: std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(l)); break;
            default: std::snprintf(buffer, sizeof buffer, "%s", l != 0 ? "true" : "false"); break;
            }
            r = RefString::Create(buffer);
        }
        out = above - 8;
        VM_Write(out, r);
        break;
    }
    default: break;
    }
    return out;
}

// --- set ----------------------------------------------------------------------------

namespace {

bool TestDifference(int32_t kind, double diff)
{
    const double e = g_MathEpsilon;
    switch (kind) {
    case 1: return diff < -e;
    case 2: return diff <= e;
    case 3: return diff >= -e && diff <= e;
    case 4: return diff < -e || diff > e;
    case 5: return diff >= -e;
    case 6: return diff > e;
    default: return false;
    }
}

bool TestOrder(int32_t kind, int32_t c)
{
    switch (kind) {
    case 1: return c < 0;
    case 2: return c < 1;
    case 3: return c == 0;
    case 4: return c != 0;
    case 5: return c >= 0;
    case 6: return c > 0;
    default: return false;
    }
}

// Parses a string operand as the other side's type; false when it cannot.
bool ParseAs(int32_t type, const char* text, bool report, Operand* out)
{
    bool bad = false;
    if (type == VMT_DOUBLE || type == VMT_FLOAT) {
        out->d = String_ToRealOrRaise(text, report, &bad);
        out->type = VMT_DOUBLE;
    } else if (type == VMT_BOOL) {
        out->l = String_ToBoolOrRaise(text, report, &bad) ? 1 : 0;
        out->type = VMT_BOOL;
    } else {
        out->l = String_ToInt64OrRaise(text, report, &bad);
        out->type = VMT_LONG;
    }
    return !bad;
}

bool TypedCompare(VMExecContext* ctx, int32_t kind, Operand& left, Operand& right, bool* result)
{
    const bool arrays = left.array || right.array;
    if (arrays && kind != 3 && kind != 4 && !left.array && left.type != kUndefinedMarker) {
        VM_Error(ctx, "illegal array use");
        return false;
    }
    if (left.type == VMT_STRING && right.type == VMT_STRING) {
        const char* a = left.s ? left.s->Get() : nullptr;
        const char* b = right.s ? right.s->Get() : nullptr;
        const bool aEmpty = !a || !*a, bEmpty = !b || !*b;
        int32_t c;
        if (!a && !bEmpty) {
            c = 1;
        } else if (!b && !aEmpty) {
            c = -1;
        } else {
            const int raw = std::strcmp(a ? a : "", b ? b : "");
            c = raw < 0 ? -1 : raw > 0 ? 1 : 0;
        }
        *result = TestOrder(kind, c);
        return true;
    }
    if (left.type == VMT_STRING || right.type == VMT_STRING) {
        Operand& str = left.type == VMT_STRING ? left : right;
        const Operand& num = left.type == VMT_STRING ? right : left;
        if (num.type > VMT_BOOL) {
            *result = kind == 4;
            return true;
        }
        const std::string text = str.Text();
        str.s->Release();
        str.s = nullptr;
        if (!ParseAs(num.type, text.c_str(), kind != 3 && kind != 4, &str)) {
            *result = kind == 4;
            return kind == 3 || kind == 4;
        }
    }
    if (left.type == kUndefinedMarker && right.type == kUndefinedMarker) {
        *result = TestOrder(kind, left.l < right.l ? -1 : left.l > right.l ? 1 : 0);
        return true;
    }
    const auto numeric = [](int32_t t) { return t == VMT_DOUBLE || t == VMT_INT || t == VMT_LONG || t == VMT_BOOL; };
    if (!numeric(left.type) || !numeric(right.type)) {
        *result = kind == 4;
        return true;
    }
    double diff;
    if (left.type == VMT_DOUBLE || right.type == VMT_DOUBLE) {
        const double a = AsDouble(left), b = AsDouble(right);
        diff = a - b;
        if (std::isnan(diff)) {
            if (left.type == VMT_DOUBLE && right.type == VMT_DOUBLE && std::isinf(a) && std::isinf(b)) {
                diff = 0.0;
            } else {
                *result = false;
                return true;
            }
        }
        if (left.type == VMT_BOOL || right.type == VMT_BOOL) diff = double(SaturateToInt32(diff));
    } else {
        diff = double(static_cast<__int128>(left.l) - static_cast<__int128>(right.l));
    }
    *result = TestDifference(kind, diff);
    return true;
}

} // namespace

uint8_t* VM_DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    const int32_t t1 = VM_T1(word), t2 = VM_T2(word);
    if (t1 > VMT_STRING || t2 > VMT_STRING) {
        VM_Error(ctx, "DoSet :: Execution Error");
        return sp;
    }
    const int32_t s1 = kVMStackSize[t1], s2 = kVMStackSize[t2];
    if (!VM_Need(ctx, sp, s1 + s2)) return sp;
    uint8_t* above = sp + s1 + s2;
    uint8_t* out = above - 4;
    const int32_t kind = int32_t((word >> 8) & 0xF);
    if (kind >= 7) {
        RValue left, right, r;
        const char* before = kind == 11 ? "could not find variable before 'in'"
                           : kind >= 14 ? "could not find variable before '==='/'!=='"
                           : kind >= 12 ? "could not find variable before comparison"
                                        : "could not find lhs variable on assignment";
        const char* after = kind == 11 ? "could not find variable after 'in'"
                          : kind >= 14 ? "could not find variable after '==='/'!=='"
                          : kind >= 12 ? "could not find variable after comparison"
                                       : "could not find lhs variable on assignment";
        if (!TakeValues(word, sp, &left, &right, before, after)) return above;
        bool b = false;
        switch (kind) {
        case 7: JS_RelationalCompare(&r, left, right, true); b = r.Kind() != VALUE_UNDEFINED && r.val != 0.0; break;
        case 8: JS_RelationalCompare(&r, right, left, false); b = r.Kind() != VALUE_UNDEFINED && r.val != 0.0; break;
        case 9: JS_RelationalCompare(&r, right, left, false); b = r.Kind() != VALUE_UNDEFINED && r.val == 0.0; break;
        case 10: JS_RelationalCompare(&r, left, right, true); b = r.Kind() != VALUE_UNDEFINED && r.val == 0.0; break;
        case 11: {
            if (right.Kind() != VALUE_OBJECT || !right.pObj) {
                JS_ThrowTypeError("right-hand side of in operator must be an object");
                return above;
            }
            RValue key;
            if (JS_ToString(&key, left) != 0 || key.Kind() != VALUE_STRING) {
                JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
                return above;
            }
            b = right.pObj->HasProperty(key.pRefString && key.pRefString->Get() ? key.pRefString->Get() : "");
            break;
        }
        case 12:
        case 13: JS_AbstractEquals(&r, left, right); b = (r.val != 0.0) == (kind == 12); break;
        default: b = JS_StrictEquals(left, right) == (kind == 14); break;
        }
        VM_Write(out, int32_t(b));
        return out;
    }
    Operand right, left;
    if (!LoadOperand(ctx, VMOP_SET, 1, t1, sp, &right)) return above;
    if (!LoadOperand(ctx, VMOP_SET, 2, t2, sp + s1, &left)) return above;
    bool b = false;
    if (kind < 1 || kind > 6) {
        VM_Error(ctx, "DoSet :: Execution Error");
        return above;
    }
    if (!TypedCompare(ctx, kind, left, right, &b)) return above;
    VM_Write(out, int32_t(b));
    return out;
}

// --- dup ----------------------------------------------------------------------------

uint8_t* VM_DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMExecContext* ctx)
{
    const int32_t t1 = VM_T1(word);
    if (t1 >= VMT_DSTRING) return sp;
    const int32_t size = kVMStackSize[t1];
    if (word & 0x8000) {
        if (t1 != VMT_INT && t1 != VMT_VAR) {
            Error_Raise("Argument type %d currently unhandled by DoDup swap mode", t1);
            return sp;
        }
        const int64_t n = int64_t(word & 0x7FF) * size, m = int64_t((word >> 11) & 0xF) * size;
        if (!VM_Need(ctx, sp, n + m)) return sp;
        std::string moved(reinterpret_cast<const char*>(sp), size_t(n));
        std::memmove(sp, sp + n, size_t(m));
        std::memcpy(sp + m, moved.data(), size_t(n));
        return sp;
    }
    const int64_t count = int64_t(word & 0x7FFF) + 1;
    const int64_t bytes = count * size;
    if (!VM_Need(ctx, sp, bytes)) return sp;
    const int64_t spDistance = ctx->stackBlock + ctx->stackSize - sp;
    sp = VM_Reserve(ctx, sp, bytes + kVMInstructionReserve);
    if (ctx->ended) return sp;
    (void)spDistance;
    uint8_t* to = sp - bytes;
    std::memcpy(to, sp, size_t(bytes));
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* entry = to + i * size;
        if (t1 == VMT_VAR) {
            RValue copy;
            std::memcpy(static_cast<void*>(&copy), entry, 16);
            RValue::CopyConstruct(&copy, &copy); // raises its references' counts
            copy.kind = VALUE_UNDEFINED;
        } else if (t1 == VMT_STRING) {
            RefString* s = VM_Read<RefString*>(entry);
            VM_Write(entry, s ? RefString::Create(s->Get() ? s->Get() : "") : static_cast<RefString*>(nullptr));
        }
    }
    return to;
}
