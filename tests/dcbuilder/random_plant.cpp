/*
 * Makes random SQL that reshapes a plant database for the builder tests; the same plant and seed
 * give the same statements again. randomPlantSql first draws field widths for the parameter,
 * variable and alarm layouts, recording them in a Layout beside the statements that set them. It
 * then draws values for every symbol and alarm row read from the plant, each against the width its
 * column got. Most values fit their fields, many sit on the edges where one and two bytes change
 * their reading, and a few overflow or fall out of range. otherVersionSql redraws only Min and
 * Max, from the complemented seed.
 */
#include "random_plant.h"

#include "dc_fixture.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace pxu::test {

namespace {

constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();

// Widths 1, 2 and 4 are number fields. Any other width is a text field, filled with a number's
// digits.
constexpr bool isNumberWidth(int width) {
    return width == 1 || width == 2 || width == 4;
}

struct Range {
    qint64 lowest;
    qint64 highest;
};

constexpr Range kAny{kInt32Min, kInt32Max};

// Where a field keeps a number as it is; width 0 (no field) keeps any.
Range fieldRange(int width) {
    switch (width) {
    case 1:
        // A byte keeps -256 to 255, covering both its signed and unsigned readings down to -256.
        return {-256, 255};
    case 2:
        // Two bytes keep the signed and unsigned ranges together, -32768 to 65535.
        return {-32768, 65535};
    default:
        return kAny;
    }
}

// The intersection may be empty, with lowest above highest; callers check for that.
Range meet(Range a, Range b) {
    return {std::max(a.lowest, b.lowest), std::min(a.highest, b.highest)};
}

// The numbers where one and two bytes change their readings, and the ends of 32 bits.
const qint64 kEdges[] = {kInt32Min,
                         kInt32Min + 1,
                         -65537,
                         -65536,
                         -40000,
                         -32769,
                         -32768,
                         -32767,
                         -257,
                         -256,
                         -255,
                         -129,
                         -128,
                         -127,
                         -2,
                         -1,
                         0,
                         1,
                         2,
                         126,
                         127,
                         128,
                         129,
                         254,
                         255,
                         256,
                         257,
                         32766,
                         32767,
                         32768,
                         32769,
                         40000,
                         65534,
                         65535,
                         65536,
                         65537,
                         kInt32Max - 1,
                         kInt32Max};

class Draw {
public:
    explicit Draw(quint64 seed) {
        // Both halves of the 64-bit seed feed the generator, so seeds that differ only in the high
        // bits draw differently.
        std::seed_seq words{quint32(seed), quint32(seed >> 32)};
        m_random.seed(words);
    }

    // bounded(100) gives 0 to 99, so 0 percent never holds and 100 always does.
    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }
    template <typename T> T oneOf(std::initializer_list<T> items) {
        // Repeated items weigh a choice: width() gives 2 half the time.
        return items.begin()[m_random.bounded(int(items.size()))];
    }
    qint64 between(Range r) {
        // The +1 makes highest reachable. For kAny the span is 2^32, which still fits in quint64;
        // lowest must not exceed highest.
        return r.lowest + qint64(m_random.bounded(quint64(r.highest - r.lowest) + 1));
    }
    int width() { return oneOf({1, 2, 2, 4}); }

    // A number of the column's range that its field keeps, mostly at an edge; now and then
    // one out of the range, or one the field cuts (a byte never below -256, which it refuses).
    qint64 number(Range column, int width) {
        // For width 1 and a column of 0 to 65535, r becomes 0 to 255. In 8% of draws the whole
        // field range is used instead, and for one byte in 3% of the rest, -256 to 400, so values
        // above 255 get cut.
        const Range field = fieldRange(width);
        Range r = meet(column, field);
        if (chance(8))
            r = field;
        else if (width == 1 && chance(3))
            r = {-256, 400};
        else if (width == 2 && chance(3))
            r = {-70000, 70000};
        // When the column and field ranges do not overlap, the field range is used alone.
        if (r.lowest > r.highest)
            r = field;
        if (chance(40))
            return between(r);
        // Both ends plus every edge inside. An end that is also an edge appears twice and is drawn
        // more often.
        std::vector<qint64> edges{r.lowest, r.highest};
        for (const qint64 e : kEdges) {
            if (e >= r.lowest && e <= r.highest)
                edges.push_back(e);
        }
        return edges[size_t(m_random.bounded(int(edges.size())))];
    }

