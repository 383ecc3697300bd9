#include "c_expression.h"

#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace pxu::creader {

namespace {

// Brackets, signs and casts inside each other; the parser's own stack holds that many.
constexpr int kMaxDepth = 256;
// Macro values evaluated for each other; a longer chain is expanded instead.
constexpr int kMaxValueDepth = 64;

QString textOf(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

[[noreturn]] void fail(const QString& text) {
    throw CError{text};
}

// The typedef names of the integer types the headers use, each with its width and sign.
struct TypedefName {
    std::string_view name;
    int width;
    bool isUnsigned;
};
constexpr TypedefName kTypedefNames[] = {
    {"int8_t", 8, false},   {"uint8_t", 8, true},   {"int16_t", 16, false}, {"uint16_t", 16, true},
    {"int32_t", 32, false}, {"uint32_t", 32, true}, {"int64_t", 64, false}, {"uint64_t", 64, true},
    {"s8", 8, false},       {"u8", 8, true},        {"s16", 16, false},     {"u16", 16, true},
    {"s32", 32, false},     {"u32", 32, true},
};

// A typedef name's type: one the headers declare, else one of the usual fixed-width names.
std::optional<CCastType> typedefType(std::string_view name, const CNames& names) {
    if (const std::optional<CCastType> declared = names.typeNamed(name))
        return declared;
    for (const TypedefName& t : kTypedefNames) {
        if (t.name == name)
            return CCastType{t.width, t.isUnsigned, false};
    }
    return std::nullopt;
}

bool isSpecifier(std::string_view word) {
    return word == "char" || word == "short" || word == "int" || word == "long" ||
           word == "signed" || word == "unsigned" || word == "_Bool" || word == "const" ||
           word == "volatile";
}

} // namespace

bool isTypeWord(std::string_view word, const CNames& names) {
    return isSpecifier(word) || (typedefType(word, names) && !names.constant(word));
}

std::optional<CCastType> castType(const std::vector<std::string_view>& words, const CNames& names) {
    int chars = 0, shorts = 0, ints = 0, longs = 0, signs = 0, unsigneds = 0, bools = 0;
    std::optional<CCastType> named;
    int others = 0;
    for (std::string_view w : words) {
        if (w == "const" || w == "volatile")
            continue;
        if (!isSpecifier(w)) {
            named = typedefType(w, names);
            ++others;
            continue;
        }
        chars += w == "char";
        shorts += w == "short";
        ints += w == "int";
        longs += w == "long";
        signs += w == "signed";
        unsigneds += w == "unsigned";
        bools += w == "_Bool";
    }
    const int specifiers = chars + shorts + ints + longs + signs + unsigneds + bools;
    if (others > 0)
        return others == 1 && specifiers == 0 ? named : std::nullopt;
    if (specifiers == 0 || signs + unsigneds > 1 || ints > 1 || longs > 2 || shorts > 1 ||
        chars > 1 || bools > 1)
        return std::nullopt;
    const bool isUnsignedType = unsigneds == 1;
    if (bools == 1)
        return specifiers == 1 ? std::optional(CCastType{1, true, false}) : std::nullopt;
    if (chars == 1)
        return shorts + ints + longs == 0 ? std::optional(CCastType{8, isUnsignedType, false})
                                          : std::nullopt;
    if (shorts == 1)
        return longs == 0 ? std::optional(CCastType{16, isUnsignedType, false}) : std::nullopt;
    if (longs > 0)
        return CCastType{64, isUnsignedType, longs == 2};
    return CCastType{32, isUnsignedType, false};
}

namespace {

// The binding of a binary operator, 0 for a token that is none.
int precedenceOf(const CToken& token) {
    if (token.kind != CToken::Kind::Punctuator)
        return 0;
    const std::string_view op = token.text;
    if (op == "||")
        return 1;
    if (op == "&&")
        return 2;
    if (op == "|")
        return 3;
    if (op == "^")
        return 4;
    if (op == "&")
        return 5;
    if (op == "==" || op == "!=")
        return 6;
    if (op == "<" || op == ">" || op == "<=" || op == ">=")
        return 7;
    if (op == "<<" || op == ">>")
        return 8;
    if (op == "+" || op == "-")
        return 9;
    if (op == "*" || op == "/" || op == "%")
        return 10;
    return 0;
}

QString described(const CToken& token) {
    return token.kind == CToken::Kind::End ? QStringLiteral("the end")
                                           : u'"' + textOf(token.text) + u'"';
}

// How tightly an operand binds: a binary operator by its precedence (1 to 10), an operand
// of ?: below them all.
constexpr int kUnaryBinding = 11;
constexpr int kPrimaryBinding = 12;

struct Operand {
    CInt value;
    int binding = kPrimaryBinding;
};

// Paints a macro for the time of its expansion: C expands no macro inside its own value.
class Painting {
public:
    Painting(const CMacro& macro, CNames& names)
        : m_macro(macro)
        , m_names(names) {
        macro.expanding = true;
        names.expansion().expanding.push_back(&macro);
    }
    ~Painting() {
        m_macro.expanding = false;
        m_names.expansion().expanding.pop_back();
    }
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

private:
    const CMacro& m_macro;
    CNames& m_names;
};

// Gathers the macros a value's expansion expands, apart from those of the expansion around it.
class Reaching {
public:
    explicit Reaching(CNames& names)
        : m_state(names.expansion())
        , m_outer(std::exchange(m_state.reach, {})) {}
    ~Reaching() { m_state.reach = m_outer; }
    Reaching(const Reaching&) = delete;
    Reaching& operator=(const Reaching&) = delete;

private:
    CNames::Expansion& m_state;
    CMacroReach m_outer;
};

class Parser {
public:
    Parser(CExpander& tokens, CNames& names)
        : m_tokens(tokens)
        , m_names(names) {}
    // A preprocessor condition: every integer as intmax_t or uintmax_t, names not defined
    // 0, no casts, members or types.
    Parser(CExpander& tokens, CNames& names, std::vector<std::string>& notDefined)
        : m_tokens(tokens)
        , m_names(names)
        , m_wide(true)
        , m_notDefined(&notDefined) {}

