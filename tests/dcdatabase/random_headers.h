#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace pxu::test {

// The three header files of made-up control software, valid C laid out at random: blanks,
// tabs and line ends of every kind (CR LF, LF, CR) anywhere, one or several members a line,
// braces on any line, tagged and untagged enumerations with and without typedef or an
// attribute, comments in every place, #define values continued over lines, and constant
// expressions with each of C's integer operators, casts, suffixes, hexadecimal, octal,
// binary and character constants, and the names defined before them, macros that bring
// an operator among them and macros of a member's name. Directives outside the sections too:
// macros the sections use, macros with parameters ("#", "##", __VA_ARGS__, calls in each
// other's arguments), switches of the build defined 0, 1 or not at all around sections and
// members, constants overridden after an #undef, macros written before the macros they
// name, the limits of <stdint.h> and <limits.h>, and directives between a member's comment
// and the member. The same seed gives the same files.
struct RandomHeaders {
    QByteArray global;
    QByteArray library;
    QByteArray dataContainer;
    QStringList arrays; // the members marked as arrays, "* n"
};

RandomHeaders randomHeaders(quint64 seed);

} // namespace pxu::test
