// Date arithmetic (time values <-> calendar fields) and the Date object:
// construction, "UTC", "parse", "toISOString", "now", the unimplemented
// methods and the string-first default value of Dates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/object/date_arithmetic.h"
#include "engine/object/date_object.h"
#include "engine/object/js_prototypes.h"
#include "script_builtins_fixture.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDay = 86400000.0;

class DateObjectTest : public ScriptBuiltinsTest {
protected:
    static RValue NewDate(std::vector<RValue> args)
    {
        RValue date = Call(Date_Construct, nullptr, std::move(args));
        EXPECT_EQ(date.Kind(), uint32_t(VALUE_OBJECT));
        return date;
    }
    static double TimeOf(const RValue& date) { return Get(date.pObj, "[[PrimitiveValue]]").val; }
    static std::string Iso(const RValue& date)
    {
        return Text(Call(F_JS_DatePrototype_toISOString, date.pObj));
    }
    static double Parse(const char* text) { return Call(F_JS_Date_parse, nullptr, {Str(text)}).val; }
};

} // namespace

TEST(DateArithmetic, FieldsOfKnownDays)
{
    EXPECT_EQ(Date_DayFromYear(1972), 730);
    EXPECT_EQ(Date_TimeFromYear(1971), 365 * kDay);
    EXPECT_EQ(Date_TimeFromYear(1970), 0);
    EXPECT_EQ(Date_YearFromTime(-1), 1969);
    EXPECT_EQ(Date_YearFromTime(365 * kDay), 1971);
    EXPECT_EQ(Date_YearFromTime(365 * kDay - 1), 1970);
    EXPECT_EQ(Date_MakeDay(2000, 2, 1), 11017);
    EXPECT_EQ(Date_MakeDay(1970, -1, 1), -31);
    // Month carries into the year both ways.
    EXPECT_EQ(Date_MakeDay(1969, 12, 1), 0);
    EXPECT_EQ(Date_MakeDay(1970, 10, 1), 304); // 1 November
    const double leapDay = Date_MakeDay(2000, 1, 29) * kDay;
    EXPECT_EQ(Date_MonthFromTime(leapDay), 1);
    EXPECT_EQ(Date_DateFromTime(leapDay), 29);
    const double newYearsEve = Date_MakeDay(2001, 11, 31) * kDay;
    EXPECT_EQ(Date_MonthFromTime(newYearsEve), 11);
    EXPECT_EQ(Date_DateFromTime(newYearsEve), 31);
    EXPECT_EQ(Date_DaysInYear(1900), 365);
    EXPECT_EQ(Date_DaysInYear(2000), 366);
}

TEST(DateArithmetic, EveryMonthStartRoundTrips)
{
    for (const double year : {1969.0, 1970.0, 2000.0, 2100.0, -4.0}) {
        for (int32_t month = 0; month < 12; ++month) {
            const double t = Date_MakeDay(year, month, 1) * kDay;
            EXPECT_EQ(Date_YearFromTime(t), year) << year << "/" << month;
            EXPECT_EQ(Date_MonthFromTime(t), month) << year << "/" << month;
            EXPECT_EQ(Date_DateFromTime(t), 1) << year << "/" << month;
            EXPECT_EQ(Date_DateFromTime(t - 1), Date_MakeDay(year, month, 1) - Date_MakeDay(year, month - 1, 1))
                << "last day before " << year << "/" << month;
        }
    }
}

TEST(DateArithmetic, InvalidInputsGiveNaN)
{
    EXPECT_TRUE(std::isnan(Date_TimeClip(8.64e15 + 1)));
    EXPECT_EQ(Date_TimeClip(-8.64e15), -8.64e15);
    EXPECT_EQ(Date_TimeClip(1.5), 1);
    EXPECT_TRUE(std::isnan(Date_TimeClip(kInf)));
    EXPECT_TRUE(std::isnan(Date_MakeTime(0, kInf, 0, 0)));
    EXPECT_TRUE(std::isnan(Date_MakeDay(2000, std::nan(""), 1)));
    EXPECT_TRUE(std::isnan(Date_MakeDate(kInf, 0)));
    EXPECT_EQ(Date_MakeTime(1.9, 2, 3, 4.5), 3600000 + 120000 + 3000 + 4);
}

