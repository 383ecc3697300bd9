/*
 * Turns an SDO abort code into readable text for error messages. Each code named in SdoAbort maps
 * to the standard's wording, and any other 32-bit value a server sends falls through to a hex
 * rendering.
 */
#include "sdo_abort.h"

namespace pxu::can {

// The switch lists every enumerator and has no default, so a code added to SdoAbort without a case
// here ends at the hex fallback instead of its wording; keep both lists in step.
QString sdoAbortText(SdoAbort code) {
    switch (code) {
    // None is the code left after a transfer that did not fail, so its text reads as no abort
    // rather than as an error.
    case SdoAbort::None:
        return QStringLiteral("no abort");
    case SdoAbort::ToggleBit:
        return QStringLiteral("toggle bit not alternated");
    // Timeout is also the code the client sends itself when an answer is overdue, so this text
    // appears both for server aborts and for the client's own time-outs.
    case SdoAbort::Timeout:
        return QStringLiteral("SDO protocol timed out");
    case SdoAbort::CommandSpecifier:
        return QStringLiteral("client/server command specifier not valid or unknown");
    // The client raises BlockSize and SequenceNumber itself during block downloads, besides
    // receiving them from a server.
    case SdoAbort::BlockSize:
        return QStringLiteral("invalid block size (block mode only)");
    case SdoAbort::SequenceNumber:
        return QStringLiteral("invalid sequence number (block mode only)");
    case SdoAbort::Crc:
        return QStringLiteral("CRC error (block mode only)");
    // OutOfMemory is also what the client sends when an upload would pass its 1 MiB cap.
    case SdoAbort::OutOfMemory:
        return QStringLiteral("out of memory");
    case SdoAbort::UnsupportedAccess:
        return QStringLiteral("unsupported access to an object");
    case SdoAbort::WriteOnly:
        return QStringLiteral("attempt to read a write only object");
    case SdoAbort::ReadOnly:
        return QStringLiteral("attempt to write a read only object");
    case SdoAbort::NoObject:
        return QStringLiteral("object does not exist in the object dictionary");
    case SdoAbort::NotMappable:
        return QStringLiteral("object cannot be mapped to the PDO");
    case SdoAbort::PdoTooLong:
        return QStringLiteral(
            "the number and length of the objects to be mapped would exceed PDO length");
    case SdoAbort::ParameterIncompatible:
        return QStringLiteral("general parameter incompatibility reason");
    case SdoAbort::InternalIncompatibility:
        return QStringLiteral("general internal incompatibility in the device");
    case SdoAbort::Hardware:
        return QStringLiteral("access failed due to a hardware error");
    case SdoAbort::LengthMismatch:
        return QStringLiteral(
            "data type does not match, length of service parameter does not match");
    case SdoAbort::LengthTooHigh:
        return QStringLiteral("data type does not match, length of service parameter too high");
    case SdoAbort::LengthTooLow:
        return QStringLiteral("data type does not match, length of service parameter too low");
    case SdoAbort::NoSubIndex:
        return QStringLiteral("sub-index does not exist");
    case SdoAbort::InvalidValue:
        return QStringLiteral("invalid value for parameter (download only)");
    case SdoAbort::ValueTooHigh:
        return QStringLiteral("value of parameter written too high (download only)");
    case SdoAbort::ValueTooLow:
        return QStringLiteral("value of parameter written too low (download only)");
    case SdoAbort::MaximumBelowMinimum:
        return QStringLiteral("maximum value is less than minimum value");
    case SdoAbort::NoConnection:
        return QStringLiteral("resource not available: SDO connection");
    case SdoAbort::General:
        return QStringLiteral("general error");
    case SdoAbort::NotStored:
        return QStringLiteral("data cannot be transferred or stored to the application");
    case SdoAbort::NotStoredLocalControl:
        return QStringLiteral(
            "data cannot be transferred or stored to the application because of local control");
    case SdoAbort::NotStoredDeviceState:
        return QStringLiteral("data cannot be transferred or stored to the application because of "
                              "the present device state");
    case SdoAbort::NoDictionary:
        return QStringLiteral(
            "object dictionary dynamic generation fails or no object dictionary is present");
    case SdoAbort::NoData:
        return QStringLiteral("no data available");
    }
    // Reached for any value not in the list: it is printed as eight zero-padded hex digits, so
    // 0x12345 gives abort code 0x00012345.
    return QStringLiteral("abort code 0x%1").arg(quint32(code), 8, 16, QLatin1Char('0'));
}

} // namespace pxu::can
