#pragma once

#include "header_reader.h"
#include "platform/creader/c_tokens.h"

#include <vector>

namespace pxu::dc {

QString latin1(std::string_view text);
// The value as the id column holds it; nothing outside its 32 bits.
std::optional<qint32> idOf(const creader::CInt& value);

// The type of an enumeration: the narrowest of C's integer types that holds its members,
// which a packed one has; else one of 32 bits at least.
struct EnumerationType {
    creader::CCastType narrowest;
    bool packed = false;
    creader::CCastType type() const;
};

// The reading of one header file: its tokens with the scan markers, the sections and the
// directives handled on the way; enumerations are read by readEnumeration.
class FileReader {
public:
    FileReader(std::string_view bytes, HeaderSymbols& symbols, HeaderReaderSink& sink);

    void run();

    // The next token, comments too.
    creader::CToken raw();
    // The next token that is no comment; the scan markers among the comments are handled.
    creader::CToken code();
    // The next raw() or code() gives the token again.
    void pushBack(const creader::CToken& token);
    // A comment read: a scan marker switches the scan on or off.
    void comment(const creader::CToken& token);
    // A directive from its "#" to the end of its logical line. Returns its last line.
    int directive(const creader::CToken& hash);
    // The value as the id column takes it: outside 32 bits C's low 32 bits, with a warning.
    qint32 storedId(const creader::CInt& value, const QString& name, int line);

    HeaderSymbols& symbols() { return m_symbols; }
    HeaderReaderSink& sink() { return m_sink; }
    [[noreturn]] static void fail(int line, const QString& text);

private:
    // A conditional group outside the sections, as far as the scan can tell its branch.
    struct Group {
        enum State { Taken, Skipped, Unknown } state = Unknown;
        bool branchTaken = false;   // a branch before or now is the one C takes
        bool undecided = false;     // a branch before or now depends on the build
        bool insideSkipped = false; // C skips the whole group
    };

    // The tokens of a directive after its "#", to the end of its logical line.
    std::vector<creader::CToken> directiveTokens(const creader::CToken& hash, int& lastLine);
    void conditionalOutside(const creader::CToken& hash);
    // Fails where the token is a macro that brings an enumeration, or braces too.
    void noEnumerationThroughMacro(const creader::CToken& token, bool braces);
    bool inSkippedGroup() const;
    void typeDefinition();
    // The type of the enumeration it defines, or of the one its tag names; nothing when it
    // names none the scan knows.
    std::optional<creader::CCastType> enumeration(const creader::CToken& keyword);
    // The token after the compiler's attributes that begin with the token, if any;
    // packed is set when one packs.
    creader::CToken afterAttributes(creader::CToken token, bool& packed);
    void define(const std::vector<creader::CToken>& tokens, const creader::CToken& hash,
                bool writesRow, int lastLine);
    void sameAsMember(const creader::CMacro& macro, std::string_view name, int line);

    creader::CSource m_source;
    creader::CLexer m_lexer;
    HeaderSymbols& m_symbols;
    HeaderReaderSink& m_sink;
    creader::CToken m_pushedToken;
    bool m_pushed = false;
    bool m_scanning = false;
    std::vector<Group> m_groups;
    int m_section = 0;
    size_t m_reported = 0;
    size_t m_progressStep = 1;
};

// An enumeration from its "{" to its "}": each member handed on with its value and comment
// once the closing brace is read. One that gives no rows is read for its members' values.
// Returns the narrowest type that holds its members.
creader::CCastType readEnumeration(FileReader& reader, const creader::CToken& keyword,
                                   const creader::CToken& brace, bool givesRows);

} // namespace pxu::dc
