#include "header_reader.h"

#include "header_file_reader.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace pxu::dc {

namespace {

using creader::CToken;

constexpr int kConstantsSection = 1;

struct Section {
    QLatin1String text;
    int number;
};
constexpr Section kSections[] = {
    {QLatin1String("global constants"), kConstantsSection},
    {QLatin1String("global types"), 2},
    {QLatin1String("global variables"), 3},
    {QLatin1String("alarms"), 4},
    {QLatin1String("global on-off-delay"), 5},
    {QLatin1String("global parameters"), 6},
};

// The text a "// scanStart" names its section by: blanks and a colon around it are no part
// of it.
QString sectionText(std::string_view afterMarker) {
    QString text = latin1(afterMarker).trimmed();
    if (text.startsWith(u':'))
        text = text.mid(1).trimmed();
    return text;
}

std::optional<int> sectionNumber(const QString& text) {
    for (const Section& s : kSections) {
        if (text.compare(s.text, Qt::CaseInsensitive) == 0)
            return s.number;
    }
    return std::nullopt;
}

QString sectionNames() {
    QStringList names;
    for (const Section& s : kSections)
        names << s.text;
    return names.join(QLatin1String(", "));
}

[[noreturn]] void failTrigraph(const QString& file, const CToken& token,
                               const creader::CSource& source, std::string_view text, size_t at) {
    throw HeaderError{file, source.lineAt(token.offset + at),
                      creader::trigraphRefusal(text.substr(at, 3))};
}

// Where a physical line that a final "\\" joins to the line comment before it reads as a
// scan marker; the source holds the lines joined.
std::optional<size_t> markerJoinedTo(const creader::CSource& source, const CToken& comment) {
    const std::string_view text =
        std::string_view(source.text()).substr(comment.offset, comment.size);
    int line = comment.line;
    for (size_t i = 1; i < text.size(); ++i) {
        const int physical = source.lineAt(comment.offset + i);
        if (physical == line)
            continue;
        line = physical;
        const size_t first = text.find_first_not_of(" \t\f\v", i);
        if (first == std::string_view::npos)
            break;
        const std::string_view rest = text.substr(first);
        if (rest.starts_with("// scanStart") || rest.starts_with("// scanEnd"))
            return comment.offset + first;
    }
    return std::nullopt;
}

bool isNamed(const CToken& token, std::string_view name) {
    return token.kind == CToken::Kind::Identifier && token.text == name;
}

} // namespace

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::optional<qint32> idOf(const creader::CInt& value) {
    const std::optional<std::int64_t> v = value.value();
    if (v && *v >= std::numeric_limits<qint32>::min() && *v <= std::numeric_limits<qint32>::max())
        return qint32(*v);
    return std::nullopt;
}

CToken ReaderTokens::next() {
    for (;;) {
        CToken token;
        try {
            token = m_preprocessor.next();
        } catch (const HeaderError&) {
            m_failed = true;
            throw;
        }
        if (token.kind == CToken::Kind::Comment) {
            m_reader.comment(token);
            if (m_comments)
                m_comments->comment(token);
            continue;
        }
        m_ended = token.kind == CToken::Kind::End;
        if (m_comments)
            m_comments->code(token);
        return token;
    }
}

bool ReaderTokens::directiveNext() {
    try {
        return m_preprocessor.directiveNext();
    } catch (const HeaderError&) {
        m_failed = true;
        throw;
    }
}

HeaderReader::HeaderReader(HeaderSymbols& symbols, HeaderReaderSink& sink)
    : m_symbols(symbols)
    , m_sink(sink)
    , m_preprocessor(symbols, *this) {}

HeaderReader::~HeaderReader() = default;

void HeaderReader::fail(int file, int line, const QString& text) const {
    throw HeaderError{m_symbols.fileName(file), line, text};
}

creader::CWhere HeaderReader::where(int file, int line) const {
    return {m_symbols.fileName(file), line};
}

void HeaderReader::read(const QString& file, std::string_view bytes) {
    m_topFile = m_symbols.fileNumber(file);
    m_reported = 0;
    m_size = 1;
    m_progressStep = 1;
    m_states.clear();
    m_preprocessor.read(file, bytes);
    m_source = std::make_unique<ReaderTokens>(*this, m_preprocessor);
    m_tokens = std::make_unique<creader::CExpander>(*m_source, m_symbols);
    run();
    if (m_reported < m_size)
        m_sink.progress(double(m_size - m_reported) / double(m_size));
    m_tokens.reset();
    m_source.reset();
}

void HeaderReader::run() {
    try {
        for (;;) {
            if (m_tokens->peek().kind == CToken::Kind::End)
                break;
            const CToken token = m_tokens->take();
            if (isNamed(token, "enum"))
                enumeration(token);
            else if (isNamed(token, "typedef"))
                typeDefinition();
        }
    } catch (const creader::CError& error) {
        fail(m_tokens->file(), m_tokens->line(), error.text);
    }
}

