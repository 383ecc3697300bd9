/*
 * Generates three random C header texts from one seed. It knows the value and C type of every name
 * it defines, under a model where int is 32 bits and long and long long are 64. Generator keeps
 * one State of defined symbols, macros, switches, enum tags and pending forward macros, which
 * carries over from file to file. Each file is a guarded run of "// scanStart:" / "// scanEnd"
 * sections of constants or enumerations, with filler and loose directives between them.
 * Expressions are built recursively, and their values are computed as C would compute them; a
 * shape whose C result would be undefined is refused and another is tried. Where C would skip a
 * conditional branch, State is put back to what it was before that branch.
 */
#include "random_headers.h"

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pxu::test {

namespace {

using Int128 = __int128;

// Every random choice in the generator comes from this one engine, so a seed fixes the whole
// output. The standard fixes std::mt19937_64's sequence, and below() reduces that sequence with a
// plain modulo rather than with a library distribution, whose algorithm may differ between
// implementations.
class Random {
public:
    explicit Random(quint64 seed)
        : m_engine(seed) {}
    // Gives a value from 0 to n - 1; n must be at least 1, since a modulo by zero is undefined.
    int below(int n) { return int(m_engine() % std::uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // Both pick overloads index with below(size), so the list must not be empty; callers check
    // vectors before picking from them.
    template <typename T, size_t N> const T& pick(const T (&list)[N]) {
        return list[size_t(below(int(N)))];
    }
    template <typename T> const T& pick(const std::vector<T>& list) {
        return list[size_t(below(int(list.size())))];
    }

private:
    std::mt19937_64 m_engine;
};

// C's integer types as far as values go: long long is long, both of 64 bits.
enum class Kind { Int, UnsignedInt, Long, UnsignedLong };

// Int and UnsignedInt are 32 bits wide; both long kinds are 64 bits wide.
int widthOf(Kind k) {
    return k == Kind::Int || k == Kind::UnsignedInt ? 32 : 64;
}

bool isUnsigned(Kind k) {
    return k == Kind::UnsignedInt || k == Kind::UnsignedLong;
}

// Int128 can hold every bound, including UnsignedLong's highest of 2^64 - 1 and Long's lowest of
// -2^63.
Int128 lowest(Kind k) {
    return isUnsigned(k) ? 0 : -(Int128(1) << (widthOf(k) - 1));
}

Int128 highest(Kind k) {
    return isUnsigned(k) ? (Int128(1) << widthOf(k)) - 1 : (Int128(1) << (widthOf(k) - 1)) - 1;
}

// Converts v to the kind as two's complement does: reduce it into [0, 2^width), then for signed
// kinds move the upper half below zero. Example: wrapped(-1, UnsignedInt) is 4294967295, and
// wrapped(2147483648, Int) is -2147483648.
Int128 wrapped(Int128 v, Kind k) {
    const Int128 m = Int128(1) << widthOf(k);
    // Int128's % keeps the sign of v, so the next line lifts a negative remainder by m.
    v %= m;
    if (v < 0)
        v += m;
    if (!isUnsigned(k) && v > highest(k))
        v -= m;
    return v;
}

// Models the usual arithmetic conversions for these four kinds. Example: Long with UnsignedInt
// gives Long, because long holds every unsigned int value; Int with UnsignedInt gives UnsignedInt.
Kind common(Kind a, Kind b) {
    if (widthOf(a) == 64 || widthOf(b) == 64)
        return a == Kind::UnsignedLong || b == Kind::UnsignedLong ? Kind::UnsignedLong : Kind::Long;
    return isUnsigned(a) || isUnsigned(b) ? Kind::UnsignedInt : Kind::Int;
}

// Counts the bits of the magnitude: 0 for 0, 3 for 5, 4 for -8. The shift and multiplication
// checks in computed() use it to foresee overflow.
int bitsOf(Int128 v) {
    int bits = 0;
    for (Int128 m = v < 0 ? -v : v; m > 0; m >>= 1)
        ++bits;
    return bits;
}

// Writes the decimal spelling digit by digit from the lowest up, because Int128 has no standard
// stream output.
std::string text(Int128 v) {
    if (v == 0)
        return "0";
    std::string s;
    for (Int128 m = v < 0 ? -v : v; m > 0; m /= 10)
        s.insert(s.begin(), char('0' + int(m % 10)));
    return v < 0 ? "-" + s : s;
}

// A value as C holds it: the number, and the kind that decides how C wraps, compares and converts
// it.
struct Value {
    Int128 v = 0;
    Kind kind = Kind::Int;
};

// Binding strengths, where higher binds more tightly: primaries (literals, names, bracketed text)
// at 100, unary operators at 50, binary operators from 1 to 10 as in kOperators, and ?: at 0.
constexpr int kPrimary = 100;
constexpr int kUnary = 50;
constexpr int kConditional = 0;

// An expression as its tokens, its value as C has it, and how tightly its outermost
// operator binds.
struct Expr {
    // written() joins these tokens later and may put white space, comments or line ends between
    // any two of them.
    std::vector<std::string> tokens;
    Value value;
    // Stays kPrimary for single tokens and bracketed text, which can stand anywhere unbracketed.
    int binding = kPrimary;
};

// A name that later expressions may read. This covers plain and row constants, switches, loose
// macros, forward macros once their later macro is defined, and enumeration members.
struct Symbol {
    std::string name;
    Value value;
    int binding = 100; // of a macro's value
    // True for an enumeration member that has no macro of its own name yet; only such names are
    // cut by Paste calls or given a member macro.
    bool member = false;
    // Set for row-section constants. It is cleared as soon as leaf() reads the value or
    // overridden() redefines it.
    bool overridable = false; // a constant's macro no other value names yet
};

// A macro with parameters: its kind says how a call of it is written and what it gives.
struct FunctionMacro {
    // Binary and Forward macros bracket their whole text, while LooseBinary leaves its operator
    // bare; call() writes the other kinds differently. op and precedence come from a kOperators
    // entry, or from the target in the case of Forward.
    enum Kind { Binary, LooseBinary, Paste, Stringize, Pick, Forward } kind;
    std::string name;
    std::string op;
    int precedence = 0;
    std::string target; // what a Forward macro hands its arguments to
};

// A switch of the build, defined 0 or 1, or not at all.
struct Switch {
    // A defined switch also enters symbols with its value. An undefined one, named NOT_DEFINED_,
    // only appears in conditions, where #if reads it as 0.
    std::string name;
    bool defined = false;
    int value = 0;
};

// A macro written before the macro its value names, which is defined later.
struct Forward {
    // forwardMacro() fills this in and keeps it pending in State::forwards. Only futures() moves
    // symbol into symbols, once the later macro has been written.
    Symbol symbol;      // usable once the later macro is defined
    std::string future; // the later macro
    Value futureValue;
};

// A name the limits of <stdint.h> and <limits.h> give.
struct Limit {
    // value holds the limit under 32-bit int and 64-bit long; kind indexes the kinds array in
    // limit().
    const char* text;
    Int128 value;
    int kind; // 0 int, 1 unsigned int, 2 long, 3 unsigned long
};

// A macro that brings an operator and its right operand: "#define TIMES_3 * 3".
struct OperatorMacro {
    // Never a symbol of its own: its name is written only after an operand, in binary() or after a
    // loose macro's name in splitLooseMacro().
    std::string name;
    std::string op;
    int precedence;
    Expr operand;
};

// A macro of two constants and an operator between them, whose text an operator macro
// after its name splits: "LOOSE TIMES_3" is "1 + 2 * 3".
struct LooseMacro {
    // Also entered as a symbol with binding precedence, so a lone use of it is bracketed wherever
    // its neighbours bind more tightly.
    std::string name;
    Expr left;
    std::string op;
    int precedence;
    Expr right;
};

// What stands beside an operand: how tightly an operand must bind for the operators on its
// left and on its right to leave it whole. A macro's text is used bare only where it does.
struct Around {
    // Example: binary() builds the right operand of - with Around {10, around.right}. A loose
    // macro whose operator is + (9) is then written as ( NAME ), since 9 < 10.
    int left = 0;
    int right = 0;
};

struct BinaryOperator {
    const char* text;
    int precedence;
};
// C's binary operators, from 10 for the multiplicative ones down to 1 for ||. Only the order
// counts, and it follows C's precedence table.
constexpr BinaryOperator kOperators[] = {
    {"*", 10}, {"/", 10}, {"%", 10}, {"+", 9},  {"-", 9},  {"<<", 8},
    {">>", 8}, {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"==", 6},
    {"!=", 6}, {"&", 5},  {"^", 4},  {"|", 3},  {"&&", 2}, {"||", 1},
};

struct CastType {
    const char* spelling;
    int width;
    bool isUnsigned;
};
// The listed width and signedness decide the value cast() computes. A width of 8 or 16 promotes to
// int after the cast.
constexpr CastType kCasts[] = {
    {"int", 32, false},
    {"unsigned", 32, true},
    {"unsigned int", 32, true},
    {"long", 64, false},
    {"unsigned long", 64, true},
    {"long long", 64, false},
    {"unsigned long long", 64, true},
    {"short", 16, false},
    {"unsigned short", 16, true},
    {"signed char", 8, false},
    {"unsigned char", 8, true},
    {"uint8_t", 8, true},
    {"int16_t", 16, false},
    {"uint32_t", 32, true},
    {"u16", 16, true},
    {"u8", 8, true},
    {"s32", 32, false},
};

// Section names that section() writes after scanStart for enumeration sections; constants sections
// are always named global constants.
const char* const kEnumerationSections[] = {"global types", "global variables", "alarms",
                                            "global on-off-delay", "global parameters"};
// Stems for newName(), which appends a running counter to them, so no two names it makes are
// alike.
const char* const kStems[] = {"SIG", "VAL", "MODE", "CFG", "STATE",
                              "LIM", "CNT", "K",    "X",   "SPEED"};
// Filler text for comments and for text in groups C skips; it is never read as C tokens anywhere
// else.
const char* const kWords[] = {"speed", "Gain", "limit",    "of the",   "rpm",   "12.5;", "7;",
                              "?;",    "ms",   "cylinder", "(bank A)", "- off", "x, y"};

// Punctuators that can abut a neighbour without merging into another token. gap() writes an empty
// gap only next to one of them.
bool touches(const std::string& token) {
    return token == "(" || token == ")" || token == "," || token == "{" || token == "}" ||
           token == ";";
}

// A cast's type as written: one of kCasts, or "enum tag" of an enumeration before.
struct TagCast {
    // Converts a kCasts entry implicitly, so cast() handles builtin types and enum tags as one
    // type.
    TagCast(const CastType& type)
        : spelling(type.spelling)
        , width(type.width)
        , isUnsigned(type.isUnsigned) {}
    TagCast(std::string s, int w, bool u)
        : spelling(std::move(s))
        , width(w)
        , isUnsigned(u) {}
    std::string spelling;
    int width;
    bool isUnsigned;
};

// Builds the three files in one pass over one State, so the macros, switches and enum tags of
// earlier files stay usable in later ones.
class Generator {
public:
    explicit Generator(quint64 seed)
        : m_random(seed) {}

    // Makes the files in the fixed order global, library, data container; this order decides which
    // definitions each file can use. arrays collects the array members of every branch C takes,
    // across all three files.
    RandomHeaders run() {
        RandomHeaders headers;
        headers.global = file("GLOBAL_H").c_str();
        headers.library = file("LIBRARY_H").c_str();
        headers.dataContainer = file("DATACONTAINER_H").c_str();
        for (const std::string& name : m_state.arrays)
            headers.arrays << QString::fromStdString(name);
        return headers;
    }

private:
    // What text generated so far has defined; a branch C skips gives back what it had.
    struct State {
        // switched() copies this whole before each conditional branch and restores it if C skips
        // the branch. m_names, m_limits and m_callDepth live outside it.
        std::vector<Symbol> symbols;
        std::vector<OperatorMacro> operatorMacros;
        std::vector<LooseMacro> looseMacros;
        // Enum tags with the width and signedness the compiler gives them, usable as cast types.
        std::vector<TagCast> tagCasts;
        std::vector<FunctionMacro> functionMacros;
        // Holds both defined switches and the NOT_DEFINED_ names that condition() adds.
        std::vector<Switch> switches;
        std::vector<Forward> forwards;
        std::vector<std::string> arrays;
    };

    // --- values -------------------------------------------------------------------------

    Expr expression(int depth, Around around = {}) {
        // Builds an expression with at most depth operator levels whose outermost operator suits
        // around. The shapes are unary 20%, cast 10%, conditional 10% and binary 60%. A shape
        // whose value C would not define gives nothing; after eight failures a leaf is used. Each
        // level lowers depth, so depth 0 always yields a leaf.
        if (depth <= 0 || m_random.chance(25))
            return leaf(around);
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::optional<Expr> e;
            switch (m_random.below(10)) {
            case 0:
            case 1:
                e = unary(depth, around);
                break;
            case 2:
                e = cast(depth, around);
                break;
            case 3:
                e = conditional(depth, around);
                break;
            default:
                e = binary(depth, around);
                break;
            }
            if (e)
                return m_random.chance(10) ? bracketed(*e) : *e;
        }
        return leaf(around);
    }

    static Expr bracketed(const Expr& e) {
        Expr b;
        b.tokens.push_back("(");
        b.tokens.insert(b.tokens.end(), e.tokens.begin(), e.tokens.end());
        b.tokens.push_back(")");
        b.value = e.value;
        return b;
    }

    // An operand that binds at least so tightly, in brackets where it does not.
    Expr operand(int binding, int depth, Around around) {
        // Example: as an operand of * (10), "a + b" (binding 9) comes back as "( a + b )".
        const Expr e = expression(depth, around);
        return e.binding < binding ? bracketed(e) : e;
    }

    // Interleaves parts with the operators between them, so between holds one element fewer than
    // parts. Example: {c, t, f} with {"?", ":"} gives c ? t : f.
    static Expr joined(std::initializer_list<const Expr*> parts,
                       std::initializer_list<const char*> between, Value value, int binding) {
        Expr e;
        auto op = between.begin();
        for (const Expr* part : parts) {
            e.tokens.insert(e.tokens.end(), part->tokens.begin(), part->tokens.end());
            if (op != between.end())
                e.tokens.push_back(*op++);
        }
        e.value = value;
        e.binding = binding;
        return e;
    }

    std::optional<Expr> unary(int depth, Around around) {
        static const char* const ops[] = {"-", "+", "~", "!"};
        const std::string op = m_random.pick(ops);
        // The unary operator stands to the operand's left, so the operand's left binding is
        // kUnary; the right neighbour's requirement is passed on.
        Expr a = operand(kUnary, depth - 1, {kUnary, around.right});
        const Value x = a.value;
        Value r = x;
        // Negating the lowest signed value overflows in C, so that shape is refused. Unsigned
        // negation wraps instead: -5u is 4294967291.
        if (op == "-") {
            if (!isUnsigned(x.kind) && x.v == lowest(x.kind))
                return std::nullopt;
            r.v = wrapped(-x.v, x.kind);
        } else if (op == "~") {
            // For unsigned kinds ~ is highest - x, so ~0u is 4294967295; for signed kinds it is -x
            // - 1, so ~5 is -6.
            r.v = isUnsigned(x.kind) ? highest(x.kind) - x.v : -x.v - 1;
        } else if (op == "!") {
            // ! always gives int 0 or 1. Unary + leaves value and kind alone, because no kind
            // narrower than int occurs here.
            r = {x.v == 0 ? 1 : 0, Kind::Int};
        }
        a.tokens.insert(a.tokens.begin(), op);
        a.value = r;
        a.binding = kUnary;
        return a;
    }

    std::optional<Expr> cast(int depth, Around around) {
        // Where tagged enumerations exist, one cast in five names an enum type.
        const TagCast type = !m_state.tagCasts.empty() && m_random.chance(20)
                                 ? m_random.pick(m_state.tagCasts)
                                 : TagCast(m_random.pick(kCasts));
        std::vector<std::string> tokens{"("};
        std::string words = type.spelling;
        // Splits the spelling at its spaces, so "unsigned long long" becomes three tokens that
        // written() may separate with any gap.
        for (size_t at = 0; at != std::string::npos;) {
            const size_t blank = words.find(' ', at);
            tokens.push_back(words.substr(at, blank == std::string::npos ? blank : blank - at));
            at = blank == std::string::npos ? blank : blank + 1;
        }
        tokens.push_back(")");
        // Sometimes the type goes into sizeof and nothing is cast. The value is width / 8 as
        // unsigned long, so sizeof (short) is 2.
        if (m_random.chance(15)) {
            Expr size;
            size.tokens = {"sizeof"};
            size.tokens.insert(size.tokens.end(), tokens.begin(), tokens.end());
            size.value = {type.width / 8, Kind::UnsignedLong};
            size.binding = kUnary;
            return size;
        }
        Expr a = operand(kUnary, depth - 1, {kUnary, around.right});
        // Converts to the type: reduce modulo 2^width, then for a signed type move the upper half
        // below zero. Example: (signed char)200 is 200 - 256 = -56, and (unsigned short)-1 is
        // 65535.
        const Int128 m = Int128(1) << type.width;
        Int128 v = a.value.v % m;
        if (v < 0)
            v += m;
        if (!type.isUnsigned && v >= m / 2)
            v -= m;
        // Types narrower than 32 bits promote to int, so their kind is Int even when the type is
        // unsigned.
        const Kind kind = type.width < 32    ? Kind::Int
                          : type.width == 32 ? (type.isUnsigned ? Kind::UnsignedInt : Kind::Int)
                                             : (type.isUnsigned ? Kind::UnsignedLong : Kind::Long);
        a.tokens.insert(a.tokens.begin(), tokens.begin(), tokens.end());
        a.value = {v, kind};
        a.binding = kUnary;
        return a;
    }

    std::optional<Expr> binary(int depth, Around around) {
        // The operand a must bind at least as tightly as the macro's hidden operator. If the
        // operator on the right would bind more tightly than that operator, it would take the
        // macro's operand, so the shape is refused.
        if (!m_state.operatorMacros.empty() && m_random.chance(15)) {
            // a followed by a macro that brings the operator and b
            const OperatorMacro& m = m_random.pick(m_state.operatorMacros);
            Expr a = operand(m.precedence, depth - 1, {around.left, m.precedence});
            const std::optional<Value> r = computed(m.op, a.value, m.operand.value);
            if (!r || m.precedence < around.right)
                return std::nullopt;
            a.tokens.push_back(m.name);
            a.value = *r;
            a.binding = m.precedence;
            return a;
        }
        const BinaryOperator& op = m_random.pick(kOperators);
        const std::string o = op.text;
        // The left operand needs op's precedence and the right one needs one more, because C
        // groups equal operators from the left: a - (b - c) keeps its brackets.
        const Expr a = operand(op.precedence, depth - 1, {around.left, op.precedence});
        const bool shift = o == "<<" || o == ">>";
        // A shift count is a literal below 8 most of the time, otherwise below the left kind's
        // width. The count is therefore always in range, and computed() refuses only a signed
        // overflow.
        const Expr b =
            shift ? literal(m_random.below(m_random.chance(70) ? 8 : widthOf(a.value.kind)))
                  : operand(op.precedence + 1, depth - 1, {op.precedence + 1, around.right});
        const std::optional<Value> r = computed(o, a.value, b.value);
        if (!r)
            return std::nullopt;
        return joined({&a, &b}, {op.text}, *r, op.precedence);
    }

    // Returns C's result of a op b for these kinds, or nothing where C's behaviour is undefined.
    // Shifts keep the left operand's kind; other arithmetic first converts both sides to common().
    static std::optional<Value> computed(const std::string& o, Value a, Value b) {
        if (o == "&&")
            return Value{a.v != 0 && b.v != 0 ? 1 : 0, Kind::Int};
        if (o == "||")
            return Value{a.v != 0 || b.v != 0 ? 1 : 0, Kind::Int};
        if (o == "<<" || o == ">>") {
            const Kind k = a.kind;
            const Int128 c = b.v;
            if (c < 0 || c >= widthOf(k))
                return std::nullopt;
            if (o == ">>")
                return Value{a.v >> int(c), k};
            // An unsigned left shift drops the bits above the width: 0x80000000u << 1 is 0.
            if (isUnsigned(k)) {
                const unsigned __int128 bits = (unsigned __int128)a.v << int(c);
                return Value{wrapped(Int128(bits & (((unsigned __int128)1 << widthOf(k)) - 1)), k),
                             k};
            }
            // A signed left shift needs a non-negative left side and a result within width - 1
            // bits. Example: in int, 1 << 30 needs 1 + 30 = 31 bits and passes, while 3 << 30
            // needs 32 and is refused.
            if (a.v < 0 || bitsOf(a.v) + int(c) > widthOf(k) - 1)
                return std::nullopt;
            return Value{a.v << int(c), k};
        }
        // Both sides are converted to the common kind first, so -1 < 1u compares 4294967295 with 1
        // and gives 0.
        const Kind k = common(a.kind, b.kind);
        const Int128 x = wrapped(a.v, k);
        const Int128 y = wrapped(b.v, k);
        if (o == "<" || o == ">" || o == "<=" || o == ">=" || o == "==" || o == "!=") {
            const bool yes = o == "<"    ? x < y
                             : o == ">"  ? x > y
                             : o == "<=" ? x <= y
                             : o == ">=" ? x >= y
                             : o == "==" ? x == y
                                         : x != y;
            return Value{yes ? 1 : 0, Kind::Int};
        }
        if (o == "&" || o == "|" || o == "^") {
            // Works on the 64-bit pattern and then wraps back to k: for Int, -1 & 255 is 255.
            const std::uint64_t p = std::uint64_t(x);
            const std::uint64_t q = std::uint64_t(y);
            const std::uint64_t bits = o == "&" ? p & q : o == "|" ? p | q : p ^ q;
            return Value{wrapped(Int128(bits), k), k};
        }
        Int128 r = 0;
        if (o == "*") {
            // Products of more than 124 bits are refused before multiplying, which keeps r inside
            // Int128.
            if (bitsOf(x) + bitsOf(y) > 124)
                return std::nullopt;
            r = x * y;
        } else if (o == "+") {
            r = x + y;
        } else if (o == "-") {
            r = x - y;
        } else {
            // Division by zero and lowest / -1 are undefined in C. Int128's / and % truncate
            // toward zero, as C's do.
            if (y == 0 || (!isUnsigned(k) && x == lowest(k) && y == -1))
                return std::nullopt;
            r = o == "/" ? x / y : x % y;
        }
        // Unsigned results wrap; signed results outside the range are refused, so INT_MAX + 1 in
        // int gives nothing.
        if (isUnsigned(k))
            return Value{wrapped(r, k), k};
        if (r < lowest(k) || r > highest(k))
            return std::nullopt;
        return Value{r, k};
    }

    std::optional<Expr> conditional(int depth, Around around) {
        // The condition must bind above ?:, and the middle part, which stands between ? and :, may
        // be any expression. The last part may itself be a conditional, because ?: groups from the
        // right.
        const Expr c = operand(1, depth - 1, {around.left, 1});
        const Expr t = expression(depth - 1);
        const Expr f = operand(kConditional, depth - 1, {kConditional, around.right});
        // The result takes the common kind of both arms, as C's does even for the arm not chosen:
        // 1 ? -1 : 0u is 4294967295.
        const Kind k = common(t.value.kind, f.value.kind);
        const Value v{wrapped(c.value.v != 0 ? t.value.v : f.value.v, k), k};
        return joined({&c, &t, &f}, {"?", ":"}, v, kConditional);
    }

    Expr leaf(Around around) {
        // r chooses the leaf: 5 a split loose macro, 4 a limit or a macro call, 6 a character, 7
        // to 9 a known symbol, anything else a literal. A choice that cannot be made falls through
        // to a literal.
        const int r = m_random.below(10);
        if (r == 5 && !m_state.looseMacros.empty() && !m_state.operatorMacros.empty()) {
            if (const std::optional<Expr> split = splitLooseMacro(around))
                return *split;
        }
        if (r == 4 && m_limits && m_random.chance(40))
            return limit();
        // m_callDepth limits calls nested inside each other's arguments to three levels.
        if (r == 4 && !m_state.functionMacros.empty() && m_callDepth < 3) {
            if (const std::optional<Expr> c = call(around))
                return *c;
        }
        if (r >= 7 && !m_state.symbols.empty()) {
            Symbol& s = m_state.symbols[size_t(m_random.below(int(m_state.symbols.size())))];
            s.overridable = false; // its value is read: an override would change it
            // A symbol whose value binds less tightly than its neighbours need is bracketed, which
            // makes it primary. Example: a loose macro with + (9) after a * is written as ( NAME
            // ).
            const bool whole = s.binding >= around.left && s.binding >= around.right;
            Expr e;
            e.tokens = whole ? std::vector<std::string>{s.name}
                             : std::vector<std::string>{"(", s.name, ")"};
            e.value = s.value;
            e.binding = whole ? s.binding : kPrimary;
            return e;
        }
        if (r == 6)
            return character();
        static const Int128 masks[] = {0x7F,       0xFF,       0xFFFF,     0x7FFF,  0x8000,
                                       0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000, 1000000};
        // Literal sizes: 60% below 1000, 15% below 65536, 15% from masks at type edges, 5% below
        // INT_MAX, and 5% just above 2^40, which needs a 64-bit kind.
        const int kind = m_random.below(20);
        Int128 v = kind < 12   ? m_random.below(1000)
                   : kind < 15 ? m_random.below(0x10000)
                   : kind < 18 ? m_random.pick(masks)
                   : kind < 19 ? Int128(m_random.below(0x7FFFFFFF))
                               : (Int128(1) << 40) + m_random.below(1000);
        return literal(v);
    }

    // A loose macro's name and an operator macro's that binds more tightly: C reads the
    // operator's right operand into the loose macro's right constant.
    std::optional<Expr> splitLooseMacro(Around around) {
        // Example: with LOOSE defined as 1 + 2 and TIMES_3 as * 3, C reads 1 + 2 * 3 = 7, so the
        // right constant is combined with the operator macro first. If the operator macro bound no
        // more tightly, as with - after -, C would group 1 - 2 first, so that case is refused.
        const LooseMacro& loose = m_random.pick(m_state.looseMacros);
        const OperatorMacro& m = m_random.pick(m_state.operatorMacros);
        if (m.precedence <= loose.precedence)
            return std::nullopt;
        const std::optional<Value> right = computed(m.op, loose.right.value, m.operand.value);
        if (!right)
            return std::nullopt;
        const std::optional<Value> value = computed(loose.op, loose.left.value, *right);
        if (!value)
            return std::nullopt;
        Expr e;
        e.tokens = {loose.name, m.name};
        e.value = *value;
        // The loose macro's operator is the outermost one left, so its precedence is the binding.
        e.binding = loose.precedence;
        const bool whole = e.binding >= around.left && e.binding >= around.right;
        return whole ? e : bracketed(e);
    }

    // --- macros with parameters, limits, switches --------------------------------------

    Expr limit() {
        // Names from <stdint.h> and <limits.h> with their values under 32-bit int and 64-bit long.
        // leaf() uses them only after file() has written those includes.
        static const Limit limits[] = {
            {"INT8_MIN", -128, 0},
            {"INT8_MAX", 127, 0},
            {"UINT8_MAX", 255, 0},
            {"INT16_MIN", -32768, 0},
            {"INT16_MAX", 32767, 0},
            {"UINT16_MAX", 65535, 0},
            {"INT32_MIN", -(Int128(1) << 31), 0},
            {"INT32_MAX", (Int128(1) << 31) - 1, 0},
            {"UINT32_MAX", (Int128(1) << 32) - 1, 1},
            {"INT64_MIN", -(Int128(1) << 63), 2},
            {"INT64_MAX", (Int128(1) << 63) - 1, 2},
            {"UINT64_MAX", (Int128(1) << 64) - 1, 3},
            {"SIZE_MAX", (Int128(1) << 64) - 1, 3},
            {"INT_MIN", -(Int128(1) << 31), 0},
            {"INT_MAX", (Int128(1) << 31) - 1, 0},
            {"UINT_MAX", (Int128(1) << 32) - 1, 1},
            {"SHRT_MIN", -32768, 0},
            {"USHRT_MAX", 65535, 0},
            {"CHAR_BIT", 8, 0},
            {"SCHAR_MIN", -128, 0},
            {"LONG_MAX", (Int128(1) << 63) - 1, 2},
            {"ULONG_MAX", (Int128(1) << 64) - 1, 3},
        };
        static const Kind kinds[] = {Kind::Int, Kind::UnsignedInt, Kind::Long, Kind::UnsignedLong};
        Expr e;
        // A quarter of the time this writes an INTn_C style call on a value below 100, with the
        // kind listed beside that macro.
        if (m_random.chance(25)) {
            static const std::pair<const char*, Kind> calls[] = {
                {"INT8_C", Kind::Int},   {"INT16_C", Kind::Int},
                {"INT32_C", Kind::Int},  {"UINT32_C", Kind::UnsignedInt},
                {"INT64_C", Kind::Long}, {"UINT64_C", Kind::UnsignedLong},
                {"UINT8_C", Kind::Int},  {"INTMAX_C", Kind::Long}};
            const auto& [name, kind] = m_random.pick(calls);
            const int v = m_random.below(100);
            e.tokens = {name, "(", std::to_string(v), ")"};
            e.value = {v, kind};
            return e;
        }
        const Limit& l = m_random.pick(limits);
        e.tokens = {l.text};
        e.value = {l.value, kinds[l.kind]};
        return e;
    }

    // A call of a macro with parameters; nothing where its value would not be C's.
    std::optional<Expr> call(Around around) {
        // Gives nothing where computed() refuses the operator on the drawn arguments, and leaf()
        // then falls back to a literal.
        const FunctionMacro f = m_random.pick(m_state.functionMacros);
        ++m_callDepth;
        // Depth's destructor lowers m_callDepth on every return, including the early ones.
        struct Depth {
            int& depth;
            ~Depth() { --depth; }
        } depth{m_callDepth};
        Expr e;
        switch (f.kind) {
        case FunctionMacro::Binary:
        case FunctionMacro::LooseBinary:
        case FunctionMacro::Forward: {
            const bool shift = f.op == "<<" || f.op == ">>";
            // The arguments are shallow expressions. The macro's text brackets each one, so they
            // need no brackets here.
            const Expr a = expression(1);
            const Expr b = shift ? literal(m_random.below(8)) : expression(1);
            const std::optional<Value> r = computed(f.op, a.value, b.value);
            if (!r)
                return std::nullopt;
            e.tokens = {f.name, "("};
            e.tokens.insert(e.tokens.end(), a.tokens.begin(), a.tokens.end());
            e.tokens.push_back(",");
            e.tokens.insert(e.tokens.end(), b.tokens.begin(), b.tokens.end());
            e.tokens.push_back(")");
            e.value = *r;
            // A LooseBinary's text leaves its operator bare, so the call binds at that operator's
            // precedence; Binary and Forward bracket the whole text.
            e.binding = f.kind == FunctionMacro::LooseBinary ? f.precedence : kPrimary;
            break;
        }
        case FunctionMacro::Paste: {
            // A constant or a member's name cut in two, pasted together again: not a macro's,
            // whose value might call this macro, which C does not expand inside its own value.
            Expr whole = literal(10 + m_random.below(100000));
            const Symbol* symbol =
                m_state.symbols.empty()
                    ? nullptr
                    : &m_state.symbols[size_t(m_random.below(int(m_state.symbols.size())))];
            // When the drawn symbol is a member, its name replaces the literal 60% of the time;
            // its binding is kPrimary.
            if (symbol && symbol->member && m_random.chance(60)) {
                whole.tokens = {symbol->name};
                whole.value = symbol->value;
                whole.binding = symbol->binding;
            }
            const std::string text = whole.tokens.front();
            // The literal is at least 10, so its spelling has two or more characters, and a
            // newName() name has at least three, so both halves are non-empty. Example: 0x1F cut
            // after two characters gives 0x and 1F, which ## joins back into 0x1F.
            const size_t cut = 1 + size_t(m_random.below(int(text.size()) - 1));
            e.tokens = {f.name, "(", text.substr(0, cut), ",", text.substr(cut), ")"};
            e.value = whole.value;
            e.binding = whole.binding;
            break;
        }
        case FunctionMacro::Stringize: {
            // #x turns the words into a string with each run of white space or comments between
            // them reduced to one space, and sizeof adds the terminating null. Example: FN_3(alpha
            // beta) gives "alpha beta", 11 bytes, as unsigned long.
            static const char* const words[] = {"alpha", "beta", "x1", "GAMMA", "d_4"};
            std::string text = m_random.pick(words);
            e.tokens = {"sizeof", "(", f.name, "(", text};
            for (int n = m_random.below(3); n > 0; --n) {
                const std::string word = m_random.pick(words);
                e.tokens.push_back(word);
                text += " " + word;
            }
            e.tokens.insert(e.tokens.end(), {")", ")"});
            e.value = {Int128(text.size() + 1), Kind::UnsignedLong};
            e.binding = kUnary;
            break;
        }
        case FunctionMacro::Pick: {
            // Only the first argument counts: zero to two leaf arguments after it go into
            // __VA_ARGS__ and are dropped. The macro's text brackets first, so the call is
            // primary.
            const Expr a = expression(1);
            e.tokens = {f.name, "("};
            e.tokens.insert(e.tokens.end(), a.tokens.begin(), a.tokens.end());
            for (int n = m_random.below(3); n > 0; --n) {
                const Expr ignored = expression(0);
                e.tokens.push_back(",");
                e.tokens.insert(e.tokens.end(), ignored.tokens.begin(), ignored.tokens.end());
            }
            e.tokens.push_back(")");
            e.value = a.value;
            break;
        }
        }
        const bool whole = e.binding >= around.left && e.binding >= around.right;
        return whole ? e : bracketed(e);
    }

    // Defines a new FN_ macro and records it. The seven cases are equally likely; cases 5 and 6
    // write a plain Binary, and so does case 4 when it finds no Binary target.
    std::string functionMacro() {
        const BinaryOperator& op = m_random.pick(kOperators);
        FunctionMacro f{
            FunctionMacro::Binary, "FN_" + std::to_string(++m_names), op.text, op.precedence, {}};
        std::string s;
        switch (m_random.below(7)) {
        case 0:
            f.kind = FunctionMacro::LooseBinary;
            s = "#define " + f.name + "(a, b) (a) " + f.op + " (b)";
            break;
        case 1:
            f.kind = FunctionMacro::Paste;
            s = "#define " + f.name + "(left, right) left ## right";
            break;
        case 2:
            f.kind = FunctionMacro::Stringize;
            s = "#define " + f.name + "(x) #x";
            break;
        case 3:
            f.kind = FunctionMacro::Pick;
            s = "#define " + f.name + "(first, ...) (first)";
            break;
        case 4: {
            // A Forward can only hand its arguments to a Binary macro. Without one, control falls
            // through to the plain Binary below.
            std::vector<const FunctionMacro*> binaries;
            for (const FunctionMacro& m : m_state.functionMacros) {
                if (m.kind == FunctionMacro::Binary)
                    binaries.push_back(&m);
            }
            if (!binaries.empty()) {
                const FunctionMacro& target = *m_random.pick(binaries);
                // The Forward copies its target's operator and precedence, so call() computes its
                // value exactly as it would for the target.
                f = {FunctionMacro::Forward, f.name, target.op, target.precedence, target.name};
                s = "#define " + f.name + "(...) " + target.name + "(__VA_ARGS__)";
                break;
            }
            [[fallthrough]];
        }
        default:
            s = "#define " + f.name + "(a,b) ((a)" + f.op + "(b))";
            break;
        }
        m_state.functionMacros.push_back(f);
        return s + newline();
    }

    // A switch of the build as a #define, 0 or 1.
    std::string switchMacro() {
        // Also enters symbols with its 0 or 1, so expressions may read it like any constant.
        Switch sw{"FEAT_" + std::to_string(++m_names), true, m_random.below(2)};
        m_state.switches.push_back(sw);
        m_state.symbols.push_back({sw.name, {sw.value, Kind::Int}});
        return "#define " + sw.name + " " + std::to_string(sw.value) + newline();
    }

    // A condition on a switch, and whether C takes its branch.
    std::pair<std::string, bool> condition() {
        // A quarter of conditions, and every condition before any switch exists, test a name that
        // is never defined. That name stays in switches, since the push happens before switched()
        // copies State.
        if (m_state.switches.empty() || m_random.chance(25))
            m_state.switches.push_back({"NOT_DEFINED_" + std::to_string(++m_names)});
        const Switch& sw = m_random.pick(m_state.switches);
        // #if reads an undefined name as 0, so on holds only for a defined switch whose value is
        // 1.
        const bool on = sw.defined && sw.value != 0;
        switch (m_random.below(5)) {
        case 0:
            // #ifdef and #ifndef test only whether a name is defined; the other forms test its
            // value. So FEAT_n defined as 0 takes #ifdef FEAT_n but not #if FEAT_n.
            return {"#ifdef " + sw.name, sw.defined};
        case 1:
            return {"#ifndef " + sw.name, !sw.defined};
        case 2:
            return {"#if defined(" + sw.name + ") && " + sw.name, on};
        case 3:
            return {"# if !" + sw.name, !on};
        default:
            return {"#if " + sw.name, on};
        }
    }

    // The text that make() writes inside a condition, with an #else branch at times. What a
    // branch C skips defines is not known after it.
    std::string switched(const std::function<std::string()>& make) {
        // Each branch copies State before make() and restores it if C skips the branch, so nothing
        // defined there is read later. Example: under #if FEAT_2 with FEAT_2 at 0, the first
        // branch's definitions are dropped and an #else branch's are kept.
        const auto branch = [&](bool taken) {
            const State before = m_state;
            std::string text = make();
            if (!taken)
                m_state = before;
            return text;
        };
        const auto [test, taken] = condition();
        std::string s = test + newline() + branch(taken);
        if (m_random.chance(30))
            s += "#else" + newline() + branch(!taken);
        return s + "#endif" + newline();
    }

    // A macro whose value names one defined later, which C expands where it is used.
    std::string forwardMacro() {
        // The later macro's value is below 1000 and the right constant below 100, so +, -, * and |
        // cannot overflow int and computed() always gives a value. The text brackets the whole, so
        // the symbol keeps binding kPrimary.
        static const char* const ops[] = {"+", "-", "*", "|"};
        const std::string op = m_random.pick(ops);
        const Value future{m_random.below(1000), Kind::Int};
        const int right = m_random.below(100);
        const std::optional<Value> value = computed(op, future, {right, Kind::Int});
        Forward f;
        f.symbol.name = "FWD_" + std::to_string(++m_names);
        f.symbol.value = *value;
        f.future = "FUT_" + std::to_string(++m_names);
        f.futureValue = future;
        m_state.forwards.push_back(f);
        return "#define " + f.symbol.name + " (" + f.future + " " + op + " " +
               std::to_string(right) + ")" + newline();
    }

    // The macros forward macros wait for, defined.
    std::string futures() {
        // Defines each pending later macro, then makes both names readable as symbols. file()
        // calls this before its closing #endif, so every forward still pending gets its later
        // macro in the same file.
        std::string s;
        for (const Forward& f : m_state.forwards) {
            s += "#define " + f.future + " " + std::to_string(int(f.futureValue.v)) + newline();
            m_state.symbols.push_back(f.symbol);
            m_state.symbols.push_back({f.future, f.futureValue});
        }
        m_state.forwards.clear();
        return s;
    }

    // A constant's macro defined anew after an #undef, as a variant header overrides it.
    std::string overridden() {
        // The candidates are row-section constants that no expression has read yet, since a read
        // value already went into other values. #undef comes first because C rejects a
        // redefinition with different text. With no candidates, a switch is defined instead.
        std::vector<Symbol*> candidates;
        for (Symbol& symbol : m_state.symbols) {
            if (symbol.overridable)
                candidates.push_back(&symbol);
        }
        if (candidates.empty())
            return switchMacro();
        Symbol& symbol = *m_random.pick(candidates);
        const Expr value = literal(m_random.below(100000));
        symbol.value = value.value;
        symbol.binding = kPrimary;
        symbol.overridable = false;
        return "#undef " + symbol.name + newline() + "#define " + symbol.name + " " +
               value.tokens.front() + newline();
    }

    // The value as an integer constant in a random base with a random suffix.
    Expr literal(Int128 v) {
        // Picks the suffix, then the base (decimal half the time, hexadecimal a quarter, octal and
        // binary an eighth each), then the first candidate type that holds v, following C's table
        // for integer constants with long long counted as long. Example: decimal 2147483648 is
        // Long, while 0x80000000 is UnsignedInt.
        static const char* const suffixes[] = {"",   "",    "",    "",    "u",   "U",  "l",
                                               "L",  "ul",  "UL",  "lu",  "LU",  "Lu", "ll",
                                               "LL", "ull", "ULL", "llu", "LLU", "uLL"};
        const std::string suffix = m_random.pick(suffixes);
        const bool u = suffix.find_first_of("uU") != std::string::npos;
        const bool l = suffix.find_first_of("lL") != std::string::npos;
        const int pick = m_random.below(10) < 5 ? 0 : 1 + m_random.below(4);
        const int base = pick == 0 ? 10 : pick < 3 ? 16 : pick == 3 ? 8 : 2;
        std::vector<Kind> candidates;
        if (u)
            candidates = l ? std::vector{Kind::UnsignedLong}
                           : std::vector{Kind::UnsignedInt, Kind::UnsignedLong};
        else if (l)
            candidates =
                base == 10 ? std::vector{Kind::Long} : std::vector{Kind::Long, Kind::UnsignedLong};
        else
            candidates = base == 10 ? std::vector{Kind::Int, Kind::Long}
                                    : std::vector{Kind::Int, Kind::UnsignedInt, Kind::Long,
                                                  Kind::UnsignedLong};
        // A value that no candidate holds keeps the last and widest kind.
        Kind kind = candidates.back();
        for (Kind k : candidates) {
            if (v <= highest(k)) {
                kind = k;
                break;
            }
        }
        std::string digits;
        if (base == 10) {
            digits = text(v);
        } else {
            const bool upper = m_random.chance(50);
            const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
            // The loop writes no digits for v = 0, so a lone 0 stays the octal prefix, and
            // hexadecimal and binary get an explicit 0. v must not be negative here.
            for (Int128 m = v; m > 0; m /= base)
                digits.insert(digits.begin(), set[int(m % base)]);
            const char* prefix = base == 16  ? (m_random.chance(50) ? "0x" : "0X")
                                 : base == 2 ? (m_random.chance(50) ? "0b" : "0B")
                                             : "0";
            digits = prefix + digits;
            if (base != 8 && v == 0)
                digits += '0';
        }
        Expr e;
        e.tokens = {digits + suffix};
        e.value = {v, kind};
        return e;
    }

    // Character constants have type int in C. A letter is A to Z or a to z; each escape comes with
    // its value.
    Expr character() {
        struct Character {
            const char* text;
            int value;
        };
        static const Character escapes[] = {{"'\\n'", 10},   {"'\\t'", 9},    {"'\\0'", 0},
                                            {"'\\x41'", 65}, {"'\\101'", 65}, {"'\\\\'", 92},
                                            {"'\\''", 39}};
        Expr e;
        if (m_random.chance(40)) {
            const Character& c = m_random.pick(escapes);
            e.tokens = {c.text};
            e.value = {c.value, Kind::Int};
        } else {
            const char c = char('A' + m_random.below(26) + (m_random.chance(50) ? 32 : 0));
            e.tokens = {std::string("'") + c + "'"};
            e.value = {int(c), Kind::Int};
        }
        return e;
    }

    static bool fitsInt(const Value& v) {
        return v.v >= lowest(Kind::Int) && v.v <= highest(Kind::Int);
    }

    // Unique through m_names, which no branch restores. A second stem follows now and then, as in
    // CFG_12_SPEED.
    std::string newName() {
        return std::string(m_random.pick(kStems)) + "_" + std::to_string(++m_names) +
               (m_random.chance(30) ? "_" + std::string(m_random.pick(kStems)) : "");
    }

    // --- layout -------------------------------------------------------------------------

    std::string newline() {
        // Mixes line ends: 20% CRLF, 5% a lone CR, and LF for the rest.
        const int r = m_random.below(100);
        return r < 20 ? "\r\n" : r < 25 ? "\r" : "\n";
    }

    std::string words() {
        std::string s = m_random.pick(kWords);
        for (int n = m_random.below(4); n > 0; --n)
            s += std::string(" ") + m_random.pick(kWords);
        return s;
    }

    std::string indentation() {
        static const char* const indents[] = {"", "   ", "\t", "\t\t", " \t", "        "};
        return m_random.pick(indents);
    }

    // What stands between two tokens: white space of any kind, line ends and comments where
    // the tokens are no directive's.
    std::string gap(const std::string& left, const std::string& right, bool directive) {
        // Inside a directive, a line end must be escaped with a backslash and no // comment may
        // stand, since either would end the directive. Block comments are allowed even across
        // lines, because C replaces each comment with one space before it reads directives.
        // Outside directives, line ends and // comments may go anywhere.
        const int r = m_random.below(100);
        if ((touches(left) || touches(right)) && r < 30)
            return "";
        if (r < 55)
            return " ";
        if (r < 65)
            return "\t";
        if (r < 70)
            return "  \t ";
        if (directive) {
            if (r < 85)
                return " \\" + newline() + indentation();
            if (r < 96)
                return " /* " + words() + " */ ";
            return " /* " + words() + newline() + "   " + words() + " */ ";
        }
        if (r < 84)
            return newline() + indentation();
        if (r < 91)
            return " /* " + words() + " */ ";
        if (r < 97)
            return " // " + words() + newline() + indentation();
        return " /* " + words() + newline() + indentation() + words() + " */ ";
    }

    std::string written(const std::vector<std::string>& tokens, bool directive) {
        std::string s;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (i > 0)
                s += gap(tokens[i - 1], tokens[i], directive);
            s += tokens[i];
        }
        return s;
    }

    std::string define(bool rowSection) {
        // Outside row sections, 8 of 13 draws write a special macro; in row sections, 8% write a
        // switch and 6% a forward macro. Otherwise a constant is defined whose value is an
        // expression of depth 0 to 4, which outside row sections must fit int or becomes a literal
        // below 100.
        static const char* const directives[] = {"#define",   "#define",  "#\tdefine",
                                                 "  #define", "# define", "\t#  define"};
        static const char* const apart[] = {" ", " ", "\t", "\t\t", "  "};
        if (!rowSection) {
            const int r = m_random.below(13);
            if (r < 2)
                return operatorMacro();
            if (r < 4)
                return looseMacro();
            if (r < 5)
                return memberMacro();
            if (r < 7)
                return functionMacro();
            if (r < 8)
                return switchMacro();
        } else {
            const int r = m_random.below(100);
            if (r < 8)
                return switchMacro();
            if (r < 14)
                return forwardMacro();
        }
        Expr value = expression(m_random.below(5));
        if (!rowSection && !fitsInt(value.value))
            value = literal(m_random.below(100));
        const std::string name = newName();
        std::string s = m_random.pick(directives) + std::string(m_random.pick(apart)) + name +
                        m_random.pick(apart) + written(value.tokens, true);
        // The trailing // comment ends at the line end that closes the directive.
        if (m_random.chance(20))
            s += " // " + words();
        // Row-section constants stay overridable until their value is read; where the name is
        // read, the binding decides whether it needs brackets.
        m_state.symbols.push_back({name, value.value, value.binding, false, rowSection});
        return s + newline();
    }

    std::string operatorMacro() {
        const BinaryOperator& op = m_random.pick(kOperators);
        // A shift's operand is 1 to 7, other operators' 1 to 99; the literal is always a single
        // token, which is all the #define text uses.
        const bool shift = std::string(op.text) == "<<" || std::string(op.text) == ">>";
        OperatorMacro m{newName(), op.text, op.precedence,
                        literal(1 + m_random.below(shift ? 7 : 100))};
        const std::string s = "#define " + m.name + " " + m.op + " " + m.operand.tokens.front();
        m_state.operatorMacros.push_back(std::move(m));
        return s + newline();
    }

    std::string looseMacro() {
        const BinaryOperator& op = m_random.pick(kOperators);
        LooseMacro m{newName(), literal(m_random.below(1000)), op.text, op.precedence,
                     literal(m_random.below(100))};
        // If the two constants give nothing in C, such as 5 / 0, or more than int holds, an
        // operator macro is written instead.
        const std::optional<Value> value = computed(m.op, m.left.value, m.right.value);
        if (!value || !fitsInt(*value))
            return operatorMacro();
        const std::string s = "#define " + m.name + " " + m.left.tokens.front() + " " + m.op + " " +
                              m.right.tokens.front();
        m_state.symbols.push_back({m.name, *value, m.precedence});
        m_state.looseMacros.push_back(std::move(m));
        return s + newline();
    }

    // A macro of a member's name that gives the member: C reads the name as before.
    std::string memberMacro() {
        // After #define NAME NAME, the name is still NAME after expansion, because C does not
        // expand a macro inside its own text, so the member's value stands. Clearing member also
        // keeps Paste from cutting a name that is now a macro.
        std::vector<Symbol*> members;
        for (Symbol& symbol : m_state.symbols) {
            if (symbol.member)
                members.push_back(&symbol);
        }
        if (members.empty())
            return operatorMacro();
        Symbol& member = *m_random.pick(members);
        member.member = false; // defined once: another text would be another definition
        const std::string name = member.name;
        return "#define " + name + " " + (m_random.chance(50) ? name : "(" + name + ")") +
               newline();
    }

    // Writes one enumeration with optional typedef, packed attribute, tag and digraph braces, and
    // records each member C keeps as an Int symbol. A member without an explicit value takes the
    // last kept member's value plus one. The macros some members need collect in before, which is
    // written ahead of the enumeration.
    std::string enumeration() {
        std::vector<std::string> tokens;
        const bool typedefed = m_random.chance(50);
        if (typedefed)
            tokens.push_back("typedef");
        tokens.push_back("enum");
        const bool packed = m_random.chance(5);
        if (packed)
            tokens.push_back("__attribute__((packed))");
        std::string tag;
        if (m_random.chance(50)) {
            tag = "tag_" + std::to_string(++m_names);
            tokens.push_back(tag);
        }
        tokens.push_back(m_random.chance(5) ? "<%" : "{");
        std::string s = written(tokens, false);
        std::string last = tokens.back();
        std::optional<Int128> previous;
        Int128 lowestMember = 0;
        Int128 highestMember = 0;
        std::string before; // the macros of the members whose value a directive splits
        const int members = 1 + m_random.below(12);
        std::optional<std::pair<std::string, Int128>> arrayBefore; // the next member ends it
        for (int i = 0; i < members; ++i) {
            std::vector<std::string> member{newName()};
            // The implicit value is one past the last member C kept, or 0 for the first.
            Value value{previous ? *previous + 1 : 0, Kind::Int};
            // An array member is never the last, since the member after it closes it, and never
            // directly follows another array member.
            const bool array = !arrayBefore && i + 1 < members && m_random.chance(8);
            if (arrayBefore) {
                // The member after an array, some ids on.
                const int step = 2 + m_random.below(4);
                // The member after an array is ARRAY + step, with step from 2 to 5 and value the
                // array member's plus step.
                member.insert(member.end(), {"=", arrayBefore->first, "+", std::to_string(step)});
                value = {arrayBefore->second + step, Kind::Int};
            } else if (m_random.chance(4)) {
                // C expands the macro before it reads the directive that changes it.
                const std::string inner = newName();
                const std::string outer = newName();
                const int a = m_random.below(100);
                const int b = m_random.below(100);
                const int d = 1 + m_random.below(9);
                before += "#define " + inner + " " + std::to_string(a) + newline() + "#define " +
                          outer + " " + inner + " + " + std::to_string(b) + newline();
                member.push_back("=");
                // Example: with a = 5, b = 3 and d = 4, OUTER expands to INNER + 3 and INNER to 5
                // before the #undef line is read, so C sees 5 + 3 * 4 = 17 whatever INNER becomes.
                // The token holds line ends so that each directive starts its own line.
                member.push_back(outer + newline() + "#undef " + inner + newline() + "#define " +
                                 inner + " " + std::to_string(m_random.below(100)) + newline() +
                                 indentation() + "*");
                member.push_back(std::to_string(d));
                value = {a + b * d, Kind::Int};
            } else if (array || m_random.chance(40) || value.v > highest(Kind::Int)) {
                Expr e = expression(m_random.below(5));
                for (int attempt = 0; !fitsInt(e.value) && attempt < 10; ++attempt)
                    e = expression(m_random.below(5));
                if (!fitsInt(e.value) || (array && e.value.v > highest(Kind::Int) - 10))
                    e = literal(m_random.below(1000));
                member.push_back("=");
                member.insert(member.end(), e.tokens.begin(), e.tokens.end());
                value = {e.value.v, Kind::Int};
            }
            // Every member but the last has a comma; the last gets one half the time, which C
            // allows.
            const bool comma = i + 1 < members || m_random.chance(50);
            if (comma)
                member.push_back(",");
            // A member of a switch's branch, which C may leave out.
            const bool switchedMember = i > 0 && comma && !array && !arrayBefore &&
                                        value.v < highest(Kind::Int) && m_random.chance(6);
            arrayBefore.reset();
            bool present = true;
            if (array) {
                // Its comment, a directive at times, then the member: the comment is its own.
                s += newline() + indentation() +
                     (m_random.chance(50) ? "/* " + std::to_string(1 + m_random.below(99)) + "; " +
                                                words() + " * n */"
                                          : "// " + std::to_string(1 + m_random.below(99)) +
                                                ".5; " + words() + " * n") +
                     newline() + directiveAmongMembers() + indentation();
                for (size_t t = 0; t < member.size(); ++t)
                    s += (t > 0 ? " " : "") + member[t];
                s += newline();
                last = ";"; // a line end stands before the next token
                // The name reaches the caller through RandomHeaders::arrays, unless a skipped
                // branch restores State.
                m_state.arrays.push_back(member.front());
                arrayBefore = {member.front(), value.v};
            } else if (switchedMember) {
                const auto [test, taken] = condition();
                s += newline() + test + newline() + indentation() + written(member, false) +
                     newline() + "#endif" + newline();
                last = ";";
                // Where C leaves the member out, it is not recorded, and the next implicit value
                // continues from the member before it.
                present = taken;
            } else {
                // After a comma, a directive sometimes stands on its own lines between members.
                if (last == "," && m_random.chance(8))
                    s += newline() + directiveAmongMembers();
                s += gap(last, member.front(), false) + written(member, false);
                last = member.back();
            }
            if (!present)
                continue;
            m_state.symbols.push_back({member.front(), value, kPrimary, true});
            previous = value.v;
            // Member 0 is never a switched member, so it always sets the first bounds.
            lowestMember = i == 0 ? value.v : std::min(lowestMember, value.v);
            highestMember = i == 0 ? value.v : std::max(highestMember, value.v);
            // Now and then a whole define stands between members on its own line; symbols it adds
            // may be read by the members after it.
            if (last == "," && m_random.chance(5)) {
                s += newline() + define(false);
                last = ";"; // a line end stands before the next token
            }
        }
        // %> is the digraph for }, and <% above is the digraph for {; either may close the other's
        // enumeration.
        std::vector<std::string> end{m_random.chance(5) ? "%>" : "}"};
        if (typedefed)
            end.push_back("gen_" + std::to_string(++m_names) + "_t");
        end.push_back(";");
        s += gap(last, end.front(), false) + written(end, false);
        if (!tag.empty()) {
            // The compiler's type of it: the fewest bits that hold every member, 32 at least
            // unless it is packed; unsigned where no member is negative.
            const bool negative = lowestMember < 0;
            // Example: members from -1 to 5 need max(bitsOf(0), bitsOf(5)) + 1 = 4 bits, giving
            // width 32, or 8 if packed. Packed members from 0 to 300 need 9 bits and get 16,
            // unsigned.
            const int bits =
                std::max(bitsOf(lowestMember < 0 ? -lowestMember - 1 : 0), bitsOf(highestMember)) +
                (negative ? 1 : 0);
            int width = packed ? 8 : 32;
            while (width < bits)
                width *= 2;
            // Only a tagged enumeration becomes a cast type, since "enum tag" needs the tag.
            m_state.tagCasts.emplace_back("enum " + tag, width, !negative);
        }
        return before + s + newline();
    }

    // A directive between members, or between a member's comment and the member.
    std::string directiveAmongMembers() {
        // None of these forms changes the enumeration: an unread local macro, an #error inside a
        // group whose name is never defined, an empty #if 1 group, an #undef of an unknown name,
        // or the null directive #.
        switch (m_random.below(5)) {
        case 0:
            return "#define LOCAL_" + std::to_string(++m_names) + " " +
                   std::to_string(m_random.below(100)) + newline();
        case 1:
            return "#ifdef NEVER_DEFINED_" + std::to_string(++m_names) + newline() +
                   "#error not this build" + newline() + "#endif" + newline();
        case 2:
            return "#if 1" + newline() + "#endif" + newline();
        case 3:
            return "#undef NEVER_DEFINED_" + std::to_string(++m_names) + newline();
        default:
            return "#" + newline();
        }
    }

    // Directives outside the sections: macros, switches and overrides that the sections use.
    std::string outside() {
        // Five equally likely choices: a define outside sections, a function macro, a switch, an
        // override, or the definitions of pending forward macros.
        switch (m_random.below(5)) {
        case 0:
            return define(false);
        case 1:
            return functionMacro();
        case 2:
            return switchMacro();
        case 3:
            return overridden();
        default:
            return futures();
        }
    }

    // Lines that give the scan nothing; conditionals only outside its sections.
    std::string filler(bool inSection) {
        // Inside a section only the first four kinds are drawn, none of them a conditional: a
        // block comment, a line comment, an extern declaration or an empty line.
        switch (m_random.below(inSection ? 4 : 5)) {
        case 4: {
            // A branch C skips whatever the build defines; a section in it gives nothing.
            static const char* const never[] = {"0",     "(0)",           "!1",
                                                "1 - 1", "0x10 / 3 != 5", "(1 << 31) < 0"};
            // Each condition is false under #if arithmetic, which uses intmax_t: 0x10 / 3 is 5,
            // and 1 << 31 is 2147483648, which is not below zero.
            std::string s = std::string("#if ") + m_random.pick(never) + newline();
            if (m_random.chance(50))
                s += "not C at all: " + words() + newline();
            else
                s += "// scanStart: global constants" + newline() + "#define SKIPPED_" +
                     std::to_string(++m_names) + " 1" + newline() + "// scanEnd" + newline();
            return s + "#endif" + newline();
        }
        case 0:
            return "/* " + words() + newline() + "   " + words() + " */" + newline();
        case 1:
            return "// " + words() + newline();
        case 2:
            return "extern int g_" + std::to_string(++m_names) + ";" + newline();
        default:
            return newline();
        }
    }

    std::string section() {
        // 40% are constants sections with one to eight row defines. The others hold one to three
        // enumerations, each possibly followed by a define and filler. A trailing space after the
        // section name appears at times.
        const bool constants = m_random.chance(40);
        std::string s = std::string("// scanStart: ") +
                        (constants ? "global constants" : m_random.pick(kEnumerationSections)) +
                        (m_random.chance(10) ? " " : "") + newline();
        for (int n = 1 + m_random.below(constants ? 8 : 3); n > 0; --n) {
            s += constants ? define(true) : enumeration();
            if (!constants && m_random.chance(15))
                s += define(false);
            if (m_random.chance(20))
                s += filler(true);
        }
        return s + "// scanEnd" + newline();
    }

    // Wraps everything in an include guard. GLOBAL_H may include the limit headers, and m_limits
    // then stays set for the later files. Filler and outside directives go between sections.
    std::string file(const char* guard) {
        std::string s = "/* generated header: " + words() + " */" + newline();
        s += std::string("#ifndef ") + guard + newline() + "#define " + guard + newline();
        if (std::string_view(guard) == "GLOBAL_H" && m_random.chance(50)) {
            s += "#include <stdint.h>" + newline() + "#include <limits.h>" + newline();
            m_limits = true;
        }
        // One section at least that C reads, whatever the switches.
        bool read = false;
        // A section is switched only while more than one remains, so the last is always read and
        // read is true by then. Example: starting from 1, the loop writes one read section and
        // stops.
        for (int sections = 1 + m_random.below(4); sections > 0 || !read; --sections) {
            for (int n = m_random.below(3); n > 0; --n)
                s += m_random.chance(50) ? filler(false) : outside();
            if (sections > 1 && m_random.chance(25)) {
                s += switched([&] { return section(); });
            } else {
                s += section();
                read = true;
            }
        }
        // A group of no members, whose markers have the scan number its arrays.
        if (std::string_view(guard) == "DATACONTAINER_H")
            s += "// scanStart: global types" + newline() +
                 "enum { FIRST_GEN_MARK = 2147483600, LAST_GEN_MARK };" + newline() + "// scanEnd" +
                 newline();
        // futures() comes last, inside the guard, so pending forward macros get their later macros
        // in this file.
        return s + futures() + "#endif" + newline();
    }

    Random m_random;
    State m_state;
    bool m_limits = false; // <stdint.h> and <limits.h> included
    int m_callDepth = 0;   // calls of macros in each other's arguments
    // Counter behind every generated name. It is never restored, so names stay distinct across
    // branches and files.
    int m_names = 0;
};

} // namespace

// A fresh Generator for each call, so equal seeds give equal headers.
RandomHeaders randomHeaders(quint64 seed) {
    return Generator(seed).run();
}

} // namespace pxu::test
