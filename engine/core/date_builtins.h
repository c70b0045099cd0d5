// The date_* built-ins of the miscellaneous group: a date-time is one real,
// days since 30 December 1899 00:00 UTC (25569 is 1 January 1970), made,
// taken apart, shifted, compared and formatted in the local time zone or in
// UTC (one engine-wide setting, local at start). Values the built-ins make
// sit half a second into their second. Times before 1970 or beyond int64
// seconds fail with each row's failure value. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/function_table.h"

#define DATE_BUILTINS(X) \
    X(date_current_datetime, 0) X(date_create_datetime, 6) X(date_valid_datetime, 6) X(date_inc_year, 2) \
    X(date_inc_month, 2) X(date_inc_week, 2) X(date_inc_day, 2) X(date_inc_hour, 2) X(date_inc_minute, 2) \
    X(date_inc_second, 2) X(date_get_year, 1) X(date_get_month, 1) X(date_get_day, 1) X(date_get_hour, 1) \
    X(date_get_minute, 1) X(date_get_second, 1) X(date_get_weekday, 1) X(date_get_day_of_year, 1) \
    X(date_get_week, 1) X(date_get_hour_of_year, 1) X(date_get_minute_of_year, 1) X(date_get_second_of_year, 1) \
    X(date_year_span, 2) X(date_month_span, 2) X(date_week_span, 2) X(date_day_span, 2) X(date_hour_span, 2) \
    X(date_minute_span, 2) X(date_second_span, 2) X(date_compare_datetime, 2) X(date_compare_date, 2) \
    X(date_compare_time, 2) X(date_date_of, 1) X(date_time_of, 1) X(date_datetime_string, 1) \
    X(date_date_string, 1) X(date_time_string, 1) X(date_days_in_month, 1) X(date_days_in_year, 1) \
    X(date_leap_year, 1) X(date_is_today, 1) X(date_set_timezone, 1) X(date_get_timezone, 0)

// The date built-ins with their argument counts, in registration order.
#define DATE_BUILTIN_DECLARE_(name, count) ENGINE_BUILTIN(name);
DATE_BUILTINS(DATE_BUILTIN_DECLARE_)
#undef DATE_BUILTIN_DECLARE_

// The time-zone setting: true for UTC (timezone_utc), false for local.
bool Date_UsesUTC();
void Date_SetUTC(bool utc);

bool Date_IsLeapYear(int32_t year);
// second + 60 minute + 3600 hour + 86400 (day - 1 + days of the months
// before month in that year); month 1..12; 0 for a negative year.
int64_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
