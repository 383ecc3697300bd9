/*
 * Turns the bytes of a C file into tokens in two steps. CSource first joins lines continued by a
 * backslash and makes every line end LF, keeping where each physical line starts in the joined
 * text so that lineAt() can map a position back to its line. CLexer then walks that text, skipping
 * white space and noting in its flags whether a blank, a line end or a line start came before the
 * next token; make() copies those flags onto the token and resets them. Each token's text views
 * the source's text, so a source must outlive its lexer and its tokens.
 */
#include "c_tokens.h"

#include <algorithm>

namespace pxu::creader {

namespace {

// Only ASCII letters and the underscore qualify, so "$" or a byte of UTF-8 starts no name and
// lexes as a one-byte Other token.
bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNamePart(char c) {
    return isNameStart(c) || isDigit(c);
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// written is how the source spells it, canonical is what the token's text becomes: "<:" reads as
// "[".
struct Punctuator {
    std::string_view written;
    std::string_view canonical;
};

// Longest first, so that the first match is the longest.
constexpr Punctuator kPunctuators[] = {
    {"%:%:", "##"}, {"<<=", "<<="}, {">>=", ">>="}, {"...", "..."}, {"->", "->"}, {"++", "++"},
    {"--", "--"},   {"<<", "<<"},   {">>", ">>"},   {"<=", "<="},   {">=", ">="}, {"==", "=="},
    {"!=", "!="},   {"&&", "&&"},   {"||", "||"},   {"*=", "*="},   {"/=", "/="}, {"%=", "%="},
    {"+=", "+="},   {"-=", "-="},   {"&=", "&="},   {"^=", "^="},   {"|=", "|="}, {"##", "##"},
    {"<:", "["},    {":>", "]"},    {"<%", "{"},    {"%>", "}"},    {"%:", "#"},  {"[", "["},
    {"]", "]"},     {"(", "("},     {")", ")"},     {"{", "{"},     {"}", "}"},   {".", "."},
    {"&", "&"},     {"*", "*"},     {"+", "+"},     {"-", "-"},     {"~", "~"},   {"!", "!"},
    {"/", "/"},     {"%", "%"},     {"<", "<"},     {">", ">"},     {"^", "^"},   {"|", "|"},
    {"?", "?"},
};
// Single characters that no entry of the table handles alone. punctuatorEnd() tries these only
// after the table, so "==" is still found as one token, while "::" lexes as two ":".
constexpr std::string_view kOtherPunctuators = ":;=,#";

// The size of the line end at `at`, as the build's compiler ends lines: 2 for CR LF, 1 for
// LF or a CR alone, 0 for none.
size_t lineEndAt(std::string_view bytes, size_t at) {
    if (at >= bytes.size())
        return 0;
    // CR LF is one line end of two bytes, so "a\r\nb" holds two lines, not three.
    if (bytes[at] == '\r')
        return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
    return bytes[at] == '\n' ? 1 : 0;
}

} // namespace

// Counts one line for each place where text starts: "a\nb" gives 2, "a\n" gives 1 because i
// reaches the end and the loop stops, and "" gives 0.
int lineCountOf(std::string_view bytes) {
    int lines = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", i);
        ++lines;
        if (end == std::string_view::npos)
            break;
        i = end + lineEndAt(bytes, end);
    }
    return lines;
}

CSource::CSource(std::string_view bytes) {
    m_text.reserve(bytes.size());
    // The first line's start is pushed before any text, so even an empty file holds one start.
    m_lineStarts.push_back(0);
    // A byte order mark that an editor put first is no text, as the compiler skips it.
    size_t i = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size()) {
        // The plain run up to the next character that ends a line or may join two.
        size_t end = i;
        // Stops at a backslash too, since only what follows it decides whether it joins lines or
        // stays as text.
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r' && bytes[end] != '\\')
            ++end;
        m_text.append(bytes.substr(i, end - i));
        if (end == bytes.size())
            break;
        i = end;
        if (const size_t lineEnd = lineEndAt(bytes, i)) {
            m_text += '\n';
            i += lineEnd;
            // A line end that is the last of the bytes opens no new line, as in lineCountOf().
            if (i < bytes.size())
                m_lineStarts.push_back(m_text.size());
            continue;
        }
        // A backslash, and blanks after it that the compiler lets it end its line with.
        size_t after = i + 1;
        while (after < bytes.size() && (bytes[after] == ' ' || bytes[after] == '\t' ||
                                        bytes[after] == '\f' || bytes[after] == '\v'))
            ++after;
        const size_t lineEnd = lineEndAt(bytes, after);
        // after == bytes.size() means the backslash had only blanks after it up to the end of the
        // file.
        if (after == bytes.size() || lineEnd > 0) {
            // A continued line: the next physical line goes on where this one ends.
            if (after + lineEnd >= bytes.size()) {
                // The backslash and its line end are dropped and nothing follows: "x\\\n" gives
                // the text "x".
                m_endsContinued = true;
                break;
            }
            // No LF is written, so the next physical line's first character follows this line's
            // last directly; its start records the position where the two meet.
            m_lineStarts.push_back(m_text.size());
            i = after + lineEnd;
            continue;
        }
        // A backslash followed by anything other than blanks and a line end stays as text, as in
        // the escape "\n" of a string.
        m_text += '\\';
        ++i;
    }
    // An empty file counts 0 lines, although m_lineStarts still holds one start.
    m_lineCount = bytes.empty() ? 0 : int(m_lineStarts.size());
}

