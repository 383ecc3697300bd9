#pragma once

#include <optional>
#include <string_view>

namespace pxu::creader {

// The text of a standard header whose names control software uses in constants (stdint.h,
// limits.h, stdbool.h, stddef.h), with the build's compiler's widths: char signed of 8
// bits, short 16, int 32, long and long long 64. Nothing for another name.
std::optional<std::string_view> standardHeader(std::string_view name);

} // namespace pxu::creader
