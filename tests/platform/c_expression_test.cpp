// Constant expressions against the values and types the build's C compiler gives them.
#include "platform/creader/c_expression.h"

#include <QtTest>
#include <list>
#include <map>
#include <memory>

using namespace pxu::creader;

namespace {

// Macros and members given as text, and the names asked for in vain.
class Names : public CNames {
public:
    // Takes a macro as text with an optional parameter list and stores it as a CMacro through the
    // base class.
    void define(const std::string& name, const std::string& value,
                std::optional<std::vector<std::string>> parameters = std::nullopt) {
        CNames::define(name, std::make_unique<CMacro>(value, std::move(parameters)), {});
    }
    // Gives a member name a known integer value for constant() to find.
    void add(const std::string& name, CInt value) { m_constants[name] = value; }

    // Returns a pointer into the map, or nullptr for a name never added. std::map keeps the
    // pointer valid as long as the entry stays.
    const CInt* constant(std::string_view name) const override {
        const auto it = m_constants.find(std::string(name));
        return it == m_constants.end() ? nullptr : &it->second;
    }
    // The evaluator calls this for each name it cannot resolve, in the order it meets them, and
    // the tests compare the whole list.
    void unknown(std::string_view name) override {
        unknowns << QString::fromLatin1(name.data(), qsizetype(name.size()));
    }

    QStringList unknowns;

private:
    std::map<std::string, CInt> m_constants;
};

struct Outcome {
    QString value; // "<type> <value>", or the failure
    QStringList unknowns;
};

// Each call builds the same macros and members, tokenizes the text and evaluates one constant
// expression. A failure is caught and turned into its text.
Outcome evaluate(const QString& expression) {
    Names names;
    names.define("SUM", "1 + 2");
    names.define("COND", "1 ? 2 : 3");
    names.define("NEGATIVE", "-4");
    names.define("LEFT", "SUM - 1");
    names.define("MASK", "0xFFFFu");
    // SELF, PING and PONG refer to themselves, directly or through each other, so none of them
    // yields a value.
    names.define("SELF", "SELF + 1");
    names.define("PING", "PONG");
    names.define("PONG", "PING");
    names.define("U16", "unsigned short");
    names.define("EMPTY", "");
    names.define("MAX", "((a) > (b) ? (a) : (b))", std::vector<std::string>{"a", "b"});
    names.define("STR", "#x", std::vector<std::string>{"x"});
    // Each TWICE_i holds two copies of TWICE_(i-1) in brackets, so the tokens more than double per
    // level and TWICE_40 would exceed 2^40 tokens.
    names.define("TWICE_0", "1");
    for (int i = 1; i <= 40; ++i)
        names.define("TWICE_" + std::to_string(i),
                     "(TWICE_" + std::to_string(i - 1) + " + TWICE_" + std::to_string(i - 1) + ")");
    // MEMBER and u8 resolve through constant(), so u8 is a member here even though it looks like a
    // type name.
    names.add("MEMBER", CInt::ofInt(7));
    names.add("u8", CInt::ofInt(3));

    // Latin-1 keeps each character of a test string as one byte, so '\xE9' reaches the scanner as
    // a byte outside ASCII.
    const std::string text = expression.toLatin1().toStdString();
    const CSource source(text);
    const std::vector<CToken> tokens = tokensOf(source);
    CTokenList list(tokens);
    CExpander expander(list, names);
    Outcome outcome;
    try {
        const CInt value = evaluateConstantExpression(expander, names);
        // A value followed by more tokens is reported with the point where parsing stopped, so a
        // prefix that parses cannot pass as the whole expression.
        if (expander.peek().kind != CToken::Kind::End)
            outcome.value = QStringLiteral("stops at ") + QLatin1String(expander.peek().text);
        else
            outcome.value = nameOf(value.type) + u' ' + value.text();
    } catch (const CError& error) {
        // A failure yields only the error's text, which the failure rows compare word for word.
        outcome.value = error.text;
    }
    // Names looked up in vain are returned for successes and failures alike.
    outcome.unknowns = names.unknowns;
    return outcome;
}

} // namespace

class CExpressionTest : public QObject {
    Q_OBJECT
private slots:
    void valuesAreThoseOfC_data();
    void valuesAreThoseOfC();
    void whatCDoesNotEvaluateFails_data();
    void whatCDoesNotEvaluateFails();
};

