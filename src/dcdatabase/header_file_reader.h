#pragma once

#include "header_reader.h"
#include "platform/script/c_tokens.h"

#include <vector>

namespace pxu::dc {

QString latin1(std::string_view text);
// The value as the id column holds it; nothing outside its 32 bits.
std::optional<qint32> idOf(const script::CInt& value);

// The type of an enumeration: the narrowest of C's integer types that holds its members,
// which a packed one has; else one of 32 bits at least.
struct EnumerationType {
    script::CCastType narrowest;
    bool packed = false;
    script::CCastType type() const;
};

// The reading of one header file: its tokens with the scan markers, the sections and the
// directives handled on the way; enumerations are read by readEnumeration.
class FileReader {
public:
    FileReader(std::string_view bytes, HeaderSymbols& symbols, HeaderReaderSink& sink);

    void run();

    // The next token, comments too.
    script::CToken raw();
    // The next token that is no comment; the scan markers among the comments are handled.
    script::CToken code();
    // The next raw() or code() gives the token again.
    void pushBack(const script::CToken& token);
    // A comment read: a scan marker switches the scan on or off.
    void comment(const script::CToken& token);
    // A directive from its "#" to the end of its logical line. Returns its last line.
    int directive(const script::CToken& hash);
    // The value as the id column takes it: outside 32 bits C's low 32 bits, with a warning.
    qint32 storedId(const script::CInt& value, const QString& name, int line);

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
    std::vector<script::CToken> directiveTokens(const script::CToken& hash, int& lastLine);
    void conditionalOutside(const script::CToken& hash);
    // Fails where the token is a macro that brings an enumeration, or braces too.
    void noEnumerationThroughMacro(const script::CToken& token, bool braces);
    bool inSkippedGroup() const;
    void typeDefinition();
    // The type of the enumeration it defines, or of the one its tag names; nothing when it
    // names none the scan knows.
    std::optional<script::CCastType> enumeration(const script::CToken& keyword);
    // The token after the compiler's attributes that begin with the token, if any;
    // packed is set when one packs.
    script::CToken afterAttributes(script::CToken token, bool& packed);
    void define(const std::vector<script::CToken>& tokens, const script::CToken& hash,
                bool writesRow, int lastLine);
    void sameAsMember(const script::CMacro& macro, std::string_view name, int line);

    script::CSource m_source;
    script::CLexer m_lexer;
    HeaderSymbols& m_symbols;
    HeaderReaderSink& m_sink;
    script::CToken m_pushedToken;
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
script::CCastType readEnumeration(FileReader& reader, const script::CToken& keyword,
                                  const script::CToken& brace, bool givesRows);

} // namespace pxu::dc
