#include "header_reader.h"

#include "header_file_reader.h"

#include <QStringList>
#include <algorithm>
#include <limits>
#include <unordered_set>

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

bool isConditional(std::string_view name) {
    return name == "if" || name == "ifdef" || name == "ifndef" || name == "elif" ||
           name == "elifdef" || name == "elifndef" || name == "else" || name == "endif";
}

// Directives that define nothing the scan reads.
bool isPassive(std::string_view name) {
    return name == "include" || name == "include_next" || name == "pragma" || name == "line" ||
           name == "ident" || name == "sccs" || name == "warning" || name == "import" ||
           name == "assert" || name == "unassert";
}

// The text between the first and the last token, as written.
std::string_view spanOf(const std::string& text, const CToken& first, const CToken& last) {
    return std::string_view(text).substr(first.offset, last.offset + last.size - first.offset);
}

// A trigraph in the text: "??=" for "#" and the like, or "??/" ending a line, which joins it
// to the next as a backslash does. Read so or left as written by the compiler's mode (ISO
// C or its own dialect): the scan cannot know which the control software is built with.
std::optional<size_t> trigraphIn(std::string_view text, bool comment) {
    for (size_t at = text.find("??"); at != std::string_view::npos; at = text.find("??", at + 1)) {
        if (at + 2 >= text.size())
            break;
        const char c = text[at + 2];
        if (!comment && std::string_view("=()/'<>!-").find(c) != std::string_view::npos)
            return at;
        if (c == '/') {
            const size_t after = text.find_first_not_of(" \t\f\v", at + 3);
            if (after == std::string_view::npos || text[after] == '\n')
                return at;
        }
    }
    return std::nullopt;
}

QString trigraphMeaning(char c) {
    static constexpr std::string_view from = "=()/'<>!-";
    static constexpr std::string_view to = "#[]\\^{}|~";
    return QString(QLatin1Char(to[from.find(c)]));
}

bool sameTokens(const std::vector<CToken>& a, const std::vector<CToken>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CToken& x, const CToken& y) {
        return x.kind == y.kind && x.text == y.text && x.spaceBefore == y.spaceBefore;
    });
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

FileReader::FileReader(std::string_view bytes, HeaderSymbols& symbols, HeaderReaderSink& sink)
    : m_source(bytes)
    , m_lexer(m_source)
    , m_symbols(symbols)
    , m_sink(sink)
    , m_progressStep(std::max<size_t>(m_source.text().size() / 100, 1)) {}

void FileReader::fail(int line, const QString& text) {
    throw HeaderError{line, text};
}

CToken FileReader::raw() {
    if (m_pushed) {
        m_pushed = false;
        return m_pushedToken;
    }
    CToken token = m_lexer.next();
    if (token.offset >= m_reported + m_progressStep || token.kind == CToken::Kind::End) {
        const size_t size = std::max<size_t>(m_source.text().size(), 1);
        m_sink.progress(double(std::min(token.offset, size) - m_reported) / double(size));
        m_reported = std::min(token.offset, size);
    }
    if (token.unterminated)
        fail(token.line,
             QStringLiteral("the block comment that begins here is not closed at the end of "
                            "the file"));
    if (token.lineComment && token.endLine > token.line && !inSkippedGroup()) {
        if (const std::optional<size_t> at = markerJoinedTo(m_source, token))
            fail(m_source.lineAt(*at),
                 QStringLiteral("this scan marker belongs to the comment of line %1, whose "
                                "final \"\\\" joins the two lines: C reads no comment of its "
                                "own here, and the scan cannot know whether the marker is meant")
                     .arg(token.line));
    }
    if (m_scanning) {
        // A comment ends at its line end (or "*/"), which a trigraph may take; other tokens
        // hold the trigraph within, or begin with it as "?" does.
        const std::string_view text =
            token.kind == CToken::Kind::Comment
                ? std::string_view(m_source.text()).substr(token.offset, token.size + 1)
                : std::string_view(m_source.text()).substr(token.offset);
        const std::string_view within =
            token.is('?') ? text.substr(0, 3) : text.substr(0, token.size + 1);
        if (const auto at = trigraphIn(within, token.kind == CToken::Kind::Comment))
            fail(m_source.lineAt(token.offset + *at),
                 QStringLiteral("\"%1\" is a trigraph, which a C compiler reads as \"%2\" or "
                                "leaves as written by its mode: the scan cannot know which the "
                                "control software is built with")
                     .arg(latin1(within.substr(*at, 3)), trigraphMeaning(within[*at + 2])));
    }
    return token;
}

void FileReader::pushBack(const CToken& token) {
    m_pushedToken = token;
    m_pushed = true;
}

CToken FileReader::code() {
    for (;;) {
        const CToken token = raw();
        if (token.kind != CToken::Kind::Comment)
            return token;
        comment(token);
    }
}

