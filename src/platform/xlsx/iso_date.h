#pragma once

#include <QDate>
#include <QStringView>
#include <optional>

namespace pxu::xlsx {

// Which day a workbook's serial numbers count from: day 1 is 1900-01-01 (with the day
// 1900-02-29 that never was, as 60), or day 0 is 1904-01-01.
enum class DateSystem { From1900, From1904 };

// A date as ISO 8601 writes it: a calendar date, a date and a time of day, or a time of day
// alone, in extended ("2024-03-15T10:30:00.5") or basic format ("20240315T103000,5"); a year
// before 0 or after 9999 widened, with its sign ("-000001-01-01", extended format only).
struct IsoDate {
    QDate day;                    // null for a time of day alone
    bool dayThatNeverWas = false; // 1900-02-29, which day is null for
    double seconds = 0;           // into the day, up to 86400 (24:00)
};

// Nothing when the text is no such date. A time zone after the time is passed over: the time
// is taken as written, since a serial number has no zone.
std::optional<IsoDate> parseIsoDate(QStringView text);

// The serial number a workbook of that date system stores for the date in a number cell:
// 2024-03-15 10:30 is 45366.4375 from 1900, 1900-02-29 is 60; a time of day alone is its
// fraction of a day in either. Nothing for a date before the system's first day or after its
// last, 9999-12-31.
std::optional<double> serialNumber(const IsoDate& date, DateSystem system);

} // namespace pxu::xlsx
