// Feeds arbitrary bytes to the header reader as the header files of one scan: "global.h",
// then "library.h", each of which may include the other by name. Besides memory errors and
// hangs it checks that each row and warning lies on a line of its file and that each
// failure names one and says why.
#include "dcdatabase/header_reader.h"
#include "platform/creader/c_tokens.h"

#include <cstdint>
#include <cstdlib>

using namespace pxu::dc;

namespace {

class CheckingSink : public HeaderReaderSink {
public:
    explicit CheckingSink(std::string_view bytes)
        : m_bytes(bytes)
        , m_lines(pxu::creader::lineCountOf(bytes)) {}

    void define(const QString& name, const pxu::creader::CWhere& where) override {
        check(where, name);
    }
    void undefining(const QString& name) override {
        if (name.isEmpty())
            std::abort();
    }
    void member(const HeaderMember& member) override {
        check({member.file, member.line}, member.name);
    }
    void warning(const pxu::creader::CWhere& where, const QString& text) override {
        check(where, text);
    }
    void progress(double fraction) override {
        m_progress += fraction;
        if (fraction < 0 || m_progress > 2.000001)
            std::abort();
    }
    std::optional<std::string> header(const QString& name) override {
        if (name == QLatin1String("global.h") || name == QLatin1String("library.h"))
            return std::string(m_bytes);
        return std::nullopt;
    }

    // A line of the file, or of a standard header (which is no longer than the file holds).
    void check(const pxu::creader::CWhere& where, const QString& text) const {
        const bool ours =
            where.file == QLatin1String("global.h") || where.file == QLatin1String("library.h");
        if (where.line < 1 || (ours && where.line > m_lines) || where.file.isEmpty() ||
            text.isEmpty())
            std::abort();
    }

private:
    std::string_view m_bytes;
    int m_lines;
    double m_progress = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HeaderSymbols symbols;
    CheckingSink sink(bytes);
    HeaderReader reader(symbols, sink);
    try {
        for (const char* file : {"global.h", "library.h"})
            reader.read(QString::fromLatin1(file), bytes);
        reader.finish();
    } catch (const HeaderError& error) {
        sink.check({error.file, error.line}, error.text);
    }
    return 0;
}