// The year is found directly, also where a year-by-year walk would never end.
TEST(DateArithmetic, YearsFarFromTheEpoch)
{
    EXPECT_EQ(Date_YearFromTime(8.64e15), 275760);
    EXPECT_EQ(Date_YearFromTime(-8.64e15), -271821);
    EXPECT_TRUE(std::isfinite(Date_YearFromTime(1e300)));
}

TEST_F(DateObjectTest, ConstructionFromComponents)
{
    const RValue newYear = NewDate({Real(2000), Real(0), Real(1)});
    EXPECT_EQ(TimeOf(newYear), 946684800000.0);
    EXPECT_EQ(Iso(newYear), "2000-01-01T00:00:00.000Z");
    EXPECT_EQ(Iso(NewDate({Real(99), Real(11), Real(31)})), "1999-12-31T00:00:00.000Z");
    EXPECT_EQ(Iso(NewDate({Real(100), Real(0), Real(1)})), "0100-01-01T00:00:00.000Z");
    EXPECT_EQ(TimeOf(NewDate({Real(1)})), 1);
    EXPECT_EQ(TimeOf(NewDate({Str("1970-01-01T00:00:01.000Z")})), 1000);
    EXPECT_EQ(Iso(NewDate({Real(-1)})), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(Call(F_JS_Date_UTC, nullptr, {Real(2020), Real(1), Real(29)}).val, 1582934400000.0);
    EXPECT_TRUE(std::isnan(Call(F_JS_Date_UTC, nullptr, {Real(2020), Real(kInf)}).val));
    // A one-value date is not clipped; two or more components are.
    EXPECT_EQ(TimeOf(NewDate({Real(1e300)})), 1e300);
    EXPECT_TRUE(std::isnan(TimeOf(NewDate({Real(300000), Real(0)}))));
}

TEST_F(DateObjectTest, ParseReadsTheIsoForm)
{
    struct Case {
        const char* text;
        double time;
    };
    const Case cases[] = {
        {"2012-06-15T10:20:30.456Z", 1339755630456.0},
        {"2012-06-15T10:20:30.456+02:00", 1339755630456.0 - 7200000},
        {"2012-06-15T10:20:30.456-01:30", 1339755630456.0 + 5400000},
        {"2012-06-15T10:20:30.456+02", 1339755630456.0 - 7200000},
        {"2012-06-15", 1339718400000.0},
        {"2012-06-15T10:20:30+02:00", 1339755630000.0}, // the offset only follows milliseconds
        {"2012-6-15", 1325376000000.0},                 // a bad month ends the parse: 1 January
        {"12-06-15", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.time) << c.text;
}

TEST_F(DateObjectTest, ErrorsAndUnimplementedMethods)
{
    Catch();
    const RValue date = NewDate({Real(0)});
    CallNamed(g_JSDatePrototype, "getTime", date.pObj);
    EXPECT_EQ(Caught(), "ReferenceError: unimplemented function");
    CallNamed(g_JSDatePrototype, "setFullYear", date.pObj, {Real(2000)});
    EXPECT_EQ(Caught(), "ReferenceError: unimplemented function");
    for (const double bad : {1e300, std::nan(""), kInf}) {
        Call(F_JS_DatePrototype_toISOString, NewDate({Real(bad)}).pObj);
        EXPECT_EQ(Caught(), "RangeError: NoMessage") << bad;
    }
    Call(F_JS_DatePrototype_toISOString, g_JSDatePrototype);
    EXPECT_EQ(Caught(), "RangeError: NoMessage");
    // Called as a function, the Date's text comes from its "toString".
    Call(Date_Call, nullptr);
    EXPECT_EQ(Caught(), "ReferenceError: unimplemented function");
}

TEST_F(DateObjectTest, NowHasWholeSeconds)
{
    const double now = Call(F_JS_Date_now, nullptr).val;
    EXPECT_GT(now, 1.5e12);
    EXPECT_EQ(std::fmod(now, 1000), 0);
    EXPECT_EQ(std::fmod(TimeOf(NewDate({})), 1000), 0);
}

// With no hint a Date converts through "toString" first (which raises),
// where other objects try "valueOf" first.
TEST_F(DateObjectTest, DefaultValueOfADateTriesToStringFirst)
{
    Catch();
    RValue out;
    const RValue date = NewDate({Real(0)});
    JS_Object_DefaultValue(date.pObj, &out, 5);
    EXPECT_EQ(Caught(), "ReferenceError: unimplemented function");
}
