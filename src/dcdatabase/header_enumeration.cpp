// The members of an enumeration, laid out as C allows, and the comments that describe them:
// a comment that follows a member on its line describes it (the last member before the
// comment, where a line holds several); a member without one takes the comment of a line
// that begins with a comment, read since the member before it was complete.
#include "header_file_reader.h"
#include "platform/creader/c_expression.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <type_traits>

namespace pxu::dc {

namespace {

using creader::CInt;
using creader::CToken;
using creader::CType;

// The comments of one line, joined, replacing those of an earlier line.
struct LineComment {
    int line = 0;
    std::optional<QString> text;

    void add(int at, std::string_view comment) {
        if (text && line == at)
            *text += u' ' + latin1(comment);
        else
            text = latin1(comment);
        line = at;
    }
};

struct MemberComments {
    LineComment own;     // following the member on its line
    LineComment leading; // of a line that begins with a comment
};

// The tokens between the braces as C reads them, directives handled and comments kept for
// the members they describe. A token belongs to the member being parsed when it is read: a
// macro may bring members and commas that the written tokens do not show.
class EnumerationBody : public creader::CTokenSource {
public:
    EnumerationBody(FileReader& reader, const CToken& brace)
        : m_reader(reader)
        , m_lastLine(brace.endLine) {}

    CToken next() override {
        if (m_closed)
            return {};
        return failing([&] { return read(); });
    }

    bool directiveNext() override {
        if (m_closed)
            return false;
        return failing([&] {
            const CToken token = code();
            m_reader.pushBack(token);
            return token.is('#') && token.lineStart;
        });
    }

    // The file ended before the closing brace.
    bool ended() const { return m_ended; }
    // A directive or comment among the members could not be read.
    bool failed() const { return m_failed; }
    // The member being parsed is complete: the tokens read from now on are the next one's.
    void memberRead() { ++m_member; }

    std::optional<QString> commentOf(size_t member) const {
        if (member >= m_comments.size())
            return std::nullopt;
        const MemberComments& c = m_comments[member];
        return c.own.text ? c.own.text : c.leading.text;
    }

private:
    // What the reading gives; a failure of it is kept for failed().
    template <typename Read> std::invoke_result_t<Read> failing(Read read) {
        try {
            return read();
        } catch (const HeaderError&) {
            m_failed = true;
            throw;
        }
    }

    // The next token that is no comment; the comments before it told.
    CToken code() {
        for (;;) {
            const CToken token = m_reader.raw();
            if (token.kind != CToken::Kind::Comment)
                return token;
            m_reader.comment(token);
            attribute(token);
        }
    }

    CToken read() {
        for (;;) {
            const CToken token = code();
            if (token.is('#') && token.lineStart) {
                m_lastLine = m_reader.directive(token);
                m_lastOwner = -1;
                continue;
            }
            if (token.kind == CToken::Kind::End) {
                m_ended = true;
                return token;
            }
            int owner = int(m_member);
            if (token.is('(')) {
                ++m_depth;
            } else if (token.is(')')) {
                m_depth = std::max(0, m_depth - 1);
            } else if (token.is('}') && m_depth == 0) {
                owner = -1;
                m_closed = true;
            }
            m_lastLine = token.endLine;
            m_lastOwner = owner;
            return token;
        }
    }

    MemberComments& commentsOf(size_t member) {
        if (m_comments.size() <= member)
            m_comments.resize(member + 1);
        return m_comments[member];
    }

    void attribute(const CToken& comment) {
        if (comment.line != m_lastLine)
            commentsOf(m_member).leading.add(comment.line, comment.text);
        else if (m_lastOwner >= 0)
            commentsOf(size_t(m_lastOwner)).own.add(comment.line, comment.text);
    }

