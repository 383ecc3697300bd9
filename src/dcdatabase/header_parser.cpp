/*
 * Turns the scan's header files into scan rows. HeaderParser owns the symbols, a HeaderReader, and
 * the Rows sink through which the reader reports each #define, #undef, enumeration member,
 * warning, progress step and #include it needs. The calls run in this order: knowHeader as needed,
 * scanSource for each file in turn with one running line counter, then finish after the last file.
 * Member rows take their fupId and comment from the member's comment and their class from name
 * prefixes. #define rows are tracked by name, so a redefinition keeps one row and an #undef
 * records the value as it stood; finish then settles each value as the headers leave it.
 */
#include "header_parser.h"

#include "core/dialog_service.h"
#include "core/program_info.h"
#include "core/sprintf.h"
#include "job_failure.h"
#include "platform/creader/c_tokens.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

namespace pxu::dc {

namespace {

// A file whose preset plus line count exceeds this largest line number fails in checkLines.
constexpr int kMaxLineCounter = 32767;
// fupId and comment are each cut to this many characters after trimming.
constexpr qsizetype kMaxCommentLength = 50;

// The newline is not in this set, so trimWhiteSpace leaves line breaks and other Unicode spaces in
// place, unlike QString::trimmed.
bool isWhiteSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v' || c == u'\r';
}

QString trimWhiteSpace(const QString& s) {
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && isWhiteSpace(s[first]))
        ++first;
    while (last > first && isWhiteSpace(s[last - 1]))
        --last;
    return s.mid(first, last - first);
}

// The class a member's name gives it, and the variable group of a parameter.
void classify(ScanRow& row) {
    const QString& name = row.name;
    if (name.startsWith(QLatin1String("FIRST_")) || name.startsWith(QLatin1String("LAST_")))
        row.cls = cls::instruction;
    else if (name.contains(QLatin1String("INVALID")))
        row.cls = cls::constant;
    else if (name.contains(QLatin1String("DLY_")))
        row.cls = cls::delayInst;
    else if (name.startsWith(QLatin1String("NUM_")))
        row.cls = cls::constant;
    else if (name.startsWith(QLatin1String("PAR_"))) {
        row.cls = cls::parameter;
        row.varGroup = QStringLiteral("GLB");
    }
}

// An empty text, not a missing one: the member's columns are written.
QString written(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The decimal number the text begins with (digits, a point and digits) is above 0; a text
// that begins with no digit ("+24V", ".5", "&H10") begins with no number.
bool beginsWithPositiveNumber(const QString& text) {
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point && i > 0) {
            point = true;
            continue;
        }
        if (!isDigit(c))
            return false;
        if (c != u'0')
            return true;
    }
    return false;
}

// A member comment "fupId; comment" is split when the part before ";" begins with a
// positive number or with "?"; any other comment is the comment alone.
void describe(ScanRow& row, const QString& comment) {
    const QString text = trimWhiteSpace(comment);
    const qsizetype semicolon = text.indexOf(u';');
    if (semicolon >= 0 && (beginsWithPositiveNumber(text) || text.startsWith(u'?'))) {
        row.fupId = written(trimWhiteSpace(text.left(semicolon)).left(kMaxCommentLength));
        row.comment = written(trimWhiteSpace(text.mid(semicolon + 1)).left(kMaxCommentLength));
    } else {
        row.fupId = written({});
        row.comment = written(text.left(kMaxCommentLength));
    }
}

// The default handler for a name that is not found. undefining replaces it for a while to collect
// the names instead.
void notFoundBox(const QString& name) {
    BoxRequest box;
    box.title = programTitle();
    box.text = name + QStringLiteral(" is not found in DB");
    dialogs().messageBox(box);
}

QString located(const QString& file, int line, const QString& text) {
    return QStringLiteral("%1, line %2: %3").arg(file, QString::number(line), text);
}

std::string_view bytesOf(const QByteArray& bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

} // namespace

// What the reader finds, as rows of the scan.
class HeaderParser::Rows : public HeaderReaderSink {
public:
    explicit Rows(HeaderParser& parser)
        : m_parser(parser) {}

