#pragma once

#include <QString>
#include <QtGlobal>

namespace pxu::can {

// SDO abort codes: the standard's list. A server may send any 32-bit value.
enum class SdoAbort : quint32 {
    None = 0,
    ToggleBit = 0x05030000,
    Timeout = 0x05040000,
    CommandSpecifier = 0x05040001,
    BlockSize = 0x05040002,
    SequenceNumber = 0x05040003,
    Crc = 0x05040004,
    OutOfMemory = 0x05040005,
    UnsupportedAccess = 0x06010000,
    WriteOnly = 0x06010001,
    ReadOnly = 0x06010002,
    NoObject = 0x06020000,
    NotMappable = 0x06040041,
    PdoTooLong = 0x06040042,
    ParameterIncompatible = 0x06040043,
    InternalIncompatibility = 0x06040047,
    Hardware = 0x06060000,
    LengthMismatch = 0x06070010,
    LengthTooHigh = 0x06070012,
    LengthTooLow = 0x06070013,
    NoSubIndex = 0x06090011,
    InvalidValue = 0x06090030,
    ValueTooHigh = 0x06090031,
    ValueTooLow = 0x06090032,
    MaximumBelowMinimum = 0x06090036,
    NoConnection = 0x060A0023,
    General = 0x08000000,
    NotStored = 0x08000020,
    NotStoredLocalControl = 0x08000021,
    NotStoredDeviceState = 0x08000022,
    NoDictionary = 0x08000023,
    NoData = 0x08000024,
};

// The standard's text, "abort code 0x........" for any other code.
QString sdoAbortText(SdoAbort code);

} // namespace pxu::can
