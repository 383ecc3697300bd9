#pragma once

#include "c_macros.h"

#include <vector>

namespace pxu::creader {

// Thrown where a macro would be expanded while the expansion takes macros' values only.
struct CExpandsMacro {};

class CTokenSource {
public:
    virtual ~CTokenSource() = default;
    // The next token; End at the end, and again after it.
    virtual CToken next() = 0;
    // A directive comes before the next token: reading on would change the names.
    virtual bool directiveNext() { return false; }
};

// The tokens of a list, then End.
class CTokenList : public CTokenSource {
public:
    explicit CTokenList(const std::vector<CToken>& tokens)
        : m_tokens(tokens) {}
    CToken next() override { return m_next < m_tokens.size() ? m_tokens[m_next++] : CToken{}; }

private:
    const std::vector<CToken>& m_tokens;
    size_t m_next = 0;
};

// The tokens of a source with its macros expanded as C expands them: object-like and
// function-like macros, their arguments expanded before they take their places unless "#"
// or "##" stands beside them, "#", "##", __VA_ARGS__, the result read again, and no macro
// expanded inside its own value. A token from a macro's value carries the line of the name
// that called it. Expands lazily, so that a reader may take a macro's name unexpanded.
// Throws CError where C expands nothing or the expansion passes the limits below.
class CExpander {
public:
    // The tokens that one use of a macro may expand to, and that its arguments may make.
    static constexpr size_t kMaxTokens = size_t(1) << 24;
    static constexpr size_t kMaxArgumentTokens = size_t(1) << 20;
    // Macro calls in each other's arguments.
    static constexpr int kMaxArgumentDepth = 200;

    CExpander(CTokenSource& source, CNames& names)
        : m_source(source)
        , m_names(names) {}
    ~CExpander();
    CExpander(const CExpander&) = delete;
    CExpander& operator=(const CExpander&) = delete;

    // expand false: the token as written, a macro's name unexpanded.
    const CToken& peek(bool expand = true);
    CToken take(bool expand = true);
    // Outside every macro's value: the token after peek(false), as written.
    bool outsideMacros() const { return m_frames.empty(); }
    const CToken& peekSecond();
    // A directive comes between the token peek(false) gives and the one after it.
    bool directiveNext() { return m_frames.empty() && !m_secondHeld && m_source.directiveNext(); }
    // The token peek(false) gives is the macro's name: its value takes its place, whatever
    // the names hold by now.
    void expandHeld(const CMacro& macro);
    // The line and file of the last token read.
    int line() const { return m_line; }
    int file() const { return m_file; }

private:
    struct Frame {
        const CMacro* macro = nullptr; // nullptr: a token read ahead, put back
        std::vector<CToken> made;      // the tokens when the macro's value is made anew
        bool ownTokens = false;
        size_t next = 0;
        int line = 0;
        int lineShift = 0;
        int file = 0;
        CSpacing after; // boundaries after its last token, before its own end
        const std::vector<CToken>& tokens() const { return ownTokens ? made : macro->tokens; }
    };

    CToken pull();
    void popFinished();
    void push(Frame frame);
    void enter(const CMacro& macro);
    bool call(const CMacro& macro);
    void builtin(const CMacro& macro);
    std::vector<std::vector<CToken>> arguments(const CMacro& macro, const CToken& name);
    std::vector<CToken> expandedAlone(const std::vector<CToken>& tokens, CSpacing& after);
    std::vector<CToken> substituted(const CMacro& macro,
                                    const std::vector<std::vector<CToken>>& arguments,
                                    CSpacing& after);
    // The macro's name is read: the boundaries before its expansion.
    void begin(const CToken& name);
    CToken pasted(const CToken& left, const CToken& right);
    CToken stringized(const std::vector<CToken>& argument, const CToken& hash);
    void made(size_t tokens);

    CTokenSource& m_source;
    CNames& m_names;
    std::vector<Frame> m_frames;
    CToken m_token;
    CToken m_second;
    bool m_held = false;
    bool m_secondHeld = false;
    bool m_expanded = false;
    CSpacing m_spacing; // boundaries read since the last token
    int m_line = 0;
    int m_file = 0;
};

} // namespace pxu::creader
