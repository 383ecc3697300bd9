// The members of an enumeration, laid out as C allows, and the comments that describe them.
#include "header_file_reader.h"
#include "platform/creader/c_expression.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace pxu::dc {

namespace {

using creader::CInt;
using creader::CToken;
using creader::CType;

// True when the value already equals the largest value of its own type, so that adding 1 would
// wrap. A width of 32 picks the 32-bit limit and any other width the 64-bit one, signed or
// unsigned as the type is. For example, an int member 2147483647 followed by a member without "="
// fails here rather than taking a wrapped value.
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
    // When idOf accepts the value (it fits the id column's 32 bits), it is converted to int.
    // Otherwise it keeps the type it was evaluated in, and readEnumeration later retypes it to the
    // enumeration's type.
    return idOf(value) ? creader::converted(value, CType::Int) : value;
}

// name is the Latin-1 text used in messages and rows. key is the token text passed to addConstant
// and retypeConstant. where is the place of the "," or "}" that ends the member.
struct Member {
    QString name;
    CInt value;
    creader::CWhere where;
    std::string_view key; // the name as written
};

// The comments' reading goes to the enumeration while it is read.
class Collecting {
public:
    // Hands the comments to the token source for this object's lifetime. The destructor detaches
    // them, including when a HeaderError leaves readEnumeration, so the source never keeps a
    // pointer to the local MemberComments. Copying is deleted so that only one destructor resets
    // the pointer.
    Collecting(ReaderTokens& tokens, MemberComments& comments)
        : m_tokens(tokens) {
        tokens.collect(&comments);
    }
    ~Collecting() { m_tokens.collect(nullptr); }
    Collecting(const Collecting&) = delete;
    Collecting& operator=(const Collecting&) = delete;

private:
    ReaderTokens& m_tokens;
};

class MemberReader {
public:
    MemberReader(HeaderReader& reader, MemberComments& comments, const CToken& keyword)
        : m_reader(reader)
        , m_tokens(reader.tokens())
        , m_symbols(reader.symbols())
        , m_comments(comments)
        , m_keyword(keyword) {}

    // The members up to the closing brace, each a name for the values after it once read.
    void read(std::vector<Member>& members) {
        // A CError raised outside a member's "= value" (which has its own handler) is reported at
        // the tokens' current line, or as an unclosed enumeration when the file has ended.
        try {
            readMembers(members);
        } catch (const creader::CError& error) {
            // A name C cannot expand where a member's "=", "," or "}" is expected.
            failAtLine(error.text);
        }
    }

    // Reported at the enum keyword, because the end of the file gives no useful place for the
    // missing brace.
    [[noreturn]] void failUnclosed() const {
        m_reader.fail(m_keyword.file, m_keyword.line,
                      QStringLiteral("the enumeration that begins here is not closed at the end "
                                     "of the file"));
    }

private:
    [[noreturn]] void failAt(const CToken& token, const QString& text) const {
        m_reader.fail(token.file, token.line, text);
    }

    // Once the source has ended, any failure is told as the unclosed enumeration instead of a
    // place at the end of the file.
    [[noreturn]] void failAtLine(const QString& text) const {
        if (m_reader.source().ended())
            failUnclosed();
        m_reader.fail(m_tokens.file(), m_tokens.line(), text);
    }

