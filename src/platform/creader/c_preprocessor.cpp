#include "c_preprocessor.h"

#include "c_expression.h"
#include "c_standard_headers.h"

#include <algorithm>

namespace pxu::creader {

namespace {

// Latin-1 maps each byte of token text to one character, so no byte is lost in a message.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

bool isNamed(const CToken& token, std::string_view name) {
    return token.kind == CToken::Kind::Identifier && token.text == name;
}

// Conditionals must be handled even in skipped groups, so that #if and #endif stay paired.
bool isConditional(std::string_view name) {
    return name == "if" || name == "ifdef" || name == "ifndef" || name == "elif" ||
           name == "elifdef" || name == "elifndef" || name == "else" || name == "endif";
}

// Directives that change nothing C reads here.
bool isPassive(std::string_view name) {
    // These directives are accepted and ignored, so #include_next and #import read no file.
    return name == "pragma" || name == "line" || name == "ident" || name == "sccs" ||
           name == "warning" || name == "assert" || name == "unassert" || name == "include_next" ||
           name == "import";
}

} // namespace

CPreprocessor::CPreprocessor(CNames& names, Listener& listener)
    : m_names(names)
    , m_listener(listener) {}

CPreprocessor::~CPreprocessor() = default;

void CPreprocessor::fail(int line, const QString& text) const {
    // The file stack may be empty when this is called, so the file name falls back to empty.
    throw CReadError{m_files.empty() ? QString() : m_names.fileName(m_files.back().number), line,
                     text};
}

CWhere CPreprocessor::where(int line) const {
    return {m_names.fileName(m_files.back().number), line};
}

void CPreprocessor::read(const QString& file, std::string_view bytes) {
    m_files.clear();
    // A file of #pragma once, read before as an include, gives nothing again.
    enter(file, m_once.contains(file.toLower()) ? std::string_view() : bytes, 0);
}

void CPreprocessor::enter(const QString& name, std::string_view bytes, int line) {
    // This is checked before the file is pushed, so the failure names the including file and its
    // #include line.
    if (int(m_files.size()) >= kMaxIncludeDepth)
        fail(line, QStringLiteral("the files include each other more deeply than %1 levels")
                       .arg(kMaxIncludeDepth));
    // m_sources owns the text rather than the File, so tokens pointing into it stay valid after
    // the file is popped.
    m_sources.push_back(std::make_unique<CSource>(bytes));
    File file;
    file.number = m_names.fileNumber(name);
    file.source = m_sources.back().get();
    file.lexer = std::make_unique<CLexer>(*file.source, file.number);
    m_files.push_back(std::move(file));
    m_listener.fileEntered(m_files.back().number);
}

CToken CPreprocessor::lexAhead(File& file) {
    CToken token;
    // Tokens queued by directiveNext or restOfLine are taken first, in the order they were read.
    if (!file.ahead.empty()) {
        token = file.ahead.front();
        file.ahead.pop_front();
    } else {
        token = file.lexer->next();
    }
    if (token.unterminated)
        fail(token.line, QStringLiteral("the block comment that begins here is not closed at the "
                                        "end of the file"));
    // The shift is applied when a token is taken, not when it is lexed, so a token read ahead
    // before a #line gets the shift in force when it is used.
    token.lineShift = file.lineShift;
    return token;
}

CToken CPreprocessor::lex() {
    while (!m_files.empty()) {
        File& file = m_files.back();
        const CToken token = lexAhead(file);
        if (token.kind != CToken::Kind::End)
            return token;
        // A file that ends inside an #if fails at the line of its innermost open group.
        if (!file.groups.empty())
            fail(file.groups.back().line,
                 QStringLiteral("\"%1\" is not closed by an #endif at the end of the file")
                     .arg(file.groups.back().directive));
        // The number is copied because pop_back destroys the File.
        const int number = file.number;
        m_files.pop_back();
        m_listener.fileLeft(number);
    }
    // A default token is returned once every file is done.
    return {};
}

bool CPreprocessor::skipping() const {
    // Only the innermost group counts, because a group opened while its parent is skipped is
    // itself pushed inactive.
    return !m_files.empty() && !m_files.back().groups.empty() &&
           !m_files.back().groups.back().active;
}

CToken CPreprocessor::next() {
    for (;;) {
        const CToken token = lex();
        if (token.kind == CToken::Kind::End)
            return token;
        // Skipping is sampled before the directive runs, so the # of an #else that ends a skip is
        // still reported as skipped.
        const bool skip = skipping();
        if (skip)
            m_listener.skipped(token, *m_files.back().source);
        else
            m_listener.lexed(token, *m_files.back().source);
        // # begins a directive only as the first token of a line; in a skipped group every other
        // token is dropped.
        if (token.is('#') && token.lineStart)
            directive(token);
        else if (!skip)
            return token;
    }
}

bool CPreprocessor::directiveNext() {
    if (m_files.empty())
        return false;
    File& file = m_files.back();
    // Looks ahead without consuming: tokens lexed here are queued in ahead, comments included, for
    // lex() to take later.
    for (size_t i = 0;; ++i) {
        if (i == file.ahead.size())
            file.ahead.push_back(file.lexer->next());
        const CToken& token = file.ahead[i];
        if (token.kind == CToken::Kind::Comment)
            continue;
        // The end of an included file: what follows it is not known here.
        return token.kind == CToken::Kind::End || (token.is('#') && token.lineStart);
    }
}

std::vector<CToken> CPreprocessor::restOfLine(const CToken& hash, bool keep, int& lastLine) {
    std::vector<CToken> tokens;
    File& file = m_files.back();
    // With no tokens after the #, the directive's last line is the line of the # itself.
    lastLine = hash.endLine;
    for (;;) {
        const CToken token = lexAhead(file);
        // The directive ends at the first token on a new line; that token is put back, so the next
        // lex() begins the following line with it.
        if (token.kind == CToken::Kind::End || token.newlineBefore) {
            if (token.kind == CToken::Kind::End && file.source->endsContinued())
                fail(hash.line, QStringLiteral("the #%1 continued here with \"\\\" is not "
                                               "complete at the end of the file")
                                    .arg(tokens.empty() ? QString() : latin1(tokens[0].text)));
            file.ahead.push_front(token);
            return tokens;
        }
        // Tokens of a directive inside a skipped group are reported as skipped, all others as
        // lexed.
        if (keep)
            m_listener.lexed(token, *file.source);
        else
            m_listener.skipped(token, *file.source);
        if (token.kind == CToken::Kind::Comment)
            continue;
        // lastLine follows the last token that is not a comment, so a continued directive reports
        // its final physical line.
        lastLine = token.endLine;
        tokens.push_back(token);
    }
}

QString CPreprocessor::written(const CToken& hash) const {
    return latin1(hash.logicalLine).trimmed();
}

void CPreprocessor::directive(const CToken& hash) {
    // Sampled before the line is read, because a conditional below may change it.
    const bool wasSkipping = skipping();
    int lastLine = 0;
    const std::vector<CToken> tokens = restOfLine(hash, !wasSkipping, lastLine);
    // A lone # is accepted whether or not the group is skipped.
    if (tokens.empty())
        return; // the null directive
    // #line, or the line marker a preprocessor writes: # 12 "file"
    if (tokens[0].kind == CToken::Kind::Number || isNamed(tokens[0], "line")) {
        // Line markers in skipped groups are ignored, as every directive other than a conditional
        // is.
        if (!wasSkipping)
            line(tokens, hash, lastLine);
        return;
    }
    // Something other than a name after # is an error only in an active group.
    if (tokens[0].kind != CToken::Kind::Identifier) {
        if (!wasSkipping)
            fail(hash.line,
                 QStringLiteral("\"%1\" is no preprocessing directive").arg(written(hash)));
        return;
    }
    const std::string_view name = tokens[0].text;
    // Conditionals run even while skipping, so nested groups open and close in step.
    if (isConditional(name)) {
        conditional(name, tokens, hash, wasSkipping);
        return;
    }
    if (wasSkipping)
        return;
    if (name == "define") {
        define(tokens, hash, lastLine);
    } else if (name == "undef") {
        if (tokens.size() < 2 || tokens[1].kind != CToken::Kind::Identifier)
            fail(hash.line, QStringLiteral("\"%1\" names no macro").arg(written(hash)));
        if (const CMacro* macro = m_names.macro(tokens[1].text)) {
            m_listener.undefining(tokens[1].text, *macro);
            m_names.undefine(tokens[1].text);
        }
    } else if (name == "include") {
        include(tokens, hash);
    } else if (name == "pragma" && tokens.size() >= 2 && isNamed(tokens[1], "once")) {
        // The current file is marked by its lowercased name; a later #include or read() of it
        // gives nothing.
        m_once.insert(m_names.fileName(m_files.back().number).toLower());
    } else if (name == "error") {
        // #error stops the read only in an active group, since skipped directives have already
        // returned.
        fail(hash.line, QStringLiteral("\"%1\" stops the C compiler").arg(written(hash)));
    } else if (!isPassive(name)) {
        fail(hash.line, QStringLiteral("\"%1\" is no preprocessing directive").arg(written(hash)));
    }
}

void CPreprocessor::conditional(std::string_view name, const std::vector<CToken>& tokens,
                                const CToken& hash, bool wasSkipping) {
    // Groups belong to the current file, so an #endif cannot close an #if of the file that
    // includes it.
    std::vector<Group>& groups = m_files.back().groups;
    if (name == "if" || name == "ifdef" || name == "ifndef") {
        Group group;
        group.line = hash.line;
        group.directive = written(hash);
        group.parentActive = !wasSkipping;
        // In a skipped group the condition is not evaluated, so undefined names or bad expressions
        // there raise nothing.
        group.active = group.taken = !wasSkipping && condition(name, tokens, hash);
        // A group opened while skipping counts as taken, so none of its #elif or #else branches
        // becomes active.
        group.taken = group.taken || wasSkipping;
        groups.push_back(group);
        return;
    }
    if (groups.empty())
        fail(hash.line, QStringLiteral("\"%1\" has no #if before it").arg(written(hash)));
    Group& group = groups.back();
    // #endif closes the group whatever branch was last active, with or without an #else.
    if (name == "endif") {
        groups.pop_back();
        return;
    }
    // #elifdef and #elifndef fail only where the enclosing group is active; under a skipped parent
    // they fall through to the inactive case below.
    if ((name == "elifdef" || name == "elifndef") && group.parentActive)
        fail(hash.line, QStringLiteral("\"%1\" is a directive of C23: a C compiler of an earlier "
                                       "standard skips it in a branch it skips, and refuses it "
                                       "elsewhere; the scan cannot know which the control "
                                       "software is built with")
                            .arg(written(hash)));
    // Any directive after #else except #endif fails, a second #else included.
    if (group.sawElse)
        fail(hash.line, QStringLiteral("\"%1\" follows the #else of line %2")
                            .arg(written(hash))
                            .arg(group.elseLine));
    if (name == "else") {
        group.sawElse = true;
        group.elseLine = hash.line;
        // #else is active only when the parent is and no branch was taken: #if 0 … #else makes the
        // #else branch active.
        group.active = group.parentActive && !group.taken;
        group.taken = true;
        return;
    }
    // Once a branch has been taken, later #elif conditions are not evaluated at all.
    if (!group.parentActive || group.taken) {
        group.active = false;
        return;
    }
    group.active = group.taken = condition(name, tokens, hash);
}

bool CPreprocessor::condition(std::string_view name, const std::vector<CToken>& tokens,
                              const CToken& hash) {
    // ifdef, ifndef, elifdef and elifndef all end in "def"; those ending in "ndef" negate the
    // result.
    if (name.ends_with("def")) {
        if (tokens.size() < 2 || tokens[1].kind != CToken::Kind::Identifier)
            fail(hash.line, QStringLiteral("\"%1\" names no macro").arg(written(hash)));
        const bool defined = m_names.macro(tokens[1].text) != nullptr;
        // A missing name is reported for #ifndef as well as for #ifdef.
        if (!defined)
            m_listener.notDefinedInCondition(written(hash), where(hash.line),
                                             {std::string(tokens[1].text)});
        return name.ends_with("ndef") ? !defined : defined;
    }
    // Every token after the directive's name is handed to evaluateCondition, which gives back in
    // notDefined the names it found undefined.
    const std::vector<CToken> expression(tokens.begin() + 1, tokens.end());
    if (expression.empty())
        fail(hash.line, QStringLiteral("\"%1\" has no condition").arg(written(hash)));
    std::vector<std::string> notDefined;
    bool value = false;
    try {
        value = !evaluateCondition(expression, m_names, notDefined).isZero();
    } catch (const CError& error) {
        fail(hash.line, QStringLiteral("the condition \"%1\" cannot be evaluated: %2")
                            .arg(written(hash), error.text));
    }
    // Undefined names are reported only after the evaluation succeeded.
    if (!notDefined.empty())
        m_listener.notDefinedInCondition(written(hash), where(hash.line), notDefined);
    return value;
}

void CPreprocessor::define(const std::vector<CToken>& tokens, const CToken& hash, int lastLine) {
    if (tokens.size() < 2 || tokens[1].kind != CToken::Kind::Identifier)
        fail(hash.line, QStringLiteral("\"%1\" names no macro").arg(written(hash)));
    const std::string_view name = tokens[1].text;
    if (name == "defined")
        fail(hash.line, QStringLiteral("\"defined\" cannot be the name of a macro"));
    size_t first = 2;
    std::optional<std::vector<std::string>> parameters;
    bool variadic = false;
    // A ( directly after the name, with no space, makes a function-like macro; with a space it
    // begins the value.
    if (tokens.size() > 2 && tokens[2].is('(') && !tokens[2].spaceBefore) {
        parameters.emplace();
        const auto malformed = [&] {
            fail(hash.line, QStringLiteral("the parameters of %1 are not written as C writes "
                                           "them")
                                .arg(latin1(name)));
        };
        size_t i = 3;
        // An empty list "()" makes a function-like macro with no parameters.
        if (i < tokens.size() && tokens[i].is(')')) {
            ++i;
        } else {
            for (;;) {
                if (i >= tokens.size())
                    malformed();
                // The ellipsis is stored as __VA_ARGS__ and must come last: the comma check below
                // refuses anything after it, so F(a, ...) gives a and __VA_ARGS__.
                if (tokens[i].is("...")) {
                    variadic = true;
                    parameters->emplace_back("__VA_ARGS__");
                } else if (tokens[i].kind == CToken::Kind::Identifier &&
                           std::find(parameters->begin(), parameters->end(), tokens[i].text) ==
                               parameters->end()) {
                    parameters->emplace_back(tokens[i].text);
                } else {
                    malformed();
                }
                ++i;
                if (i < tokens.size() && tokens[i].is(')')) {
                    ++i;
                    break;
                }
                if (variadic || i >= tokens.size() || !tokens[i].is(','))
                    malformed();
                ++i;
            }
        }
        first = i;
    }
    // The value is cut from the raw source, from the first token's start to the last token's end,
    // so comments and continuations between them stay in it and CMacro lexes it again.
    const std::string_view text = m_files.back().source->text();
    const std::string_view value =
        first < tokens.size()
            ? text.substr(tokens[first].offset,
                          tokens.back().offset + tokens.back().size - tokens[first].offset)
            : std::string_view();
    std::unique_ptr<CMacro> macro;
    try {
        // CMacro's checks of # and ## become a read error at the directive.
        macro = std::make_unique<CMacro>(value, std::move(parameters), variadic);
    } catch (const CError& error) {
        fail(hash.line, QStringLiteral("\"%1\": %2").arg(written(hash), error.text));
    }
    // An identical redefinition keeps the first macro and its place in the order; a different one
    // fails at the directive's last line.
    if (const CMacro* before = m_names.macro(name)) {
        if (before->sameAs(*macro))
            return; // C takes the same definition again
        fail(lastLine, QStringLiteral("%1 is defined again with another value (first at %2)")
                           .arg(latin1(name), m_names.macroWhere(name)->text()));
    }
    // A value kept may read the name as a keyword or a type, which the macro now replaces.
    if (isCKeyword(name) || isTypeWord(name, m_names) || m_names.tagNamed(name))
        m_names.changed();
    // CNames records the line of the #, while the listener is given the directive's last line.
    const CMacro& made = m_names.define(name, std::move(macro), where(hash.line));
    m_listener.defined(name, made, where(lastLine));
}

void CPreprocessor::include(const std::vector<CToken>& tokens, const CToken& hash) {
    std::vector<CToken> operand(tokens.begin() + 1, tokens.end());
    // A quoted string gives its contents; otherwise the operand must be <…>, its tokens joined
    // with one space wherever space preceded one, so "< stdio.h>" gives "stdio.h".
    const auto headerName = [](const std::vector<CToken>& t) -> QString {
        if (t.size() == 1 && t[0].kind == CToken::Kind::String && t[0].text.starts_with('"'))
            return latin1(t[0].text.substr(1, t[0].text.size() - 2));
        if (t.size() < 3 || !t.front().is('<') || !t.back().is('>'))
            return {};
        QString name;
        for (size_t i = 1; i + 1 < t.size(); ++i)
            name +=
                (i > 1 && t[i].spaceBefore ? QStringLiteral(" ") : QString()) + latin1(t[i].text);
        return name;
    };
    QString name = headerName(operand);
    if (name.isEmpty()) // #include MACRO: the macro's expansion names the file.
        name = headerName(expanded(operand, hash));
    if (name.isEmpty())
        fail(hash.line, QStringLiteral("\"%1\" names no file").arg(written(hash)));
    if (m_once.contains(name.toLower()))
        return;
    // Standard headers are matched and entered by their lowercased name and win over the listener;
    // a header the listener does not supply is passed over without an error.
    if (const auto standard = standardHeader(name.toLower().toStdString())) {
        enter(name.toLower(), *standard, hash.line);
    } else if (const std::optional<std::string> text = m_listener.header(name)) {
        enter(name, *text, hash.line);
    }
}

// The line number #line gives the next line, for __LINE__; the file name it may give is
// left, as __FILE__ is no value the scan takes.
void CPreprocessor::line(const std::vector<CToken>& tokens, const CToken& hash, int lastLine) {
    // Both "#line N" and the marker "# N" reach here; the word line is dropped.
    std::vector<CToken> operand(tokens.begin() + (isNamed(tokens[0], "line") ? 1 : 0),
                                tokens.end());
    // An operand that does not begin with a number is expanded with the current macros.
    if (!operand.empty() && operand[0].kind != CToken::Kind::Number)
        operand = expanded(operand, hash);
    const std::string_view digits = operand.empty() ? std::string_view() : operand[0].text;
    const bool decimal = !digits.empty() && operand[0].kind == CToken::Kind::Number &&
                         digits.find_first_not_of("0123456789") == std::string_view::npos;
    // At most ten digits reach stoll, so the conversion cannot overflow; the value is then capped
    // so it fits an int. Leading zeros count: 00000000001 fails on length.
    if (!decimal || digits.size() > 10 || std::stoll(std::string(digits)) > 2147483647)
        fail(hash.line,
             QStringLiteral("\"%1\" gives no line number: a decimal number up to 2147483647")
                 .arg(written(hash)));
    m_files.back().lineShift = int(std::stoll(std::string(digits)) - (lastLine + 1));
}

// Expands the tokens fully with the current macros; any expansion error becomes a read error at
// the directive's line.
std::vector<CToken> CPreprocessor::expanded(const std::vector<CToken>& tokens, const CToken& hash) {
    std::vector<CToken> result;
    try {
        CTokenList list(tokens);
        CExpander expander(list, m_names);
        for (CToken t = expander.take(); t.kind != CToken::Kind::End; t = expander.take())
            result.push_back(t);
    } catch (const CError& error) {
        fail(hash.line, error.text);
    }
    return result;
}

} // namespace pxu::creader