    // A redefinition after #undef only moves the existing row to the new place. A define whose
    // name is exactly that of an enumeration member adds no row. Otherwise the row's index is
    // recorded before add appends the row, and a FIRST_ prefix gives class instruction while any
    // other name gives constant.
    void define(const QString& name, const creader::CWhere& where) override {
        // Defined again after an #undef: one row, of its last definition.
        if (const auto it = m_parser.m_defineRows.find(name); it != m_parser.m_defineRows.end()) {
            ScanRow& row = m_parser.m_rows.rows()[it->second.index];
            place(row, where);
            return;
        }
        // A macro of a member's name and value: the member's row stands for both.
        if (const ScanRow* member = m_parser.m_rows.findName(name);
            member && !member->fromDefine && member->name == name)
            return;
        DefineRow define;
        define.index = m_parser.m_rows.rows().size();
        m_parser.m_defineRows.emplace(name, define);
        ScanRow row;
        row.name = name;
        row.cls = name.startsWith(QLatin1String("FIRST_")) ? cls::instruction : cls::constant;
        row.fromDefine = true;
        add(std::move(row), where);
        ++defines;
    }

    // C evaluates no value that a new definition replaces before any use: one that cannot
    // be evaluated is told only if its row keeps it.
    void undefining(const QString& name) override {
        const auto it = m_parser.m_defineRows.find(name);
        if (it == m_parser.m_defineRows.end())
            return;
        DefineRow& define = it->second;
        define.valueWhenUndefined.reset();
        define.failureWhenUndefined.clear();
        define.unknownWhenUndefined.clear();
        QStringList unknown;
        m_parser.m_symbols.setUnknownNameHandler([&](const QString& n) { unknown << n; });
        const auto boxes =
            qScopeGuard([&] { m_parser.m_symbols.setUnknownNameHandler(notFoundBox); });
        try {
            define.valueWhenUndefined =
                m_parser.defineValue(name, m_parser.m_rows.rows()[define.index]);
        } catch (const JobFailure& failure) {
            define.failureWhenUndefined = failure.text();
            define.unknownWhenUndefined = unknown;
        }
    }

    // A member without a comment gets an empty fupId and an empty comment, both written as
    // non-null strings.
    void member(const HeaderMember& member) override {
        ScanRow row;
        row.name = member.name;
        row.id = member.value;
        describe(row, member.comment.value_or(QString()));
        classify(row);
        add(std::move(row), {member.file, member.line});
        ++members;
    }

    void warning(const creader::CWhere& where, const QString& text) override {
        m_parser.m_sink.addMessage(QStringLiteral("      Warning: ") +
                                   located(where.file, where.line, text));
    }

    // A fraction of zero is not forwarded; scanSource resets the progress itself at the end.
    void progress(double fraction) override {
        if (fraction > 0)
            m_parser.m_sink.updateProgress(fraction, true);
    }

