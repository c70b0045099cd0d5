// Calendar arithmetic of the script runtime's Date object: time values are
// milliseconds since 1970-01-01T00:00:00 UTC as doubles, converted to and
// from years, months, days and times of day. Field inputs are floored;
// any input that is NaN or infinite gives NaN (DATE_NAN). No time zones.
// Pure functions: any thread.
#pragma once

#include <cstdint>

constexpr double DATE_MS_PER_DAY = 8.64e7;
// The largest magnitude a time value may have (TimeClip).
constexpr double DATE_TIME_LIMIT = 8.64e15;
// The quiet NaN with every bit set except the sign bit.
extern const double DATE_NAN;

// 365 (y - 1970) + floor((y - 1969) / 4) - floor((y - 1901) / 100) + floor((y - 1601) / 400).
double Date_DayFromYear(double year);
// 366 for leap years (Gregorian rule), else 365.
double Date_DaysInYear(double year);
// DATE_MS_PER_DAY x Date_DayFromYear(floor(year)).
double Date_TimeFromYear(double year);
// The largest integer y with Date_TimeFromYear(y) <= t; NaN for a time that
// is not finite.
double Date_YearFromTime(double t);
// 0..11, or -1 when the day lies outside its year.
int32_t Date_MonthFromTime(double t);
// 1..31.
double Date_DateFromTime(double t);
// The day number of that date (month counted from 0, carried into the year).
double Date_MakeDay(double year, double month, double date);
double Date_MakeTime(double hour, double minute, double second, double ms);
double Date_MakeDate(double day, double time);
// NaN beyond DATE_TIME_LIMIT, else floor(t).
double Date_TimeClip(double t);