void FileReader::comment(const CToken& token) {
    if (!token.lineComment || !token.firstColumn)
        return;
    // "// scanStart" and "// scanEnd": the comment's text after its "//".
    if (token.text.starts_with(" scanStart")) {
        if (inSkippedGroup())
            return; // C reads nothing of the section
        m_scanning = true;
        const QString text = sectionText(token.text.substr(10));
        if (const std::optional<int> named = sectionNumber(text))
            m_section = *named;
        else
            m_sink.warning(token.line,
                           QStringLiteral("\"%1\" names no section of the scan (%2): the "
                                          "section before goes on")
                               .arg(text, sectionNames()));
    } else if (token.text.starts_with(" scanEnd")) {
        m_scanning = false;
    }
}

void FileReader::run() {
    for (;;) {
        const CToken token = code();
        if (token.kind == CToken::Kind::End)
            break;
        if (!m_scanning) {
            if (token.is('#') && token.lineStart)
                conditionalOutside(token);
            continue;
        }
        if (token.is('#') && token.lineStart)
            directive(token);
        else if (token.kind == CToken::Kind::Identifier && token.text == "enum")
            enumeration(token);
        else if (token.kind == CToken::Kind::Identifier && token.text == "typedef")
            typeDefinition();
        else if (token.kind == CToken::Kind::Identifier)
            noEnumerationThroughMacro(token, false);
    }
}

// C reads an enumeration, or a part of one, that a macro brings as any other; the scan reads
// them as written only, and would miss its members.
void FileReader::noEnumerationThroughMacro(const CToken& token, bool braces) {
    const creader::CMacro* macro = m_symbols.macro(token.text);
    if (!macro)
        return;
    std::unordered_set<const creader::CMacro*> seen{macro};
    std::vector<const creader::CMacro*> open{macro};
    while (!open.empty()) {
        const creader::CMacro* next = open.back();
        open.pop_back();
        for (const CToken& t : next->tokens) {
            if ((braces && (t.is('{') || t.is('}'))) ||
                (t.kind == CToken::Kind::Identifier && t.text == "enum"))
                fail(token.line, QStringLiteral("the macro %1 brings \"%2\" into the section: the "
                                                "scan reads enumerations as written, not "
                                                "through macros")
                                     .arg(latin1(token.text), latin1(t.text)));
            if (t.kind != CToken::Kind::Identifier)
                continue;
            if (const creader::CMacro* inner = m_symbols.macro(t.text);
                inner && seen.insert(inner).second)
                open.push_back(inner);
        }
    }
}

std::vector<CToken> FileReader::directiveTokens(const CToken& hash, int& lastLine) {
    std::vector<CToken> tokens;
    lastLine = hash.line;
    for (;;) {
        const CToken token = raw();
        if (token.kind == CToken::Kind::Comment) {
            if (token.lineComment && token.firstColumn) {
                pushBack(token);
                break;
            }
            continue;
        }
        if (token.kind == CToken::Kind::End || token.lineStart) {
            if (token.kind == CToken::Kind::End && m_source.endsContinued())
                fail(hash.line, QStringLiteral("the #define continued here with \"\\\" is not "
                                               "complete at the end of the file"));
            pushBack(token);
            break;
        }
        tokens.push_back(token);
        lastLine = token.endLine;
    }
    return tokens;
}

// Outside the sections the scan follows the conditionals whose branch C takes whatever the
// build defines (#if 0, #if 1), so that a section in a branch C skips gives nothing.
void FileReader::conditionalOutside(const CToken& hash) {
    int lastLine = 0;
    const std::vector<CToken> tokens = directiveTokens(hash, lastLine);
    if (tokens.empty() || tokens[0].kind != CToken::Kind::Identifier)
        return;
    const std::string_view name = tokens[0].text;
    // The branch a condition takes: nothing where a name, which the build may define, or
    // what the scan cannot compute decides it.
    const auto known = [&]() -> std::optional<bool> {
        const std::vector<CToken> condition(tokens.begin() + 1, tokens.end());
        if (std::any_of(condition.begin(), condition.end(),
                        [](const CToken& t) { return t.kind == CToken::Kind::Identifier; }))
            return std::nullopt;
        try {
            return !creader::evaluateCondition(condition).isZero();
        } catch (const creader::CError&) {
            return std::nullopt;
        }
    };
    if (name == "if" || name == "ifdef" || name == "ifndef") {
        Group group;
        const std::optional<bool> taken = name == "if" ? known() : std::nullopt;
        group.state = inSkippedGroup() ? Group::Skipped
                      : !taken         ? Group::Unknown
                      : *taken         ? Group::Taken
                                       : Group::Skipped;
        group.branchTaken = taken.value_or(false);
        group.undecided = !taken && !inSkippedGroup();
        group.insideSkipped = inSkippedGroup();
        m_groups.push_back(group);
    } else if (m_groups.empty()) {
        return;
    } else if (name == "elif" || name == "else") {
        Group& group = m_groups.back();
        if (group.insideSkipped || group.branchTaken) {
            group.state = Group::Skipped;
            return;
        }
        const std::optional<bool> taken = name == "else" ? std::optional(true) : known();
        if (taken && !*taken) {
            group.state = Group::Skipped;
            return;
        }
        // Taken, unless a branch before that the build decides is.
        group.branchTaken = taken.has_value();
        group.undecided = group.undecided || !taken;
        group.state = group.undecided ? Group::Unknown : Group::Taken;
    } else if (name == "endif") {
        m_groups.pop_back();
    }
}

