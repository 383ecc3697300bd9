/*
 * Walks a layout of steps, one image field per step, in two modes chosen by building(). Building
 * writes each field into m_image.bytes. Reading takes fields from an existing image and stores
 * their values back into the symbol table. pass() runs load(), then moves an index through
 * m_steps. loopCount, runStep and nextIndex share m_counter, the passes left in the running loop,
 * and m_cursor, the current symbol row. After the walk, ReadBack finishes, and the run ends by
 * warning of unwritten symbols or by noting what came from the template.
 */
#include "layout_interpreter.h"

#include "core/sprintf.h"
#include "dcdatabase/dc_schema.h"
#include "dcdatabase/forward_query.h"
#include "dcdatabase/number_text.h"
#include "image_fields.h"

#include <limits>

namespace pxu::dc {

namespace {

// Progress is reported only once this much has gathered: with 1000 symbols each step adds 0.001,
// so about every tenth step reports.
constexpr double kProgressGrain = 0.01;

// Repeats of the interpreter's control state, which alone decides the next step: a layout
// whose jumps come round to the same step with the same loop count never ends. Brent's
// method finds that in a run of any length with two states kept.
class EndlessGuard {
public:
    // The saved state is replaced by the current one after 1, 2, 4, 8 and so on further calls, so
    // a cycle of length L is caught once the window m_power reaches L. The first call always
    // saves, since m_index starts at -1, which no step index equals.
    bool repeats(int index, qint32 counter) {
        if (index == m_index && counter == m_counter)
            return true;
        if (++m_steps == m_power) {
            m_index = index;
            m_counter = counter;
            m_power *= 2;
            m_steps = 0;
        }
        return false;
    }

private:
    int m_index = -1;
    qint32 m_counter = 0;
    qint64 m_power = 1;
    qint64 m_steps = 0;
};

} // namespace

bool carriesColumn(const QString& layoutValue) {
    // An empty layout value or the text 0 carries no column.
    return !layoutValue.isEmpty() && layoutValue != QLatin1String("0");
}

void LayoutInterpreter::fail(const QString& why) const {
    // While pass() runs a step, m_step is set and the message names that step's number and
    // content.
    if (!m_step)
        failJob(why);
    failJob(sprintf(QStringLiteral("Step {*} ({*}): {*}"), m_step->step, m_step->content, why));
}

void LayoutInterpreter::warn(const QString& text) {
    m_sink.addMessage(QStringLiteral("      Warning: ") + text);
}

// The layout table is prefix plus BinFile, read in step order. A DC_ value marks a special and a
// TABLE value marks a column of the symbol table. A value that reads as a number marks a literal.
// Any other value leaves source unchanged here.
void LayoutInterpreter::load(const QString& prefix) {
    const QString layoutTable = prefix + QStringLiteral("BinFile");
    const auto layout =
        m_job.select(QStringLiteral("SELECT * FROM %1 ORDER BY step").arg(tableId(layoutTable)));
    m_tableColumns = m_job.columnNames(m_symbolTable);
    const QStringList& symbolColumns = m_tableColumns;
    for (layout->moveFirst(); !layout->eof(); layout->moveNext()) {
        DcLayoutStep s;
        s.step = layout->value(col::step).toLongLong();
        s.cls = layout->text(col::cls);
        s.varGroup = layout->text(col::varGroup);
        s.content = layout->text(col::content);
        s.value = layout->text(col::value);
        s.noOfBytes = layout->value(col::noOfBytes);
        s.loops = layout->text(col::loops).trimmed();
        s.goTo = layout->value(col::goTo).toLongLong();
        if (s.value.startsWith(QLatin1String("DC_"))) {
            s.source = DcLayoutStep::Source::Special;
        } else if (s.value.startsWith(QLatin1String("TABLE"))) {
            s.source = DcLayoutStep::Source::Table;
            // A TABLE value ending in an underscore stays on the current row; any other moves the
            // cursor on in tableValue.
            s.moves = !s.value.endsWith(u'_');
            // The column is matched case-blind, and m_columns keeps the table's spelling, each
            // column once. s.column indexes m_columns, not the table.
            const auto column =
                std::find_if(symbolColumns.begin(), symbolColumns.end(), [&](const QString& c) {
                    return c.compare(s.content, Qt::CaseInsensitive) == 0;
                });
            if (column == symbolColumns.end())
                failJob(sprintf(QStringLiteral("Step {*} ({*}): {*} has no column {*}."), s.step,
                                s.content, m_symbolTable, s.content));
            s.column = int(m_columns.indexOf(*column));
            if (s.column < 0) {
                s.column = int(m_columns.size());
                m_columns << *column;
            }
        } else if (numberFromText(s.value)) {
            s.source = DcLayoutStep::Source::Number;
        }
        // nextIndex resolves goto targets through this map by step number.
        m_lastIndexOfStep.insert(s.step, int(m_steps.size()));
        m_steps.push_back(std::move(s));
    }

    QSqlQuery constants = forwardQuery(
        m_job,
        QStringLiteral("SELECT name, id FROM sourceScan WHERE class='CONSTANT' ORDER BY id"));
    while (constants.next()) {
        // Names are lower-cased for the case-blind lookup in constant(). Rows come ordered by id,
        // so of duplicate names the lowest id is kept.
        const QString name = constants.value(0).toString().toLower();
        if (!m_constants.contains(name))
            m_constants.insert(name, qint32(constants.value(1).toLongLong()));
    }

    // The columns boundColumns returns are appended after the layout's own, and the rows are
    // loaded with all of them.
    m_columns << ReadBack::boundColumns(m_symbolTable, m_columns, symbolColumns);
    m_rows.load(m_job, m_symbolTable, m_columns);
    if (!building()) {
        // Reading mode gets one prepared UPDATE per column of m_columns, so m_writeBack[c] stores
        // column c by rowid. Building mode prepares none and leaves write unset.
        for (const QString& column : std::as_const(m_columns))
            m_writeBack.push_back(preparedStatement(
                m_job, QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                           .arg(tableId(m_symbolTable), ownColumnId(symbolColumns, column))));
    }
    ReadBack::Write write;
    if (!building())
        write = [this](int row, int column, qint64 number) {
            runPrepared(m_writeBack[size_t(column)], {qlonglong(number), m_rows.key(row)});
        };
    m_readBack.emplace(m_job, m_symbolTable, m_columns, m_rows, markedBounds(), std::move(write),
                       [this](const QString& text) { warn(text); });
}

// Marks, per slot up to maxSlot, whether a parameter or variable step fills the bound column of
// that slot with a value that carries a column. Steps whose content boundSlot does not map are
// passed over.
ReadBack::MarkedBounds LayoutInterpreter::markedBounds() const {
    ReadBack::MarkedBounds marked;
    for (const DcLayoutStep& s : m_steps) {
        const auto slot = boundSlot(m_symbolTable, s.content);
        if (!slot || *slot > maxSlot || !carriesColumn(s.value))
            continue;
        if (s.cls.compare(cls::parameter, Qt::CaseInsensitive) == 0)
            marked.parameters[size_t(*slot)] = true;
        else if (s.cls.compare(cls::variable, Qt::CaseInsensitive) == 0)
            marked.variables[size_t(*slot)] = true;
    }
    return marked;
}

std::optional<qint32> LayoutInterpreter::currentNumber() const {
    // A symbol column's value as it is; a step's own value as its text.
    const auto v = wholeNumber(m_currentValue.isValid() ? m_currentValue : QVariant(m_current));
    // A value outside qint32 gives nothing, so writeField reports it rather than cutting it.
    if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(*v);
}

qint32 LayoutInterpreter::constant(const QString& name) const {
    // Keys were lower-cased in load(), so names match case-blind.
    const auto found = m_constants.constFind(name.toLower());
    if (found == m_constants.cend())
        fail(sprintf(QStringLiteral("ID {*} not found"), name));
    return *found;
}

void LayoutInterpreter::pass(const QString& prefix, qint32& address) {
    // The symbol table is prefix plus Enums, and only rows with id 0 or above are counted. With
    // none, the pass ends before load(), leaving address as it came. address is updated in place
    // as the offset of the next field.
    m_symbolTable = prefix + QStringLiteral("Enums");
    const int symbols =
        m_job
            .scalar(
                QStringLiteral("SELECT count(*) FROM %1 WHERE id>=0").arg(tableId(m_symbolTable)))
            .toInt();
    m_sink.updateProgress(0, false);
    if (symbols == 0)
        return;
    load(prefix);

    const double progressStep = 1.0 / symbols;
    double progress = 0;
    EndlessGuard guard;
    for (int index = 0; index < int(m_steps.size());) {
        const DcLayoutStep& step = m_steps[size_t(index)];
        m_step = &step;
        // A repeat of index and counter means the same steps would follow without end.
        if (guard.repeats(index, m_counter))
            fail(QStringLiteral("the layout's steps never end: the jumps come round to this step "
                                "with the same loop count again."));
        progress += progressStep;
        if (progress >= kProgressGrain) {
            m_sink.updateProgress(progress, true);
            progress = 0;
        }
        // A count is read only when no loop runs. A count of zero skips the body up to the step
        // whose goto names this step. The skipped steps are still noted as walked, so their
        // classes' unreached symbols get warned of.
        const auto passes = loopCount(step);
        if (passes && *passes == 0) {
            const int after = afterLoop(step, index);
            for (int k = index; k < after; ++k)
                noteWalk(m_steps[size_t(k)]);
            index = after;
            continue;
        }
        runStep(step, address);
        // The counter is set only after the step runs. A step that starts a loop and moves the
        // cursor therefore still sees m_counter 0 and takes its class's first row.
        if (passes)
            m_counter = *passes;
        // Only steps inside a running loop are noted, as only loops walk a class's rows in turn.
        if (m_counter != 0)
            noteWalk(step);
        index = nextIndex(step, index);
    }
    // Cleared so that failures after the walk carry no step prefix.
    m_step = nullptr;
    m_readBack->finish();
    if (building())
        warnUnwritten();
    else
        noteFromTemplate();
    m_sink.updateProgress(0, false);
}

void LayoutInterpreter::runStep(const DcLayoutStep& step, qint32& address) {
    m_logName.clear();
    bool isWidth = false;
    const qlonglong n = step.noOfBytes.toLongLong(&isWidth);
    // The width must be a whole number from 1 to kMaxImageBytes.
    if (!isWidth || n < 1 || n > kMaxImageBytes)
        fail(sprintf(QStringLiteral("the width {*} is no width of a field."),
                     step.noOfBytes.toString()));
    const int width = int(n);

    // Each field starts at a multiple of its width, texts included. At address 5, a 4-byte field
    // has pad 1, gets 3 stuffing bytes and starts at 8. A 1-byte field never pads.
    const int pad = address % width;
    if (pad > 0) {
        const int stuffing = width - pad;
        if (m_image.logSteps)
            m_image.stepLog << QStringLiteral("stuffingbytes ") + QString::number(stuffing);
        // When reading, stuffing bytes are skipped unchecked.
        if (building())
            writeBytes(QByteArray(stuffing, '\0'), address);
        address += stuffing;
    }
    // The end is checked after the padding, so it measures where the field really lies.
    if (qint64(address) + width > kMaxImageBytes)
        fail(QStringLiteral("the image grows beyond 16 MiB."));

    takeValue(step, width);
    if (building())
        writeField(step, width, address);
    else
        readField(step, width, address);
    address += width;

    if (m_image.logSteps)
        m_image.stepLog << sprintf(QStringLiteral("{*}   {*}: {*}    {*}"), step.step, step.content,
                                   m_current, m_logName);
}

void LayoutInterpreter::noteWalk(const DcLayoutStep& step) {
    if (!building() || step.source != DcLayoutStep::Source::Table || !step.moves)
        return;
    // Parameter rows are told apart by group as well as class. Other classes get an empty group,
    // and upper-casing makes case variants count once.
    const bool byGroup = step.cls.compare(cls::parameter, Qt::CaseInsensitive) == 0;
    const std::pair<QString, QString> walked{step.cls.toUpper(),
                                             byGroup ? step.varGroup.toUpper() : QString()};
    if (std::find(m_walked.begin(), m_walked.end(), walked) == m_walked.end())
        m_walked.push_back(walked);
}

void LayoutInterpreter::warnUnwritten() {
    for (const auto& [cls, group] : m_walked) {
        QStringList names;
        for (const int row : m_rows.matching(cls, group)) {
            // An empty m_reached means no moving table step ran, so every row of each walked class
            // is reported.
            if (m_reached.empty() || !m_reached[size_t(row)])
                names << m_rows.name(row);
        }
        if (names.isEmpty())
            continue;
        warn(sprintf(QStringLiteral("{*} symbol(s) of class {*}{*} not in the image, the layout's "
                                    "loop ending before them: {*}."),
                     names.size(), cls,
                     group.isEmpty() ? QString() : QStringLiteral(" in group ") + group,
                     names.join(QStringLiteral(", "))));
    }
}

void LayoutInterpreter::noteFromTemplate() {
    FromTemplate& from = m_image.fromTemplate;
    const size_t columnCount = size_t(m_columns.size());
    // By class and the columns no field gave, in the order of the rows.
    std::vector<FromTemplate::Columns> kept;
    // For each row, every column of the symbol table is listed and those an image field set in
    // m_read are removed. A row with nothing removed goes to unreached. The others are merged by
    // class and identical remaining columns, gathering their rows' groups.
    for (int row = 0; row < m_rows.count(); ++row) {
        QStringList columns = m_tableColumns;
        for (size_t c = 0; c < columnCount && !m_read.empty(); ++c) {
            if (m_read[size_t(row) * columnCount + c])
                columns.removeAll(m_columns[qsizetype(c)]);
        }
        if (columns.size() == m_tableColumns.size()) {
            from.unreached << m_rows.name(row);
            continue;
        }
        const QString cls = m_rows.cls(row);
        auto same = std::find_if(kept.begin(), kept.end(), [&](const FromTemplate::Columns& k) {
            return k.cls.compare(cls, Qt::CaseInsensitive) == 0 && k.columns == columns;
        });
        if (same == kept.end())
            same = kept.insert(kept.end(), {m_symbolTable, cls, {}, columns});
        const QString group = m_rows.varGroup(row);
        if (!group.isEmpty() && !same->groups.contains(group, Qt::CaseInsensitive))
            same->groups << group;
    }
    // Groups tell apart the rows of one class only.
    for (FromTemplate::Columns& k : kept) {
        // Groups stay only where one class has several entries. For example, parameters in group A
        // lacking Min and in group B lacking Min and Max make two entries, each naming its group.
        if (std::count_if(kept.begin(), kept.end(), [&](const FromTemplate::Columns& other) {
                return other.cls.compare(k.cls, Qt::CaseInsensitive) == 0;
            }) == 1)
            k.groups.clear();
    }
    from.columns.insert(from.columns.end(), kept.begin(), kept.end());
    const auto& readings = m_readBack->byTemplate();
    from.readings.insert(from.readings.end(), readings.begin(), readings.end());
}

void LayoutInterpreter::writeBytes(const QByteArray& bytes, qint32 address) {
    QByteArray& image = m_image.bytes;
    // A gap before address is zero-filled.
    if (image.size() < address)
        image.append(QByteArray(address - image.size(), '\0'));
    // replace overwrites only bytes the image already has and puts all of bytes in their place, so
    // a field can extend the image. At size 8, a 4-byte field at 8 replaces none and grows it to
    // 12; at 6 it replaces 2 and grows it to 10.
    image.replace(address, std::min<qsizetype>(bytes.size(), image.size() - address), bytes);
}

void LayoutInterpreter::takeValue(const DcLayoutStep& step, int width) {
    m_presetField.clear();
    m_currentValue.clear();
    // Reading mode needs only table steps, which give readField a row and column. Specials,
    // numbers and constants are left alone here, and readField sets m_current for them.
    switch (step.source) {
    case DcLayoutStep::Source::Special:
        if (building())
            specialValue(step, width);
        break;
    case DcLayoutStep::Source::Table:
        tableValue(step);
        break;
    case DcLayoutStep::Source::Number:
        if (building())
            m_current = step.value;
        break;
    case DcLayoutStep::Source::Constant:
        if (building())
            m_current = QString::number(constant(step.value));
        break;
    }
}

void LayoutInterpreter::specialValue(const DcLayoutStep& step, int width) {
    m_logName = step.content;
    // Fields wider than 4 bytes take the special's text, space-padded to the width. Narrower ones
    // take its number.
    if (width > 4) {
        const auto text = m_specials->text(step.value);
        if (!text)
            fail(sprintf(QStringLiteral("the special symbol {*} is not found."), step.value));
        // Cut by the field, which says so.
        m_current = text->leftJustified(width, u' ');
        return;
    }
    const auto number = m_specials->number(step.value);
    if (!number)
        fail(sprintf(QStringLiteral("the special symbol {*} is not found or has no value."),
                     step.value));
    // The decimal digits stand as hexadecimal ones: the number goes as packed BCD.
    m_current = QStringLiteral("&H") + *number;
    if (!isNumberWidth(width))
        return;
    // At widths 1, 2 or 4 the digits become packed BCD: 1234 in 2 bytes is 12 34. writeField then
    // writes these bytes as they are.
    const auto bcd = packedBcd(*number, width);
    if (!bcd)
        fail(number->startsWith(u'-')
                 ? sprintf(QStringLiteral("{*} = {*} is negative: no packed BCD."), step.value,
                           *number)
                 : sprintf(QStringLiteral("{*} = {*} has more digits than {*} bytes hold."),
                           step.value, *number, width));
    m_presetField = *bcd;
}

void LayoutInterpreter::tableValue(const DcLayoutStep& step) {
    // A moving step asks for the class's next row after m_cursor, or from the start when no loop
    // runs. A non-moving step reads another column of the same row.
    if (step.moves) {
        const int next = m_rows.next(step.cls, step.varGroup, m_counter == 0 ? -1 : m_cursor);
        if (next < 0)
            fail(step.cls.compare(QLatin1String("PARAMETER"), Qt::CaseInsensitive) == 0
                     ? sprintf(QStringLiteral("no further symbol of class {*} in group {*}."),
                               step.cls, step.varGroup)
                     : sprintf(QStringLiteral("no further symbol of class {*}."), step.cls));
        m_cursor = next;
        // m_reached is sized to the row count on first use and marks every row a moving step lands
        // on.
        if (m_reached.empty())
            m_reached.assign(size_t(m_rows.count()), false);
        m_reached[size_t(next)] = true;
    }
    m_currentValue = m_rows.value(m_cursor, step.column);
    m_current = m_currentValue.toString();
    m_logName = m_rows.name(m_cursor);
}

void LayoutInterpreter::writeField(const DcLayoutStep& step, int width, qint32 address) {
    // A preset field, packed BCD from a special, goes out unchanged.
    if (!m_presetField.isEmpty()) {
        writeBytes(m_presetField, address);
        return;
    }
    if (!isNumberWidth(width)) {
        const auto text = textField(m_current, width);
        if (!text)
            fail(
                m_current.size() < width
                    ? sprintf(QStringLiteral("the text '{*}' is shorter than its {*} characters."),
                              m_current, width)
                    : sprintf(QStringLiteral("the text '{*}' has a character of no one-byte code."),
                              m_current));
        // A table or special text longer than the field is cut to width and warned of.
        if (step.source == DcLayoutStep::Source::Table && m_current.size() > width)
            warn(sprintf(QStringLiteral("step {*}: {*} {*} = '{*}' will read back as '{*}'."),
                         step.step, m_logName, m_columns[step.column], m_current,
                         QString::fromLatin1(*text)));
        else if (step.source == DcLayoutStep::Source::Special && m_current.size() > width)
            warn(sprintf(QStringLiteral("step {*}: {*} = '{*}' does not fit {*} byte(s) and is "
                                        "stored as '{*}'."),
                         step.step, step.content, m_current, width, QString::fromLatin1(*text)));
        writeBytes(*text, address);
        return;
    }
    if (m_current.isEmpty())
        fail(QStringLiteral("the value is empty."));
    const auto value = currentNumber();
    if (!value)
        fail(sprintf(QStringLiteral("'{*}' is no number of 32 bits."), m_current));
    // One byte rejects values below -256 outright. Other values that do not fit are warned of and
    // stored cut: 300 in one byte is stored as 2C.
    if (width == 1 && *value < -256)
        fail(sprintf(QStringLiteral("{*} does not fit its byte."), *value));
    const QByteArray field = numberField(*value, width);
    const bool fits = fitsField(*value, width);
    const bool fromTable = step.source == DcLayoutStep::Source::Table;
    if (!fits)
        warn(sprintf(
            QStringLiteral("step {*}: {*} = {*} does not fit {*} byte(s) and is stored as {*}."),
            step.step,
            fromTable ? m_logName + u' ' + m_columns[step.column]
                      : (m_logName.isEmpty() ? step.content : m_logName),
            m_current, width, QString::fromLatin1(field.toHex(' ').toUpper())));
    // ReadBack gets the value's text only when it fits the field.
    if (fromTable)
        m_readBack->field(m_cursor, step.column, field, step.step,
                          fits ? std::optional<QString>(m_current) : std::nullopt);
    writeBytes(field, address);
}

void LayoutInterpreter::readField(const DcLayoutStep& step, int width, qint32 address) {
    // Reading fails when the field passes the end of the image.
    if (qint64(address) + width > m_image.bytes.size())
        fail(
            sprintf(QStringLiteral("the image ends at byte {*}; the field needs bytes {*} to {*}."),
                    m_image.bytes.size(), address, qint64(address) + width - 1));
    const QByteArray field = m_image.bytes.mid(address, width);
    m_current = fieldText(field);
    if (step.source != DcLayoutStep::Source::Table)
        return;
    // m_read marks each row and column an image field gave and is sized on first use. Number
    // fields go to ReadBack without text. Text fields are stored straight back through the
    // column's UPDATE.
    if (m_read.empty())
        m_read.assign(size_t(m_rows.count()) * size_t(m_columns.size()), false);
    m_read[size_t(m_cursor) * size_t(m_columns.size()) + size_t(step.column)] = true;
    if (isNumberWidth(width))
        m_readBack->field(m_cursor, step.column, field, step.step, std::nullopt);
    else
        runPrepared(m_writeBack[size_t(step.column)],
                    {QString::fromLatin1(field), m_rows.key(m_cursor)});
}

std::optional<qint32> LayoutInterpreter::loopCount(const DcLayoutStep& step) const {
    // No count is read while a loop runs, so the loop's first step starts it only once.
    if (m_counter != 0 || step.loops.isEmpty())
        return std::nullopt;
    // A count is a literal number or a constant's name. A negative count, or text that gives no
    // number, fails. Zero is returned so pass() can skip the body.
    const auto passes = numberFromText(step.loops) ? longFromText(step.loops)
                                                   : std::optional<qint32>(constant(step.loops));
    if (!passes || *passes < 0)
        fail(sprintf(QStringLiteral("the loop count {*} gives no pass."), step.loops));
    return passes;
}

int LayoutInterpreter::afterLoop(const DcLayoutStep& step, int index) {
    // A body run once for no symbol would write a record of none.
    for (int end = index; end < int(m_steps.size()); ++end) {
        const DcLayoutStep& last = m_steps[size_t(end)];
        if (last.goTo != step.step)
            continue;
        if (m_image.logSteps)
            m_image.stepLog << sprintf(
                QStringLiteral("{*}   {*}: loops {*}: steps {*} to {*} skipped"), step.step,
                step.content,
                numberFromText(step.loops) ? step.loops : step.loops + QStringLiteral(" = 0"),
                step.step, last.step);
        return end + 1;
    }
    fail(sprintf(QStringLiteral("the loop count {*} gives no pass, and no step ends the loop with "
                                "goto {*}."),
                 step.loops, step.step));
}

int LayoutInterpreter::nextIndex(const DcLayoutStep& step, int index) {
    // A goto of 0 or below is no jump.
    if (step.goTo <= 0)
        return index + 1;
    if (m_counter == 0)
        fail(sprintf(QStringLiteral("goto {*} without a loop count."), step.goTo));
    // Each jump spends one pass. With loops 3, the goto step sees the counter at 3, 2 and 1: it
    // jumps back twice, and on the last pass falls through to the next step.
    if (--m_counter == 0)
        return index + 1;
    const auto target = m_lastIndexOfStep.constFind(step.goTo);
    if (target == m_lastIndexOfStep.cend())
        fail(sprintf(QStringLiteral("goto {*}: there is no step {*}."), step.goTo, step.goTo));
    return *target;
}

} // namespace pxu::dc
