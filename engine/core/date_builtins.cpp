#include "engine/core/date_builtins.h"

#include <locale.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/rvalue.h"

namespace {

constexpr double kUnixEpochDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool g_utc = false;

double ValueOfSeconds(int64_t seconds)
{
    return (double(seconds) + 0.5) / kSecondsPerDay + kUnixEpochDays;
}

// Breaks d down in UTC or local time. Fails for NaN, for seconds outside
// int64 (no undefined cast) and for times before 1970, which the platform
// the results were defined on refuses.
bool BreakDown(double d, bool utc, std::tm* out)
{
    const double seconds = (d - kUnixEpochDays) * kSecondsPerDay;
    if (!(seconds > -9.2e18 && seconds < 9.2e18)) return false;
    const int64_t whole = int64_t(seconds);
    if (whole < 0) return false;
    const time_t t = time_t(whole);
    return (utc ? gmtime_r(&t, out) : localtime_r(&t, out)) != nullptr;
}

bool BreakDownBySetting(double d, std::tm* out) { return BreakDown(d, g_utc, out); }

// Fields back to seconds, normalising out-of-range fields; before 1970
// (and the -1 of a failed conversion) fails.
bool Compose(std::tm fields, bool utc, int64_t* out)
{
    const time_t t = utc ? timegm(&fields) : mktime(&fields);
    if (t < 0) return false;
    *out = int64_t(t);
    return true;
}

int DaysInMonth(int year, int monthIndex)
{
    return monthIndex == 1 && Date_IsLeapYear(year) ? 29 : kMonthDays[monthIndex];
}

double Arg(const RValue* args, int i) { return QXGR(args, i); }

// date_inc_*: always UTC, whatever the setting.
enum class Field { Year, Month, Day, Hour, Minute, Second };
void Increment(RValue* result, RValue* args, Field field, int32_t factor)
{
    std::tm fields{};
    if (!BreakDown(Arg(args, 0), true, &fields)) {
        RValue_SetReal(result, -1.0);
        return;
    }
    const int32_t amount = QXGI32(args, 1) * factor;
    switch (field) {
    case Field::Year: fields.tm_year += amount; break;
    case Field::Month: fields.tm_mon += amount; break;
    case Field::Day: fields.tm_mday += amount; break;
    case Field::Hour: fields.tm_hour += amount; break;
    case Field::Minute: fields.tm_min += amount; break;
    case Field::Second: fields.tm_sec += amount; break;
    }
    int64_t seconds = 0;
    const bool ok = Compose(fields, true, &seconds);
    RValue_SetReal(result, ok ? ValueOfSeconds(seconds) : -1.0);
}

template <typename Read>
void Get(RValue* result, RValue* args, double failure, Read read)
{
    std::tm fields{};
    const bool ok = BreakDownBySetting(Arg(args, 0), &fields);
    RValue_SetReal(result, ok ? double(read(fields)) : failure);
}

int64_t SecondOfYear(const std::tm& f, int32_t dayShift)
{
    return Date_SecondOfYear(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday + dayShift, f.tm_hour, f.tm_min, f.tm_sec);
}

int32_t Compare(double a, double b) { return a > b ? 1 : (a < b ? -1 : 0); }

// The user's default time locale for one call, never the process-wide one.
void Format(RValue* result, RValue* args, const char* format)
{
    std::tm fields{};
    char text[1024];
    size_t length = 0;
    if (BreakDownBySetting(Arg(args, 0), &fields)) {
        locale_t locale = newlocale(LC_TIME_MASK, "", locale_t(0));
        if (!locale) locale = newlocale(LC_TIME_MASK, "C", locale_t(0));
        if (locale) {
            length = strftime_l(text, sizeof text, format, &fields, locale);
            freelocale(locale);
        }
    }
    RValue_SetString(result, length > 0 ? text : "invalid time");
}

} // namespace

bool Date_UsesUTC() { return g_utc; }
void Date_SetUTC(bool utc) { g_utc = utc; }

