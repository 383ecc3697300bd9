#pragma once

#include "header_reader.h"
#include "header_symbols.h"
#include "message_sink.h"
#include "scan_rows.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace pxu::dc {

// Reads the control software's header files as one translation unit of C into scan rows:
// the #define constants of a "global constants" section and the members of every
// enumeration in the other sections between "// scanStart" and "// scanEnd"
// (header_reader.h). One parser serves one scan: a name is known from where it is defined
// to the end of the scan.
//
// A member's comment gives its fupId and comment; its name its class. A name not defined
// before it is told in a box ("... is not found in DB"). Input the scan cannot take throws
// JobFailure naming file and line; so does a file with more lines than the line counter
// holds, and one in which no section of the scan begins.
class HeaderParser {
public:
    HeaderParser(ScanRows& rows, MessageSink& sink);
    ~HeaderParser();

    // A header file of the scan, which an #include may name before its turn.
    void knowHeader(const QString& name, const QString& path, int linePreset);
    // scanSource: the file's rows, each line counted in lineCounter (preset by the caller).
    // False when the file cannot be opened.
    bool scanSource(const QString& path, int& lineCounter);
    // After the last file: the #define constants' values as the headers leave them, and
    // the warnings that wait for the whole headers.
    void finish();

private:
    class Rows;
    struct Header {
        QString path;
        int preset = 0;
    };
    struct DefineRow {
        size_t index = 0;
        // When the macro was removed: its value, or why it has none and the names the
        // value did not find, told only if no later definition replaces it.
        std::optional<creader::CInt> valueWhenUndefined;
        QString failureWhenUndefined;
        QStringList unknownWhenUndefined;
    };

    // The value of the macro as it stands; JobFailure when it has none.
    creader::CInt defineValue(const QString& name, const ScanRow& row);

    ScanRows& m_rows;
    MessageSink& m_sink;
    HeaderSymbols m_symbols;
    std::unique_ptr<Rows> m_reading;
    std::unique_ptr<HeaderReader> m_reader;
    NameMap<DefineRow> m_defineRows; // of each #define constant, by its name
    NameMap<Header> m_headers;       // by the name in lower case
};

} // namespace pxu::dc