int CSource::lineAt(size_t position) const {
    // A line continued into the next starts where that one does: the later line holds it.
    if (m_cursor >= m_lineStarts.size() || m_lineStarts[m_cursor] > position)
        m_cursor = size_t(std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position) -
                          m_lineStarts.begin()) -
                   1;
    while (m_cursor + 1 < m_lineStarts.size() && m_lineStarts[m_cursor + 1] <= position)
        ++m_cursor;
    return int(m_cursor) + 1;
}

CToken CLexer::make(CToken::Kind kind, size_t start, size_t end) {
    CToken token;
    token.kind = kind;
    token.text = m_text.substr(start, end - start);
    token.offset = start;
    token.size = end - start;
    token.line = m_source.lineAt(start);
    // endLine takes the line of the last written character, not of end, so a token that stops
    // right before a line's start stays on its own line.
    token.endLine = end > start ? m_source.lineAt(end - 1) : token.line;
    token.file = m_file;
    token.spaceBefore = m_space;
    token.newlineBefore = m_newline;
    m_space = false;
    m_newline = false;
    // A comment leaves m_space set, so the token after it sees a blank. It also leaves m_lineStart
    // as it was, so a "#" after a comment at a line's start still opens a directive.
    if (kind == CToken::Kind::Comment) {
        m_space = true;
        token.spaceBefore = false;
    } else {
        token.lineStart = m_lineStart;
        m_lineStart = false;
    }
    m_at = end;
    return token;
}

void CLexer::skipWhiteSpace() {
    while (m_at < m_text.size() && isWhiteSpace(m_text[m_at])) {
        // Only LF can appear here, because CSource made every line end LF.
        if (m_text[m_at] == '\n')
            m_lineStart = m_newline = true;
        m_space = true;
        ++m_at;
    }
}

// The end of a character constant or string that opens at `from`; npos when its line ends
// first.
size_t CLexer::quoted(size_t from, char quote) const {
    for (size_t i = from + 1; i < m_text.size(); ++i) {
        const char c = m_text[i];
        if (c == '\n')
            return std::string_view::npos;
        if (c == '\\' && i + 1 < m_text.size() && m_text[i + 1] != '\n')
            ++i;
        else if (c == quote)
            return i + 1;
    }
    return std::string_view::npos;
}

// A sign is taken only right after e, E, p or P, so "1.5E+3" and "0x1p-2" are each one token,
// while "1+2" is three.
size_t CLexer::ppNumberEnd(size_t from) const {
    size_t i = from + 1;
    while (i < m_text.size()) {
        const char c = m_text[i];
        if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && i + 1 < m_text.size() &&
            (m_text[i + 1] == '+' || m_text[i + 1] == '-'))
            i += 2;
        else if (isNamePart(c) || c == '.')
            ++i;
        else
            break;
    }
    return i;
}

size_t CLexer::punctuatorEnd(size_t from, std::string_view& canonical) const {
    const std::string_view rest = m_text.substr(from);
    // Most characters open no punctuator of two or more.
    if (std::string_view("%<>.-+*/=!&|^#:").find(rest[0]) != std::string_view::npos) {
        for (const Punctuator& p : kPunctuators) {
            if (p.written[0] == rest[0] && rest.substr(0, p.written.size()) == p.written) {
                canonical = p.canonical;
                return from + p.written.size();
            }
        }
    }
    // rest is never empty here, because next() calls this only before the end of the text. A
    // character in neither list gives npos, and next() makes a one-byte Other token of it.
    for (std::string_view single : {std::string_view("[](){}.&*+-~!/%<>^|?"), kOtherPunctuators}) {
        if (const size_t at = single.find(rest[0]); at != std::string_view::npos) {
            canonical = single.substr(at, 1);
            return from + 1;
        }
    }
    return std::string_view::npos;
}

