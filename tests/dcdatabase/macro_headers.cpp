/*
 * Writes three random C header texts from a seed, using preprocessor forms that a header scan has
 * to read the way C does. These forms include function-like macros of nine kinds, object-like
 * macros, redefinitions, forward references, conditionals with skipped or unevaluated branches,
 * directives between tokens, digraphs, enumerations, and "// scanStart"/"// scanEnd" sections.
 * Writer keeps lists of the names it has defined so far, with flags for where each may stand, so
 * that later text names only macros and members that exist there. Values come from mutually
 * recursive generators (expression, unary, operand, call, argument), each bounded by a depth that
 * shrinks toward literals. headers() writes global, library and dataContainer in that order from
 * one Writer, so all state carries over between them.
 */
#include "macro_headers.h"

#include <random>
#include <string>
#include <vector>

namespace pxu::test {

namespace {

// Every choice comes from this one engine, so a seed always gives the same texts. std::mt19937_64
// is fully specified by the standard, and the seed first goes through a fixed multiply and add.
class Random {
public:
    explicit Random(quint64 seed)
        : m_engine(seed * 0x9E3779B97F4A7C15ull + 7) {}
    // Returns the engine's value modulo n, giving 0 to n-1. n must be above zero, so pick must
    // never get an empty list, and each caller checks for that first.
    int below(int n) { return int(m_engine() % std::uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> const T& pick(const std::vector<T>& list) {
        return list[size_t(below(int(list.size())))];
    }

private:
    std::mt19937_64 m_engine;
};

// What a macro with parameters does, and so how a call of it is written.
struct Function {
    // defineFunction draws the kind with below(9) over all nine enumerators. call() writes
    // arguments that fit the parameter list each kind is given there.
    enum Kind { Unary, Binary, PasteNumber, PasteName, Stringize, Count, First, OrNine, Apply };
    Kind kind = Unary;
    std::string name;
    // Set for Stringize, Count and OrNine. An alias copies it together with the kind.
    std::string helper; // the macro it hands its arguments to
};

// A macro that stands for an operand; condition: it may stand in an #if too; calls: its
// value calls a macro, which a pasted name that names it may hold painted.
struct Object {
    std::string name;
    // When false, the value was written with expression(..., false), so it may hold sizeof, a cast
    // or an enum member. operand() and nameInParts() then keep the name out of #if conditions.
    bool condition = true;
    // Once set, it only grows through markCalls. nameInParts leaves such names out.
    bool calls = false;
};

class Writer {
public:
    explicit Writer(quint64 seed)
        : m_random(seed) {}

    // The three texts come from one Writer in this order, and every name list carries over. So
    // library and dataContainer may name macros, functions and members that the texts before them
    // defined.
    MacroHeaders headers() {
        MacroHeaders h;
        h.global = file("GLOBAL_H", 0).c_str();
        h.library = file("LIBRARY_H", 1).c_str();
        h.dataContainer = file("DATA_CONTAINER_H", 2).c_str();
        return h;
    }

private:
    // m_counter runs across all three files, so every name is unique in the whole set. For
    // example, the first call, name("K"), gives K1.
    std::string name(const char* prefix) { return prefix + std::to_string(++m_counter); }

    // Where tokens part: nothing, blanks, a comment, and where lines may break, a line end
    // or a directive.
    std::string gap(bool lines, bool directives = true) {
        // k picks by cumulative thresholds: 55 in 100 give a blank, 10 nothing, 7 a block comment
        // and 4 a tab. Of the remaining 24, lines false always gives a blank; otherwise 10 give a
        // line end, 4 a line comment and 10 a directive, with the directive becoming a line
        // comment when directives is false. The comments hold brackets and commas, which C drops
        // together with the comment.
        const int k = m_random.below(100);
        if (k < 55)
            return " ";
        if (k < 65)
            return "";
        if (k < 72)
            return " /* c, ( */ ";
        if (k < 76)
            return "\t";
        if (!lines)
            return " ";
        if (k < 86)
            return "\n  ";
        if (k < 90 || !directives)
            return " // c, )\n  ";
        return "\n" + lineDirective() + "\n  ";
    }

    // 8 in 100 give the digraph "%:", which C reads as "#".
    std::string hash() { return m_random.chance(8) ? "%:" : "#"; }

    // A directive that may stand between the tokens of an enumeration.
    std::string lineDirective() {
        // m_lines is restored afterwards, so __LINE__ may still stand in the member value around
        // the directive.
        const bool lines = m_lines;
        m_lines = false; // no __LINE__ in a macro's value
        std::string directive = directiveText();
        m_lines = lines;
        return directive;
    }

    std::string directiveText() {
        // Seven kinds of directive, each complete on its own lines. Case 0 defines an object fit
        // for #if, because literal(true) gives no sizeof or cast.
        switch (m_random.below(7)) {
        case 0: {
            const std::string k = name("K");
            m_objects.push_back({k, true});
            return hash() + "define " + k + " " + literal(true);
        }
        case 1:
            if (!m_objects.empty()) {
                const Object o = m_random.pick(m_objects);
                const std::string value = withoutMacros(1, o.condition);
                markCalls(o.name);
                return hash() + "undef " + o.name + "\n#define " + o.name + " " + value;
            }
            // A "#" alone is the null directive, which does nothing.
            return "#";
        case 2:
            return "#pragma scan_test(on)";
        case 3:
            return "#if " + expression(2, true, false) + "\n/* between */\n#endif";
        case 4:
            return "#ifdef " + (m_objects.empty() ? std::string("NONE") : m_objects[0].name) +
                   "\n#else\n#endif";
        case 5:
            return "#  /* null */";
        default:
            // One form is an #if 0 group whose lines C skips, apart from tracking #if nesting. The
            // other is an #if 1 group, after which C does not evaluate the #elif 1/0.
            return m_random.chance(50) ? "#if 0\ndon't \"read\n#frob\n#elif 0\n#else\n#endif"
                                       : "#if 1\n#elif 1/0\n#endif";
        }
    }

    // A value that names no object-like macro: redefined, a macro may not come to name
    // itself through the others.
    std::string withoutMacros(int depth, bool condition) {
        // Swaps all objects out, so that operand() and nameInParts() find none, and then swaps
        // them back. m_calls is reset first, so afterwards it tells whether the new value calls a
        // function-like macro, which markCalls records.
        std::vector<Object> objects;
        objects.swap(m_objects);
        m_calls = false;
        std::string value = expression(depth, condition, false);
        objects.swap(m_objects);
        return value;
    }

    // The value of the object-like macro just made or made anew calls a macro.
    void markCalls(const std::string& object) {
        // calls only grows. An object whose value once called a macro stays out of pasting even
        // after a redefinition.
        for (Object& o : m_objects) {
            if (o.name == object)
                o.calls = o.calls || m_calls;
        }
    }

    std::string literal(bool condition) {
        static const std::vector<std::string> suffixes{"", "", "", "u", "U", "l", "L", "ul", "LL"};
        // The cumulative ranges give: half of all cases decimals 0 to 19, then single-digit hex,
        // octal with a leading 0, 0xFF or 255, character literals, and outside conditions sizeof
        // or a cast. Character literals and the sizeof forms return before a suffix, which they
        // cannot take. Inside a condition the sizeof range falls through to 0 to 4.
        const int k = m_random.below(100);
        std::string s;
        if (k < 50)
            s = std::to_string(m_random.below(20));
        else if (k < 60)
            s = "0x" + std::string(1, "0123456789abcdefABCDEF"[m_random.below(22)]);
        else if (k < 66)
            s = "0" + std::to_string(m_random.below(8));
        else if (k < 70)
            s = m_random.chance(50) ? "0xFF" : "255";
        else if (k < 76)
            return m_random.pick(std::vector<std::string>{"'A'", "'\\n'", "'\\0'", "'\\377'",
                                                          "'\\x7f'", "'\\''", "'\"'"});
        else if (k < 79 && !condition)
            return m_random.pick(std::vector<std::string>{"sizeof(short)", "sizeof (long)",
                                                          "(unsigned char)300", "(short)-1"});
        else
            s = std::to_string(m_random.below(5));
        // Three of the nine suffixes are empty, so a third of the numbers have none. For example,
        // "0x" and "F" with "ul" give 0xFul.
        return s + m_random.pick(suffixes);
    }

    // An operand: a constant, a macro, a member, a call, or an expression in brackets.
    std::string operand(int depth, bool condition, bool lines) {
        // A later branch is taken when an earlier one's list is empty, or when four picks find
        // only objects unfit for a condition, which shifts the thresholds. With no objects, k from
        // 25 to 44 falls through to members, calls, __LINE__ or brackets. depth 0 or m_plain
        // always ends in a literal, which ends the recursion.
        const int k = m_random.below(100);
        if (k < 25 || depth <= 0 || m_plain)
            return literal(condition);
        if (k < 45 && !m_objects.empty()) {
            for (int tries = 0; tries < 4; ++tries) {
                const Object& o = m_random.pick(m_objects);
                if (o.condition || !condition) {
                    // Naming an object whose value calls a macro makes the value being written
                    // call one too.
                    m_calls = m_calls || o.calls;
                    return o.name;
                }
            }
        }
        // Members stay out of conditions because #if reads a member's name as 0, not as its value.
        if (k < 55 && !m_members.empty() && !condition)
            return m_random.pick(m_members);
        if (k < 80 && !m_functions.empty()) {
            m_calls = true;
            return call(depth - 1, condition, lines);
        }
        if (k < 83 && m_lines)
            return "__LINE__";
        // A bracketed expression with gaps inside. depth - 1 keeps the nesting finite.
        std::string s = "(" + gap(lines);
        s += expression(depth - 1, condition, lines);
        return s + gap(lines) + ")";
    }

    std::string expression(int depth, bool condition, bool lines) {
        if (depth <= 0 || m_random.chance(30))
            return unary(depth, condition, lines);
        static const std::vector<std::string> ops{
            "+", "-", "&", "|", "^", "==", "!=", "<", ">", "<=", ">=", "&&", "||"};
        // Appended in the order written: a gap may define a macro that later text names. A
        // product or shift is bracketed, so that a macro's operators around it leave its
        // count and factor as written: values stay within int.
        const int k = m_random.below(100);
        const bool bracketed = k < 30;
        std::string s = bracketed ? "(" : "";
        s += unary(depth - 1, condition, lines);
        s += gap(lines);
        // The right operand of *, /, %, << and >> is a plain number: a factor of 0 to 5, a divisor
        // of 1 to 7 so never zero, and a shift of 0 to 4.
        if (k < 15) {
            s += "*";
            s += gap(lines);
            s += std::to_string(m_random.below(6)) + ")";
        } else if (k < 22) {
            s += m_random.chance(50) ? "/" : "%";
            s += gap(lines);
            s += std::to_string(1 + m_random.below(7)) + ")";
        } else if (k < 30) {
            s += m_random.chance(50) ? "<<" : ">>";
            s += gap(lines);
            s += std::to_string(m_random.below(5)) + ")";
        } else if (k < 36) {
            s += "?";
            s += gap(lines);
            s += expression(depth - 1, condition, lines);
            s += gap(lines);
            s += ":";
            s += gap(lines);
            s += expression(depth - 1, condition, lines);
        } else {
            s += m_random.pick(ops);
            // The blank after the operator keeps it apart from a unary minus that follows. For
            // example, "-" and "- 1" stay "- - 1" and do not join into "--".
            s += " " + gap(lines);
            s += expression(depth - 1, condition, lines);
        }
        return s;
    }

    std::string unary(int depth, bool condition, bool lines) {
        // 8 in 100 give a minus with a blank, 4 a ~ and 4 a ! with a gap; the rest give a bare
        // operand. The operand keeps the same depth.
        const int k = m_random.below(100);
        if (k < 8)
            return "- " + operand(depth, condition, lines);
        if (k < 12)
            return "~" + operand(depth, condition, lines);
        if (k < 16) {
            std::string s = "!" + gap(lines);
            return s + operand(depth, condition, lines);
        }
        return operand(depth, condition, lines);
    }

    // An argument: an expression, with its own bracketed commas at times.
    std::string argument(int depth, bool condition, bool lines) {
        // 5 in 100 give a nested call directly after the leading gap. This never happens while
        // m_plain is set, since the argument must then be constants only.
        std::string s = gap(lines);
        if (m_random.chance(5) && !m_functions.empty() && !m_plain) {
            m_calls = true;
            return s + call(depth, condition, lines);
        }
        s += expression(depth, condition, lines);
        return s + gap(lines);
    }

    // The name of a member or macro made of two parts, for a call of a pasting macro.
    std::string nameInParts(bool condition) {
        // The candidates are objects fit for the context whose value calls no macro, and outside
        // conditions every member too. The cut runs from 0 to the whole length, so either part may
        // be empty. For example, "K12" cut at 1 gives "K," then a gap then "12", while a cut at 0
        // gives an empty first argument.
        std::vector<std::string> names;
        for (const Object& o : m_objects) {
            if ((o.condition || !condition) && !o.calls)
                names.push_back(o.name);
        }
        if (!condition)
            names.insert(names.end(), m_members.begin(), m_members.end());
        if (names.empty())
            return "";
        const std::string whole = m_random.pick(names);
        const size_t cut = size_t(m_random.below(int(whole.size()) + 1));
        return whole.substr(0, cut) + "," + gap(false) + whole.substr(cut);
    }

    std::string call(int depth, bool condition, bool lines) {
        // Stringizing macros are left out of conditions, because their call is wrapped in sizeof,
        // which #if cannot read.
        std::vector<const Function*> usable;
        for (const Function& f : m_functions) {
            if (!(condition && f.kind == Function::Stringize))
                usable.push_back(&f);
        }
        if (usable.empty())
            return literal(condition);
        const Function& f = *m_random.pick(usable);
        std::string open = f.name;
        // No directive before the "(": C would not call the macro.
        open += m_random.chance(80) ? "" : gap(lines, false);
        open += "(";
        switch (f.kind) {
        case Function::Unary:
            return open + argument(depth, condition, lines) + ")";
        case Function::Binary: {
            open += argument(depth, condition, lines);
            open += ",";
            return open + argument(depth, condition, lines) + ")";
        }
        // Each pair pastes into one number token. For example, "0x, 1F" gives 0x1F and " 3 , L"
        // gives 3L, and in ", 7" the empty first argument leaves 7.
        case Function::PasteNumber: {
            static const std::vector<std::string> parts{"1, 2",  "0x, 1F", "1, u",   ", 7",
                                                        "7, ",   "0, 7",   "1, 0UL", "0x1, 0",
                                                        "00, 1", " 3 , L"};
            return open + m_random.pick(parts) + ")";
        }
        case Function::PasteName: {
            const std::string parts = nameInParts(condition);
            // With no usable name, a literal stands in place of the call.
            return parts.empty() ? literal(condition) : open + parts + ")";
        }
        case Function::Stringize: {
            static const std::vector<std::string> texts{
                "a  +  b",       "\"x\\\"y\\\\\"", "'\\''", "a/**/b", " ( 1 ) ",
                "L\"wide\"",     "\"a\" \"b\"",    "#",     "-",      "x  y",
                "\"\\n\" '\\0'", "(a, b)",         ""};
            // Either the macro itself is called on a fixed text, which # turns into a string as
            // written, or the helper is called on an expression. In the helper's case C expands
            // the argument first, because the helper's x is not next to #. sizeof of the string
            // gives an integer operand.
            const bool expanded = m_random.chance(50);
            const std::string inner =
                expanded ? expression(depth, true, false) : m_random.pick(texts);
            const bool bracketed = m_random.chance(50);
            return std::string(bracketed ? "sizeof(" : "sizeof ") + (expanded ? f.helper : f.name) +
                   "(" + inner + ")" + (bracketed ? ")" : "");
        }
        case Function::Count: {
            // Writes one to three arguments, each " x " or " (a, b) ", where the bracketed comma
            // does not split the argument. The counting helper then yields the count: for example,
            // two arguments give CI( x , x , 3, 2, 1, 0), and n is 2.
            const int n = 1 + m_random.below(3);
            std::string args;
            for (int i = 0; i < n; ++i)
                args += (i ? "," : "") +
                        (m_random.chance(20) ? std::string(" (a, b) ") : std::string(" x "));
            return open + args + ")";
        }
        case Function::First:
            // Only the first argument survives. The macro's value drops the extra ones, including
            // one that holds a bracketed comma.
            return open + argument(depth, condition, lines) + "," + " junk, (1, 2)" + ")";
        case Function::OrNine:
            // Without a second argument, the ## before __VA_ARGS__ drops the comma, so PICK gets x
            // and 9 and gives (9). With one, PICK(x, arg, 9) gives (arg).
            open += argument(depth, condition, lines);
            if (m_random.chance(50)) {
                // Pasted to the comma, C does not expand it before the macro's value is
                // read again, with the macro painted: no macros in it.
                m_plain = true;
                open += "," + argument(depth, condition, lines);
                m_plain = false;
            }
            return open + ")";
        case Function::Apply: {
            // Passes the first binary function's name and two arguments, so m(__VA_ARGS__) becomes
            // that function's call. With no binary function, a literal stands instead.
            for (const Function& g : m_functions) {
                if (g.kind == Function::Binary) {
                    open += g.name + "," + argument(depth, condition, lines);
                    open += ",";
                    return open + argument(depth, condition, lines) + ")";
                }
            }
            return literal(condition);
        }
        }
        return literal(condition);
    }

    void line(const std::string& text) { m_out += text + "\n"; }

    // Unary and Binary bodies are either fully bracketed or bare. With the bare form, operators
    // around a call bind into the macro's text.
    void defineFunction() {
        Function f;
        f.kind = Function::Kind(m_random.below(9));
        f.name = name("F");
        static const std::vector<std::string> ops{"+", "-", "|", "^", "&&"};
        const std::string d = hash() + "define " + f.name;
        switch (f.kind) {
        case Function::Unary:
            line(d + "(x) " +
                 (m_random.chance(50) ? "((x) + " + literal(true) + ")"
                                      : "x " + m_random.pick(ops) + " " + literal(true)));
            break;
        case Function::Binary:
            line(d + "(x, y) " +
                 (m_random.chance(50) ? "((x) " + m_random.pick(ops) + " (y))"
                                      : "x " + m_random.pick(ops) + " y"));
            break;
        case Function::PasteNumber:
        case Function::PasteName:
            // The pasting operator is written either as ## or as its digraph %:%:.
            line(d + "(a, b) a " + (m_random.chance(80) ? "##" : "%:%:") + " b");
            break;
        case Function::Stringize:
            f.helper = name("XS");
            line(d + "(x) " + hash() + "x");
            line("#define " + f.helper + "(x) " + f.name + "(x)");
            break;
        case Function::Count:
            f.helper = name("CI");
            line(d + "(...) " + f.helper + "(__VA_ARGS__, 3, 2, 1, 0)");
            line("#define " + f.helper + "(a, b, c, n, ...) n");
            break;
        case Function::First:
            line(d + "(a, ...) a");
            break;
        case Function::OrNine:
            f.helper = name("PICK");
            line("#define " + f.helper + "(a, b, ...) (b)");
            line(d + "(x, ...) " + f.helper + "(x, ## __VA_ARGS__, 9)");
            break;
        case Function::Apply:
            line(d + "(m, ...) m(__VA_ARGS__)");
            break;
        }
        // Functions are never removed from the list, since no #undef is ever written for one.
        m_functions.push_back(f);
        // A member of the macro's name: C takes the name without "(" for the member.
        if (m_random.chance(15)) {
            line("enum { " + f.name + " = " + literal(false) + " };");
            m_members.push_back(f.name);
        }
    }

    void defineObject() {
        // Below 10, the new macro's value opens a call of the first binary function and ends after
        // the first argument's comma. memberExpression completes the call with a second argument
        // and ")".
        const int k = m_random.below(100);
        if (k < 10 && !m_functions.empty()) {
            // A macro that begins a call the text ends.
            for (const Function& f : m_functions) {
                if (f.kind == Function::Binary) {
                    const std::string o = name("B");
                    line("#define " + o + " " + f.name + "(" + expression(1, true, false) + ",");
                    m_partial.push_back(o);
                    return;
                }
            }
        }
        // This runs for k from 10 to 19, or below 10 when there is no binary function. The alias
        // keeps the kind and helper, so call() writes it like the original. A pasting-name macro
        // picked here falls through to an object.
        if (k < 20 && !m_functions.empty()) {
            // Another name of a macro with parameters.
            const Function f = m_random.pick(m_functions);
            if (f.kind != Function::PasteName) {
                Function alias = f;
                alias.name = name("A");
                line("#define " + alias.name + " " + f.name);
                m_functions.push_back(alias);
                return;
            }
        }
        // 70 in 100 objects may stand in #if.
        Object o{name("K"), m_random.chance(70)};
        // Below 30, o is written first as (later + 1), with later defined after it; C expands o
        // only where it is used, and by then later is defined. o takes later's calls flag, since
        // o's value is later's value plus one.
        if (k < 30) {
            // Written before the macro it names.
            Object later{name("K"), o.condition};
            line(hash() + "define " + o.name + " (" + later.name + " + 1)");
            m_calls = false;
            line("#define " + later.name + " " + expression(2, o.condition, false));
            later.calls = o.calls = m_calls;
            m_objects.push_back(later);
        } else {
            m_calls = false;
            // The optional trailing comment ends in " (", so its backslash is not the line's last
            // character and joins nothing.
            line(hash() + "define" + (m_random.chance(10) ? "\t" : " ") + o.name + " " +
                 gap(false) + expression(3, o.condition, false) +
                 (m_random.chance(10) ? " // a value, \\ (" : ""));
            o.calls = m_calls;
        }
        m_objects.push_back(o);
    }

    void redefine() {
        if (m_objects.empty())
            return;
        // The object keeps its name and flags. Its new value holds no object macros and is fit for
        // #if exactly when the old one was. calls can only grow.
        const Object o = m_random.pick(m_objects);
        line(hash() + "undef " + o.name);
        line("#define " + o.name + " " + withoutMacros(2, o.condition));
        markCalls(o.name);
    }

    // Returns the text after "#if": "def X" and "ndef X" make #ifdef and #ifndef, and any other
    // result starts with a blank. With k from 25 to 39, a defined() test of the first object, or
    // of a fresh name, is added. Below 50, when global wrote m_defined, a call of it is put in
    // front with ||.
    std::string condition() {
        const int k = m_random.below(100);
        if (k < 15 && !m_objects.empty())
            return "def " + m_random.pick(m_objects).name;
        if (k < 25)
            return "ndef " + (m_random.chance(50) || m_functions.empty()
                                  ? name("UNSET")
                                  : m_random.pick(m_functions).name);
        std::string c = " " + expression(2, true, false);
        if (k < 40)
            c += " && defined(" + (m_objects.empty() ? name("NONE") : m_objects[0].name) + ")";
        if (k < 50 && !m_defined.empty())
            c = " " + m_defined + "(" +
                (m_functions.empty() ? name("UNSET") : m_random.pick(m_functions).name) + ") ||" +
                c;
        return c;
    }

    // Conditionals around definitions: every branch defines the same names.
    void switched() {
        // o is defined in every branch, so it is defined whichever branch C takes. m_calls is
        // reset once and gathers every branch's value, so calls is true when any branch calls a
        // macro. With taken, "#if 1" takes the first group and C does not evaluate the #elif lines
        // after it, so they may hold 1/0 or no expression.
        Object o{name("S"), true};
        m_calls = false;
        const int branches = 1 + m_random.below(3);
        const bool taken = m_random.chance(20);
        line("#if" + (taken ? std::string(" 1") : condition()));
        line("#define " + o.name + " " + expression(2, true, false));
        for (int b = 1; b < branches; ++b) {
            line(taken ? m_random.pick(std::vector<std::string>{"#elif 1/0", "#elif garbage (",
                                                                "#elif", "#elif )"})
                       : "#elif " + expression(2, true, false));
            line("#define " + o.name + " " + expression(2, true, false));
        }
        line("#else");
        line("#define " + o.name + " " + expression(2, true, false));
        line("#endif");
        o.calls = m_calls;
        m_objects.push_back(o);
        // Since every branch defines o, the #error line stays in a group that C never takes.
        if (m_random.chance(30)) {
            line("#ifndef " + o.name);
            line("#error " + o.name + " stays defined");
            line("#endif");
        }
    }

    // C skips the whole group, so neither the section, nor its division by zero, nor its stray
    // text is read. Inside it, the nested #if and #elif only count for nesting.
    void skipped() {
        line("#if 0");
        line("// scanStart: global types");
        line("enum { " + name("GONE") + " = 1/0 };");
        line("don't");
        line("#frobnicate \"x");
        line("#if garbage (");
        line("#elif");
        line("#endif");
        line("// scanEnd");
        line("#endif");
    }

    // A member's value, or none.
    // rows: of a section; outside, where the scan reads what it can, every member has a
    // value of its own, so that none follows the largest of its type, which C refuses.
    std::string member(bool rows) {
        const std::string m = name("E");
        // gap(rows) lets a value in a section span lines and directives, while outside a section
        // it stays on one line. The name is recorded even when it has no value.
        std::string text = m;
        if (m_random.chance(70) || m_members.empty() || !rows) {
            text += gap(rows);
            text += "=";
            text += gap(rows);
            text += memberValue();
        }
        m_members.push_back(m);
        return text;
    }

    std::string memberValue() {
        // m_lines is true only while the member's value is written.
        m_lines = true;
        std::string value = memberExpression();
        m_lines = false;
        return value;
    }

    std::string memberExpression() {
        const int k = m_random.below(100);
        // 8 in 100 finish a partial call: the partial macro, then a second argument and ")".
        if (k < 8 && !m_partial.empty()) {
            std::string s = m_random.pick(m_partial) + " " + gap(true);
            return s + expression(1, false, true) + ")";
        }
        if (k < 12)
            return "__LINE__";
        // condition false lets members, sizeof and casts stand, because the compiler reads an
        // enumerator's value, not #if.
        return expression(3, false, true);
    }

    void enumeration(bool rows) {
        // 10 in 100 enumerations use the digraphs "<%" and "%>" for the braces. Each has one to
        // six members, and only the last member's comma is left out, 50 in 100 times.
        const bool digraphs = m_random.chance(10);
        line(std::string(m_random.chance(50) ? "typedef " : "") + "enum" +
             (m_random.chance(30) ? " " + name("tag") : ""));
        line(digraphs ? "<%" : "{");
        const int n = 1 + m_random.below(6);
        for (int i = 0; i < n; ++i) {
            if (m_random.chance(10))
                line(lineDirective());
            if (m_random.chance(10)) {
                // A member C leaves out: no name after it may name it.
                line("#if " + expression(2, true, false));
                // Both lists are restored after the conditional member, because its #if may be
                // false. A directive inside it may also have defined an object that must not be
                // named later.
                const std::vector<std::string> members = m_members;
                const std::vector<Object> objects = m_objects;
                line("  " + member(rows) + ",");
                m_members = members;
                m_objects = objects;
                line("#endif");
            }
            if (m_random.chance(5))
                line("#line " + std::to_string(100 + m_random.below(900)));
            line("  " + member(rows) + (i + 1 < n || m_random.chance(50) ? "," : ""));
        }
        line(std::string(digraphs ? "%>" : "}") + (m_random.chance(50) ? " " + name("t") : "") +
             ";");
    }

    std::string file(const std::string& guard, int index) {
        // Only the output is cleared, not the name lists, so each file builds on the ones before.
        m_out.clear();
        line("#ifndef " + guard);
        line("#define " + guard);
        // Only global.h may define the defined(x) wrapper. m_defined then stays set for the later
        // files.
        if (index == 0 && m_random.chance(50)) {
            m_defined = name("HAS");
            line("#define " + m_defined + "(x) defined(x)");
        }
        bool section = false;
        const int blocks = 8 + m_random.below(12);
        // At least 8 blocks are written, and then more until one unconditional section exists,
        // since only those set section.
        for (int b = 0; b < blocks || !section; ++b) {
            const int k = m_random.below(100);
            if (k < 18) {
                defineFunction();
            } else if (k < 38) {
                defineObject();
            } else if (k < 44) {
                redefine();
            } else if (k < 54) {
                switched();
            } else if (k < 57) {
                skipped();
            } else if (k < 59 && !m_objects.empty()) {
                // A final "\\" joins the next line to the comment: C reads no #undef.
                line("// the value stays \\");
                line("#undef " + m_random.pick(m_objects).name);
            } else if (k < 60 && index == 2) {
                // Read before, its guard leaves nothing.
                line("#include \"global.h\"");
            } else if (k < 62) {
                enumeration(false);
            } else if (k < 72) {
                line("// scanStart: global constants");
                const int n = 1 + m_random.below(3);
                for (int i = 0; i < n; ++i) {
                    // Each constant gets a fresh C name, and 70 in 100 of them may stand in #if.
                    Object o{name("C"), m_random.chance(70)};
                    m_calls = false;
                    line(hash() + "define " + o.name + " " + expression(3, o.condition, false));
                    o.calls = m_calls;
                    m_objects.push_back(o);
                }
                line("// scanEnd");
                section = true;
            } else if (k < 76) {
                // A whole section C may skip.
                line("#if" + condition());
                line("// scanStart: global types");
                const std::vector<std::string> members = m_members;
                const std::vector<Object> objects = m_objects;
                enumeration(true);
                m_members = members;
                m_objects = objects;
                line("// scanEnd");
                line("#endif");
            } else {
                line("// scanStart: global types");
                const int n = 1 + m_random.below(2);
                for (int i = 0; i < n; ++i)
                    enumeration(true);
                line("// scanEnd");
                section = true;
            }
        }
        line("#endif");
        return m_out;
    }

    Random m_random;
    std::string m_out;
    // Object-like macros defined so far. Its first entry is the one that #ifdef and defined()
    // name.
    std::vector<Object> m_objects;
    std::vector<Function> m_functions;
    // Every member written, even when it has no value. operand() names them outside conditions,
    // and nameInParts may paste them.
    std::vector<std::string> m_members;
    std::vector<std::string> m_partial; // macros that begin a call of a macro
    std::string m_defined;              // a macro whose value is defined(x)
    int m_counter = 0;
    bool m_lines = false; // __LINE__ may stand: a member's value, not a macro's
    bool m_plain = false; // no macros, only constants
    bool m_calls = false; // the value made calls a macro
};

} // namespace

// A fresh Writer for each call, so the same seed always gives the same three texts.
MacroHeaders macroHeaders(quint64 seed) {
    return Writer(seed).headers();
}

} // namespace pxu::test
