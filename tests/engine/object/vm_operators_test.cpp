#include <gtest/gtest.h>

#include "vm_fixture.h"

namespace {

struct Case {
    const char* program;
    const char* expected;
};

// Each program leaves its answer on the stack for a ret at depth 0.
const Case kCases[] = {
    // add: a string on the right of a number is truncated to an integer.
    {"push.d 1.5\npush.s \"2.9\"\nadd.s.d\nret.d", "real 3.5"},
    {"push.s \"2\"\npush.d 1\nadd.d.s\nret.d", "raised: DoAdd :: Execution Error"},
    {"push.s \"ab\"\npush.s \"cd\"\nadd.s.s\nret.s", "string abcd"},
    {"push.i 7\npush.i 2\ndiv.i.i\nconv.i.v\nret.v", "real 3"},
    {"push.i 7\npush.i 0\ndiv.i.i\nret.i", "raised: DoDiv :: Divide by zero"},
    {"push.d 7\npush.d 0\ndiv.d.d\nret.d", "real inf"},
    {"push.d 7\npush.d 0.5\nrem.d.d\nret.d", "raised: DoRem :: Divide by zero"},
    {"push.d 7\npush.d 1e-11\nmod.d.d\nret.d", "raised: DoMod :: Divide by zero"},
    {"push.d 7\npush.d 1e-9\nmod.d.d\nret.d", "real 9.9999956402885986e-10"},
    {"push.i 7\npush.i -1\nmod.i.i\nconv.i.v\nret.v", "real 0"},
    // set: the bool/double difference truncates; NaN never compares.
    {"push.b 1\npush.d 1.5\nset.d.b eq\nconv.b.v\nret.v", "bool 1"},
    {"push.d 1\npush.d 1.000001\nset.d.d eq\nconv.b.v\nret.v", "bool 1"},
    {"push.d nan\npush.d nan\nset.d.d eq\nconv.b.v\nret.v", "bool 0"},
    {"push.d nan\npush.d nan\nset.d.d ne\nconv.b.v\nret.v", "bool 0"},
    {"push.d nan\npush.d nan\nset.d.d le\nconv.b.v\nret.v", "bool 0"},
    {"push.d nan\npush.d nan\nset.d.d gt\nconv.b.v\nret.v", "bool 0"},
    {"push.d inf\npush.d inf\nset.d.d eq\nconv.b.v\nret.v", "bool 1"},
    {"push.s \"abc\"\npush.s \"abd\"\nset.s.s lt\nconv.b.v\nret.v", "bool 1"},
    {"push.i 3\npush.s \"x\"\nset.s.i eq\nconv.b.v\nret.v", "bool 0"},
    // conv: a value holding "True" is not exactly "true"; a string entry parses.
    {"push.s \"True\"\nconv.s.v\nconv.v.b\nconv.b.v\nret.v", "bool 0"},
    {"push.s \"True\"\nconv.s.b\nconv.b.v\nret.v", "bool 1"},
    {"push.i 5\nconv.i.v\nret.v", "real 5"},
    {"push.i 5\nconv.i.v\nconv.v.v\nret.v", "raised: DoConv :: Execution Error"},
    {"push.d nan\nconv.d.i\nconv.i.v\nret.v", "real 0"},
    {"push.d 1e300\nconv.d.i\nconv.i.v\nret.v", "real 2147483647"},
    {"push.d 2.5\nconv.d.s\nret.s", "string 2.5"},
    // Integer edge cases wrap or saturate instead of trapping.
    {"push.i -2147483648\npush.i -1\ndiv.i.i\nconv.i.v\nret.v", "real -2147483648"},
    {"push.i 2147483647\npush.i 1\nadd.i.i\nconv.i.v\nret.v", "real -2147483648"},
    {"push.l 1\npush.i 64\nconv.i.l\nshl.l.l\nconv.l.v\nret.v", "int64 1"},
    {"push.i 1\npush.i 33\nshl.i.i\nconv.i.v\nret.v", "real 2"},
    {"push.i 3\npush.s \"ab\"\nmul.s.i\nret.s", "string ababab"},
    {"push.d 2147483647\npush.s \"abcd\"\nmul.s.d\nret.s", "raised: string_repeat : result is too long (8589934588 bytes)"},
    {"push.s \"5\"\nneg.s\nret.v", "real -5"},
    {"push.b 1\npush.b 0\nor.b.b\nconv.b.v\nret.v", "bool 1"},
    {"push.f 1.5\npush.d 1\nadd.d.f\nret.d", "raised: DoAdd :: Execution Error"},
    {"push.s \"x\"\npush.d 1\nsub.d.s\nret.d", "raised: unable to convert string \"x\" to float"},
    // Script-object modes.
    {"push.s \"a\"\npush.d 1\nadd.d.s #1\nret.v", "string a1"},
    {"push.i -8\npush.i 28\nshr.i.i #0x81\nret.v", "real 15"},
};

class VmOperators : public VmTest, public ::testing::WithParamInterface<Case> {};

TEST_P(VmOperators, ProgramGivesItsResult)
{
    EXPECT_EQ(Outcome(GetParam().program), GetParam().expected) << GetParam().program;
}

INSTANTIATE_TEST_SUITE_P(Table, VmOperators, ::testing::ValuesIn(kCases));

TEST_F(VmTest, DupOfAStringMakesTwoSeparateStrings)
{
    // The copy is kept and the original released: had dup shared one
    // string, the kept copy would be freed with it.
    BytecodeProgram& program = Load("push.s \"xy\"\ndup.s 0\nconv.s.v\npop.v.v local.c\npopz.s\npush.loc c\nret.v");
    RValue result;
    program.Run(&result);
    ASSERT_EQ(result.Kind(), uint32_t(VALUE_STRING));
    EXPECT_EQ(Text(result), "xy");
    EXPECT_EQ(result.pRefString->refCount, 1);
}

TEST_F(VmTest, NegOfAStringDeepensTheStackByEight)
{
    // neg of .s leaves a 16-byte value where an 8-byte entry was: the entry
    // below (an int 9) is still found beneath it.
    EXPECT_EQ(Outcome("push.i 9\npush.s \"5\"\nneg.s\npopz.v\nconv.i.v\nret.v"), "real 9");
}

} // namespace
