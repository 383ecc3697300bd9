/*
 * Expands macros lazily over a stack of frames, each frame holding the tokens of one macro's value
 * or one token put back. peek and take hold a single token; with expansion on, peek replaces a
 * macro's name by its value, pushes a frame and pulls again until the held token names no macro
 * that may expand. pull draws from the top frame, then from the token peekSecond read ahead, then
 * from the source, and stamps frame tokens with the outermost frame's line and file. Each pushed
 * macro is flagged expanding and listed in the shared CNames expansion state until its frame
 * finishes, which is how names inside their own values get painted. Spacing boundaries gather in
 * m_spacing and fold into the next token pulled.
 */
#include "c_expander.h"

#include <algorithm>
#include <string>

namespace pxu::creader {

namespace {

QString textOf(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Every error of the expansion leaves as a CError with this text.
[[noreturn]] void fail(const QString& text) {
    throw CError{text};
}

// Where an operand of "##" is empty, a placemarker stands until the pasting is done.
CToken placemarker() {
    // Kind Other with empty text is what isPlacemarker recognises; substituted erases every such
    // token before it returns.
    CToken token;
    token.kind = CToken::Kind::Other;
    return token;
}

bool isPlacemarker(const CToken& token) {
    return token.kind == CToken::Kind::Other && token.text.empty();
}

} // namespace

// Frames still open here, as after a thrown error, keep their macro's expanding flag and entry in
// the shared expanding list; they are undone from the top down, in the reverse of push order.
CExpander::~CExpander() {
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame) {
        if (frame->macro) {
            frame->macro->expanding = false;
            m_names.expansion().expanding.pop_back();
        }
    }
}

void CExpander::popFinished() {
    // A frame is finished once next reaches its token count; the loop can pop several at once, as
    // when macro A's value ends in B's name and B's last token has just been pulled. Only macro
    // frames add their after boundaries and an end boundary, so the next token records where the
    // expansion stopped.
    while (!m_frames.empty() && m_frames.back().next == m_frames.back().tokens().size()) {
        if (const CMacro* macro = m_frames.back().macro) {
            macro->expanding = false;
            m_names.expansion().expanding.pop_back();
            m_spacing = m_spacing.then(m_frames.back().after).then(CSpacing::end());
        }
        m_frames.pop_back();
    }
}

CToken CExpander::pull() {
    popFinished();
    CToken token;
    if (!m_frames.empty()) {
        Frame& frame = m_frames.back();
        token = frame.tokens()[frame.next++];
        // Every token of a value carries the position of the outermost name that began the
        // expansion, not that of the macro's own text.
        token.line = token.endLine = m_frames.front().line;
        token.lineShift = m_frames.front().lineShift;
        token.file = m_frames.front().file;
        // Counts tokens taken from frames in the shared state; past kMaxTokens, 16777216, the
        // expansion fails.
        if (++m_names.expansion().pulled > kMaxTokens)
            fail(QStringLiteral("the macros expand to more than %1 tokens").arg(kMaxTokens));
    } else if (m_secondHeld) {
        token = m_second;
        m_secondHeld = false;
    } else {
        token = m_source.next();
    }
    // Pending boundaries go before the token's own, then are cleared so none is applied twice.
    token.spacing = m_spacing.then(token.spacing);
    m_spacing = CSpacing();
    m_line = token.line;
    m_file = token.file;
    return token;
}

void CExpander::begin(const CToken& name) {
    // The expansion's first token inherits the boundaries of the name it replaces, and whether a
    // space stood before that name.
    m_spacing = name.spacing.then(CSpacing::before(name.spaceBefore));
}

void CExpander::push(Frame frame) {
    // While only macros' values are taken, any macro frame throws CExpandsMacro, which
    // evaluateNamed catches.
    if (frame.macro && m_names.expansion().valuesOnly)
        throw CExpandsMacro{};
    // Only the first frame keeps its own position; later ones take the outermost frame's.
    frame.line = m_frames.empty() ? frame.line : m_frames.front().line;
    frame.lineShift = m_frames.empty() ? frame.lineShift : m_frames.front().lineShift;
    frame.file = m_frames.empty() ? frame.file : m_frames.front().file;
    if (frame.macro) {
        frame.macro->expanding = true;
        m_names.expansion().expanding.push_back(frame.macro);
        m_names.expansion().reach.add(frame.macro->made);
    }
    m_frames.push_back(std::move(frame));
}

// The held token stays unexpanded and the token after it comes straight from the source.
const CToken& CExpander::peekSecond() {
    peek(false);
    if (!m_secondHeld) {
        m_second = m_source.next();
        m_secondHeld = true;
    }
    return m_second;
}

const CToken& CExpander::peek(bool expand) {
    if (!m_held) {
        m_token = pull();
        m_held = true;
        m_expanded = false;
    }
    while (expand && !m_expanded) {
        // Painted tokens are never looked up again.
        const CMacro* macro = m_token.kind == CToken::Kind::Identifier && !m_token.painted
                                  ? m_names.macro(m_token.text)
                                  : nullptr;
        if (macro && macro->expanding) {
            // The flag clears when the frame ends, but the painting stays with the token: with
            // #define f f(1), the inner f is never expanded.
            m_token.painted = true; // never expanded again, wherever it goes
            macro = nullptr;
        }
        if (!macro) {
            m_expanded = true;
        } else if (macro->builtin != CMacro::Builtin::None) {
            // Builtins change the held token in place and push no frame.
            builtin(*macro);
            m_expanded = true;
        } else if (macro->hasParameters) {
            // False when no "(" follows: the name stays an ordinary token. True leaves the first
            // token of the call's value held, which the loop checks again.
            m_expanded = !call(*macro);
        } else {
            // m_expanded stays false, so the first token of the value, or what follows an empty
            // value, is checked again.
            enter(*macro);
        }
    }
    return m_token;
}

void CExpander::expandHeld(const CMacro& macro) {
    // Makes sure a token is held for enter to replace, whatever the names say of it by now.
    peek(false);
    enter(macro);
}

void CExpander::enter(const CMacro& macro) {
    if (m_frames.empty())
        m_names.expansion().beginUse();
    if (!m_names.expansion().inProgress())
        m_names.expansion().objectLine = m_token.line + m_token.lineShift;
    Frame frame;
    frame.macro = &macro;
    frame.line = m_token.line;
    frame.lineShift = m_token.lineShift;
    frame.file = m_token.file;
    // A value to be rebuilt is substituted with no arguments into the frame's own tokens;
    // otherwise the frame reads the macro's tokens directly.
    if (macro.substitutes) {
        frame.made = substituted(macro, {}, frame.after);
        frame.ownTokens = true;
    }
    begin(m_token);
    push(std::move(frame));
    m_token = pull();
}

void CExpander::builtin(const CMacro& macro) {
    CNames::Expansion& state = m_names.expansion();
    // Marks the value as depending on where it stands; evaluateHere then stores it as positional
    // instead of keeping its number.
    state.reach.placed = true;
    const int line = state.inProgress() && state.objectLine ? *state.objectLine
                     : m_frames.empty()                     ? m_token.line + m_token.lineShift
                                        : m_frames.front().line + m_frames.front().lineShift;
    const int file = m_frames.empty() ? m_token.file : m_frames.front().file;
    const CToken name = m_token;
    if (macro.builtin == CMacro::Builtin::Line) {
        m_token.kind = CToken::Kind::Number;
        m_token.text = m_names.keep(std::to_string(line));
    } else {
        std::string text = "\"";
        // Quotes and backslashes in the path are escaped: a path a\b becomes "a\\b".
        for (const char c : m_names.fileName(file).toLatin1()) {
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        m_token.kind = CToken::Kind::String;
        m_token.text = m_names.keep(text + '"');
        // Set so sizeOfOperand refuses a string that holds a path.
        m_token.pathText = true;
    }
    // Its value as if a macro's: the boundaries of an expansion around it.
    begin(name);
    m_token.spacing = m_spacing;
    m_token.spaceBefore = false;
    m_spacing = CSpacing::end();
}

// A function-like macro's name: its call expanded when "(" follows, else false and the
// name stays as it is.
bool CExpander::call(const CMacro& macro) {
    // Kept because pull below overwrites m_token.
    const CToken name = m_token;
    const bool outermost = !m_names.expansion().inProgress();
    // C looks for the "(" no further than the next directive.
    popFinished();
    if (m_frames.empty() && !m_secondHeld && m_source.directiveNext())
        return false;
    const CToken after = pull();
    if (!after.is('(')) {
        // No call: the token read ahead is put back as a frame with no macro, so it is read next,
        // keeping its own position.
        Frame back;
        back.made = {after};
        back.ownTokens = true;
        back.line = after.line;
        back.lineShift = after.lineShift;
        back.file = after.file;
        push(std::move(back));
        m_token = name;
        return false;
    }
    if (m_frames.empty())
        m_names.expansion().beginUse();
    // An outermost call clears the object line, so a __LINE__ inside takes the outermost frame's
    // line, that of this name.
    if (outermost)
        m_names.expansion().objectLine.reset();
    // Counts calls while arguments are read and substituted; the destructor undoes the count even
    // when an error is thrown.
    struct Calling {
        int& calls;
        explicit Calling(int& c)
            : calls(++c) {}
        ~Calling() { --calls; }
    } calling(m_names.expansion().calls);
    const std::vector<std::vector<CToken>> args = arguments(macro, name);
    Frame frame;
    frame.macro = &macro;
    frame.made = substituted(macro, args, frame.after);
    frame.ownTokens = true;
    frame.line = name.line;
    frame.lineShift = name.lineShift;
    frame.file = name.file;
    begin(name);
    push(std::move(frame));
    m_token = pull();
    return true;
}

std::vector<std::vector<CToken>> CExpander::arguments(const CMacro& macro, const CToken& name) {
    // Starts with one empty argument; each comma at depth 0 opens another, except that once a
    // variadic macro has all its arguments the commas stay in the last. For (a, ...) and the call
    // m(1,2,3), the arguments are "1" and "2,3".
    std::vector<std::vector<CToken>> args(1);
    const size_t count = macro.parameters.size();
    int depth = 0;
    for (;;) {
        CToken token = pull();
        if (token.kind == CToken::Kind::Identifier && !token.painted) {
            const CMacro* inner = m_names.macro(token.text);
            // Painted now, while the frames it came from are open; when it is expanded later in
            // expandedAlone those flags may be cleared.
            token.painted = inner && inner->expanding;
        }
        if (token.kind == CToken::Kind::End) {
            // Told at the call: the end of the files is on no line.
            m_line = name.line;
            m_file = name.file;
            fail(QStringLiteral("the arguments of %1 are not closed").arg(textOf(name.text)));
        }
        if (token.is('(')) {
            ++depth;
        } else if (token.is(')')) {
            if (depth == 0)
                break;
            --depth;
        } else if (token.is(',') && depth == 0 && !(macro.variadic && args.size() == count)) {
            args.emplace_back();
            continue;
        }
        if (args.back().empty())
            token.spacing = CSpacing(); // C drops the boundaries before an argument
        args.back().push_back(token);
        // Adds one token to the shared count that made checks against its limit.
        made(1);
    }
    // m() for a macro with no parameters reads one empty argument, cleared so that zero matches.
    if (count == 0 && args.size() == 1 && args[0].empty())
        args.clear();
    // For (a, ...), m(1) gets an empty variable argument.
    if (macro.variadic && args.size() + 1 == count)
        args.emplace_back(); // no variable arguments at all
    if (args.size() != count)
        fail(QStringLiteral("%1 takes %2 arguments, not %3")
                 .arg(textOf(name.text))
                 .arg(count - (macro.variadic ? 1 : 0))
                 .arg(args.size()));
    return args;
}

void CExpander::made(size_t tokens) {
    m_names.expansion().made += tokens;
    // The count is shared across the use; past kMaxArgumentTokens, 1048576, the expansion fails.
    if (m_names.expansion().made > kMaxArgumentTokens)
        fail(QStringLiteral("the arguments of the macros expand to more than %1 tokens")
                 .arg(kMaxArgumentTokens));
}

// An argument fully expanded on its own, as C expands it before it takes its place; after:
// the boundaries after its last token.
std::vector<CToken> CExpander::expandedAlone(const std::vector<CToken>& tokens, CSpacing& after) {
    CNames::Expansion& state = m_names.expansion();
    // The depth is counted in the shared state, since each nested expandedAlone runs its own
    // expander; the Depth guard undoes the count on errors too.
    if (state.argumentDepth >= kMaxArgumentDepth)
        fail(QStringLiteral("macro calls are nested in each other's arguments more deeply "
                            "than %1 levels")
                 .arg(kMaxArgumentDepth));
    struct Depth {
        int& depth;
        explicit Depth(int& d)
            : depth(++d) {}
        ~Depth() { --depth; }
    } depth(state.argumentDepth);
    std::vector<CToken> result;
    CTokenList list(tokens);
    // A separate expander with its own frames over the argument alone, sharing the names and their
    // expanding flags.
    CExpander inner(list, m_names);
    CToken token = inner.take();
    for (; token.kind != CToken::Kind::End; token = inner.take()) {
        result.push_back(token);
        made(1);
    }
    // The End token carries the boundaries pulled after the last token.
    after = token.spacing;
    return result;
}

// The macro's value with the arguments in place of its parameters, each expanded unless "#"
// or "##" stands beside it; the boundaries C puts around each argument go to the tokens
// after them, those after the last token to after.
std::vector<CToken> CExpander::substituted(const CMacro& macro,
                                           const std::vector<std::vector<CToken>>& args,
                                           CSpacing& after) {
    const std::vector<CToken>& tokens = macro.tokens;
    // Each argument is expanded at most once, however often its parameter appears.
    std::vector<std::optional<std::pair<std::vector<CToken>, CSpacing>>> expandedArgs(args.size());
    std::vector<CToken> out;
    CSpacing spacing; // boundaries waiting for the next token
    const auto put = [&](CToken token) {
        token.spacing = spacing.then(token.spacing);
        spacing = CSpacing();
        out.push_back(token);
    };
    // An argument begins: a boundary, but not before the value's first token or after "##".
    const auto argumentBegins = [&](size_t i) {
        if (i > 0 && !tokens[i - 1].is("##"))
            spacing = spacing.then(CSpacing::before(tokens[i].spaceBefore));
    };
    // And ends, unless "##" follows.
    const auto argumentEnds = [&](size_t last) {
        if (last + 1 == tokens.size() || !tokens[last + 1].is("##"))
            spacing = spacing.then(CSpacing::end());
    };
    // The operand after "##": the argument as written, or the token.
    const auto operand = [&](size_t i) {
        const int p = macro.parameterAt[i];
        if (p < 0)
            return std::vector<CToken>{tokens[i]};
        return args[size_t(p)];
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const CToken& t = tokens[i];
        const int p = macro.parameterAt[i];
        if (macro.hasParameters && t.is('#')) {
            argumentBegins(i);
            // The token after "#" is a parameter; its argument is stringized as written.
            put(stringized(args[size_t(macro.parameterAt[i + 1])], t));
            ++i;
            argumentEnds(i);
            continue;
        }
        if (t.is("##")) {
            ++i;
            std::vector<CToken> right;
            bool variable = false;
            if (macro.hasParameters && tokens[i].is('#')) {
                right = {stringized(args[size_t(macro.parameterAt[i + 1])], tokens[i])};
                ++i;
            } else {
                right = operand(i);
                variable =
                    macro.variadic && macro.parameterAt[i] == int(macro.parameters.size()) - 1;
            }
            const bool rightArgument = macro.parameterAt[i] >= 0;
            // ", ## __VA_ARGS__": the comma goes when there are no variable arguments, and
            // stays unpasted when there are.
            const bool comma = variable && !out.empty() && out.back().is(',');
            if (comma && right.empty()) {
                out.pop_back();
            } else if (!comma && !right.empty()) {
                // When the left side is empty or a placemarker, the right's first token stands
                // alone unpasted.
                if (out.empty() || isPlacemarker(out.back())) {
                    if (!out.empty())
                        out.pop_back();
                    put(right.front());
                } else {
                    out.back() = pasted(out.back(), right.front());
                    // The pasted token ends a boundary before anything pending.
                    spacing = CSpacing::end().then(spacing);
                }
                right.erase(right.begin());
            }
            for (const CToken& r : right)
                put(r);
            if (rightArgument)
                argumentEnds(i);
            made(right.size());
            continue;
        }
        if (p < 0) {
            put(t);
            continue;
        }
        const bool pastedAfter = i + 1 < tokens.size() && tokens[i + 1].is("##");
        const std::vector<CToken>* replacement = &args[size_t(p)];
        CSpacing argumentAfter;
        if (!pastedAfter) {
            auto& expanded = expandedArgs[size_t(p)];
            if (!expanded) {
                expanded.emplace();
                expanded->first = expandedAlone(args[size_t(p)], expanded->second);
            }
            replacement = &expanded->first;
            argumentAfter = expanded->second;
        }
        argumentBegins(i);
        if (replacement->empty() && pastedAfter)
            out.push_back(placemarker());
        for (const CToken& r : *replacement)
            put(r);
        spacing = spacing.then(argumentAfter);
        argumentEnds(i);
        made(replacement->size());
    }
    // Placemarkers left over, as when both operands were empty, vanish here.
    std::erase_if(out, isPlacemarker);
    after = spacing;
    made(out.size());
    return out;
}

CToken CExpander::pasted(const CToken& left, const CToken& right) {
    const std::string text = std::string(left.text) + std::string(right.text);
    const CSource source(text);
    // The joined text is lexed again and must be exactly one token covering all of it: "+" and "="
    // give "+=", while "+" and "-" give two tokens and fail, and "/" with "/" gives a comment,
    // which also fails.
    CLexer lexer(source);
    CToken token = lexer.next();
    const CToken after = lexer.next();
    if (token.kind == CToken::Kind::End || token.kind == CToken::Kind::Comment ||
        token.size != text.size() || after.kind != CToken::Kind::End)
        fail(QStringLiteral("pasting \"%1\" and \"%2\" gives no single token of C")
                 .arg(textOf(left.text), textOf(right.text)));
    // Passed through m_names.keep, as every made text here is, before the local string goes out of
    // scope.
    token.text = m_names.keep(token.text);
    token.offset = left.offset;
    token.line = token.endLine = left.line;
    token.lineShift = left.lineShift;
    token.file = left.file;
    // Read as if it were a macro's value of its own, used where the left operand stands.
    token.spaceBefore = false;
    token.spacing = left.spacing.then(CSpacing::before(left.spaceBefore));
    token.newlineBefore = token.lineStart = false;
    return token;
}

CToken CExpander::stringized(const std::vector<CToken>& argument, const CToken& hash) {
    std::string text = "\"";
    // A space is written only where the token's spacing counts as blank, and quotes or backslashes
    // are escaped only inside string and character literals: a "x" becomes "a \"x\"".
    for (size_t i = 0; i < argument.size(); ++i) {
        const CToken& t = argument[i];
        if (i > 0 && t.spacing.blank(t.spaceBefore))
            text += ' ';
        const bool quoted = t.kind == CToken::Kind::String || t.kind == CToken::Kind::Character;
        for (const char c : t.text) {
            if (quoted && (c == '"' || c == '\\'))
                text += '\\';
            text += c;
        }
    }
    // Built from the "#" token, so it takes the position of the operator.
    CToken token = hash;
    token.kind = CToken::Kind::String;
    token.text = m_names.keep(text + '"');
    token.pathText =
        std::any_of(argument.begin(), argument.end(), [](const CToken& t) { return t.pathText; });
    token.spaceBefore = false;
    token.spacing = CSpacing();
    return token;
}

CToken CExpander::take(bool expand) {
    peek(expand);
    // Releasing the hold makes the next peek pull a fresh token.
    m_held = false;
    return m_token;
}

} // namespace pxu::creader