std::string_view CLexer::lineAround(size_t position) const {
    // At the first line, rfind finds no LF and the line starts at 0; the LF that ends the line is
    // left out.
    const size_t before = m_text.rfind('\n', position);
    const size_t first = before == std::string_view::npos ? 0 : before + 1;
    const size_t end = m_text.find('\n', position);
    return m_text.substr(first, (end == std::string_view::npos ? m_text.size() : end) - first);
}

CToken CLexer::next() {
    skipWhiteSpace();
    const size_t start = m_at;
    if (start >= m_text.size())
        return make(CToken::Kind::End, start, start);
    const char c = m_text[start];
    const char after = start + 1 < m_text.size() ? m_text[start + 1] : '\0';
    if (c == '/' && (after == '/' || after == '*')) {
        // Looks only at the character just before, so a comment after blanks, as in "  // x", is
        // not first column.
        const bool firstColumn = start == 0 || m_text[start - 1] == '\n';
        size_t end = 0;
        size_t textEnd = 0;
        bool unterminated = false;
        if (after == '/') {
            end = std::min(m_text.find('\n', start), m_text.size());
            textEnd = end;
        } else {
            const size_t close = m_text.find("*/", start + 2);
            unterminated = close == std::string_view::npos;
            end = unterminated ? m_text.size() : close + 2;
            textEnd = std::min({m_text.find('\n', start), unterminated ? end : close});
        }
        CToken token = make(CToken::Kind::Comment, start, end);
        token.text = m_text.substr(start + 2, textEnd - start - 2);
        token.lineComment = after == '/';
        token.firstColumn = firstColumn;
        token.unterminated = unterminated;
        return token;
    }
    size_t prefix = 0; // of a wide or Unicode character constant or string
    // u8 is a prefix of two characters, L, U and u of one. When no quote follows, or the literal
    // is unterminated, the letter falls through and lexes as a name: "L" alone or "u8x" is an
    // Identifier.
    if (c == 'L' || c == 'U' || c == 'u')
        prefix = (c == 'u' && after == '8') ? 2 : 1;
    if (prefix > 0 && start + prefix < m_text.size() &&
        (m_text[start + prefix] == '\'' || m_text[start + prefix] == '"')) {
        const char quote = m_text[start + prefix];
        if (const size_t end = quoted(start + prefix, quote); end != std::string_view::npos)
            return make(quote == '\'' ? CToken::Kind::Character : CToken::Kind::String, start, end);
    }
    if (isNameStart(c)) {
        size_t end = start + 1;
        while (end < m_text.size() && isNamePart(m_text[end]))
            ++end;
        return make(CToken::Kind::Identifier, start, end);
    }
    // ".5" is a number, while "." alone or "..." falls through to the punctuators.
    if (isDigit(c) || (c == '.' && isDigit(after)))
        return make(CToken::Kind::Number, start, ppNumberEnd(start));
    if (c == '\'' || c == '"') {
        const size_t end = quoted(start, c);
        if (end != std::string_view::npos)
            return make(c == '\'' ? CToken::Kind::Character : CToken::Kind::String, start, end);
        // Unterminated: the rest of its line is one token that C cannot take.
        return make(CToken::Kind::Other, start, std::min(m_text.find('\n', start), m_text.size()));
    }
    std::string_view canonical;
    if (const size_t end = punctuatorEnd(start, canonical); end != std::string_view::npos) {
        // m_lineStart is read before make() clears it. The check uses the canonical text, so "%:"
        // at a line's start keeps its logical line too.
        const bool opensLine = m_lineStart;
        CToken token = make(CToken::Kind::Punctuator, start, end);
        token.text = canonical;
        if (canonical == "#" && opensLine)
            token.logicalLine = lineAround(start);
        return token;
    }
    return make(CToken::Kind::Other, start, start + 1);
}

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

std::vector<CToken> tokensOf(const CSource& source) {
    std::vector<CToken> tokens;
    // The lexer numbers its tokens as file 0. The tokens it returns still view the source's text,
    // so the source must outlive them.
    CLexer lexer(source);
    for (CToken token = lexer.next(); token.kind != CToken::Kind::End; token = lexer.next()) {
        if (token.kind != CToken::Kind::Comment)
            tokens.push_back(token);
    }
    return tokens;
}

} // namespace pxu::creader
