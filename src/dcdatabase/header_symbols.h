#pragma once

#include "platform/creader/c_expression.h"

#include <QString>
#include <functional>
#include <optional>
#include <string_view>

namespace pxu::dc {

// The names a header scan knows while it reads, file after file: the macros and the
// enumeration members read so far, each with where it was read. Names are told apart by
// their letter case, as C tells them.
class HeaderSymbols : public creader::CNames {
public:
    using Where = creader::CWhere;

    HeaderSymbols();

    // Told of each name an expression does not know.
    void setUnknownNameHandler(std::function<void(const QString&)> handler) {
        m_unknown = std::move(handler);
    }

    const creader::CInt* constant(std::string_view name) const override;
    std::optional<creader::CCastType> typeNamed(std::string_view name) const override;
    std::optional<creader::CCastType> tagNamed(std::string_view tag) const override;
    void unknown(std::string_view name) override;

    // Where a member of that name was read; nothing when none was.
    std::optional<Where> constantWhere(std::string_view name) const;

    void addConstant(std::string_view name, const creader::CInt& value, const Where& where);
    // typedef ... name; of an integer type.
    void declareType(std::string_view name, const creader::CCastType& type);
    // enum tag {...}: the type of its enumeration, complete.
    void declareTag(std::string_view tag, const creader::CCastType& type);
    // The member takes the type of its completed enumeration.
    void retypeConstant(std::string_view name, creader::CType type);

private:
    struct Constant {
        creader::CInt value;
        Where where;
    };

    NameTable<Constant> m_constants{&m_arena};
    NameTable<creader::CCastType> m_types{&m_arena};
    NameTable<creader::CCastType> m_tags{&m_arena};
    std::function<void(const QString&)> m_unknown;
};

} // namespace pxu::dc
