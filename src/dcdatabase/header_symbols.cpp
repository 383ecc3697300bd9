/*
 * Holds the names a header scan knows while it reads: enumeration members with the place each was
 * read, typedef names and enum tags, each in a table whose keys are copied into the arena. The
 * expression reader reaches these tables through the overridden lookups. The constructor seeds the
 * macros a C compiler predefines, so conditions on them can be evaluated. retypeConstant changes a
 * stored member once its enumeration is complete, and then calls changed().
 */
#include "header_symbols.h"

namespace pxu::dc {

HeaderSymbols::HeaderSymbols() {
    // What the build's C compiler defines before the first line.
    const Where builtIn{QStringLiteral("<built-in>"), 0};
    define("__STDC__", std::make_unique<creader::CMacro>("1"), builtIn);
    // 201112L is the value C11 gives __STDC_VERSION__.
    define("__STDC_VERSION__", std::make_unique<creader::CMacro>("201112L"), builtIn);
    define("__STDC_HOSTED__", std::make_unique<creader::CMacro>("1"), builtIn);
    // __LINE__ and __FILE__ have empty bodies. They carry the Builtin::Line and Builtin::File
    // marks instead of a written value.
    define("__LINE__", std::make_unique<creader::CMacro>(""), builtIn).builtin =
        creader::CMacro::Builtin::Line;
    define("__FILE__", std::make_unique<creader::CMacro>(""), builtIn).builtin =
        creader::CMacro::Builtin::File;
}

const creader::CInt* HeaderSymbols::constant(std::string_view name) const {
    const auto it = m_constants.find(name);
    // Returns nullptr for a name no member was added under.
    return it == m_constants.end() ? nullptr : &it->second.value;
}

std::optional<creader::CCastType> HeaderSymbols::typeNamed(std::string_view name) const {
    const auto it = m_types.find(name);
    return it == m_types.end() ? std::nullopt : std::optional(it->second);
}

std::optional<creader::CCastType> HeaderSymbols::tagNamed(std::string_view tag) const {
    const auto it = m_tags.find(tag);
    return it == m_tags.end() ? std::nullopt : std::optional(it->second);
}

void HeaderSymbols::unknown(std::string_view name) {
    // With no handler set, an unknown name is passed over silently.
    if (m_unknown)
        m_unknown(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

std::optional<HeaderSymbols::Where> HeaderSymbols::constantWhere(std::string_view name) const {
    const auto it = m_constants.find(name);
    return it == m_constants.end() ? std::nullopt : std::optional(it->second.where);
}

void HeaderSymbols::addConstant(std::string_view name, const creader::CInt& value,
                                const Where& where) {
    // The key is copied into the arena, so the view passed in need not outlive the call. A second
    // member of the same name replaces the first one's value and place.
    m_constants[std::pmr::string(name, &m_arena)] = {value, where};
}

void HeaderSymbols::declareType(std::string_view name, const creader::CCastType& type) {
    m_types[std::pmr::string(name, &m_arena)] = type;
}

void HeaderSymbols::declareTag(std::string_view tag, const creader::CCastType& type) {
    m_tags[std::pmr::string(tag, &m_arena)] = type;
}

void HeaderSymbols::retypeConstant(std::string_view name, creader::CType type) {
    if (const auto it = m_constants.find(name); it != m_constants.end()) {
        it->second.value = creader::converted(it->second.value, type);
        changed(); // a macro that names it may compare it otherwise now
    }
}

} // namespace pxu::dc
