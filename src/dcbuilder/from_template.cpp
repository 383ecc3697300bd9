/*
 * Turns a FromTemplate record into message lines telling what a read image took from the template
 * instead of from the image. Each class entry gets a lead naming the table, class and any groups.
 * Its missing columns are wrapped after that lead, and the same is done for the symbols the image
 * gave nothing of. A fixed line for default rows and other tables always follows. A block on the
 * Min and Max readings appears only when there are any.
 */
#include "from_template.h"

#include "core/sprintf.h"

namespace pxu::dc {

namespace {

// The width of the message list in characters, which the lists are wrapped to.
constexpr int kLineChars = 90;

// The items after the lead, joined by commas, on as many lines as they need.
QStringList wrapped(const QString& lead, const QStringList& items) {
    QStringList lines;
    QString line = lead;
    for (int i = 0; i < items.size(); ++i) {
        const QString item = items[i] + (i + 1 < items.size() ? QStringLiteral(",") : QString());
        // A line is broken only once it holds an item beyond the lead, so the first item always
        // joins the lead however long both are. With kLineChars 90, a line of 85 characters still
        // takes an item of 4 (85 + 1 + 4 = 90) but breaks before one of 5. A continuation line
        // starts with three spaces, and the joining space adds a fourth.
        if (line != lead && line.size() + 1 + item.size() > kLineChars) {
            lines << line;
            line = QStringLiteral("   ");
        }
        line += u' ' + item;
    }
    lines << line;
    return lines;
}

} // namespace

// The heading and the line on default rows come out even when columns and unreached are both
// empty.
QStringList FromTemplate::lines(const QString& templateName) const {
    QStringList out{sprintf(QStringLiteral("Not read from the image, as the template {*} holds "
                                           "them:"),
                            templateName)};
    for (const Columns& c : columns) {
        QString lead = QStringLiteral("  ") + c.table + u' ' + c.cls;
        if (!c.groups.isEmpty())
            lead += (c.groups.size() == 1 ? QStringLiteral(" in group ")
                                          : QStringLiteral(" in groups ")) +
                    c.groups.join(QStringLiteral(", "));
        out << wrapped(lead + u':', c.columns);
    }
    if (!unreached.isEmpty())
        out << wrapped(QStringLiteral("  every column of the symbols"), unreached);
    out << QStringLiteral("  the default rows (ids below 0) and every other table");
    if (readings.empty())
        return out;
    out << QStringLiteral("Read by Min and Max as the template holds them, which the image does "
                          "not carry:");
    for (const Reading& r : readings)
        out << sprintf(QStringLiteral("  {*} {*} = {*} (the other reading: {*})"), r.symbol,
                       r.column, r.taken, r.other);
    return out;
}

} // namespace pxu::dc
