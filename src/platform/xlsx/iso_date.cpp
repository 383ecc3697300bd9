#include "iso_date.h"

namespace pxu::xlsx {

namespace {

// Reads the text front to back.
class Cursor {
public:
    explicit Cursor(QStringView text)
        : m_text(text) {}

    bool atEnd() const { return m_at == m_text.size(); }
    bool take(QChar c) {
        if (atEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    bool next(QChar c) const { return !atEnd() && m_text[m_at] == c; }
    // How many digits follow.
    qsizetype digitRun() const {
        qsizetype n = m_at;
        while (n < m_text.size() && m_text[n] >= u'0' && m_text[n] <= u'9')
            ++n;
        return n - m_at;
    }
    // A number of exactly that many digits.
    std::optional<int> digits(int count) {
        if (digitRun() < count)
            return std::nullopt;
        int value = 0;
        for (const qsizetype end = m_at + count; m_at < end; ++m_at)
            value = value * 10 + (m_text[m_at].unicode() - u'0');
        return value;
    }
    // The digits after a decimal sign, as a fraction; 0 without a decimal sign.
    std::optional<double> fraction() {
        if (!take(u'.') && !take(u','))
            return 0.0;
        const qsizetype count = digitRun();
        if (count == 0)
            return std::nullopt;
        const double value = m_text.mid(m_at, count).toString().prepend(u'.').toDouble();
        m_at += count;
        return value;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// The year as ISO 8601 counts it (0 is the year before 1), then month and day; the day that
// never was is told apart.
bool calendarDate(Cursor& text, IsoDate& date) {
    const bool negative = text.take(u'-');
    const bool widened = negative || text.take(u'+');
    const qsizetype yearDigits = widened ? std::min<qsizetype>(text.digitRun(), 9) : 4;
    const std::optional<int> year = yearDigits >= 4 ? text.digits(int(yearDigits)) : std::nullopt;
    const bool extended = year && text.take(u'-');
    const std::optional<int> month = year && (extended || !widened) ? text.digits(2) : std::nullopt;
    const std::optional<int> day =
        month && (!extended || text.take(u'-')) ? text.digits(2) : std::nullopt;
    if (!day)
        return false;
    if (!negative && *year == 1900 && *month == 2 && *day == 29) {
        date.dayThatNeverWas = true;
        return true;
    }
    // The calendar's years skip 0.
    const int counted = negative ? -*year : *year;
    date.day = QDate(counted > 0 ? counted : counted - 1, *month, *day);
    return date.day.isValid();
}

// Hours, then minutes and seconds as far as they are written, the last of them with a
// fraction; then a zone, which is passed over.
std::optional<double> timeOfDay(Cursor& text, bool mustBeExtended) {
    const std::optional<int> hours = text.digits(2);
    if (!hours)
        return std::nullopt;
    const bool extended = text.next(u':');
    if (mustBeExtended && !extended)
        return std::nullopt;
    int parts[2] = {0, 0};
    int written = 0;
    while (written < 2 && (extended ? text.take(u':') : text.digitRun() >= 2)) {
        const std::optional<int> part = text.digits(2);
        if (!part || *part > 59)
            return std::nullopt;
        parts[written++] = *part;
    }
    const std::optional<double> fraction = text.fraction();
    if (!fraction || *hours > 24 ||
        (*hours == 24 && (parts[0] != 0 || parts[1] != 0 || *fraction != 0)))
        return std::nullopt;
    const int unit = written == 0 ? 3600 : written == 1 ? 60 : 1;
    const double seconds = *hours * 3600 + parts[0] * 60 + parts[1] + *fraction * unit;

    if (text.take(u'+') || text.take(u'-')) {
        if (!text.digits(2) || ((text.take(u':') || text.digitRun() > 0) && !text.digits(2)))
            return std::nullopt;
    } else {
        text.take(u'Z');
    }
    return seconds;
}

} // namespace

std::optional<IsoDate> parseIsoDate(QStringView text) {
    Cursor cursor(text);
    IsoDate date;
    // A time alone is told by its designator "T", or by the colon of the extended format.
    const bool timeAlone = cursor.next(u'T') || (text.size() > 2 && text[2] == u':');
    if (!timeAlone) {
        if (!calendarDate(cursor, date))
            return std::nullopt;
        if (cursor.atEnd())
            return date;
    }
    const bool designated = cursor.take(u'T');
    if (!designated && !timeAlone)
        return std::nullopt;
    const std::optional<double> seconds = timeOfDay(cursor, !designated);
    if (!seconds || !cursor.atEnd())
        return std::nullopt;
    date.seconds = *seconds;
    return date;
}

std::optional<double> serialNumber(const IsoDate& date, DateSystem system) {
    qint64 days = 0;
    if (date.dayThatNeverWas) {
        if (system == DateSystem::From1904)
            return std::nullopt;
        days = 60;
    } else if (!date.day.isNull()) {
        if (date.day > QDate(9999, 12, 31))
            return std::nullopt;
        if (system == DateSystem::From1904) {
            days = QDate(1904, 1, 1).daysTo(date.day);
        } else {
            // Counted from 1899-12-30, as if 1900 had had a 29 February; the days before that
            // one count from a day later.
            days = QDate(1899, 12, 30).daysTo(date.day);
            if (date.day < QDate(1900, 3, 1))
                --days;
        }
        if (days < (system == DateSystem::From1904 ? 0 : 1))
            return std::nullopt;
    }
    return double(days) + date.seconds / 86400;
}

} // namespace pxu::xlsx