    Operand conditional(bool live) {
        const Nesting nesting(*this);
        const Operand condition = binaryFrom(1, live);
        if (!m_tokens.peek().is('?'))
            return condition;
        m_tokens.take();
        const bool yes = !condition.value.isZero();
        const CInt ifTrue = conditional(live && yes).value;
        expect(':');
        const CInt ifFalse = conditional(live && !yes).value;
        const CType type = commonType(ifTrue.type, ifFalse.type);
        return {converted(yes ? ifTrue : ifFalse, type), 0};
    }

private:
    // The value in the width the expression computes in: a result of int (of !, a
    // comparison) is intmax_t in a preprocessor condition.
    CInt widened(const CInt& value) const {
        if (!m_wide || widthOf(value.type) == 64)
            return value;
        return converted(value, isUnsigned(value.type) ? CType::UnsignedLongLong : CType::LongLong);
    }

    Operand binaryFrom(int lowest, bool live) {
        Operand left = castOrUnary(live, lowest);
        for (;;) {
            const int precedence = precedenceOf(m_tokens.peek());
            if (precedence < lowest || precedence == 0)
                return left;
            const CToken op = m_tokens.take();
            const bool andOp = op.text == "&&";
            const bool orOp = op.text == "||";
            const bool decided = (andOp && left.value.isZero()) || (orOp && !left.value.isZero());
            const bool rightLive = live && !decided;
            const CInt right = binaryFrom(precedence + 1, rightLive).value;
            if (!live)
                left.value = CInt{binaryType(op.text, left.value.type, right.type), 0};
            else if (decided)
                left.value = CInt::ofInt(orOp ? 1 : 0);
            else
                left.value = binary(op.text, left.value, right);
            left.value = widened(left.value);
            left.binding = precedence;
        }
    }