void HeaderReader::lexed(const CToken& token, const creader::CSource& source) {
    if (token.file == m_topFile && m_states.size() == 1) {
        m_size = std::max<size_t>(source.text().size(), 1);
        m_progressStep = std::max<size_t>(m_size / 100, 1);
        if (token.offset >= m_reported + m_progressStep) {
            const size_t at = std::min(token.offset, m_size);
            m_sink.progress(double(at - m_reported) / double(m_size));
            m_reported = at;
        }
    }
    if (token.lineComment && token.endLine > token.line) {
        if (const std::optional<size_t> at = markerJoinedTo(source, token))
            fail(token.file, source.lineAt(*at),
                 QStringLiteral("this scan marker belongs to the comment of line %1, whose "
                                "final \"\\\" joins the two lines: C reads no comment of its "
                                "own here, and the scan cannot know whether the marker is meant")
                     .arg(token.line));
    }
    // Outside the sections too: what C reads there gives the sections their names and
    // values. A comment ends at its line end (or "*/"), which a trigraph may take; other
    // tokens hold the trigraph within, or begin with it as "?" does. A text matters only
    // where sizeof takes it, which looks at it there.
    if (token.kind == CToken::Kind::String)
        return;
    const std::string_view text =
        token.kind == CToken::Kind::Comment
            ? std::string_view(source.text()).substr(token.offset, token.size + 1)
            : std::string_view(source.text()).substr(token.offset);
    const std::string_view within =
        token.is('?') ? text.substr(0, 3) : text.substr(0, token.size + 1);
    if (const auto at = creader::trigraphIn(within, token.kind == CToken::Kind::Comment))
        failTrigraph(m_symbols.fileName(token.file), token, source, within, *at);
}

// In a branch C skips, a trigraph matters where it changes the lines C reads: "??/" ending a
// line joins the next to it, "??=" opening one makes a directive of it.
void HeaderReader::skipped(const CToken& token, const creader::CSource& source) {
    const std::string_view rest = std::string_view(source.text()).substr(token.offset);
    if (token.is('?') && token.lineStart && rest.starts_with("?\?="))
        failTrigraph(m_symbols.fileName(token.file), token, source, rest, 0);
    const size_t lineEnd = rest.find('\n');
    const std::string_view within =
        token.is('?') ? rest.substr(0, lineEnd == std::string_view::npos ? lineEnd : lineEnd + 1)
                      : rest.substr(0, token.size + 1);
    if (const auto at = creader::trigraphIn(within, true))
        failTrigraph(m_symbols.fileName(token.file), token, source, within, *at);
}

void HeaderReader::fileEntered(int) {
    m_states.emplace_back();
}

void HeaderReader::fileLeft(int) {
    m_states.pop_back();
}

void HeaderReader::comment(const CToken& token) {
    if (!token.lineComment || !token.firstColumn || m_states.empty())
        return;
    FileState& state = m_states.back();
    // "// scanStart" and "// scanEnd": the comment's text after its "//".
    if (token.text.starts_with(" scanStart")) {
        state.scanning = true;
        m_sectionFiles.insert(m_symbols.fileName(token.file).toLower());
        const QString text = sectionText(token.text.substr(10));
        if (const std::optional<int> named = sectionNumber(text))
            state.section = *named;
        else
            m_sink.warning(where(token.file, token.line),
                           QStringLiteral("\"%1\" names no section of the scan (%2): the "
                                          "section before goes on")
                               .arg(text, sectionNames()));
    } else if (token.text.starts_with(" scanEnd")) {
        state.scanning = false;
    }
}

void HeaderReader::defined(std::string_view name, const creader::CMacro& macro,
                           const creader::CWhere& at) {
    if (!macro.hasParameters && m_symbols.constant(name))
        sameAsMember(macro, name, at.line);
    if (m_states.empty() || !m_states.back().scanning ||
        m_states.back().section != kConstantsSection)
        return;
    const QString written = latin1(name);
    if (macro.hasParameters) {
        m_sink.warning(at, QStringLiteral("the macro %1 has parameters: it is no constant and "
                                          "gives no row")
                               .arg(written));
        return;
    }
    if (macro.tokens.empty())
        throw HeaderError{at.file, at.line,
                          QStringLiteral("\"#define %1\" defines no value").arg(written)};
    // A text: C holds no number for it.
    if (std::all_of(macro.tokens.begin(), macro.tokens.end(), [](const CToken& t) {
            return t.kind == CToken::Kind::String || t.is('(') || t.is(')');
        }))
        return;
    m_sink.define(written, at);
}

void HeaderReader::undefining(std::string_view name, const creader::CMacro&) {
    m_sink.undefining(latin1(name));
}

void HeaderReader::notDefinedInCondition(const QString& condition, const creader::CWhere& at,
                                         const std::vector<std::string>& names) {
    m_conditions.push_back({condition, at, names});
}

