#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pxu::creader {

// Whether "#" writes a blank before a token, once macros are expanded, as the build's
// compiler decides it: each boundary before the token (a macro's use begins: the blank
// before its name or parameter or none; an expansion or argument ends) moves a state that
// starts undecided; an undecided state leaves it to the token's own blank. A spacing holds
// what all boundaries since the token before do to each of the three states.
class CSpacing {
public:
    enum State : std::uint8_t { Undecided, Blank, NoBlank };

    // A macro's name or parameter with or without a blank before it.
    static CSpacing before(bool blank) { return boundary(blank ? Blank : NoBlank); }
    // The end of an expansion or argument.
    static CSpacing end() { return boundary(Undecided); }

    // These boundaries, then the other's.
    CSpacing then(CSpacing other) const {
        CSpacing s;
        s.m_map = 0;
        for (int from = 0; from < 3; ++from)
            s.m_map |= std::uint8_t(other.at(at(from)) << (2 * from));
        return s;
    }
    bool blank(bool own) const {
        const int state = at(Undecided);
        return state == Undecided ? own : state == Blank;
    }

private:
    static CSpacing boundary(State source) {
        CSpacing s;
        s.m_map = std::uint8_t(source | (Blank << 2) |
                               ((source == Undecided ? Undecided : NoBlank) << 4));
        return s;
    }
    int at(int state) const { return (m_map >> (2 * state)) & 3; }

    std::uint8_t m_map = Undecided | (Blank << 2) | (NoBlank << 4); // none
};

// A token of C source as the preprocessor sees it. Numbers are C's preprocessing numbers
// (14u, 0x7FU, 1.5E3 alike); comments are tokens too, since the header scan reads them.
struct CToken {
    enum class Kind { Identifier, Number, Character, String, Punctuator, Comment, Other, End };

    Kind kind = Kind::End;
    // As written; a punctuator written as a digraph is given as the one it stands for ("<%"
    // as "{"); a comment without its "//" or "/*" and "*/". A block comment that spans
    // lines gives only its text on its first line.
    std::string_view text;
    size_t offset = 0; // in the source's text, where it is written
    size_t size = 0;   // of what is written
    int line = 0;      // the physical line where the token begins, from 1
    int lineShift = 0; // what #line adds to it for __LINE__
    int endLine = 0;   // and where it ends
    int file = 0;      // the file it was read from, as the preprocessor numbers them
    // The first token of its logical line, comments not counted: a "#" there opens a
    // directive.
    bool lineStart = false;
    bool spaceBefore = false;     // white space or a comment before it where it is written
    CSpacing spacing;             // the macro boundaries before it since the token before
    bool newlineBefore = false;   // a line end before it, since the token before
    bool painted = false;         // a macro's name C no longer expands, read inside its value
    bool lineComment = false;     // a comment begun with "//"
    bool firstColumn = false;     // begins in the first column of a logical line
    bool unterminated = false;    // a block comment that the file ends in
    bool pathText = false;        // a string holding __FILE__, the path the compiler takes
    std::string_view logicalLine; // of a "#": the whole logical line it opens

    bool is(char punctuator) const {
        return kind == Kind::Punctuator && text.size() == 1 && text[0] == punctuator;
    }
    bool is(std::string_view punctuator) const {
        return kind == Kind::Punctuator && text == punctuator;
    }
};

// Physical lines of a file, ended by LF, CR LF or a CR alone as the build's compiler ends
// them; a last line end adds none.
int lineCountOf(std::string_view bytes);

// C source after its physical lines are joined where a backslash ends them (blanks after it
// allowed) and every line end is made LF, with the physical line of every character kept.
class CSource {
public:
    explicit CSource(std::string_view bytes);

    const std::string& text() const { return m_text; }
    // The physical line of a position of text(), from 1. Fast when asked in rising order.
    int lineAt(size_t position) const;
    // Physical lines of the file; a last line end adds none.
    int lineCount() const { return m_lineCount; }
    // The file ends in a backslash and a line end: a line continued into nothing.
    bool endsContinued() const { return m_endsContinued; }

private:
    std::string m_text;
    std::vector<size_t> m_lineStarts; // in text(), of each physical line
    int m_lineCount = 0;
    bool m_endsContinued = false;
    mutable size_t m_cursor = 0;
};

// Reads the tokens of a source one at a time, white space skipped, up to End.
class CLexer {
public:
    explicit CLexer(const CSource& source, int file = 0)
        : m_source(source)
        , m_text(source.text())
        , m_file(file) {}

    CToken next();

private:
    CToken make(CToken::Kind kind, size_t start, size_t end);
    void skipWhiteSpace();
    size_t quoted(size_t from, char quote) const;
    size_t ppNumberEnd(size_t from) const;
    size_t punctuatorEnd(size_t from, std::string_view& canonical) const;
    std::string_view lineAround(size_t position) const;

    const CSource& m_source;
    std::string_view m_text;
    size_t m_at = 0;
    int m_file = 0;
    bool m_lineStart = true;
    bool m_space = false;
    bool m_newline = true;
};

// Where a trigraph begins in the text: "??=" for "#" and the like, in a comment only "??/"
// ending a line, which joins the next to it as a backslash does. A compiler reads it so or
// leaves it as written by its mode (ISO C or its own dialect).
std::optional<size_t> trigraphIn(std::string_view text, bool comment);

// The tokens of a short text (a macro's value), comments left out.
std::vector<CToken> tokensOf(const CSource& source);

} // namespace pxu::creader
