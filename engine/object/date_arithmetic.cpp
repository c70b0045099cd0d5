#include "engine/object/date_arithmetic.h"

#include <bit>
#include <cmath>

const double DATE_NAN = std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFF));

namespace {

// Days from 1 January to the first of each month in a common year
// (November starts on day 304).
constexpr double kMonthStartDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// Last day (exclusive) of months 0..10 in a common year; February on adds
// the leap day.
constexpr double kMonthEndDays[11] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool Finite(double x) { return std::isfinite(x); }

bool IsLeap(double year) { return Date_DaysInYear(year) != 365; }

// Day within its year (0-based) and the leap flag.
double DayInYear(double t, double* leap)
{
    const double year = Date_YearFromTime(t);
    *leap = IsLeap(year) ? 1 : 0;
    return std::floor(t / DATE_MS_PER_DAY) - Date_DayFromYear(year);
}

} // namespace

double Date_DayFromYear(double y)
{
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double Date_DaysInYear(double y)
{
    if (std::fmod(y, 4) != 0) return 365;
    if (std::fmod(y, 100) == 0 && std::fmod(y, 400) != 0) return 365;
    return 366;
}

double Date_TimeFromYear(double y) { return DATE_MS_PER_DAY * Date_DayFromYear(std::floor(y)); }

double Date_YearFromTime(double t)
{
    if (!Finite(t)) return DATE_NAN;
    // An estimate from the mean Gregorian year, then corrected; far from the
    // epoch the year is beyond double precision and the estimate stands.
    double year = std::floor(t / (DATE_MS_PER_DAY * 365.2425)) + 1970;
    if (std::fabs(year) > 9.0e15) return year;
    while (Date_TimeFromYear(year) > t) year -= 1;
    while (Date_TimeFromYear(year + 1) <= t) year += 1;
    return year;
}

int32_t Date_MonthFromTime(double t)
{
    double leap = 0;
    const double d = DayInYear(t, &leap);
    if (!(d >= 0)) return -1;
    if (d < kMonthEndDays[0]) return 0;
    for (int32_t month = 1; month < 11; ++month) {
        if (d < kMonthEndDays[month] + leap) return month;
    }
    return d < 365 + leap ? 11 : -1;
}

double Date_DateFromTime(double t)
{
    double leap = 0;
    const double d = DayInYear(t, &leap);
    const int32_t month = Date_MonthFromTime(t);
    if (month == 0) return d + 1;
    if (month == 1) return d - 30;
    // Months 2..11 start kMonthStartDays[month] (+ leap) days into the year.
    const int32_t row = month < 0 || month > 11 ? 11 : month;
    return d - kMonthStartDays[row] + 1 - leap;
}

double Date_MakeDay(double year, double month, double date)
{
    if (!Finite(year) || !Finite(month) || !Finite(date)) return DATE_NAN;
    const double y = std::floor(year);
    const double m = std::floor(month);
    const double ym = y + std::floor(m / 12);
    double mn = std::fmod(m, 12);
    if (mn < 0) mn += 12;
    double t = Date_TimeFromYear(ym) + kMonthStartDays[int32_t(mn)] * DATE_MS_PER_DAY;
    if (mn >= 2 && IsLeap(ym)) t += DATE_MS_PER_DAY;
    return std::floor(t / DATE_MS_PER_DAY) + std::floor(date) - 1;
}

double Date_MakeTime(double hour, double minute, double second, double ms)
{
    if (!Finite(hour) || !Finite(minute) || !Finite(second) || !Finite(ms)) return DATE_NAN;
    return std::floor(hour) * 3600000 + std::floor(minute) * 60000 + std::floor(second) * 1000 + std::floor(ms);
}

double Date_MakeDate(double day, double time)
{
    if (!Finite(day) || !Finite(time)) return DATE_NAN;
    return day * DATE_MS_PER_DAY + time;
}

double Date_TimeClip(double t)
{
    if (!Finite(t) || std::fabs(t) > DATE_TIME_LIMIT) return DATE_NAN;
    return std::floor(t);
}