    // need: how tightly the operand must bind for what stands before it.
    Operand castOrUnary(bool live, int need) {
        const Nesting nesting(*this);
        if (const std::optional<Operand> macro = macroValue(need))
            return *macro;
        if (!m_tokens.peek().is('('))
            return unary(live);
        m_tokens.take();
        // A macro's value is an expression, which begins with no type: its name is not
        // expanded to tell, so that the value may stand for it.
        if (!m_wide && !valueNext().value &&
            (isTypeWord(m_tokens.peek()) || isEnumKeyword(m_tokens.peek())))
            return {cast(live), kUnaryBinding};
        const CInt inner = conditional(live).value;
        if (m_tokens.peek().is(','))
            fail(QStringLiteral("C allows no comma operator in a constant expression"));
        expect(')');
        return {inner};
    }

    // A macro's value in place of its expansion, where the expansion would be parsed as one
    // operand: it binds at least as tightly as the operators on both sides of it.
    std::optional<Operand> macroValue(int need) {
        const ValueNext next = valueNext();
        if (!next.value || next.value->binding < need)
            return std::nullopt;
        const CMacroValue& value = *next.value;
        // C expands it before it reads the directive, which may change the names in it.
        if (m_tokens.directiveNext()) {
            m_tokens.expandHeld(*next.macro);
            return std::nullopt;
        }
        const CToken& after = m_tokens.peekSecond();
        const int right = after.is('?') ? 1 : precedenceOf(after);
        // A name after it may be a macro that brings an operator binding more tightly; a
        // "(" calls the macro its expansion may end in.
        if (right > value.binding || after.kind == CToken::Kind::Identifier || after.is('(')) {
            // Reading on may have passed an #undef of it: C expanded it where it stands.
            m_tokens.expandHeld(*next.macro);
            return std::nullopt;
        }
        m_tokens.take(false);
        m_names.expansion().reach.add(value.reach);
        return Operand{value.value, value.binding};
    }

    struct ValueNext {
        const CMacro* macro = nullptr;
        const CMacroValue* value = nullptr; // nullptr: none holds here
    };

    // The macro whose name comes next, as written, and its value where it holds here.
    ValueNext valueNext() {
        // A condition computes in other widths than the macro's value was.
        if (m_wide || !m_tokens.outsideMacros())
            return {};
        const CToken& token = m_tokens.peek(false);
        if (token.kind != CToken::Kind::Identifier || token.painted)
            return {};
        const CMacro* macro = m_names.macro(token.text);
        if (!macro || macro->expanding || macro->hasParameters)
            return {};
        const CMacroValue& value = valueOf(*macro);
        return {macro, value.valid ? &value : nullptr};
    }

    // The macro's value, evaluated once while it holds: while no macro has been removed and
    // no member's name made a macro since, and while its expansion expanded none of the
    // macros being expanded here, which C leaves unexpanded inside their own values.
    const CMacroValue& valueOf(const CMacro& macro) {
        const CMacroValue& value = macro.value;
        const auto& expanding = m_names.expansion().expanding;
        const bool holds = value.current(m_names.changes()) &&
                           std::none_of(expanding.begin(), expanding.end(), [&](const CMacro* m) {
                               return value.reach.mayHold(m->made);
                           });
        if (holds)
            return value;
        static const CMacroValue none;
        CNames::Expansion& state = m_names.expansion();
        // Evaluated alone, it could differ from its expansion here; a long chain of values
        // evaluated for each other would take the stack.
        if (!expanding.empty() || state.valueDepth >= kMaxValueDepth)
            return none;

        const bool quiet = state.quiet;
        state.quiet = true; // the expansion that follows tells what is unknown
        ++state.valueDepth;
        try {
            evaluateMacro(macro, m_names);
        } catch (const CError&) {
            macro.value = {true, false, {}, 0, {}, m_names.changes()};
        }
        --state.valueDepth;
        state.quiet = quiet;
        return macro.value;
    }