void CExpressionTest::valuesAreThoseOfC_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");

    const auto row = [](const char* name, const char* expression, const char* value) {
        QTest::newRow(name) << QString::fromLatin1(expression) << QString::fromLatin1(value);
    };
    // Each row pairs C source with "<type> <value>". The rows show that long holds 64 bits and
    // that sizeof gives unsigned long.
    row("decimal", "14", "int 14");
    row("octal", "017", "int 15");
    row("hexadecimal of 16 bits", "0xFFFF", "int 65535");
    // 0xFFFFFFFF does not fit int, so the hexadecimal constant takes unsigned int. The decimal
    // 2147483648 skips unsigned types and becomes long.
    row("hexadecimal beyond int", "0xFFFFFFFF", "unsigned int 4294967295");
    row("decimal beyond int", "2147483648", "long 2147483648");
    // The minus applies after the constant has its type, so the result is long.
    row("minus the smallest int", "-2147483648", "long -2147483648");
    row("binary", "0b1010 + 0B1u", "unsigned int 11");
    row("binary beyond int", "0b10000000000000000000000000000000", "unsigned int 2147483648");
    row("u suffix", "14u", "unsigned int 14");
    row("U suffix on hexadecimal", "0x7FU", "unsigned int 127");
    row("UL suffix", "1UL << 12", "unsigned long 4096");
    row("lu, ll and ULL suffixes", "1lu + 2ll + 3ULL", "unsigned long long 6");
    row("largest unsigned", "18446744073709551615u", "unsigned long 18446744073709551615");
    row("character", "'A'", "int 65");
    // 10 + 65 + 65 + 39 = 179.
    row("escapes", "'\\n' + '\\x41' + '\\101' + '\\''", "int 179");
    row("char is signed", "'\\xFF'", "int -1");
    row("the compiler's escape character", "'\\e'", "int 27");
    // 'a' * 256 + 'b' = 97 * 256 + 98 = 24930.
    row("multi-character", "'ab'", "int 24930");
    row("wide characters", "L'a' + U'b'", "unsigned int 195");
    row("division truncates toward zero", "-7 / 2", "int -3");
    row("remainder takes the dividend's sign", "-7 % 3", "int -1");
    row("remainder of a negative divisor", "7 % -3", "int 1");
    row("half of 15", "(14 + 1) / 2", "int 7");
    // -1 converts to 4294967295, and halving that gives 2147483647.
    row("unsigned division", "-1 / 2u", "unsigned int 2147483647");
    row("unsigned subtraction wraps", "0u - 1", "unsigned int 4294967295");
    row("negated unsigned", "-1u", "unsigned int 4294967295");
    row("right shift of a negative", "-1 >> 1", "int -1");
    row("a 1 into the sign bit", "1 << 31", "int -2147483648");
    row("31 bits one place left", "0x7FFFFFFF << 1", "int -2");
    row("shift of a long", "(long long)1 << 40", "long long 1099511627776");
    row("complement", "~0", "int -1");
    row("unsigned complement", "~0u", "unsigned int 4294967295");
    row("not", "!5 + !0", "int 1");
    // 8 / 4 % 3 is 2, so 1 + 6 - 2 = 5.
    row("precedence", "1 + 2 * 3 - 8 / 4 % 3", "int 5");
    // & binds before ^, and ^ before |. 0x0F & ~0x3 is 0x0C, 0x30 ^ 0x10 is 0x20, and 0x0C | 0x20
    // is 0x2C = 44.
    row("bits", "0x0F & ~0x3 | 0x30 ^ 0x10", "int 44");
    row("shift binds weaker than sum", "1 << 2 + 1", "int 8");
    row("comparisons chain as C", "1 < 2 < 3", "int 1");
    // Against unsigned int, -1 converts to the largest value, so the comparison is false. Against
    // long it stays -1.
    row("signed below unsigned", "-1 < 0u", "int 0");
    row("signed below long", "-1 < 0L", "int 1");
    row("long against unsigned int", "-1L < 0u", "int 1");
    row("equality", "(3 == 3) + (3 != 3)", "int 1");
    row("logical", "2 && 3 || 0", "int 1");
    row("an operand not evaluated after &&", "0 && 1 / 0", "int 0");
    row("an operand not evaluated after ||", "1 || 1 / 0", "int 1");
    row("the arm not taken", "1 ? 2 : 3 / 0", "int 2");
    // The two arms share the type unsigned int, so -1 converts.
    row("conditional of two types", "1 ? -1 : 0u", "unsigned int 4294967295");
    row("conditional long", "(0 ? 1L : 2u) - 3", "long -1");
    row("nested conditionals", "0 ? 1 : 2 ? 3 : 4", "int 3");
    row("unary signs", "- - 5 + +3", "int 8");
    // The value of a cast to a type narrower than int is promoted to int.
    row("cast to unsigned short", "(unsigned short)-1", "int 65535");
    // 40000 - 65536 = -25536.
    row("cast to short", "(short)40000", "int -25536");
    row("cast to signed char", "(signed char)200", "int -56");
    row("cast to char", "(char)300", "int 44");
    row("cast to _Bool", "(_Bool)7", "int 1");
    row("cast to unsigned", "(unsigned)-1", "unsigned int 4294967295");
    row("cast to long unsigned int", "(long unsigned int)-1", "unsigned long 18446744073709551615");
    row("cast with qualifiers", "(const volatile int)5", "int 5");
    // 0x1FF cut to 8 bits is 255 and 0x12345 cut to 16 bits is 0x2345 = 9029, so 255 + 9029 =
    // 9284. u16 has no member here and counts as a type.
    row("cast to a fixed-width type", "(uint8_t)0x1FF + (u16)0x12345", "int 9284");
    // 2.9 truncates to 2 and 255.5 to 255, giving 257.
    row("cast of a floating constant", "(int)2.9 + (unsigned char)255.5", "int 257");
    // 4 + 1 + 8 = 13.
    row("size of a type", "sizeof(int) + sizeof(char) + sizeof (long long)", "unsigned long 13");
    row("size of a fixed-width type, a _Bool and a macro's type",
        "sizeof(u16) * 100 + sizeof(_Bool) * 10 + sizeof(U16)", "unsigned long 212");
    // 4 - 5 wraps around in unsigned long.
    row("size in signed arithmetic", "sizeof(int) - 5", "unsigned long 18446744073709551615");
    row("a member", "MEMBER * 2", "int 14");
    row("a member of a typedef's name is the member", "(u8) + 1", "int 4");
    // The macro's tokens go in without brackets: SUM * 3 reads as 1 + 2 * 3 = 7, 2 * SUM as 2 * 1
    // + 2 = 4, SUM * SUM as 1 + 2 * 1 + 2 = 5, and - SUM as -1 + 2 = 1.
    row("a macro is its text", "SUM * 3", "int 7");
    row("a macro's text after an operator", "2 * SUM", "int 4");
    row("a macro's text twice", "SUM * SUM", "int 5");
    row("a macro's text where its value would do", "SUM - 1 + (SUM)", "int 5");
    row("a macro's text after a sign", "- SUM", "int 1");
    // COND + 1 reads as 1 ? 2 : 3 + 1, which is 2. In brackets it is 2 + 1 = 3. As a condition, 1
    // ? 2 : 3 ? 5 : 6 gives 2.
    row("a macro's conditional", "COND + 1", "int 2");
    row("a macro's conditional in brackets", "(COND) + 1", "int 3");
    row("a macro's conditional as a condition", "COND ? 5 : 6", "int 2");
    // 1 - -4 * 2 = 9, and LEFT * 2 reads as 1 + 2 - 1 * 2 = 1.
    row("a macro's sign", "1 - NEGATIVE * 2", "int 9");
    row("a macro of a macro", "LEFT * 2", "int 1");
    row("a macro's type", "MASK", "unsigned int 65535");
    row("a macro naming a type", "(U16)-1", "int 65535");
    row("an empty macro", "EMPTY 5", "int 5");
    // MAX's body is bracketed, so MAX(SUM, 2) is 3, MAX(1, 3) is 3, and the whole call times 2 is
    // 6.
    row("a macro with parameters", "MAX(1, MAX(SUM, 2)) * 2", "int 6");
    // "ab\n" takes 4 bytes with its terminator, and "a" "b" joins into "ab" of 3, so the sum is 7.
    row("size of a string", "sizeof(\"ab\\n\") + sizeof \"a\" \"b\"", "unsigned long 7");
    // Three wide elements, the terminator included, make 12 bytes.
    row("size of a wide string", "sizeof(L\"ab\")", "unsigned long 12");
    // STR gives "a + b": five characters plus the terminator.
    row("size of a macro's argument made a string", "sizeof(STR(a + b))", "unsigned long 6");
}

