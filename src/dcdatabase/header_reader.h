#pragma once

#include "header_symbols.h"
#include "platform/creader/c_preprocessor.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pxu::dc {

// What a header file holds that the scan cannot take, at a line of a file.
using HeaderError = creader::CReadError;

// An enumeration member as read: its value as the id column holds it, the comment that
// describes it, and the line that completes it (its comma, or the closing brace).
struct HeaderMember {
    QString name;
    qint32 value = 0;
    std::optional<QString> comment;
    QString file;
    int line = 0;
};

class HeaderReaderSink {
public:
    virtual ~HeaderReaderSink() = default;
    // A #define of a constants section, at the last line of its directive: its row, whose
    // value is the macro's after the whole headers.
    virtual void define(const QString& name, const creader::CWhere& where) = 0;
    // That macro is about to be removed: its row takes the value it has now.
    virtual void undefining(const QString& name) = 0;
    virtual void member(const HeaderMember& member) = 0;
    virtual void warning(const creader::CWhere& where, const QString& text) = 0;
    // Another part of the file is read: the fraction of the whole file it is.
    virtual void progress(double fraction) = 0;
    // The text of a header of the scan that an #include names; nothing for another.
    virtual std::optional<std::string> header(const QString&) { return std::nullopt; }
};

class ReaderTokens;

// Reads the header files of one scan as one translation unit of C, each file in its turn,
// through C's preprocessor over the whole of each file, and hands on what its scanned
// sections define: between a "// scanStart" and the next "// scanEnd" in the first column
// of what the preprocessor keeps, the #define constants of a "global constants" section
// and the members of each enumeration ([typedef] enum [tag] { member [= value], ... } ...)
// of the other sections, however they are laid out. A construct begun in a section is read
// to its end. Enumerations and typedefs outside the sections give names to what follows.
//
// Throws HeaderError for what C would not compile or the scan cannot know: a name not
// defined before, a division by zero, a value that is no integer, a construct still open at
// the end of a file.
class HeaderReader : private creader::CPreprocessor::Listener {
public:
    HeaderReader(HeaderSymbols& symbols, HeaderReaderSink& sink);
    ~HeaderReader() override;

    // The next header file of the scan.
    void read(const QString& file, std::string_view bytes);
    // After the last file: the conditions that took a name the headers never define as not
    // defined, told.
    void finish();
    // A "// scanStart" of that file was read where C reads it.
    bool hasSection(const QString& file) const { return m_sectionFiles.contains(file.toLower()); }

    // For the enumeration reader.
    creader::CExpander& tokens() { return *m_tokens; }
    HeaderSymbols& symbols() { return m_symbols; }
    HeaderReaderSink& sink() { return m_sink; }
    ReaderTokens& source() { return *m_source; }
    // The value as the id column takes it: outside 32 bits C's low 32 bits, with a warning.
    qint32 storedId(const creader::CInt& value, const QString& name, const creader::CWhere& where);
    creader::CWhere where(int file, int line) const;
    // Fails with the message at the line of the file.
    [[noreturn]] void fail(int file, int line, const QString& text) const;
    // A member or comment read: where the scan is.
    void comment(const creader::CToken& token);

private:
    struct Condition {
        QString text;
        creader::CWhere where;
        std::vector<std::string> names;
    };
    struct FileState {
        bool scanning = false;
        int section = 0;
    };

    void lexed(const creader::CToken& token, const creader::CSource& source) override;
    void skipped(const creader::CToken& token, const creader::CSource& source) override;
    void fileEntered(int file) override;
    void fileLeft(int file) override;
    void defined(std::string_view name, const creader::CMacro& macro,
                 const creader::CWhere& where) override;
    void undefining(std::string_view name, const creader::CMacro& macro) override;
    void notDefinedInCondition(const QString& condition, const creader::CWhere& where,
                               const std::vector<std::string>& names) override;
    std::optional<std::string> header(const QString& name) override;

    void run();
    void typeDefinition();
    std::optional<creader::CCastType> enumeration(const creader::CToken& keyword);
    void afterAttributes(bool& packed);
    void sameAsMember(const creader::CMacro& macro, std::string_view name, int line);

    HeaderSymbols& m_symbols;
    HeaderReaderSink& m_sink;
    creader::CPreprocessor m_preprocessor;
    std::unique_ptr<ReaderTokens> m_source;
    std::unique_ptr<creader::CExpander> m_tokens;
    std::vector<FileState> m_states; // of the files read in each other, innermost last
    QSet<QString> m_sectionFiles;    // in lower case
    std::vector<Condition> m_conditions;
    int m_topFile = -1;
    size_t m_reported = 0;
    size_t m_progressStep = 1;
    size_t m_size = 1;
};

} // namespace pxu::dc