    void readMembers(std::vector<Member>& members) {
        for (;;) {
            // A macro may bring the member, as C expands it; one that brings no name is
            // told as what it is.
            const CToken written = m_tokens.peek(false);
            // Only the expanded token is parsed. The written one is kept only to name the macro in
            // the message when the expansion is not a usable member name.
            const CToken& token = m_tokens.peek();
            if (token.kind == CToken::Kind::End)
                failUnclosed();
            // A trailing comma is accepted, because the comma was taken in the previous pass and
            // this pass then sees "}". An empty "{}" fails.
            if (token.is('}')) {
                if (members.empty())
                    failAt(token, QStringLiteral("the enumeration has no members"));
                m_tokens.take();
                return;
            }
            if (token.kind != CToken::Kind::Identifier || creader::isCKeyword(token.text)) {
                if (written.kind == CToken::Kind::Identifier && written.text != token.text) {
                    if (const auto where = m_symbols.macroWhere(written.text))
                        failAt(written,
                               QStringLiteral("the member %1 has the name of the macro defined "
                                              "at %2, whose value C puts in its place")
                                   .arg(latin1(written.text), where->text()));
                }
                failAt(token, QStringLiteral("\"%1\" where the name of a member is expected")
                                  .arg(latin1(token.text)));
            }
            // Any constant already known, from this enumeration or an earlier one, makes the name
            // a duplicate; the message gives the place of the first definition.
            if (const auto where = m_symbols.constantWhere(token.text))
                failAt(token, QStringLiteral("the member %1 is a member already (%2)")
                                  .arg(latin1(token.text), where->text()));
            const std::string_view name = m_tokens.take().text;
            Member member{latin1(name), {}, {}, name};
            // The value expression is read from the expanded tokens with the symbols known so far,
            // then made int if it fits.
            if (m_tokens.peek().is('=')) {
                m_tokens.take();
                try {
                    member.value =
                        asMember(creader::evaluateConstantExpression(m_tokens, m_symbols));
                } catch (const creader::CError& error) {
                    failAtLine(QStringLiteral("the value of %1 cannot be evaluated: %2")
                                   .arg(member.name, error.text));
                }
            } else if (!members.empty()) {
                const CInt& previous = members.back().value;
                if (isLargest(previous))
                    failAtLine(QStringLiteral("the value of %1 overflows %2: it follows %3 = %4")
                                   .arg(member.name, creader::nameOf(previous.type),
                                        members.back().name, previous.text()));
                member.value = asMember(CInt::of(previous.type, previous.bits + 1));
            }
            // The "}" is only peeked here; the next pass takes it and ends the loop.
            const CToken& end = m_tokens.peek();
            if (end.kind == CToken::Kind::End)
                failUnclosed();
            if (!end.is(',') && !end.is('}'))
                failAt(end, QStringLiteral("\",\" or \"}\" expected after the member %1, not "
                                           "\"%2\"")
                                .arg(member.name, latin1(end.text)));
            member.where = m_reader.where(end.file, end.line);
            if (end.is(','))
                m_tokens.take();
            // The constant is registered before the next member is read, so a later "B = A + 1"
            // can use it. memberRead comes last: the "," was read while this member was still
            // being parsed, so a comment after it on the same line goes to this member.
            m_symbols.addConstant(name, member.value, member.where);
            members.push_back(member);
            m_comments.memberRead();
        }
    }

    HeaderReader& m_reader;
    creader::CExpander& m_tokens;
    HeaderSymbols& m_symbols;
    MemberComments& m_comments;
    CToken m_keyword;
};

} // namespace

void MemberComments::LineComment::add(int at, std::string_view comment) {
    if (text && line == at)
        *text += u' ' + latin1(comment);
    else
        text = latin1(comment);
    line = at;
}

// Grows the vector on demand, so a member that has no comments may have no entry; of() answers
// nullopt for such an index.
MemberComments::Comments& MemberComments::commentsOf(size_t member) {
    if (m_comments.size() <= member)
        m_comments.resize(member + 1);
    return m_comments[member];
}

// The owner is the member being parsed when the token is read. A "}" outside parentheses closes
// the enumeration and has no owner, so a comment after it on its line goes to no member. The depth
// is clamped at 0, so an unmatched ")" cannot make it negative.
void MemberComments::code(const CToken& token) {
    int owner = int(m_member);
    if (token.is('(')) {
        ++m_depth;
    } else if (token.is(')')) {
        m_depth = std::max(0, m_depth - 1);
    } else if (token.is('}') && m_depth == 0) {
        owner = -1;
    }
    m_lastLine = token.endLine;
    m_lastFile = token.file;
    m_lastOwner = owner;
}

