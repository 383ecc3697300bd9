/*
 * Checks sdoAbortText in two ways. A data-driven case feeds each listed abort code through
 * SdoAbort and compares the text row by row. A separate case checks that a code with no entry is
 * shown as a number. Rows are named after their code in zero-padded hex, so a failing row points
 * straight at its code.
 */
#include "platform/can/sdo_abort.h"

#include <QtTest>

using namespace pxu::can;

class SdoAbortTest : public QObject {
    Q_OBJECT
private slots:
    void everyStandardCodeHasItsText_data();
    void everyStandardCodeHasItsText();
    void otherCodeIsShownAsNumber();
};

void SdoAbortTest::everyStandardCodeHasItsText_data() {
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    // QTest::addRow formats the row name like printf, so the code 0x05030000 yields the row name
    // "0x05030000".
    const auto row = [](quint32 code, const char* text) {
        QTest::addRow("0x%08x", code) << code << QString::fromLatin1(text);
    };
    row(0x05030000, "toggle bit not alternated");
    row(0x05040000, "SDO protocol timed out");
    row(0x05040001, "client/server command specifier not valid or unknown");
    row(0x05040002, "invalid block size (block mode only)");
    row(0x05040003, "invalid sequence number (block mode only)");
    row(0x05040004, "CRC error (block mode only)");
    row(0x05040005, "out of memory");
    row(0x06010000, "unsupported access to an object");
    row(0x06010001, "attempt to read a write only object");
    row(0x06010002, "attempt to write a read only object");
    row(0x06020000, "object does not exist in the object dictionary");
    row(0x06040041, "object cannot be mapped to the PDO");
    row(0x06040042, "the number and length of the objects to be mapped would exceed PDO length");
    row(0x06040043, "general parameter incompatibility reason");
    row(0x06040047, "general internal incompatibility in the device");
    row(0x06060000, "access failed due to a hardware error");
    row(0x06070010, "data type does not match, length of service parameter does not match");
    row(0x06070012, "data type does not match, length of service parameter too high");
    row(0x06070013, "data type does not match, length of service parameter too low");
    row(0x06090011, "sub-index does not exist");
    row(0x06090030, "invalid value for parameter (download only)");
    row(0x06090031, "value of parameter written too high (download only)");
    row(0x06090032, "value of parameter written too low (download only)");
    row(0x06090036, "maximum value is less than minimum value");
    row(0x060A0023, "resource not available: SDO connection");
    row(0x08000000, "general error");
    row(0x08000020, "data cannot be transferred or stored to the application");
    row(0x08000021,
        "data cannot be transferred or stored to the application because of local control");
    row(0x08000022, "data cannot be transferred or stored to the application because of the "
                    "present device state");
    row(0x08000023, "object dictionary dynamic generation fails or no object dictionary is "
                    "present");
    row(0x08000024, "no data available");
}

void SdoAbortTest::everyStandardCodeHasItsText() {
    // QFETCH takes the column types declared in the _data function, quint32 and QString, and they
    // must match them exactly.
    QFETCH(quint32, code);
    QFETCH(QString, text);
    // The raw number is cast to SdoAbort, so each table value reaches sdoAbortText whether or not
    // the enum names it.
    QCOMPARE(sdoAbortText(SdoAbort(code)), text);
}

void SdoAbortTest::otherCodeIsShownAsNumber() {
    // 0x06040048 lies one above the listed 0x06040047. The expected text keeps all eight hex
    // digits, leading zero included.
    QCOMPARE(sdoAbortText(SdoAbort(0x06040048)), QStringLiteral("abort code 0x06040048"));
}

QTEST_GUILESS_MAIN(SdoAbortTest)
#include "sdo_abort_test.moc"
