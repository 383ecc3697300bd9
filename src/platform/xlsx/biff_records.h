#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <optional>

namespace pxu::xlsx {

// A record of a legacy workbook's stream: its type and its data.
struct BiffRecord {
    quint16 type = 0;
    QByteArrayView data;

    quint16 u16(qsizetype at) const { return qFromLittleEndian<quint16>(data.data() + at); }
    quint32 u32(qsizetype at) const { return qFromLittleEndian<quint32>(data.data() + at); }
    double f64(qsizetype at) const { return qFromLittleEndian<double>(data.data() + at); }
};

// The records of a workbook stream one after the other, from an offset up to a limit (the
// stream's end unless given); the stream must outlive the reader and its records.
class BiffRecordReader {
public:
    BiffRecordReader(const QByteArray& stream, qsizetype from, qsizetype limit = -1)
        : m_stream(stream)
        , m_at(from)
        , m_limit(limit < 0 ? stream.size() : limit) {}

    // Nothing at the end of the stream, at the limit, and from a record that is cut short on.
    std::optional<BiffRecord> next();
    // The type of the record next() gives; 0 at the end.
    quint16 peekType() const;
    // Where the next record begins.
    qsizetype offset() const { return m_at; }
    // Whether next() gave nothing because the next record reaches beyond the limit.
    bool reachedLimit() const { return m_reachedLimit; }
    // How many records next() gave.
    qsizetype count() const { return m_count; }

private:
    const QByteArray& m_stream;
    qsizetype m_at;
    qsizetype m_limit;
    qsizetype m_count = 0;
    bool m_broken = false;
    bool m_reachedLimit = false;
};

// Whether the bytes begin as a workbook of a binary format before 1997 (BIFF2 to BIFF5): the
// first record of its stream, as those of BIFF2 to BIFF4 were saved, without a compound file
// around them.
bool beginsAsOlderWorkbook(QByteArrayView bytes);

} // namespace pxu::xlsx