bool FileReader::inSkippedGroup() const {
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [](const Group& g) { return g.state == Group::Skipped; });
}

int FileReader::directive(const CToken& hash) {
    const int section = m_section;
    int lastLine = 0;
    const std::vector<CToken> tokens = directiveTokens(hash, lastLine);
    if (tokens.empty() || tokens[0].kind == CToken::Kind::Number)
        return lastLine; // the null directive, or a line marker
    const std::string_view name = tokens[0].text;
    const QString written = latin1(hash.logicalLine).trimmed();
    if (tokens[0].kind != CToken::Kind::Identifier)
        fail(hash.line, QStringLiteral("\"%1\" is no preprocessing directive").arg(written));
    if (isConditional(name))
        fail(hash.line, QStringLiteral("the conditional \"%1\" lies in a scanned section: the "
                                       "scan cannot know which branch the control software "
                                       "is built with")
                            .arg(written));
    if (name == "define") {
        define(tokens, hash, section == kConstantsSection, lastLine);
    } else if (name == "undef") {
        if (tokens.size() < 2 || tokens[1].kind != CToken::Kind::Identifier)
            fail(hash.line, QStringLiteral("\"%1\" names no macro").arg(written));
        m_symbols.undefine(tokens[1].text);
    } else if (name == "error") {
        fail(hash.line, QStringLiteral("\"%1\" stops the C compiler").arg(written));
    } else if (!isPassive(name)) {
        fail(hash.line, QStringLiteral("\"%1\" is no preprocessing directive").arg(written));
    }
    return lastLine;
}

void FileReader::define(const std::vector<CToken>& tokens, const CToken& hash, bool writesRow,
                        int lastLine) {
    const QString written = latin1(hash.logicalLine).trimmed();
    if (tokens.size() < 2 || tokens[1].kind != CToken::Kind::Identifier)
        fail(hash.line, QStringLiteral("\"%1\" names no macro").arg(written));
    const CToken& nameToken = tokens[1];
    const QString name = latin1(nameToken.text);
    size_t first = 2;
    const bool hasParameters = tokens.size() > 2 && tokens[2].is('(') && !tokens[2].spaceBefore;
    if (hasParameters) {
        while (first < tokens.size() && !tokens[first].is(')'))
            ++first;
        if (first == tokens.size())
            fail(hash.line, QStringLiteral("the parameters of %1 are not closed").arg(name));
        ++first;
    }
    const std::string_view value = first < tokens.size()
                                       ? spanOf(m_source.text(), tokens[first], tokens.back())
                                       : std::string_view();
    if (const creader::CMacro* before = m_symbols.macro(nameToken.text)) {
        const creader::CMacro again(value);
        if (before->hasParameters == hasParameters && sameTokens(before->tokens, again.tokens))
            return; // C takes the same definition again
        fail(lastLine, QStringLiteral("%1 is defined again with another value (first at %2)")
                           .arg(name, m_symbols.macroWhere(nameToken.text)->text()));
    }
    creader::CMacro& macro = m_symbols.define(nameToken.text, value, hash.line);
    macro.hasParameters = hasParameters;
    if (!hasParameters && m_symbols.constant(nameToken.text))
        sameAsMember(macro, nameToken.text, lastLine);
    if (!writesRow)
        return;
    if (hasParameters) {
        m_sink.warning(lastLine, QStringLiteral("the macro %1 has parameters: it is no constant "
                                                "and gives no row")
                                     .arg(name));
        return;
    }
    if (macro.tokens.empty())
        fail(lastLine, QStringLiteral("\"%1\" defines no value").arg(written));
    // A text: C holds no number for it.
    if (std::all_of(macro.tokens.begin(), macro.tokens.end(), [](const CToken& t) {
            return t.kind == CToken::Kind::String || t.is('(') || t.is(')');
        }))
        return;
    try {
        const creader::CInt result = creader::evaluateMacro(macro, m_symbols);
        m_sink.define(name, storedId(result, name, lastLine), lastLine);
    } catch (const creader::CError& error) {
        fail(lastLine, QStringLiteral("'%1' cannot be evaluated: %2")
                           .arg(latin1(value).simplified(), error.text));
    }
}