void CExpressionTest::valuesAreThoseOfC() {
    QFETCH(QString, expression);
    QFETCH(QString, value);
    const Outcome outcome = evaluate(expression);
    QCOMPARE(outcome.value, value);
    QCOMPARE(outcome.unknowns, QStringList());
}

void CExpressionTest::whatCDoesNotEvaluateFails_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("unknowns");

    const auto row = [](const char* name, const char* expression, const char* failure,
                        const QStringList& unknowns = {}) {
        QTest::newRow(name) << QString::fromLatin1(expression) << QString::fromLatin1(failure)
                            << unknowns;
    };
    // Unknown names fail even in an operand that is never evaluated, unlike the division by zero
    // in the value rows.
    row("unknown name", "A + 1", "A is not defined before it", {"A"});
    row("unknown name in an operand not evaluated", "0 && A", "A is not defined before it", {"A"});
    // A macro met again inside its own expansion counts as not defined and is reported once as
    // unknown.
    row("a macro in its own value", "SELF", "SELF is not defined before it", {"SELF"});
    row("macros in each other's value", "PING", "PING is not defined before it", {"PING"});
    row("division by zero", "1 / 0", "1 / 0 divides by zero");
    row("remainder by zero", "1 % (2 - 2)", "1 % 0 divides by zero");
    row("signed overflow", "0x7FFFFFFF + 1", "2147483647 + 1 overflows int");
    row("signed product overflow", "0x10000 * 0x10000", "65536 * 65536 overflows int");
    row("long overflow", "9223372036854775807 + 1", "9223372036854775807 + 1 overflows long");
    // (-0x7FFFFFFF - 1) builds the smallest int without going through a long constant.
    row("smallest int divided by -1", "(-0x7FFFFFFF - 1) / -1", "-2147483648 / -1 overflows int");
    row("negated smallest int", "-(-0x7FFFFFFF - 1)", "-(-2147483648) overflows int");
    row("shift by the width", "1 << 32", "the shift count 32 is not below the 32 bits of int");
    row("shift by a negative count", "1 >> -1", "the shift count -1 is negative");
    row("bits shifted out of int", "3 << 31", "3 << 31 overflows int");
    row("a 1 out of the sign bit", "-2 << 31", "-2 << 31 overflows int");
    row("floating constant", "1.5", "\"1.5\" is a floating constant, no integer");
    row("exponent", "1e3", "\"1e3\" is a floating constant, no integer");
    row("floating constant too large for its cast", "(unsigned char)256.0",
        "256 does not fit (unsigned char)");
    row("suffix C does not know", "14uu", "\"14uu\" ends in no integer suffix of C");
    row("suffix of mixed case", "14lL", "\"14lL\" ends in no integer suffix of C");
    row("octal with an 8", "08", "\"08\" has a digit that is no octal digit");
    row("hexadecimal without digits", "0x", "\"0x\" has no digits");
    row("binary without digits", "0b", "\"0b\" has no digits");
    row("too large for every type", "18446744073709551616",
        "\"18446744073709551616\" is too large for each type C gives it");
    row("unknown escape", "'\\q'", "'\\q' holds an escape sequence C does not know");
    row("escape beyond char", "'\\x100'", "'\\x100': the escape lies outside its type");
    row("empty character constant", "''", "'' is an empty character constant");
    row("character outside ASCII", "'\xE9'", "'\xE9' holds a character outside ASCII");
    row("string", "\"ab\"", "the string \"ab\" is no integer");
    row("comma operator", "(1, 2)", "C allows no comma operator in a constant expression");
    row("increment", "++1", "C allows no \"++\" in a constant expression");
    row("size of an expression", "sizeof(1 + 2)",
        "the scan evaluates sizeof of an integer type or a string only");
    row("size of a member", "sizeof(MEMBER)",
        "the scan evaluates sizeof of an integer type or a string only");
    row("size without brackets", "sizeof 1",
        "the scan evaluates sizeof of an integer type or a string only");
    row("alignment", "_Alignof(int)", "the scan does not evaluate _Alignof");
    row("a keyword", "int", "\"int\" where an operand is expected");
    row("cast to no integer type", "(unsigned float)1", "\")\" expected, not \"float\"");
    // The sign separates the cast from the floating constant, so the constant stands alone and is
    // refused.
    row("a floating constant under a sign is none a cast takes", "(int)-2.9",
        "\"2.9\" is a floating constant, no integer");
    row("cast of two sign words", "(signed unsigned)1", "(signed unsigned) names no integer type");
    row("cast to an enumeration not defined before", "(enum mode)1",
        "enum mode is no enumeration defined before it");
    row("unclosed bracket", "(1 + 2", "\")\" expected, not the end");
    row("missing operand", "1 +", "the end where an operand is expected");
    row("missing colon", "1 ? 2", "\":\" expected, not the end");
    row("a macro's call not closed", "MAX(1, 2", "the arguments of MAX are not closed");
    row("a macro's call with too few arguments", "MAX(1)", "MAX takes 2 arguments, not 1");
    // 16777216 is 2^24, the token limit that TWICE_40 passes.
    row("macros that grow without end", "TWICE_40",
        "the macros expand to more than 16777216 tokens");
    // There are more opening brackets than the 256 levels allowed, so the depth limit is hit
    // before the missing closing brackets could be.
    row("nested too deeply",
        "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
        "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
        "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
        "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
        "1",
        "the expression is nested more deeply than 256 levels");
}

void CExpressionTest::whatCDoesNotEvaluateFails() {
    QFETCH(QString, expression);
    QFETCH(QString, failure);
    QFETCH(QStringList, unknowns);
    const Outcome outcome = evaluate(expression);
    QCOMPARE(outcome.value, failure);
    QCOMPARE(outcome.unknowns, unknowns);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(CExpressionTest)
#include "c_expression_test.moc"
