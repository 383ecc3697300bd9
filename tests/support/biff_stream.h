#pragma once

#include <QByteArray>
#include <initializer_list>

// Legacy workbooks (.xls) made by the tests record by record, where no writer at hand writes
// what a test needs: records of kinds xlwt never writes, and hostile files.
namespace pxu::test {

// A record of a workbook stream: its type, the size of its data, the data.
QByteArray biffRecord(quint16 type, const QByteArray& data);
// Little-endian words of 2 or 4 bytes.
QByteArray biffWords(std::initializer_list<quint32> values, int width);
// A compound file of 512-byte sectors whose only stream, "Workbook", holds the stream (padded
// with zeros to the 4096 bytes from which a stream needs no mini stream).
QByteArray compoundFileOf(QByteArray stream);

// A workbook stream whose worksheets' first records lie one inside the other: each sheet's BOF
// record holds those of the sheets after it as its data, and every sheet, read as its own,
// goes on into the one set of cells that follows them (rows of numbers, 256 to a row). The
// workbook lists the sheets from the outermost one, or from the innermost one.
enum class SheetOrder { OutermostFirst, InnermostFirst };
QByteArray nestedSheetsStream(int sheets, int cells, SheetOrder order);

} // namespace pxu::test
