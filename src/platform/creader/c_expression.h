#pragma once

#include "c_expander.h"

#include <QString>
#include <memory>
#include <string_view>
#include <vector>

namespace pxu::creader {

// A constant expression of C evaluated as the build's compiler evaluates it for the
// integer types: integer and character constants, names of macros and of enumeration
// members read before, unary + - ~ !, casts to an integer type, sizeof of an integer type or
// of string literals, * / % + - << >> < > <= >= == != & ^ | && || ?: and parentheses. An operand
// that C does not evaluate (after 0 &&, beside the arm ?: does not take) gives its type but fails
// on nothing but its syntax and names. Reads up to the first token that cannot go on with the
// expression, which tokens.peek() then gives. Throws CError.
CInt evaluateConstantExpression(CExpander& tokens, CNames& names);
// The value of the macro's expansion, its tokens to their end; kept for its later uses
// unless __LINE__ or __FILE__ gave it (macro.value.positional).
CInt evaluateMacro(const CMacro& macro, CNames& names);
// The value of a preprocessor condition (#if, #elif) with the macros as they stand: defined
// NAME and defined(NAME), macros expanded, each name left after them 0 (and added to
// notDefined), its integers computed as intmax_t and uintmax_t as the build's compiler
// computes them. Throws CError.
CInt evaluateCondition(const std::vector<CToken>& tokens, CNames& names,
                       std::vector<std::string>& notDefined);

// A word of an integer type's name, as a cast writes it: a specifier (unsigned, char, ...),
// a qualifier, a typedef name the names declare or one of the usual fixed-width ones.
bool isTypeWord(std::string_view word, const CNames& names);
// The type the words name; nothing for words that name no integer type.
std::optional<CCastType> castType(const std::vector<std::string_view>& words, const CNames& names);

// Why a trigraph ("??=" and the like) is refused: the scan cannot know whether the control
// software's compiler reads it.
QString trigraphRefusal(std::string_view trigraph);

// Whether the name is one of C's keywords, which no member or macro can be named.
bool isCKeyword(std::string_view name);

} // namespace pxu::creader