bool Date_IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int64_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    if (year < 0) return 0;
    int64_t days = int64_t(day) - 1;
    for (int m = 0; m < month - 1 && m < 12; ++m) days += DaysInMonth(year, m);
    return int64_t(second) + 60 * int64_t(minute) + 3600 * int64_t(hour) + 86400 * days;
}

ENGINE_BUILTIN(date_current_datetime)
{
    RValue_SetReal(result, ValueOfSeconds(int64_t(std::time(nullptr))));
}

ENGINE_BUILTIN(date_create_datetime)
{
    std::tm fields{};
    const int32_t year = QXGI32(args, 0) - 1900;
    fields.tm_year = year < 0 ? 0 : year;
    fields.tm_mon = QXGI32(args, 1) - 1;
    fields.tm_mday = QXGI32(args, 2);
    fields.tm_hour = QXGI32(args, 3);
    fields.tm_min = QXGI32(args, 4);
    fields.tm_sec = QXGI32(args, 5);
    fields.tm_isdst = -1;
    int64_t seconds = 0;
    if (Compose(fields, g_utc, &seconds)) {
        RValue_SetReal(result, ValueOfSeconds(seconds));
        return;
    }
    // The value is in place before the raise, so a catching script sees it.
    RValue_SetReal(result, ValueOfSeconds(-1));
    Error_Raise("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
}

ENGINE_BUILTIN(date_valid_datetime)
{
    const int32_t year = QXGI32(args, 0), month = QXGI32(args, 1), day = QXGI32(args, 2);
    const int32_t hour = QXGI32(args, 3), minute = QXGI32(args, 4), second = QXGI32(args, 5);
    const bool valid = month >= 1 && month <= 12 && year >= 1970 && day >= 1 && day <= DaysInMonth(year, month - 1) &&
                       hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    RValue_SetReal(result, valid ? 1.0 : 0.0);
}

ENGINE_BUILTIN(date_inc_year) { Increment(result, args, Field::Year, 1); }
ENGINE_BUILTIN(date_inc_month) { Increment(result, args, Field::Month, 1); }
ENGINE_BUILTIN(date_inc_week) { Increment(result, args, Field::Day, 7); }
ENGINE_BUILTIN(date_inc_day) { Increment(result, args, Field::Day, 1); }
ENGINE_BUILTIN(date_inc_hour) { Increment(result, args, Field::Hour, 1); }
ENGINE_BUILTIN(date_inc_minute) { Increment(result, args, Field::Minute, 1); }
ENGINE_BUILTIN(date_inc_second) { Increment(result, args, Field::Second, 1); }

ENGINE_BUILTIN(date_get_year) { Get(result, args, -1.0, [](const std::tm& f) { return f.tm_year + 1900; }); }
ENGINE_BUILTIN(date_get_month) { Get(result, args, -1.0, [](const std::tm& f) { return f.tm_mon + 1; }); }
ENGINE_BUILTIN(date_get_day) { Get(result, args, -1.0, [](const std::tm& f) { return f.tm_mday; }); }
ENGINE_BUILTIN(date_get_hour) { Get(result, args, -1.0, [](const std::tm& f) { return f.tm_hour; }); }
ENGINE_BUILTIN(date_get_minute) { Get(result, args, -1.0, [](const std::tm& f) { return f.tm_min; }); }
ENGINE_BUILTIN(date_get_second) { Get(result, args, -1.0, [](const std::tm& f) { return f.tm_sec; }); }
ENGINE_BUILTIN(date_get_weekday) { Get(result, args, -1.0, [](const std::tm& f) { return f.tm_wday; }); }
ENGINE_BUILTIN(date_get_day_of_year)
{
    Get(result, args, 0.0, [](const std::tm& f) { return SecondOfYear(f, 1) / 86400; });
}
ENGINE_BUILTIN(date_get_week)
{
    Get(result, args, -1.0, [](const std::tm& f) { return SecondOfYear(f, 1) / 86400 / 7; });
}
ENGINE_BUILTIN(date_get_hour_of_year) { Get(result, args, 0.0, [](const std::tm& f) { return SecondOfYear(f, 0) / 3600; }); }
ENGINE_BUILTIN(date_get_minute_of_year) { Get(result, args, 0.0, [](const std::tm& f) { return SecondOfYear(f, 0) / 60; }); }
ENGINE_BUILTIN(date_get_second_of_year) { Get(result, args, 0.0, [](const std::tm& f) { return SecondOfYear(f, 0); }); }

ENGINE_BUILTIN(date_year_span) { RValue_SetReal(result, std::fabs(Arg(args, 0) - Arg(args, 1)) / 365.25); }
ENGINE_BUILTIN(date_month_span) { RValue_SetReal(result, std::fabs(Arg(args, 0) - Arg(args, 1)) / 30.4375); }
ENGINE_BUILTIN(date_week_span) { RValue_SetReal(result, std::fabs(Arg(args, 0) - Arg(args, 1)) / 7.0); }
ENGINE_BUILTIN(date_day_span) { RValue_SetReal(result, std::fabs(Arg(args, 0) - Arg(args, 1))); }
ENGINE_BUILTIN(date_hour_span) { RValue_SetReal(result, std::fabs(Arg(args, 0) - Arg(args, 1)) * 24.0); }
ENGINE_BUILTIN(date_minute_span) { RValue_SetReal(result, std::fabs(Arg(args, 0) - Arg(args, 1)) * 1440.0); }
ENGINE_BUILTIN(date_second_span) { RValue_SetReal(result, std::fabs(Arg(args, 0) - Arg(args, 1)) * 86400.0); }

ENGINE_BUILTIN(date_compare_datetime) { RValue_SetReal(result, Compare(Arg(args, 0), Arg(args, 1))); }
ENGINE_BUILTIN(date_compare_date)
{
    RValue_SetReal(result, Compare(QXGI32(args, 0), QXGI32(args, 1)));
}
ENGINE_BUILTIN(date_compare_time)
{
    const double a = Arg(args, 0), b = Arg(args, 1);
    RValue_SetReal(result, Compare(a - std::trunc(a), b - std::trunc(b)));
}
ENGINE_BUILTIN(date_date_of) { RValue_SetReal(result, QXGI32(args, 0)); }
ENGINE_BUILTIN(date_time_of)
{
    const double d = Arg(args, 0);
    RValue_SetReal(result, d - std::trunc(d));
}

ENGINE_BUILTIN(date_datetime_string) { Format(result, args, "%c"); }
ENGINE_BUILTIN(date_date_string) { Format(result, args, "%x"); }
ENGINE_BUILTIN(date_time_string) { Format(result, args, "%X"); }

ENGINE_BUILTIN(date_days_in_month)
{
    Get(result, args, 0.0, [](const std::tm& f) { return DaysInMonth(f.tm_year + 1900, f.tm_mon); });
}
ENGINE_BUILTIN(date_days_in_year)
{
    Get(result, args, 365.0, [](const std::tm& f) { return Date_IsLeapYear(f.tm_year + 1900) ? 366 : 365; });
}
ENGINE_BUILTIN(date_leap_year)
{
    Get(result, args, 0.0, [](const std::tm& f) { return Date_IsLeapYear(f.tm_year + 1900) ? 1 : 0; });
}
ENGINE_BUILTIN(date_is_today)
{
    std::tm now{};
    const time_t t = std::time(nullptr);
    const bool nowOk = (g_utc ? gmtime_r(&t, &now) : localtime_r(&t, &now)) != nullptr;
    Get(result, args, 0.0, [&](const std::tm& f) {
        return nowOk && f.tm_year == now.tm_year && f.tm_mon == now.tm_mon && f.tm_yday == now.tm_yday ? 1 : 0;
    });
}
ENGINE_BUILTIN(date_set_timezone) { g_utc = QXGI32(args, 0) != 0; }
ENGINE_BUILTIN(date_get_timezone) { RValue_SetReal(result, g_utc ? 1.0 : 0.0); }