    bool isTypeWord(const CToken& token) const {
        if (token.kind != CToken::Kind::Identifier)
            return false;
        return creader::isTypeWord(token.text, m_names);
    }

    static bool isEnumKeyword(const CToken& token) {
        return token.kind == CToken::Kind::Identifier && token.text == "enum";
    }

    struct TypeName {
        CCastType type;
        QString written;
    };

    // The integer type a cast or sizeof names, up to its ")".
    TypeName typeName() {
        std::vector<std::string_view> words;
        while (isTypeWord(m_tokens.peek()))
            words.push_back(m_tokens.take().text);
        QStringList written;
        for (std::string_view w : words)
            written << textOf(w);
        std::optional<CCastType> type;
        if (isEnumKeyword(m_tokens.peek())) {
            m_tokens.take();
            const CToken tag = m_tokens.take();
            written << QStringLiteral("enum") << textOf(tag.text);
            if (tag.kind != CToken::Kind::Identifier)
                fail(QStringLiteral("\"enum\" without the tag of an enumeration"));
            // Qualifiers alone may stand beside it.
            const bool qualified = std::all_of(words.begin(), words.end(), [](std::string_view w) {
                return w == "const" || w == "volatile";
            });
            if (qualified)
                type = m_names.tagNamed(tag.text);
            if (qualified && !type)
                fail(QStringLiteral("enum %1 is no enumeration defined before it")
                         .arg(textOf(tag.text)));
            while (m_tokens.peek().kind == CToken::Kind::Identifier &&
                   (m_tokens.peek().text == "const" || m_tokens.peek().text == "volatile"))
                written << textOf(m_tokens.take().text);
        } else {
            type = castType(words, m_names);
        }
        if (!type)
            fail(QStringLiteral("(%1) names no integer type").arg(written.join(u' ')));
        expect(')');
        return {*type, written.join(u' ')};
    }

    // sizeof gives a size_t: unsigned long on the build's compiler.
    static CInt sizeOf(const CCastType& type) {
        return CInt::of(CType::UnsignedLong, std::uint64_t(std::max(1, type.width / 8)));
    }

    CInt cast(bool live) {
        const TypeName name = typeName();
        // Nor does it begin with a floating constant.
        const CToken& operand = valueNext().value ? m_tokens.peek(false) : m_tokens.peek();
        if (operand.kind == CToken::Kind::Number) {
            if (const std::optional<double> floating = floatingConstant(operand.text)) {
                m_tokens.take();
                return castFloating(*floating, name.type, name.written);
            }
        }
        const CInt value = castOrUnary(live, kUnaryBinding).value;
        return castTo(value, name.type);
    }

    static CInt castFloating(double value, const CCastType& type, const QString& written) {
        const double whole = std::trunc(value);
        if (type.width == 1)
            return CInt::ofInt(value != 0 ? 1 : 0);
        const double low = type.isUnsigned ? 0 : -std::ldexp(1.0, type.width - 1);
        const double high = std::ldexp(1.0, type.isUnsigned ? type.width : type.width - 1);
        if (!(whole >= low && whole < high))
            fail(QStringLiteral("%1 does not fit (%2)")
                     .arg(QString::number(value, 'g', 17), written));
        const std::uint64_t bits = whole >= std::ldexp(1.0, 63)
                                       ? std::uint64_t(whole)
                                       : std::uint64_t(std::int64_t(whole));
        return castTo(CInt{type.isUnsigned ? CType::UnsignedLongLong : CType::LongLong, bits},
                      type);
    }

    Operand unary(bool live) {
        const CToken& token = m_tokens.peek();
        if (token.kind == CToken::Kind::Punctuator) {
            const std::string_view op = token.text;
            if (op == "+" || op == "-" || op == "~" || op == "!") {
                m_tokens.take();
                const CInt operand = castOrUnary(live, kUnaryBinding).value;
                if (op == "!")
                    return {widened(live ? notted(operand) : CInt{}), kUnaryBinding};
                if (!live)
                    return {CInt{operand.type, 0}, kUnaryBinding};
                return {op == "-"   ? negated(operand)
                        : op == "~" ? complemented(operand)
                                    : operand,
                        kUnaryBinding};
            }
            if (op == "++" || op == "--")
                fail(QStringLiteral("C allows no \"%1\" in a constant expression").arg(textOf(op)));
        }
        return {primary()};
    }

