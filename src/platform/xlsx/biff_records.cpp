#include "biff_records.h"

namespace pxu::xlsx {

std::optional<BiffRecord> BiffRecordReader::next() {
    if (m_broken || m_reachedLimit || m_at < 0 || m_at >= m_stream.size())
        return std::nullopt;
    if (m_at + 4 > m_stream.size()) {
        m_broken = true;
        return std::nullopt;
    }
    BiffRecord record;
    record.type = qFromLittleEndian<quint16>(m_stream.constData() + m_at);
    const qsizetype size = qFromLittleEndian<quint16>(m_stream.constData() + m_at + 2);
    if (m_at + 4 + size > m_stream.size()) {
        m_broken = true;
        return std::nullopt;
    }
    if (m_at + 4 + size > m_limit) {
        m_reachedLimit = true;
        return std::nullopt;
    }
    record.data = QByteArrayView(m_stream.constData() + m_at + 4, size);
    m_at += 4 + size;
    ++m_count;
    return record;
}

quint16 BiffRecordReader::peekType() const {
    if (m_broken || m_at < 0 || m_at + 4 > m_stream.size())
        return 0;
    return qFromLittleEndian<quint16>(m_stream.constData() + m_at);
}

bool beginsAsOlderWorkbook(QByteArrayView bytes) {
    if (bytes.size() < 8)
        return false;
    const quint16 type = qFromLittleEndian<quint16>(bytes.data());
    const quint16 size = qFromLittleEndian<quint16>(bytes.data() + 2);
    const quint16 version = qFromLittleEndian<quint16>(bytes.data() + 4);
    const quint16 kind = qFromLittleEndian<quint16>(bytes.data() + 6);
    // The BOF record of BIFF2, 3 and 4 tells the version by its type; that of BIFF5 on by its
    // first word. What follows it: a workbook's own records (BIFF5 on), a worksheet, a
    // chart, a macro sheet, a workspace (or, in BIFF4, a workbook).
    const bool older =
        type == 0x0009 || type == 0x0209 || type == 0x0409 || (type == 0x0809 && version == 0x0500);
    const bool known =
        kind == 0x0005 || kind == 0x0010 || kind == 0x0020 || kind == 0x0040 || kind == 0x0100;
    return older && known && size >= 4 && size <= 16;
}

} // namespace pxu::xlsx