std::optional<std::string> HeaderReader::header(const QString& name) {
    return m_sink.header(name);
}

void HeaderReader::finish() {
    for (const Condition& condition : m_conditions) {
        QStringList names;
        for (const std::string& name : condition.names) {
            // A C compiler defines no __cplusplus.
            if (name != "__cplusplus" && !m_symbols.everDefined(name) &&
                !names.contains(latin1(name)))
                names << latin1(name);
        }
        if (names.isEmpty())
            continue;
        m_sink.warning(condition.where,
                       QStringLiteral("\"%1\" takes %2 as not defined, as C does: the headers "
                                      "define no macro of that name, the control software's "
                                      "build may")
                           .arg(condition.text, names.join(QLatin1String(", "))));
    }
    m_conditions.clear();
}

// From its #define on, C reads the member's name as the macro's value: the data container,
// which holds one id a name, could take the member's where the build takes the macro's.
void HeaderReader::sameAsMember(const creader::CMacro& macro, std::string_view name, int line) {
    const creader::CInt member = *m_symbols.constant(name);
    const QString at = m_symbols.constantWhere(name)->text();
    std::optional<std::int64_t> value;
    try {
        value = creader::evaluateMacro(macro, m_symbols).value();
    } catch (const creader::CError&) {
    }
    if (value && value == member.value())
        return;
    throw HeaderError{m_symbols.macroWhere(name)->file, line,
                      QStringLiteral("%1 is defined as a macro with another value than the "
                                     "member %1 (%2, id %3): the data container holds one id "
                                     "for a name")
                          .arg(latin1(name), at, member.text())};
}

qint32 HeaderReader::storedId(const creader::CInt& value, const QString& name,
                              const creader::CWhere& at) {
    if (const std::optional<qint32> id = idOf(value))
        return *id;
    const qint32 bits = qint32(std::uint32_t(value.bits));
    m_sink.warning(at, QStringLiteral("the value %1 of %2 lies outside the 32 bits of an id: it "
                                      "is stored with its low 32 bits, as %3")
                           .arg(value.text(), name)
                           .arg(bits));
    return bits;
}

void HeaderReader::typeDefinition() {
    // typedef unsigned short WORD, u16_t; or typedef enum {...} mode_t; : names the casts
    // after it may use. Any other typedef is read on as it comes.
    creader::CExpander& tokens = *m_tokens;
    std::optional<creader::CCastType> type;
    if (isNamed(tokens.peek(), "enum")) {
        const CToken keyword = tokens.take();
        type = enumeration(keyword);
    } else {
        std::vector<std::string_view> words;
        while (tokens.peek().kind == CToken::Kind::Identifier &&
               creader::isTypeWord(tokens.peek().text, m_symbols))
            words.push_back(tokens.take().text);
        type = creader::castType(words, m_symbols);
    }
    while (type && tokens.peek().kind == CToken::Kind::Identifier &&
           !creader::isCKeyword(tokens.peek().text)) {
        const std::string_view name = tokens.take().text;
        if (!tokens.peek().is(',') && !tokens.peek().is(';'))
            break;
        m_symbols.declareType(name, *type);
        if (tokens.take().is(';'))
            return;
    }
}

void HeaderReader::afterAttributes(bool& packed) {
    creader::CExpander& tokens = *m_tokens;
    while (isNamed(tokens.peek(), "__attribute__") || isNamed(tokens.peek(), "__attribute")) {
        tokens.take();
        for (int depth = 0;
             tokens.peek().kind != CToken::Kind::End && (depth > 0 || tokens.peek().is('('));) {
            const CToken token = tokens.take();
            depth += token.is('(') ? 1 : token.is(')') ? -1 : 0;
            packed = packed || token.text == "packed" || token.text == "__packed__";
        }
    }
}

std::optional<creader::CCastType> HeaderReader::enumeration(const CToken& keyword) {
    const bool givesRows = !m_states.empty() && m_states.back().scanning &&
                           m_states.back().section != kConstantsSection;
    creader::CExpander& tokens = *m_tokens;
    // The tag, and the compiler's attributes (enum __attribute__((packed)) {...}).
    bool packed = false;
    afterAttributes(packed);
    std::string_view tag;
    if (tokens.peek().kind == CToken::Kind::Identifier) {
        tag = tokens.take().text;
        afterAttributes(packed);
    }
    if (!tokens.peek().is('{'))
        return tag.empty() ? std::nullopt : m_symbols.tagNamed(tag);
    const CToken brace = tokens.take();
    EnumerationType type{readEnumeration(*this, keyword, brace, givesRows), packed};
    // enum {...} __attribute__((packed)) packs it too.
    afterAttributes(type.packed);
    if (!tag.empty())
        m_symbols.declareTag(tag, type.type());
    return type.type();
}

creader::CCastType EnumerationType::type() const {
    creader::CCastType type = narrowest;
    if (!packed)
        type.width = std::max(type.width, 32);
    return type;
}

} // namespace pxu::dc
