#include "header_symbols.h"

namespace pxu::dc {

const creader::CMacro* HeaderSymbols::macro(std::string_view name) const {
    const auto it = m_macros.find(name);
    return it == m_macros.end() ? nullptr : it->second.macro.get();
}

const creader::CInt* HeaderSymbols::constant(std::string_view name) const {
    const auto it = m_constants.find(name);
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
    if (m_unknown)
        m_unknown(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

std::optional<HeaderSymbols::Where> HeaderSymbols::macroWhere(std::string_view name) const {
    const auto it = m_macros.find(name);
    return it == m_macros.end() ? std::nullopt : std::optional(it->second.where);
}

std::optional<HeaderSymbols::Where> HeaderSymbols::constantWhere(std::string_view name) const {
    const auto it = m_constants.find(name);
    return it == m_constants.end() ? std::nullopt : std::optional(it->second.where);
}

creader::CMacro& HeaderSymbols::define(std::string_view name, std::string_view value, int line) {
    if (m_constants.find(name) != m_constants.end())
        changed(); // the member's name now stands for the macro's value
    Macro& entry = m_macros[std::pmr::string(name, &m_arena)];
    entry.macro = std::make_unique<creader::CMacro>(value);
    entry.where = {m_file, line};
    made(*entry.macro);
    return *entry.macro;
}

void HeaderSymbols::undefine(std::string_view name) {
    if (const auto it = m_macros.find(name); it != m_macros.end()) {
        m_undefined.push_back(std::move(it->second.macro));
        m_macros.erase(it);
        changed();
    }
}

void HeaderSymbols::addConstant(std::string_view name, const creader::CInt& value, int line) {
    m_constants[std::pmr::string(name, &m_arena)] = {value, {m_file, line}};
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