// A comment on a new line, or in another file, is a leading comment for the member being parsed.
// One on the line of the last code token is the own comment of that token's owner. For example, in
// "A = 1, // one" the comma belongs to A, so "one" goes to A. A comment after the opening "{" on
// its line is dropped, because the owner starts at -1.
void MemberComments::comment(const CToken& token) {
    if (token.line != m_lastLine || token.file != m_lastFile)
        commentsOf(m_member).leading.add(token.line, token.text);
    else if (m_lastOwner >= 0)
        commentsOf(size_t(m_lastOwner)).own.add(token.line, token.text);
}

std::optional<QString> MemberComments::of(size_t member) const {
    if (member >= m_comments.size())
        return std::nullopt;
    const Comments& c = m_comments[member];
    // A comment on the member's own line wins over a leading one.
    return c.own.text ? c.own.text : c.leading.text;
}

creader::CCastType readEnumeration(HeaderReader& reader, const CToken& keyword, const CToken& brace,
                                   bool givesRows) {
    MemberComments comments(brace);
    HeaderSymbols& symbols = reader.symbols();
    std::vector<Member> members;
    {
        // The braces end the comment collection before the type is computed and rows are handed
        // on.
        const Collecting collecting(reader.source(), comments);
        MemberReader members_(reader, comments, keyword);
        // For an enumeration that gives no rows, a failure skips the written, unexpanded tokens up
        // to the matching "}", counting nested braces. Members read before the failure keep their
        // values. A failure of the preprocessor, the end of the file, or any failure in an
        // enumeration that gives rows is rethrown.
        try {
            members_.read(members);
        } catch (const HeaderError&) {
            // An enumeration that gives no rows is read for its members' values alone: what
            // the scan cannot read in it leaves the members from there on unknown.
            if (givesRows || reader.source().failed() || reader.source().ended())
                throw;
            creader::CExpander& tokens = reader.tokens();
            for (int depth = 0;;) {
                const CToken token = tokens.take(false);
                if (token.kind == CToken::Kind::End)
                    members_.failUnclosed();
                if (token.is('}') && depth == 0)
                    break;
                depth += token.is('{') ? 1 : token.is('}') ? -1 : 0;
            }
        }
    }
    // Complete, the enumeration has its own type, as the build's compiler chooses it: of the
    // fewest bits that hold every member, 32 at least unless it is packed. The members
    // beyond int take it, which has 32 bits at least then.
    const bool negative = std::any_of(members.begin(), members.end(),
                                      [](const Member& m) { return m.value.isNegative(); });
    // A negative value counts the bits of its complement, and any negative member adds a sign bit.
    // For example, members 0 and 200 need 8 bits, so the width is 8. With -1 added, 200 needs 8 +
    // 1 = 9 bits, so the width is 16. The value 0 needs 0 bits, which is why the precision starts
    // at 1.
    int precision = 1;
    for (const Member& m : members) {
        const std::uint64_t bits = m.value.isNegative() ? ~m.value.bits : m.value.bits;
        precision = std::max(precision, 64 - std::countl_zero(bits) + (negative ? 1 : 0));
    }
    // Doubles from 8 to the first of 8, 16, 32 or 64 that holds the precision.
    int width = 8;
    while (width < 64 && width < precision)
        width *= 2;
    const CType type = width < 64 ? CType::UnsignedInt
                       : negative ? CType::Long
                                  : CType::UnsignedLong;
    // Only members that do not fit as int are retyped; the rest stay int, as asMember made them.
    for (const Member& m : members) {
        if (!idOf(m.value))
            symbols.retypeConstant(m.key, type);
    }
    // Comments are indexed by each member's position, which matches the count kept by memberRead.
    for (size_t i = 0; givesRows && i < members.size(); ++i) {
        const Member& m = members[i];
        reader.sink().member({m.name, reader.storedId(m.value, m.name, m.where), comments.of(i),
                              m.where.file, m.where.line});
    }
    // Gives the width found and whether no member is negative.
    return {width, !negative, false};
}

} // namespace pxu::dc