    // Headers are looked up by lower-case name, so an #include matches regardless of letter case.
    // An unknown or unreadable header gives nullopt. An included file is checked against the line
    // counter with its own preset.
    std::optional<std::string> header(const QString& name) override {
        const auto it = m_parser.m_headers.find(name.toLower());
        if (it == m_parser.m_headers.end())
            return std::nullopt;
        QFile file(it->second.path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        checkLines(name, bytes, it->second.preset);
        return bytes.toStdString();
    }

    int presetOf(const QString& file) const {
        const auto it = m_parser.m_headers.find(file.toLower());
        return it == m_parser.m_headers.end() ? 0 : it->second.preset;
    }

    static void checkLines(const QString& name, const QByteArray& bytes, int preset) {
        const int lines = creader::lineCountOf(bytesOf(bytes));
        if (preset + lines > kMaxLineCounter)
            failJob(located(name, kMaxLineCounter - preset + 1,
                            QStringLiteral("more lines than the scan can number: with its line "
                                           "numbers counted on from %1, %2 may have at most %3 "
                                           "lines")
                                .arg(QString::number(preset), name,
                                     QString::number(std::max(0, kMaxLineCounter - preset)))));
    }

    int defines = 0;
    int members = 0;

private:
    void place(ScanRow& row, const creader::CWhere& where) const {
        row.sourceLine = presetOf(where.file) + where.line;
        row.file = where.file;
        row.line = where.line;
    }

    // ScanRows::add reports an earlier row whose name differs only in letter case. The new row is
    // kept, and the warning names both rows.
    void add(ScanRow row, const creader::CWhere& where) {
        place(row, where);
        // C tells names apart by their letter case, the database does not.
        if (const auto before = m_parser.m_rows.add(std::move(row))) {
            const auto& rows = m_parser.m_rows.rows();
            const ScanRow& first = rows[*before];
            warning(where, QStringLiteral("%1 has the name of %2 (%3) to the database, which "
                                          "compares names without their letter case")
                               .arg(rows.back().name, first.name, headerLocation(first)));
        }
    }

    HeaderParser& m_parser;
};

// m_reading is built before m_reader, which takes it as its sink; this relies on the order of the
// members' declarations.
HeaderParser::HeaderParser(ScanRows& rows, MessageSink& sink)
    : m_rows(rows)
    , m_sink(sink)
    , m_reading(std::make_unique<Rows>(*this))
    , m_reader(std::make_unique<HeaderReader>(m_symbols, *m_reading)) {
    m_symbols.setUnknownNameHandler(notFoundBox);
}

HeaderParser::~HeaderParser() = default;

// Registering the same name again, in any letter case, replaces the earlier path and preset.
void HeaderParser::knowHeader(const QString& name, const QString& path, int linePreset) {
    m_headers[name.toLower()] = {path, linePreset};
}

// The preset is the counter as the file starts. The counter moves on by the file's line count only
// after the file is read and holds a section. A HeaderError becomes a JobFailure with its file and
// line. The define and member counts are reset for each file's message.
bool HeaderParser::scanSource(const QString& path, int& lineCounter) {
    m_sink.addMessage(QStringLiteral("   Scan file ") + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    const QString name = QFileInfo(path).fileName();
    const int preset = lineCounter;
    knowHeader(name, path, preset);
    Rows::checkLines(name, bytes, preset);
    if (bytes.isEmpty())
        m_sink.addMessage(sprintf(QStringLiteral("      {*} is empty"), path));

    m_reading->defines = m_reading->members = 0;
    try {
        m_reader->read(name, bytesOf(bytes));
    } catch (const HeaderError& error) {
        failJob(located(error.file, error.line, error.text));
    }
    if (!m_reader->hasSection(name))
        failJob(QStringLiteral("%1 holds no section of the scan: no line that C reads begins in "
                               "its first column with \"// scanStart\"")
                    .arg(name));
    lineCounter = preset + creader::lineCountOf(bytesOf(bytes));
    m_sink.addMessage(sprintf(QStringLiteral("      {*} enums and {*} defines scanned"),
                              m_reading->members, m_reading->defines));
    m_sink.updateProgress(0, false);
    return true;
}

// A value that depends on __LINE__ or __FILE__ fails even when it evaluates, because each use
// gives a different value. An evaluation error becomes a JobFailure at the row's place, quoting
// the macro's text with its whitespace simplified.
creader::CInt HeaderParser::defineValue(const QString& name, const ScanRow& row) {
    const creader::CMacro* macro = m_symbols.macro(name.toLatin1().toStdString());
    const QString written = QString::fromLatin1(macro->source.text()).simplified();
    try {
        const creader::CInt value = creader::evaluateMacro(*macro, m_symbols);
        if (macro->value.positional)
            failJob(located(row.file, row.line,
                            QStringLiteral("'%1' is the line or file where the constant is "
                                           "used (__LINE__, __FILE__), which differs from use to "
                                           "use: the scan cannot know the value the modules "
                                           "take")
                                .arg(written)));
        return value;
    } catch (const creader::CError& error) {
        failJob(located(row.file, row.line,
                        QStringLiteral("'%1' cannot be evaluated: %2").arg(written, error.text)));
    }
}

// Rows are sorted by index, so values are settled and failures told in the order the rows were
// scanned. A macro still defined without parameters is evaluated now. Otherwise the value recorded
// at the #undef is used, and a failure recorded then is raised now, after boxes for the names it
// did not find. A row that ends with no value gets id 0.
void HeaderParser::finish() {
    m_reader->finish();
    // A #define constant is expanded where it is used, after the headers: whatever its
    // value was where it was defined, an #undef since may have changed it.
    std::vector<std::pair<size_t, const DefineRow*>> rows;
    for (const auto& [name, row] : m_defineRows)
        rows.emplace_back(row.index, &row);
    std::sort(rows.begin(), rows.end());
    for (const auto& [index, define] : rows) {
        ScanRow& row = m_rows.rows()[index];
        const creader::CMacro* macro = m_symbols.macro(row.name.toLatin1().toStdString());
        std::optional<creader::CInt> value = define->valueWhenUndefined;
        if (macro && !macro->hasParameters) {
            value = defineValue(row.name, row);
        } else if (!define->failureWhenUndefined.isEmpty()) {
            for (const QString& name : define->unknownWhenUndefined)
                notFoundBox(name);
            failJob(define->failureWhenUndefined);
        }
        row.id = value ? m_reader->storedId(*value, row.name, {row.file, row.line}) : 0;
    }
}

} // namespace pxu::dc
