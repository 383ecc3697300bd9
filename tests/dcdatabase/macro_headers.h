#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace pxu::test {

// Three header files whose ids lie behind C's preprocessor, at random: macros with and
// without parameters called in every way C allows (a name without "(", calls over lines
// with comments and directives between the arguments, empty arguments, bracketed commas,
// "#" of strings and escapes, "##" making numbers and names, __VA_ARGS__ handed on, a
// macro's name as an argument, a call that a macro begins and the text ends), conditionals
// of every form (defined brought by a macro, character constants, unsigned arithmetic, an
// #elif C does not evaluate, skipped text C cannot read), #undef of macros in use, #line and
// __LINE__, a comment whose final "\" takes the next line, a header included again behind
// its guard, digraphs and comments anywhere. The generator knows no values: what it writes
// is mostly valid C, and the C compiler judges. The same seed gives the same files.
struct MacroHeaders {
    QByteArray global;
    QByteArray library;
    QByteArray dataContainer;
};

MacroHeaders macroHeaders(quint64 seed);

} // namespace pxu::test