    CInt primary() {
        const CToken token = m_tokens.take();
        switch (token.kind) {
        case CToken::Kind::Number:
            return m_wide ? conditionConstant(token.text) : integerConstant(token.text);
        case CToken::Kind::Character:
            return widened(characterConstant(token.text));
        case CToken::Kind::String:
            fail(QStringLiteral("the string %1 is no integer").arg(textOf(token.text)));
        case CToken::Kind::Identifier:
            if (m_wide)
                return conditionName(token);
            if (token.text == "sizeof") {
                if (std::optional<CInt> size = sizeOfOperand())
                    return *size;
                fail(QStringLiteral("the scan evaluates sizeof of an integer type or a string "
                                    "only"));
            }
            if (token.text == "_Alignof")
                fail(QStringLiteral("the scan does not evaluate _Alignof"));
            if (isCKeyword(token.text))
                fail(QStringLiteral("%1 where an operand is expected").arg(described(token)));
            if (const CInt* value = m_names.constant(token.text))
                return *value;
            if (!m_names.expansion().quiet)
                m_names.unknown(token.text);
            if (const CMacro* macro = m_names.macro(token.text); macro && macro->hasParameters)
                fail(QStringLiteral("%1 is a macro with parameters, which C calls only where "
                                    "\"(\" follows its name, before any directive")
                         .arg(textOf(token.text)));
            fail(QStringLiteral("%1 is not defined before it").arg(textOf(token.text)));
        default:
            fail(QStringLiteral("%1 where an operand is expected").arg(described(token)));
        }
    }

    // An integer constant in a condition: intmax_t, unless its suffix makes it unsigned or
    // only uintmax_t holds it, as the build's compiler reads it.
    static CInt conditionConstant(std::string_view text) {
        const CInt value = integerConstant(text);
        if (text.find_first_of("uU") != std::string_view::npos || !value.value())
            return converted(value, CType::UnsignedLongLong);
        return converted(value, CType::LongLong);
    }

    // A name in a condition: defined NAME, defined(NAME), or a name no macro stands for.
    CInt conditionName(const CToken& token) {
        if (token.text != "defined") {
            m_notDefined->emplace_back(token.text);
            return CInt::of(CType::LongLong, 0);
        }
        const bool bracketed = m_tokens.peek(false).is('(');
        if (bracketed)
            m_tokens.take(false);
        const CToken name = m_tokens.take(false);
        if (name.kind != CToken::Kind::Identifier)
            fail(QStringLiteral("\"defined\" names no macro"));
        if (bracketed)
            expectUnexpanded(')');
        const bool defined = m_names.macro(name.text) != nullptr;
        if (!defined)
            m_notDefined->emplace_back(name.text);
        return CInt::of(CType::LongLong, defined ? 1 : 0);
    }

    // sizeof (type) or sizeof of string literals; nothing for anything else.
    std::optional<CInt> sizeOfOperand() {
        int brackets = 0;
        while (m_tokens.peek().is('(')) {
            m_tokens.take();
            ++brackets;
            if (brackets == 1 && (isTypeWord(m_tokens.peek()) || isEnumKeyword(m_tokens.peek())))
                return sizeOf(typeName().type);
        }
        if (m_tokens.peek().kind != CToken::Kind::String)
            return std::nullopt;
        std::uint64_t size = 1;
        std::uint64_t unit = 1;
        while (m_tokens.peek().kind == CToken::Kind::String) {
            const CToken literal = m_tokens.take();
            if (literal.pathText)
                fail(QStringLiteral("the text of __FILE__ is the path by which the C compiler "
                                    "finds the file, which the scan cannot know"));
            if (const std::optional<size_t> at = trigraphIn(literal.text, false))
                fail(trigraphRefusal(literal.text.substr(*at, 3)));
            unit = std::max(unit, stringUnit(literal.text));
            size += charactersIn(literal.text);
        }
        for (; brackets > 0; --brackets)
            expect(')');
        return CInt::of(CType::UnsignedLong, size * unit);
    }

