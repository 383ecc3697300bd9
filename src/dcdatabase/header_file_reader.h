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

// The comments between an enumeration's braces, each kept for the member it describes: a
// comment that follows a member on its line describes it (the last member before it, where
// a line holds several); a member without one takes the comment of a line that begins with
// a comment, read since the member before it was complete. A token belongs to the member
// being parsed when it is read: a macro may bring members and commas that the written
// tokens do not show.
class MemberComments {
public:
    explicit MemberComments(const creader::CToken& brace)
        : m_lastLine(brace.endLine)
        , m_lastFile(brace.file) {}

    void code(const creader::CToken& token);
    void comment(const creader::CToken& token);
    // The member being parsed is complete: the tokens read from now on are the next one's.
    void memberRead() { ++m_member; }
    std::optional<QString> of(size_t member) const;

private:
    // The comments of one line, joined, replacing those of an earlier line.
    struct LineComment {
        int line = 0;
        std::optional<QString> text;
        void add(int at, std::string_view comment);
    };
    struct Comments {
        LineComment own;     // following the member on its line
        LineComment leading; // of a line that begins with a comment
    };
    Comments& commentsOf(size_t member);

    std::vector<Comments> m_comments;
    size_t m_member = 0; // the member being parsed
    int m_depth = 0;
    int m_lastLine = 0; // of the last token, and the member it belongs to (-1: none)
    int m_lastFile = 0;
    int m_lastOwner = -1;
};

// The tokens the preprocessor keeps, comments told to the reader (the scan markers) and to
// the comments of the enumeration being read.
class ReaderTokens : public creader::CTokenSource {
public:
    ReaderTokens(HeaderReader& reader, creader::CPreprocessor& preprocessor)
        : m_reader(reader)
        , m_preprocessor(preprocessor) {}

    creader::CToken next() override;
    bool directiveNext() override;
    void collect(MemberComments* comments) { m_comments = comments; }
    // The preprocessor failed: what it read cannot be read on.
    bool failed() const { return m_failed; }
    // The file ended.
    bool ended() const { return m_ended; }

private:
    HeaderReader& m_reader;
    creader::CPreprocessor& m_preprocessor;
    MemberComments* m_comments = nullptr;
    bool m_failed = false;
    bool m_ended = false;
};

// An enumeration from its "{" to its "}": each member handed on with its value and comment
// once the closing brace is read. One that gives no rows is read for its members' values.
// Returns the narrowest type that holds its members.
creader::CCastType readEnumeration(HeaderReader& reader, const creader::CToken& keyword,
                                   const creader::CToken& brace, bool givesRows);

} // namespace pxu::dc