    // The number of a symbol column of the symbol table: -1 (none), a symbol's id, or another.
    qint64 symbolIndex(int width, const std::vector<qint64>& ids) {
        // 30% none, and 55% of the rest a real id that the field can hold. Ids above 255 cannot be
        // drawn for a 1-byte field.
        if (chance(30))
            return -1;
        if (chance(55)) {
            std::vector<qint64> fitting;
            for (const qint64 id : ids) {
                if (id <= fieldRange(width).highest)
                    fitting.push_back(id);
            }
            if (!fitting.empty())
                return fitting[size_t(m_random.bounded(int(fitting.size())))];
        }
        // Otherwise a value from around the one- and two-byte limits, or any number from -1 up.
        if (chance(50))
            return oneOf<qint64>({65535, 32768, 32767, 255, 128, 127, 0});
        return number({-1, kInt32Max}, width);
    }

    // A number whose digits fill a text field of the width, now and then more.
    qint64 digits(int width) {
        const bool negative = chance(30);
        // A minus sign takes one character, so for width 5 a negative number gets 4 digits. Count
        // 4 gives low 1000, so n lies in 1000 to 9999 and -n fills five characters; the extra 1 or
        // 2 digits overflow the field.
        const int count = width + oneOf({0, 0, 0, 1, 2}) - (negative ? 1 : 0);
        qint64 low = 1;
        for (int k = 1; k < count; ++k)
            low *= 10;
        const qint64 n = between({low, 10 * low - 1});
        return negative ? -n : n;
    }

    // A text for a field of width characters, now and then longer; Latin-1 among ASCII.
    QString text(int width) {
        // 70% exactly the width, otherwise 1 to 4 characters longer.
        const int length = chance(70) ? width : width + 1 + int(m_random.bounded(4));
        QString s;
        for (int k = 0; k < length; ++k)
            s += QChar(chance(15) ? 0xA0 + m_random.bounded(0x60) : 0x20 + m_random.bounded(0x5F));
        return s;
    }

private:
    QRandomGenerator m_random;
};

QString literal(const std::optional<qint64>& n) {
    return n ? QString::number(*n) : QStringLiteral("NULL");
}