    static std::uint64_t stringUnit(std::string_view literal) {
        return literal.starts_with("u8")                              ? 1
               : literal.starts_with('u')                             ? 2
               : literal.starts_with('U') || literal.starts_with('L') ? 4
                                                                      : 1;
    }

    // The characters a string literal holds, an escape sequence one.
    static std::uint64_t charactersIn(std::string_view literal) {
        const std::string_view body =
            literal.substr(literal.find('"') + 1, literal.size() - literal.find('"') - 2);
        std::uint64_t count = 0;
        for (size_t i = 0; i < body.size(); ++count) {
            if (body[i] != '\\') {
                ++i;
                continue;
            }
            const char c = i + 1 < body.size() ? body[i + 1] : '\0';
            i += 2;
            if (c == 'x') {
                while (i < body.size() && std::isxdigit(static_cast<unsigned char>(body[i])))
                    ++i;
            } else if (c >= '0' && c <= '7') {
                for (int n = 1; n < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++n)
                    ++i;
            }
        }
        return count;
    }

    void expectUnexpanded(char punctuator) {
        if (!m_tokens.peek(false).is(punctuator))
            fail(QStringLiteral("\"%1\" expected, not %2")
                     .arg(QString(QLatin1Char(punctuator)), described(m_tokens.peek(false))));
        m_tokens.take(false);
    }

    void expect(char punctuator) {
        if (!m_tokens.peek().is(punctuator))
            fail(QStringLiteral("\"%1\" expected, not %2")
                     .arg(QString(QLatin1Char(punctuator)), described(m_tokens.peek())));
        m_tokens.take();
    }

