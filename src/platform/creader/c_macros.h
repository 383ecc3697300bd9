#pragma once

#include "c_integer.h"
#include "c_tokens.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pxu::creader {

// The macros an expansion expanded, as the span of their places in the order the macros
// were made: a macro outside it was expanded nowhere in it.
struct CMacroReach {
    unsigned first = ~0u;
    unsigned last = 0;
    bool placed = false; // __LINE__ or __FILE__ gave where the expansion stands

    void add(unsigned made) {
        first = std::min(first, made);
        last = std::max(last, made);
    }
    void add(const CMacroReach& other) {
        first = std::min(first, other.first);
        last = std::max(last, other.last);
        placed = placed || other.placed;
    }
    bool mayHold(unsigned made) const { return made >= first && made <= last; }
};

// The value of a macro's expansion, kept so that a chain of macros, each written with the
// one before, is evaluated once a macro and not once a use.
struct CMacroValue {
    bool known = false; // evaluated
    bool valid = false; // it had a value
    CInt value;
    int binding = 0;      // how tightly its outermost operator binds
    CMacroReach reach;    // the macros its expansion expanded, itself too
    unsigned changes = 0; // the changes up to its evaluation
    // Its expansion holds __LINE__ or __FILE__: each use has a value of its own.
    bool positional = false;

    // Evaluated since the last change of the macros.
    bool current(unsigned changesNow) const { return known && changes == changesNow; }
};

// A macro as #define makes it: object-like, or function-like with its parameters (the last
// one "__VA_ARGS__" where it takes more).
struct CMacro {
    enum class Builtin { None, Line, File };

    // Throws CError for a replacement list C does not take ("#" before no parameter, "##"
    // at either end).
    explicit CMacro(std::string_view value,
                    std::optional<std::vector<std::string>> parameters = std::nullopt,
                    bool variadic = false);
    // The tokens point into source: a macro stays where it was made.
    CMacro(const CMacro&) = delete;
    CMacro& operator=(const CMacro&) = delete;

    // The same definition, which C takes again.
    bool sameAs(const CMacro& other) const;

    CSource source;                      // its value as written
    std::vector<CToken> tokens;          // in source
    std::vector<int> parameterAt;        // each token's parameter, -1 for none
    std::vector<std::string> parameters; // of a function-like macro
    bool hasParameters = false;          // function-like
    bool variadic = false;
    bool substitutes = false; // its value is made anew for each use (##, parameters)
    Builtin builtin = Builtin::None;
    unsigned made = 0;              // its place in the order the macros were made
    mutable bool expanding = false; // C expands no macro again inside its own value
    mutable CMacroValue value;
};

// Where a name was defined.
struct CWhere {
    QString file;
    int line = 0;
    QString text() const { return QStringLiteral("%1, line %2").arg(file).arg(line); }
};

// What names stand for in C: the macros as the preprocessor made them, and what the
// reader after it declares (members, types, tags).
class CNames {
public:
    CNames();
    virtual ~CNames();
    CNames(const CNames&) = delete;
    CNames& operator=(const CNames&) = delete;

    const CMacro* macro(std::string_view name) const;
    std::optional<CWhere> macroWhere(std::string_view name) const;
    // The macro in its lasting place.
    CMacro& define(std::string_view name, std::unique_ptr<CMacro> macro, const CWhere& where);
    void undefine(std::string_view name);
    // A macro of that name was made at some time.
    bool everDefined(std::string_view name) const;

    // An enumeration member read before.
    virtual const CInt* constant(std::string_view name) const = 0;
    // Told of a name that is neither, before the expression fails on it.
    virtual void unknown(std::string_view name) = 0;
    // A typedef name declared for an integer type.
    virtual std::optional<CCastType> typeNamed(std::string_view) const { return std::nullopt; }
    // The type of the enumeration of the tag ("enum tag"), defined before.
    virtual std::optional<CCastType> tagNamed(std::string_view) const { return std::nullopt; }

    // A member's name made a macro, or the type of members changed: the macros' values
    // may have changed.
    void changed() { ++m_changes; }

    // A text made by the expansion (a pasted or stringized token), kept to the end.
    std::string_view keep(std::string_view text);
    // The files read, numbered for the tokens.
    int fileNumber(const QString& name);
    const QString& fileName(int number) const;

    // Where the expansion of macros stands, kept by the expander and the evaluator.
    struct Expansion {
        std::vector<const CMacro*> expanding; // innermost last
        bool quiet = false;                   // unknown names not told
        size_t pulled = 0;                    // tokens of macros read in this use
        size_t made = 0;                      // and made for its arguments
        int argumentDepth = 0;                // arguments expanded inside each other
        int valueDepth = 0;                   // macro values evaluated inside each other
        CMacroReach reach;                    // of the macro value being evaluated
        bool valuesOnly = false;              // a macro to be expanded throws CExpandsMacro
        int calls = 0;                        // macro calls whose arguments are read or expanded
        // The line of the object-like macro that began the expansion in progress, which
        // __LINE__ gives throughout it, in the arguments of the calls it begins too.
        std::optional<int> objectLine;

        // Macros are expanded, or a call is read.
        bool inProgress() const { return !expanding.empty() || calls > 0; }

        // A use of a macro outside every other begins: the limits are its own.
        void beginUse() {
            if (expanding.empty())
                pulled = made = 0;
        }
    };
    Expansion& expansion() { return m_expansion; }
    unsigned changes() const { return m_changes; }

protected:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    template <typename T>
    using NameTable = std::pmr::unordered_map<std::pmr::string, T, Hash, std::equal_to<>>;

    // A scan's names live as long as the scan: taken from one arena, given back at once.
    std::pmr::monotonic_buffer_resource m_arena;

private:
    struct Macro {
        std::unique_ptr<CMacro> macro;
        CWhere where;
    };

    NameTable<Macro> m_macros{&m_arena};
    std::pmr::unordered_set<std::pmr::string, Hash, std::equal_to<>> m_everDefined{&m_arena};
    // Kept to the end: tokens read from their values may still be in use.
    std::vector<std::unique_ptr<CMacro>> m_undefined;
    std::vector<QString> m_files;
    Expansion m_expansion;
    unsigned m_made = 0;
    unsigned m_changes = 0;
};

} // namespace pxu::creader