// From its #define on, C reads the member's name as the macro's value: the data container,
// which holds one id a name, could take the member's where the build takes the macro's.
void FileReader::sameAsMember(const creader::CMacro& macro, std::string_view name, int line) {
    const creader::CInt member = *m_symbols.constant(name);
    const QString where = m_symbols.constantWhere(name)->text();
    std::optional<std::int64_t> value;
    try {
        value = creader::evaluateMacro(macro, m_symbols).value();
    } catch (const creader::CError&) {
    }
    if (value && value == member.value())
        return;
    fail(line, QStringLiteral("%1 is defined as a macro with another value than the member %1 "
                              "(%2, id %3): the data container holds one id for a name")
                   .arg(latin1(name), where, member.text()));
}

qint32 FileReader::storedId(const creader::CInt& value, const QString& name, int line) {
    if (const std::optional<qint32> id = idOf(value))
        return *id;
    const qint32 bits = qint32(std::uint32_t(value.bits));
    m_sink.warning(line, QStringLiteral("the value %1 of %2 lies outside the 32 bits of an id: it "
                                        "is stored with its low 32 bits, as %3")
                             .arg(value.text(), name)
                             .arg(bits));
    return bits;
}

void FileReader::typeDefinition() {
    // typedef unsigned short WORD, u16_t; or typedef enum {...} mode_t; : names the casts
    // after it may use. Any other typedef is read on as it comes.
    std::vector<std::string_view> words;
    CToken token = code();
    std::optional<creader::CCastType> type;
    if (token.kind == CToken::Kind::Identifier && token.text == "enum") {
        type = enumeration(token);
        token = code();
    } else {
        while (token.kind == CToken::Kind::Identifier &&
               creader::isTypeWord(token.text, m_symbols)) {
            words.push_back(token.text);
            token = code();
        }
        type = creader::castType(words, m_symbols);
    }
    while (type && token.kind == CToken::Kind::Identifier && !creader::isCKeyword(token.text)) {
        const std::string_view name = token.text;
        token = code();
        if (!token.is(',') && !token.is(';'))
            break;
        m_symbols.declareType(name, *type);
        if (token.is(';'))
            return;
        token = code();
    }
    pushBack(token);
}

CToken FileReader::afterAttributes(CToken token, bool& packed) {
    while (token.kind == CToken::Kind::Identifier &&
           (token.text == "__attribute__" || token.text == "__attribute")) {
        token = code();
        for (int depth = 0; token.kind != CToken::Kind::End && (depth > 0 || token.is('('));
             token = code()) {
            depth += token.is('(') ? 1 : token.is(')') ? -1 : 0;
            packed = packed || token.text == "packed" || token.text == "__packed__";
        }
    }
    return token;
}

std::optional<creader::CCastType> FileReader::enumeration(const CToken& keyword) {
    // The tag, and the compiler's attributes (enum __attribute__((packed)) {...}).
    bool packed = false;
    CToken token = afterAttributes(code(), packed);
    std::string_view tag;
    if (token.kind == CToken::Kind::Identifier) {
        noEnumerationThroughMacro(token, true);
        tag = token.text;
        token = afterAttributes(code(), packed);
    }
    if (token.kind == CToken::Kind::Identifier)
        noEnumerationThroughMacro(token, true);
    if (!token.is('{')) {
        pushBack(token); // the name of an enumeration type, not its definition
        return tag.empty() ? std::nullopt : m_symbols.tagNamed(tag);
    }
    // A constants section gives its #define constants alone, but its members are names.
    EnumerationType type{readEnumeration(*this, keyword, token, m_section != kConstantsSection),
                         packed};
    // enum {...} __attribute__((packed)) packs it too.
    pushBack(afterAttributes(code(), type.packed));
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

void readHeader(std::string_view bytes, HeaderSymbols& symbols, HeaderReaderSink& sink) {
    FileReader(bytes, symbols, sink).run();
}

std::optional<qint32> macroIdNow(HeaderSymbols& symbols, std::string_view name) {
    const creader::CMacro* macro = symbols.macro(name);
    if (!macro || macro->hasParameters)
        return std::nullopt;
    creader::CNames::Expansion& state = symbols.expansion();
    const bool quiet = state.quiet;
    state.quiet = true;
    std::optional<qint32> id;
    try {
        id = qint32(std::uint32_t(creader::evaluateMacro(*macro, symbols).bits));
    } catch (const creader::CError&) {
    }
    state.quiet = quiet;
    return id;
}

} // namespace pxu::dc