QString literal(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The width of each carried column, by "class.group.column" (group empty but for parameters);
// none where no step carries it.
class Layout {
public:
    // 0 stands for a column that no step carries.
    int width(const QString& cls, const QString& group, const QString& column) const {
        return m_widths.value(key(cls, group, column), 0);
    }
    void set(const QString& cls, const QString& group, const QString& column, int width) {
        m_widths.insert(key(cls, group, column), width);
    }
    // The layout statements, run before the symbol updates.
    QString sql;

private:
    static QString key(const QString& cls, const QString& group, const QString& column) {
        return cls + u'.' + group + u'.' + column;
    }
    QHash<QString, int> m_widths;
};

const QStringList kGroups{"GLB", "ENG", "CYL", "LUB", "IMO"};
const QString kParameter = QStringLiteral("PARAMETER");
const QString kVariable = QStringLiteral("VARIABLE");
const QString kAlarm = QStringLiteral("ALARM");

// The steps of a loop's body appended after its last step, which then jumps back instead.
QString appendToLoop(const QString& table, qint64 last, qint64 loopStart, const QString& cls,
                     const QString& group, const QList<std::pair<QString, int>>& steps) {
    // With no steps nothing is appended, and the loop keeps its jump.
    if (steps.isEmpty())
        return {};
    // The old last step loses its goto, and the new last one jumps to loopStart. Two steps after
    // 73 become 74 and 75, and 75 gets goto 70.
    QString sql =
        QStringLiteral("UPDATE %1 SET \"goto\" = NULL WHERE step = %2;\n").arg(table).arg(last);
    for (int k = 0; k < steps.size(); ++k)
        sql +=
            QStringLiteral("INSERT INTO %1 VALUES (%2, '%3', %4, '%5', 'TABLE_', %6, NULL, %7);\n")
                .arg(table)
                .arg(last + 1 + k)
                .arg(cls, group.isEmpty() ? QStringLiteral("NULL") : u'\'' + group + u'\'',
                     steps[k].first)
                .arg(steps[k].second)
                .arg(k + 1 == steps.size() ? QString::number(loopStart) : QStringLiteral("NULL"));
    return sql;
}

Layout randomLayout(Draw& draw) {
    Layout layout;
    // Min and Max each in every group, in some, or in none (then the template knows them).
    const int minShare = draw.oneOf({0, 75, 75, 100});
    const int maxShare = draw.oneOf({0, 75, 75, 100});
    for (const QString& group : kGroups) {
        for (const QString column :
             {"value", "minValue", "maxValue", "crcGroup", "writeAccessLevel", "readAccessLevel"}) {
            // The plant and software information is four characters a value.
            const bool info = group == QLatin1String("GLB") && column == QLatin1String("value");
            const bool bound =
                column.endsWith(QLatin1String("Value")) && column != QLatin1String("value");
            if (bound && !draw.chance(column == QLatin1String("minValue") ? minShare : maxShare)) {
                // A deleted step gets no width, so the Layout reports 0 for it.
                layout.sql += QStringLiteral("DELETE FROM dcBinFile WHERE varGroup = '%1' AND "
                                             "content = '%2';\n")
                                  .arg(group, column);
                continue;
            }
            // Now and then a number as a text of its digits.
            const int width = info ? 4 : draw.chance(6) ? draw.oneOf({3, 5, 6}) : draw.width();
            layout.set(kParameter, group, column, width);
            layout.sql +=
                QStringLiteral("UPDATE dcBinFile SET noOfBytes = %1 WHERE varGroup = '%2' "
                               "AND content = '%3';\n")
                    .arg(width)
                    .arg(group, column);
        }
    }

    // Now and then a group's loop ends before its last parameters, or runs no pass.
    if (draw.chance(15))
        layout.sql += QStringLiteral("UPDATE sourceScan SET id = %1 WHERE name = 'NO_OF_PAR_%2';\n")
                          .arg(draw.chance(30) ? QStringLiteral("0")
                                               : QStringLiteral("id - %1").arg(draw.oneOf({1, 2})),
                               draw.oneOf<QString>({"ENG", "CYL", "LUB", "IMO"}));

    for (const QString column : {"producerMask", "syncCmd", "modbusAddr"}) {
        const int width = draw.width();
        layout.set(kVariable, {}, column, width);
        layout.sql += QStringLiteral("UPDATE dcBinFile SET noOfBytes = %1 WHERE class = 'VARIABLE' "
                                     "AND content = '%2';\n")
                          .arg(width)
                          .arg(column);
    }
    QList<std::pair<QString, int>> variableSteps;
    // Half the plants get extra variable steps. value is always among them, and each other column
    // 70% of the time.
    if (draw.chance(50)) {
        for (const QString column : {"value", "minValue", "maxValue", "onlineValue"}) {
            if (column != QLatin1String("value") && draw.chance(30))
                continue;
            variableSteps.append({column, draw.width()});
            layout.set(kVariable, {}, column, variableSteps.last().second);
        }
    }
    layout.sql += appendToLoop(QStringLiteral("dcBinFile"), 73, 70, kVariable, {}, variableSteps);

    for (const QString column : {"criterion", "signalIndex", "minValue", "maxValue", "hysteresis",
                                 "onOffDelayId", "producerMask"}) {
        const int width = draw.width();
        layout.set(kAlarm, {}, column, width);
        layout.sql +=
            QStringLiteral("UPDATE alarmBinFile SET noOfBytes = %1 WHERE content = '%2';\n")
                .arg(width)
                .arg(column);
    }
    // Now and then the text as a number.
    const int fupWidth = draw.chance(10) ? draw.width() : draw.oneOf({3, 5, 6, 7, 8});
    layout.set(kAlarm, {}, QStringLiteral("fupId"), fupWidth);
    layout.sql +=
        QStringLiteral("UPDATE alarmBinFile SET noOfBytes = %1 WHERE content = 'fupId';\n")
            .arg(fupWidth);
    QList<std::pair<QString, int>> alarmSteps;
    if (draw.chance(60)) {
        for (const QString column : {"onDelayIndex", "offDelayIndex"}) {
            alarmSteps.append({column, draw.width()});
            layout.set(kAlarm, {}, column, alarmSteps.last().second);
        }
    }
    layout.sql += appendToLoop(QStringLiteral("alarmBinFile"), 10, 2, kAlarm, {}, alarmSteps);
    return layout;
}

struct Bounds {
    std::optional<qint64> min;
    qint64 value = 0;
    std::optional<qint64> max;
};

// Min, value and Max for their fields (width 0: not carried): in order, equal, at a bound,
// Min above Max, a negative Min below a large Max, or each on its own; a Min or Max that no
// step carries now and then empty.
Bounds randomBounds(Draw& draw, int minWidth, int valueWidth, int maxWidth) {
    // common is the narrowest carried width, so the three sorted numbers fit every field. If no
    // bound is carried, it is 4.
    int common = 4;
    for (const int w : {minWidth, valueWidth, maxWidth}) {
        if (w > 0)
            common = std::min(common, w);
    }
    std::array<qint64, 3> n{draw.number(kAny, common), draw.number(kAny, common),
                            draw.number(kAny, common)};
    // Sorting gives n[0] <= n[1] <= n[2], which the first cases arrange as Min, value and Max.
    std::sort(n.begin(), n.end());
    Bounds b;
    // Case 0, in order, has 3 chances in 10, and each field on its own, the default, has 2.
    switch (draw.oneOf({0, 0, 0, 1, 2, 3, 4, 5, 6, 6})) {
    case 0:
        b = {n[0], n[1], n[2]};
        break;
    case 1:
        b = {n[1], n[1], n[1]};
        break;
    case 2:
        b = {n[0], n[0], n[2]};
        break;
    case 3:
        b = {n[0], n[2], n[2]};
        break;
    case 4:
        b = {n[2], n[1], n[0]};
        break;
    case 5: {
        // A byte refuses what lies below -256.
        const qint64 min = common == 1 ? draw.oneOf<qint64>({-1, -5, -128, -256})
                                       : draw.oneOf<qint64>({-1, -5, -128, -32768});
        const qint64 max = draw.oneOf<qint64>({127, 255, 32768, 40000, 65535});
        // Min is negative and Max positive, so the range for the value is never empty.
        b = {min, draw.between({min, max}), max};
        break;
    }
    default:
        b = {draw.number(kAny, minWidth), draw.number(kAny, valueWidth),
             draw.number(kAny, maxWidth)};
    }
    // Only a bound that no step carries is emptied, and then in 20% of the rows.
    if (minWidth == 0 && draw.chance(20))
        b.min.reset();
    if (maxWidth == 0 && draw.chance(20))
        b.max.reset();
    return b;
}

struct Row {
    qint64 id;
    QString name;
    QString cls;
    QString group;
};

std::vector<Row> rowsOf(const QString& plant, const QString& table) {
    std::vector<Row> rows;
    // Only ids from 0 up, in id order.
    for (const QVariant& row :
         queryColumn(plant, QStringLiteral("SELECT id || '|' || name || '|' || class || '|' || "
                                           "coalesce(varGroup, '') FROM %1 WHERE id >= 0 "
                                           "ORDER BY id")
                                .arg(table))) {
        const QStringList f = row.toString().split(u'|');
        // Class and group are upper-cased so they match kParameter and the kGroups keys of the
        // Layout.
        rows.push_back({f[0].toLongLong(), f[1], f[2].toUpper(), f[3].toUpper()});
    }
    return rows;
}

QString update(const QString& table, qint64 id, const QStringList& sets) {
    // Joined, not through arg(): a text may hold "%1".
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
           sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ") + QString::number(id) +
           QStringLiteral(";\n");
}

QString symbolValues(Draw& draw, const Layout& layout, const Row& row) {
    const QString cls = row.cls;
    // Only parameters key their widths by group, matching how randomLayout set them.
    const QString group = cls == kParameter ? row.group : QString();
    const auto w = [&](const char* column) {
        return layout.width(cls, group, QLatin1String(column));
    };
    QStringList sets;
    // A number in a text field as its digits; now and then a value with decimals.
    const auto set = [&](const char* column, std::optional<qint64> n) {
        const int width = w(column);
        // A text field gets a fresh run of digits in place of n.
        if (width > 0 && !isNumberWidth(width))
            n = draw.digits(width);
        QString text = literal(n);
        // 2% of the whole numbers in number fields get .5 added; kInt32Max is left whole.
        if (n && isNumberWidth(width) && *n < kInt32Max && draw.chance(2))
            text += QStringLiteral(".5");
        sets << QStringLiteral("\"%1\" = %2").arg(QLatin1String(column), text);
    };
    const Bounds b = randomBounds(draw, w("minValue"), w("value"), w("maxValue"));
    set("minValue", b.min);
    set("maxValue", b.max);
    if (cls == kParameter) {
        // PAR_CRC_FIRST_ values stay within 0 to 65535, and the PAR_SWINFO_ values are left as the
        // plant has them.
        if (row.name.startsWith(QLatin1String("PAR_CRC_FIRST_")))
            set("value", draw.number({0, 65535}, w("value")));
        else if (!row.name.startsWith(QLatin1String("PAR_SWINFO_")))
            set("value", b.value);
        set("crcGroup", draw.number({0, 7}, w("crcGroup")));
        set("writeAccessLevel", draw.number({0, 255}, w("writeAccessLevel")));
        set("readAccessLevel", draw.number({0, 255}, w("readAccessLevel")));
    } else {
        set("value", b.value);
        // A missing bound counts as the 32-bit end. In 70% of rows, onlineValue lies between Min
        // and Max within its field, when that range is not empty.
        const Range between = meet({b.min.value_or(kInt32Min), b.max.value_or(kInt32Max)},
                                   fieldRange(w("onlineValue")));
        set("onlineValue", draw.chance(70) && between.lowest <= between.highest
                               ? draw.between(between)
                               : draw.number(kAny, w("onlineValue")));
        set("producerMask", draw.number({0, 65535}, w("producerMask")));
        set("syncCmd", draw.number({-1, 6}, w("syncCmd")));
        set("modbusAddr", draw.number({0, 65535}, w("modbusAddr")));
    }
    return update(QStringLiteral("dcEnums"), row.id, sets);
}

QString alarmValues(Draw& draw, const Layout& layout, const Row& row,
                    const std::vector<qint64>& symbolIds) {
    const auto w = [&](const char* column) {
        return layout.width(kAlarm, {}, QLatin1String(column));
    };
    QStringList sets;
    const auto set = [&](const char* column, const QString& value) {
        sets << u'"' + QLatin1String(column) + QStringLiteral("\" = ") + value;
    };
    const auto number = [&](const char* column, Range range) {
        set(column, QString::number(draw.number(range, w(column))));
    };
    number("criterion", {0, 5});
    number("minValue", kAny);
    number("maxValue", kAny);
    number("hysteresis", {0, kInt32Max});
    number("onOffDelayId", {0, 255});
    number("producerMask", {0, 65535});
    // These columns take dcEnums ids, drawn by symbolIndex.
    for (const char* column : {"signalIndex", "onDelayIndex", "offDelayIndex"})
        set(column, QString::number(draw.symbolIndex(w(column), symbolIds)));
    // A number-width fupId gets a quoted text: "007", "-1", "1.5" or a drawn number. A text-width
    // fupId gets random characters.
    const int fupWidth = w("fupId");
    set("fupId", literal(isNumberWidth(fupWidth)
                             ? draw.oneOf<QString>({"007", "-1", "1.5",
                                                    QString::number(draw.number(kAny, fupWidth))})
                             : draw.text(fupWidth)));
    return update(QStringLiteral("alarmEnums"), row.id, sets);
}

QString otherBound(Draw& draw) {
    // 15% NULL. Of the rest, 5% get .5, and the numbers cover all 32 bits since width 0 limits
    // nothing.
    if (draw.chance(15))
        return QStringLiteral("NULL");
    const QString n = QString::number(draw.number(kAny, 0));
    return draw.chance(5) ? n + QStringLiteral(".5") : n;
}

} // namespace

QString otherVersionSql(const QString& plant, quint64 seed) {
    // The complemented seed makes these draws differ from randomPlantSql's with the same seed.
    Draw draw(~seed);
    QString sql;
    for (const Row& row : rowsOf(plant, QStringLiteral("dcEnums")))
        sql += update(QStringLiteral("dcEnums"), row.id,
                      {QStringLiteral("minValue = ") + otherBound(draw),
                       QStringLiteral("maxValue = ") + otherBound(draw)});
    return sql;
}

QString randomPlantSql(const QString& plant, quint64 seed) {
    Draw draw(seed);
    // The layout is drawn first, because every value is chosen against the width its column got.
    const Layout layout = randomLayout(draw);
    QString sql = layout.sql;
    const std::vector<Row> symbols = rowsOf(plant, QStringLiteral("dcEnums"));
    std::vector<qint64> symbolIds;
    for (const Row& row : symbols) {
        // The symbol ids are collected for the alarm index columns.
        symbolIds.push_back(row.id);
        sql += symbolValues(draw, layout, row);
    }
    for (const Row& row : rowsOf(plant, QStringLiteral("alarmEnums")))
        sql += alarmValues(draw, layout, row, symbolIds);
    return sql;
}

} // namespace pxu::test