    FileReader& m_reader;
    std::vector<MemberComments> m_comments;
    size_t m_member = 0; // the member being parsed
    int m_depth = 0;
    int m_lastLine = 0; // of the last token, and the member it belongs to (-1: none)
    int m_lastOwner = -1;
    bool m_closed = false;
    bool m_ended = false;
    bool m_failed = false;
};

bool isLargest(const CInt& value) {
    const std::uint64_t max = creader::isUnsigned(value.type)
                                  ? (creader::widthOf(value.type) == 32
                                         ? std::uint64_t(std::numeric_limits<std::uint32_t>::max())
                                         : std::numeric_limits<std::uint64_t>::max())
                                  : (creader::widthOf(value.type) == 32
                                         ? std::uint64_t(std::numeric_limits<std::int32_t>::max())
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max()));
    return value.bits == max;
}

// A member's value as C types it: int wherever int holds it.
CInt asMember(const CInt& value) {
    return idOf(value) ? creader::converted(value, CType::Int) : value;
}

struct Member {
    QString name;
    CInt value;
    int line = 0;
    std::string_view key; // the name as written
};

[[noreturn]] void failUnclosed(const CToken& keyword) {
    FileReader::fail(keyword.line, QStringLiteral("the enumeration that begins here is not "
                                                  "closed at the end of the file"));
}

// The members up to the closing brace, each a name for the values after it once read.
void readMembers(creader::CExpander& tokens, EnumerationBody& body, HeaderSymbols& symbols,
                 const CToken& keyword, std::vector<Member>& members) {
    try {
        for (;;) {
            const CToken& token = tokens.peek(false);
            if (token.kind == CToken::Kind::End)
                failUnclosed(keyword);
            if (token.is('}')) {
                if (members.empty())
                    FileReader::fail(token.line, QStringLiteral("the enumeration has no members"));
                tokens.take(false);
                break;
            }
            if (token.kind != CToken::Kind::Identifier || creader::isCKeyword(token.text))
                FileReader::fail(token.line,
                                 QStringLiteral("\"%1\" where the name of a member is expected")
                                     .arg(latin1(token.text)));
            if (const auto where = symbols.macroWhere(token.text))
                FileReader::fail(
                    token.line,
                    QStringLiteral("the member %1 has the name of the macro defined at %2, "
                                   "whose value C puts in its place")
                        .arg(latin1(token.text), where->text()));
            if (const auto where = symbols.constantWhere(token.text))
                FileReader::fail(token.line,
                                 QStringLiteral("the member %1 is a member already (%2)")
                                     .arg(latin1(token.text), where->text()));
            const std::string_view name = tokens.take(false).text;
            Member member{latin1(name), {}, 0, name};
            if (tokens.peek().is('=')) {
                tokens.take();
                try {
                    member.value = asMember(creader::evaluateConstantExpression(tokens, symbols));
                } catch (const creader::CError& error) {
                    if (body.ended())
                        failUnclosed(keyword);
                    FileReader::fail(tokens.line(),
                                     QStringLiteral("the value of %1 cannot be evaluated: %2")
                                         .arg(member.name, error.text));
                }
            } else if (!members.empty()) {
                const CInt& previous = members.back().value;
                if (isLargest(previous))
                    FileReader::fail(
                        tokens.line(),
                        QStringLiteral("the value of %1 overflows %2: it follows %3 = %4")
                            .arg(member.name, creader::nameOf(previous.type), members.back().name,
                                 previous.text()));
                member.value = asMember(CInt::of(previous.type, previous.bits + 1));
            }
            const CToken& end = tokens.peek();
            if (end.kind == CToken::Kind::End)
                failUnclosed(keyword);
            if (!end.is(',') && !end.is('}'))
                FileReader::fail(end.line,
                                 QStringLiteral("\",\" or \"}\" expected after the member %1, "
                                                "not \"%2\"")
                                     .arg(member.name, latin1(end.text)));
            member.line = end.line;
            if (end.is(','))
                tokens.take();
            symbols.addConstant(name, member.value, member.line);
            members.push_back(member);
            body.memberRead();
        }
    } catch (const creader::CError& error) {
        // A name C cannot expand where a member's "=", "," or "}" is expected.
        if (body.ended())
            failUnclosed(keyword);
        FileReader::fail(tokens.line(), error.text);
    }
}

} // namespace

creader::CCastType readEnumeration(FileReader& reader, const CToken& keyword, const CToken& brace,
                                   bool givesRows) {
    EnumerationBody body(reader, brace);
    HeaderSymbols& symbols = reader.symbols();
    creader::CExpander tokens(body, symbols);
    std::vector<Member> members;
    try {
        readMembers(tokens, body, symbols, keyword, members);
    } catch (const HeaderError&) {
        // An enumeration that gives no rows is read for its members' values alone: what
        // the scan cannot read in it leaves the members from there on unknown.
        if (givesRows || body.ended() || body.failed())
            throw;
        while (body.next().kind != CToken::Kind::End) {
        }
        if (body.ended())
            failUnclosed(keyword);
    }
    // Complete, the enumeration has its own type, as the build's compiler chooses it: of the
    // fewest bits that hold every member, 32 at least unless it is packed. The members
    // beyond int take it, which has 32 bits at least then.
    const bool negative = std::any_of(members.begin(), members.end(),
                                      [](const Member& m) { return m.value.isNegative(); });
    int precision = 1;
    for (const Member& m : members) {
        const std::uint64_t bits = m.value.isNegative() ? ~m.value.bits : m.value.bits;
        precision = std::max(precision, 64 - std::countl_zero(bits) + (negative ? 1 : 0));
    }
    int width = 8;
    while (width < 64 && width < precision)
        width *= 2;
    const CType type = width < 64 ? CType::UnsignedInt
                       : negative ? CType::Long
                                  : CType::UnsignedLong;
    for (const Member& m : members) {
        if (!idOf(m.value))
            symbols.retypeConstant(m.key, type);
    }
    for (size_t i = 0; givesRows && i < members.size(); ++i) {
        const Member& m = members[i];
        reader.sink().member(
            {m.name, reader.storedId(m.value, m.name, m.line), body.commentOf(i), m.line});
    }
    return {width, !negative, false};
}

} // namespace pxu::dc