    class Nesting {
    public:
        explicit Nesting(Parser& parser)
            : m_parser(parser) {
            if (++m_parser.m_depth > kMaxDepth)
                fail(QStringLiteral("the expression is nested more deeply than %1 levels")
                         .arg(kMaxDepth));
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    CExpander& m_tokens;
    CNames& m_names;
    bool m_wide = false;
    std::vector<std::string>* m_notDefined = nullptr;
    int m_depth = 0;
};

} // namespace

CInt evaluateConstantExpression(CExpander& tokens, CNames& names) {
    return Parser(tokens, names).conditional(true).value;
}

namespace {

// The value of the macro's expansion here.
CInt evaluateHere(const CMacro& macro, CNames& names) {
    CNames::Expansion& state = names.expansion();
    state.beginUse();
    // Inside another expansion C leaves that one's macros unexpanded: kept, the value would
    // hold there alone.
    const bool alone = state.expanding.empty();
    const Reaching reaching(names);
    const Painting painting(macro, names);
    state.reach.add(macro.made);
    CTokenList list(macro.tokens);
    CExpander expander(list, names);
    const Operand result = Parser(expander, names).conditional(true);
    if (expander.peek().kind != CToken::Kind::End)
        fail(QStringLiteral("\"%1\" after the value").arg(textOf(expander.peek().text)));
    // A value that tells where it stands is made anew wherever it is used; alone, it would
    // give a line of the macro's own text.
    if (alone && state.reach.placed) {
        macro.value = {true, false, {}, 0, {}, names.changes()};
        macro.value.positional = true;
    } else if (alone) {
        macro.value = {true, true, result.value, result.binding, state.reach, names.changes()};
    }
    return result.value;
}

// Takes values first for the macros that the macro's value names and that hold none, each
// after those its own value names, so that each reads their values instead of expanding them:
// a chain of any length is read one value at a time, never inside another. A macro that only
// an expansion would give a value is left to its use, which expands it as it would have; none
// is told of an unknown name.
void evaluateNamed(const CMacro& macro, CNames& names) {
    struct Step {
        const CMacro* macro;
        size_t next = 0; // its token to look at next
    };
    std::vector<Step> path{{&macro}};
    std::unordered_set<const CMacro*> seen{&macro};
    class ValuesOnly {
    public:
        explicit ValuesOnly(CNames::Expansion& state)
            : m_state(state)
            , m_quiet(std::exchange(state.quiet, true))
            , m_valuesOnly(std::exchange(state.valuesOnly, true)) {}
        ~ValuesOnly() {
            m_state.quiet = m_quiet;
            m_state.valuesOnly = m_valuesOnly;
        }
        ValuesOnly(const ValuesOnly&) = delete;
        ValuesOnly& operator=(const ValuesOnly&) = delete;

    private:
        CNames::Expansion& m_state;
        bool m_quiet;
        bool m_valuesOnly;
    } valuesOnly(names.expansion());
    for (;;) {
        Step& step = path.back();
        const CMacro* named = nullptr;
        while (!named && step.next < step.macro->tokens.size()) {
            const CToken& token = step.macro->tokens[step.next++];
            const CMacro* m =
                token.kind == CToken::Kind::Identifier ? names.macro(token.text) : nullptr;
            if (m && !m->hasParameters && m->builtin == CMacro::Builtin::None &&
                !m->value.current(names.changes()) && seen.insert(m).second)
                named = m;
        }
        if (named) {
            path.push_back({named});
            continue;
        }
        const CMacro& done = *step.macro;
        path.pop_back();
        if (path.empty())
            return;
        try {
            evaluateHere(done, names);
        } catch (const CError&) {
            done.value = {true, false, {}, 0, {}, names.changes()};
        } catch (const CExpandsMacro&) {
        }
    }
}

} // namespace

CInt evaluateMacro(const CMacro& macro, CNames& names) {
    // Where nothing is expanded, the macros it names may take values of their own first.
    if (names.expansion().expanding.empty())
        evaluateNamed(macro, names);
    return evaluateHere(macro, names);
}

CInt evaluateCondition(const std::vector<CToken>& tokens, CNames& names,
                       std::vector<std::string>& notDefined) {
    CTokenList list(tokens);
    CExpander expander(list, names);
    const CInt value = Parser(expander, names, notDefined).conditional(true).value;
    if (expander.peek().kind != CToken::Kind::End)
        fail(QStringLiteral("\"%1\" after the condition").arg(textOf(expander.peek().text)));
    return value;
}

QString trigraphRefusal(std::string_view trigraph) {
    static constexpr std::string_view from = "=()/'<>!-";
    static constexpr std::string_view to = "#[]\\^{}|~";
    return QStringLiteral("\"%1\" is a trigraph, which a C compiler reads as \"%2\" or leaves "
                          "as written by its mode: the scan cannot know which the control "
                          "software is built with")
        .arg(textOf(trigraph), QString(QLatin1Char(to[from.find(trigraph[2])])));
}

bool isCKeyword(std::string_view name) {
    if (name.empty() || (name[0] != '_' && (name[0] < 'a' || name[0] > 'z')))
        return false;
    static const std::unordered_set<std::string_view> keywords{
        "auto",           "break",        "case",     "char",     "const",      "continue",
        "default",        "do",           "double",   "else",     "enum",       "extern",
        "float",          "for",          "goto",     "if",       "inline",     "int",
        "long",           "register",     "restrict", "return",   "short",      "signed",
        "sizeof",         "static",       "struct",   "switch",   "typedef",    "union",
        "unsigned",       "void",         "volatile", "while",    "_Alignas",   "_Alignof",
        "_Atomic",        "_Bool",        "_Complex", "_Generic", "_Imaginary", "_Noreturn",
        "_Static_assert", "_Thread_local"};
    return keywords.contains(name);
}

} // namespace pxu::creader
