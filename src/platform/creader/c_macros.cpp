/*
 * Builds macros from their replacement text and keeps the table of names the preprocessor defines.
 * A CMacro lexes its value once, at construction, maps each token to the index of its parameter
 * and checks where # and ## stand. CNames owns each macro through a map allocated from its arena.
 * A macro that is replaced or undefined goes into a list held until destruction, so tokens that
 * point into its source stay valid. Texts given to keep and names given to fileNumber last as long
 * as the CNames object.
 */
#include "c_macros.h"

#include <algorithm>
#include <cstring>

namespace pxu::creader {

namespace {

[[noreturn]] void fail(const QString& text) {
    throw CError{text};
}

} // namespace

CMacro::CMacro(std::string_view value, std::optional<std::vector<std::string>> names,
               bool isVariadic)
    : source(value)
    , tokens(tokensOf(source))
    , parameters(names.value_or(std::vector<std::string>()))
    , hasParameters(names.has_value())
    , variadic(isVariadic) {
    // One slot per token; -1 marks a token that is no parameter, so the # check below needs a
    // single lookup per token.
    parameterAt.assign(tokens.size(), -1);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const CToken& t = tokens[i];
        if (t.kind == CToken::Kind::Identifier) {
            // An object-like macro has an empty parameter list, so none of its tokens gets an
            // index.
            const auto at = std::find(parameters.begin(), parameters.end(), t.text);
            if (at != parameters.end())
                parameterAt[i] = int(at - parameters.begin());
        }
        // This check runs before the parameters are considered, so ## at either end fails for
        // object-like macros too, and any paste makes the value substituted.
        if (t.is("##")) {
            if (i == 0 || i + 1 == tokens.size())
                fail(QStringLiteral("\"##\" cannot stand at either end of a macro's value"));
            substitutes = true;
        }
    }
    // In an object-like macro # is an ordinary token, so only function-like macros are checked for
    // it.
    if (!hasParameters)
        return;
    substitutes = true;
    for (size_t i = 0; i < tokens.size(); ++i) {
        // # must be followed directly by a parameter: #define S(x) #y fails, since y maps to -1.
        if (tokens[i].is('#') && (i + 1 == tokens.size() || parameterAt[i + 1] < 0))
            fail(QStringLiteral("\"#\" is not followed by a parameter of the macro"));
    }
}

bool CMacro::sameAs(const CMacro& other) const {
    // Parameters are compared by name and order, so F(a) a and F(b) b count as different
    // definitions.
    if (hasParameters != other.hasParameters || variadic != other.variadic ||
        parameters != other.parameters)
        return false;
    return std::equal(tokens.begin(), tokens.end(), other.tokens.begin(), other.tokens.end(),
                      [](const CToken& x, const CToken& y) {
                          // Tokens are compared by kind, text and whether space precedes them: "a
                          // b" matches "a  b" but not "ab".
                          return x.kind == y.kind && x.text == y.text &&
                                 x.spaceBefore == y.spaceBefore;
                      });
}

CNames::CNames() = default;
CNames::~CNames() = default;

const CMacro* CNames::macro(std::string_view name) const {
    const auto it = m_macros.find(name);
    return it == m_macros.end() ? nullptr : it->second.macro.get();
}

std::optional<CWhere> CNames::macroWhere(std::string_view name) const {
    const auto it = m_macros.find(name);
    return it == m_macros.end() ? std::nullopt : std::optional(it->second.where);
}

CMacro& CNames::define(std::string_view name, std::unique_ptr<CMacro> macro, const CWhere& where) {
    // Cached macro values record the change count, so raising it makes every value evaluated
    // before it stale.
    if (constant(name))
        changed(); // the member's name now stands for the macro's value
    if (!everDefined(name))
        m_everDefined.emplace(name);
    // operator[] creates the entry for a new name, copying the key into the arena.
    Macro& entry = m_macros[std::pmr::string(name, &m_arena)];
    // The old macro is moved aside rather than destroyed, since tokens read from its source may
    // still be in use.
    if (entry.macro)
        m_undefined.push_back(std::move(entry.macro));
    entry.macro = std::move(macro);
    entry.where = where;
    // Numbers rise by one per define, starting at 1, so a redefinition gets a fresh place for
    // CMacroReach spans to test.
    entry.macro->made = ++m_made;
    return *entry.macro;
}

void CNames::undefine(std::string_view name) {
    // An unknown name changes nothing and counts no change.
    if (const auto it = m_macros.find(name); it != m_macros.end()) {
        m_undefined.push_back(std::move(it->second.macro));
        m_macros.erase(it);
        changed();
    }
}

bool CNames::everDefined(std::string_view name) const {
    return m_everDefined.find(name) != m_everDefined.end();
}

std::string_view CNames::keep(std::string_view text) {
    // At least one byte is allocated, so even an empty text gets a pointer; the arena frees
    // nothing before the CNames is destroyed.
    char* kept = static_cast<char*>(m_arena.allocate(std::max<size_t>(text.size(), 1), 1));
    std::memcpy(kept, text.data(), text.size());
    return {kept, text.size()};
}

int CNames::fileNumber(const QString& name) {
    // A name keeps the number it was first given; the comparison is exact and case-sensitive.
    const auto at = std::find(m_files.begin(), m_files.end(), name);
    if (at != m_files.end())
        return int(at - m_files.begin());
    m_files.push_back(name);
    return int(m_files.size()) - 1;
}

const QString& CNames::fileName(int number) const {
    // An out-of-range number, -1 included, gives a shared empty name rather than failing.
    static const QString none;
    return number >= 0 && size_t(number) < m_files.size() ? m_files[size_t(number)] : none;
}

} // namespace pxu::creader
