// The date built-ins on fixed dates in UTC (the setting, and TZ=UTC for the
// local-time paths): the half-second value rule, the 1-based day of year
// and week, month overflow in the increments, validity, comparisons of the
// date and time parts, the 1970 floor of every conversion and the failure
// values of values outside int64 seconds.
#include "engine/core/date_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/core/value_fixture.h"

using namespace value_test;

namespace {

class DateBuiltinsTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        const char* tz = std::getenv("TZ");
        m_savedTz = tz ? tz : "";
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        Date_SetUTC(true);
    }
    void TearDown() override
    {
        Date_SetUTC(false);
        if (m_hadTz) setenv("TZ", m_savedTz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        ValueTest::TearDown();
    }

private:
    std::string m_savedTz;
    bool m_hadTz = false;
};

RValue CallDate(BuiltinRoutine routine, std::vector<RValue> args)
{
    RValue result;
    routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return result;
}

double Num(BuiltinRoutine routine, std::vector<RValue> args) { return CallDate(routine, std::move(args)).val; }

double Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return Num(F_date_create_datetime, {Real(y), Real(mo), Real(d), Real(h), Real(mi), Real(s)});
}

TEST_F(DateBuiltinsTest, EpochValueSitsHalfASecondIntoItsSecond)
{
    EXPECT_DOUBLE_EQ(Make(1970, 1, 1), 25569.0 + 0.5 / 86400.0);
    EXPECT_DOUBLE_EQ(Num(F_date_get_timezone, {}), 1.0);
}

