#pragma once

#include "c_expander.h"

#include <QSet>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pxu::creader {

// What C does not take in a file, or the reader cannot, at a line of it.
struct CReadError {
    QString file;
    int line = 0;
    QString text;
};

// C's preprocessor over the files of one translation unit, read one after the other: the
// tokens of what it keeps, comments too, each with its file and line. It runs the
// directives as it comes to them (#define and #undef, #if, #ifdef, #ifndef, #elif, #else
// and #endif with defined, #include, #error; #pragma, #line and the null directive are read
// and left) and leaves the macros for an expander to expand. #include gives the standard
// headers of standardHeader() and whatever the listener gives; any other is skipped.
// Throws CReadError.
class CPreprocessor : public CTokenSource {
public:
    // Files included in each other, at most.
    static constexpr int kMaxIncludeDepth = 200;

    class Listener {
    public:
        virtual ~Listener() = default;
        // Each token of what C keeps, those of its directives too, as lexed.
        virtual void lexed(const CToken&, const CSource&) {}
        // Each token of a branch C skips, its directives' too.
        virtual void skipped(const CToken&, const CSource&) {}
        // A file begins or ends, an included one too.
        virtual void fileEntered(int) {}
        virtual void fileLeft(int) {}
        virtual void defined(std::string_view, const CMacro&, const CWhere&) {}
        // Before the macro is gone.
        virtual void undefining(std::string_view, const CMacro&) {}
        // A condition took names that no macro stands for at its line as not defined.
        virtual void notDefinedInCondition(const QString&, const CWhere&,
                                           const std::vector<std::string>&) {}
        // The text of the header "name" or <name>; nothing: the #include is skipped.
        virtual std::optional<std::string> header(const QString&) { return std::nullopt; }
    };

    CPreprocessor(CNames& names, Listener& listener);
    ~CPreprocessor() override;

    // The next file of the translation unit: next() gives its tokens, then End.
    void read(const QString& file, std::string_view bytes);
    CToken next() override;
    bool directiveNext() override;

private:
    struct Group {
        bool active = false;       // its branch now is the one C takes
        bool taken = false;        // this branch or one before was
        bool parentActive = false; // C reads the group at all
        bool sawElse = false;
        int line = 0;
        int elseLine = 0;
        QString directive;
    };
    struct File {
        int number = 0;
        const CSource* source = nullptr;
        std::unique_ptr<CLexer> lexer;
        std::vector<Group> groups;
        std::deque<CToken> ahead; // lexed, not yet read
        int lineShift = 0;        // what #line adds to the lines after it
    };

    [[noreturn]] void fail(int line, const QString& text) const;
    void enter(const QString& name, std::string_view bytes, int line);
    CToken lex();
    CToken lexAhead(File& file);
    bool skipping() const;
    void directive(const CToken& hash);
    std::vector<CToken> restOfLine(const CToken& hash, bool keep, int& lastLine);
    void conditional(std::string_view name, const std::vector<CToken>& tokens, const CToken& hash,
                     bool wasSkipping);
    bool condition(std::string_view name, const std::vector<CToken>& tokens, const CToken& hash);
    void define(const std::vector<CToken>& tokens, const CToken& hash, int lastLine);
    void include(const std::vector<CToken>& tokens, const CToken& hash);
    void line(const std::vector<CToken>& tokens, const CToken& hash, int lastLine);
    std::vector<CToken> expanded(const std::vector<CToken>& tokens, const CToken& hash);
    QString written(const CToken& hash) const;
    CWhere where(int line) const;

    CNames& m_names;
    Listener& m_listener;
    std::vector<File> m_files;
    // Kept to the end: the tokens read from them may still be in use.
    std::deque<std::unique_ptr<CSource>> m_sources;
    QSet<QString> m_once; // files of #pragma once, in lower case
};

} // namespace pxu::creader