TEST_F(DateBuiltinsTest, CalendarReadingsOfFixedDates)
{
    struct Case {
        const char* what;
        BuiltinRoutine routine;
        double date;
        double expected;
    };
    const Case cases[] = {
        {"day of year of 1 January", F_date_get_day_of_year, Make(2021, 1, 1), 1},
        {"day of year of 31 December in a leap year", F_date_get_day_of_year, Make(2020, 12, 31), 366},
        {"hour of year of 1 January 01:30", F_date_get_hour_of_year, Make(2021, 1, 1, 1, 30), 1},
        {"second of year at midnight 1 January", F_date_get_second_of_year, Make(2021, 1, 1), 0},
        {"week of 6 January", F_date_get_week, Make(2021, 1, 6), 0},
        {"week of 7 January", F_date_get_week, Make(2021, 1, 7), 1},
        {"year", F_date_get_year, Make(2021, 3, 4, 5, 6, 7), 2021},
        {"month", F_date_get_month, Make(2021, 3, 4, 5, 6, 7), 3},
        {"day", F_date_get_day, Make(2021, 3, 4, 5, 6, 7), 4},
        {"second", F_date_get_second, Make(2021, 3, 4, 5, 6, 7), 7},
        {"weekday of 1 January 1970 (Thursday)", F_date_get_weekday, Make(1970, 1, 1), 4},
        {"days in February 2000", F_date_days_in_month, Make(2000, 2, 10), 29},
        {"days in February 2100", F_date_days_in_month, Make(2100, 2, 10), 28},
        {"days in year 2000", F_date_days_in_year, Make(2000, 6, 1), 366},
        {"leap year 2023", F_date_leap_year, Make(2023, 6, 1), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Num(c.routine, {Real(c.date)}), c.expected) << c.what;
}

TEST_F(DateBuiltinsTest, IncrementsNormaliseOverflowInUtcWhateverTheSetting)
{
    Date_SetUTC(false);
    setenv("TZ", "America/New_York", 1);
    tzset();
    const double jan31 = 25569.0 + (1612051200.0 + 0.5) / 86400.0; // 2021-01-31 00:00:00 UTC
    const double inc = Num(F_date_inc_month, {Real(jan31), Real(1)});
    Date_SetUTC(true);
    EXPECT_EQ(Num(F_date_get_month, {Real(inc)}), 3);
    EXPECT_EQ(Num(F_date_get_day, {Real(inc)}), 3);
    const double leap = Num(F_date_inc_month, {Real(Make(2020, 1, 31)), Real(1)});
    EXPECT_EQ(Num(F_date_get_month, {Real(leap)}), 3);
    EXPECT_EQ(Num(F_date_get_day, {Real(leap)}), 2);
    EXPECT_DOUBLE_EQ(Num(F_date_inc_week, {Real(Make(2021, 1, 1)), Real(2)}), Make(2021, 1, 15));
    EXPECT_DOUBLE_EQ(Num(F_date_inc_hour, {Real(Make(2021, 1, 1, 23)), Real(1)}), Make(2021, 1, 2));
}

TEST_F(DateBuiltinsTest, ValidityComparisonsAndParts)
{
    auto valid = [](int y, int mo, int d, int h, int mi, int s) {
        return Num(F_date_valid_datetime, {Real(y), Real(mo), Real(d), Real(h), Real(mi), Real(s)});
    };
    EXPECT_EQ(valid(2000, 2, 29, 0, 0, 0), 1);
    EXPECT_EQ(valid(1900, 2, 29, 0, 0, 0), 0);
    EXPECT_EQ(valid(2001, 2, 29, 0, 0, 0), 0);
    EXPECT_EQ(valid(2001, 1, 1, 24, 0, 0), 0);
    EXPECT_EQ(valid(1969, 12, 31, 23, 59, 59), 0);

    EXPECT_EQ(Num(F_date_compare_date, {Real(10.9), Real(10.1)}), 0);
    EXPECT_EQ(Num(F_date_compare_time, {Real(10.9), Real(11.1)}), 1);
    EXPECT_EQ(Num(F_date_compare_datetime, {Real(10.1), Real(10.9)}), -1);
    EXPECT_EQ(Num(F_date_date_of, {Real(10.75)}), 10);
    EXPECT_DOUBLE_EQ(Num(F_date_time_of, {Real(-10.75)}), -0.75);
    EXPECT_DOUBLE_EQ(Num(F_date_month_span, {Real(100.0), Real(100.0 + 30.4375)}), 1.0);
    EXPECT_DOUBLE_EQ(Num(F_date_second_span, {Real(2.0), Real(1.0)}), 86400.0);
}

TEST_F(DateBuiltinsTest, DatesBefore1970FailEveryConversion)
{
    RValue result;
    const std::string raised = RaisedBy([&] {
        std::vector<RValue> args = {Real(1969), Real(12), Real(31), Real(0), Real(0), Real(0)};
        F_date_create_datetime(&result, nullptr, nullptr, 6, args.data());
    });
    EXPECT_EQ(raised, "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    EXPECT_DOUBLE_EQ(result.val, 25569.0 - 0.5 / 86400.0);

    const double before = 25000.0; // 1968
    EXPECT_EQ(Num(F_date_get_year, {Real(before)}), -1);
    EXPECT_EQ(Num(F_date_get_day_of_year, {Real(before)}), 0);
    EXPECT_EQ(Num(F_date_days_in_year, {Real(before)}), 365);
    EXPECT_EQ(Num(F_date_inc_day, {Real(before), Real(1)}), -1);
    RValue text = CallDate(F_date_datetime_string, {Real(before)});
    ASSERT_EQ(text.Kind(), uint32_t(VALUE_STRING));
    EXPECT_STREQ(text.pRefString->Get(), "invalid time");
}

TEST_F(DateBuiltinsTest, ValuesBeyondInt64SecondsAndNaNFail)
{
    const double outside[] = {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double d : outside) {
        EXPECT_EQ(Num(F_date_get_month, {Real(d)}), -1) << d;
        EXPECT_EQ(Num(F_date_leap_year, {Real(d)}), 0) << d;
        EXPECT_EQ(Num(F_date_inc_year, {Real(d), Real(1)}), -1) << d;
    }
}

TEST_F(DateBuiltinsTest, StringsFormatAndTodayFollowsTheClock)
{
    RValue text = CallDate(F_date_date_string, {Real(Make(2021, 3, 4))});
    ASSERT_EQ(text.Kind(), uint32_t(VALUE_STRING));
    EXPECT_NE(std::string(text.pRefString->Get()).find("21"), std::string::npos) << text.pRefString->Get();
    const double now = Num(F_date_current_datetime, {});
    EXPECT_EQ(Num(F_date_is_today, {Real(now)}), 1);
    EXPECT_EQ(Num(F_date_is_today, {Real(now - 2.0)}), 0);
    Num(F_date_set_timezone, {Real(0)});
    EXPECT_EQ(Num(F_date_get_timezone, {}), 0);
}

} // namespace
