/*
 * Simulates one node's SDO server. receive() drops frames not on the request ID and handles client
 * aborts, then dispatches by the current State to the initiate and segment handlers, which read
 * and write objects through ObjectAccess. Handlers change state only through enter(): each
 * non-idle state re-arms a timeout that aborts after settings.timeoutUs, and returning to Idle
 * clears the buffer. Every reply goes through answer(), which schedules it on the Scheduler after
 * the answer delay and never before an earlier reply, so replies keep their order; reset() cancels
 * the timeout and every reply still pending. Transfer data lives in m_data, with m_offset,
 * m_toggle and the block fields carrying progress from frame to frame.
 */
#include "sdo_server.h"

#include "checksums.h"

#include <algorithm>

namespace pxu::sim {

namespace {

constexpr quint8 kClientAbort = 0x80;

quint8 commandSpecifier(const can::CanFrame& f) {
    // The top three bits of byte 0 select the command; e.g. 0x40 >> 5 = 2, which startTransfer
    // treats as an upload request.
    return f.data[0] >> 5;
}

quint32 le32(const can::CanFrame& f, int at) {
    // Reads four bytes from position at, low byte first: bytes 01 02 03 04 give 0x04030201.
    // Callers pass at = 4, so the last byte read is data[7].
    return quint32(f.data[at]) | quint32(f.data[at + 1]) << 8 | quint32(f.data[at + 2]) << 16 |
           quint32(f.data[at + 3]) << 24;
}

void putLe32(can::CanFrame& f, int at, quint32 value) {
    // Writes the low byte first, matching le32(), so le32 at the same position reads the value
    // back.
    for (int i = 0; i < 4; ++i)
        f.data[at + i] = quint8(value >> (8 * i));
}

// Requests that open a transfer; one arriving mid-transfer replaces it, since the client
// gave up on the old one.
bool isInitiate(const can::CanFrame& f) {
    const quint8 ccs = commandSpecifier(f);
    // Specifiers 1 and 2 always open a transfer. For 5, only zero low bits count, because 0xA1,
    // 0xA2 and 0xA3 are block-upload follow-ups. For 6, only a clear bit 0 counts, because
    // onBlockDownloadEnd requires it set.
    return ccs == 1 || ccs == 2 || (ccs == 5 && (f.data[0] & 0x03) == 0) ||
           (ccs == 6 && (f.data[0] & 0x01) == 0);
}

} // namespace

SdoServer::SdoServer(quint8 node, Scheduler& scheduler, ObjectAccess& objects, Send send,
                     std::function<qint64()> answerDelayUs)
    : m_node(node)
    , m_scheduler(scheduler)
    , m_objects(objects)
    , m_send(std::move(send))
    , m_answerDelayUs(std::move(answerDelayUs)) {}

SdoServer::~SdoServer() {
    // Cancels the timeout and every scheduled answer; their callbacks capture this and would
    // otherwise run on a destroyed object.
    reset();
}

void SdoServer::reset() {
    cancelTimeout();
    for (const auto& [key, task] : m_pendingAnswers)
        m_scheduler.cancel(task);
    m_pendingAnswers.clear();
    // With the last due time zeroed, the next answer is due at now plus the delay, with no wait
    // for answers that were dropped.
    m_lastAnswerUs = 0;
    m_state = State::Idle;
    m_data.clear();
}

void SdoServer::receive(const can::CanFrame& request) {
    // Frames for other nodes, including this server's own answers on answerId(), are ignored.
    if (request.id != requestId())
        return;
    // Also in a block download, where every other frame is a segment: the abort's first
    // byte would be sequence number 0, which no segment has.
    if (request.data[0] == kClientAbort) {
        // A client abort gets no reply; enter(Idle) drops the buffer and the timeout.
        enter(State::Idle);
        return;
    }
    // Idle and BlockDownload are dispatched before the initiate check. In a block download byte 0
    // is a sequence number, and a segment such as 0x21 would otherwise read as specifier 1, a
    // download initiate.
    switch (m_state) {
    case State::Idle:
        startTransfer(request);
        return;
    case State::BlockDownload:
        onBlockSegment(request);
        return;
    default:
        break;
    }
    // In every other state a new initiate replaces the running transfer, and the old one is
    // dropped without an answer.
    if (isInitiate(request)) {
        enter(State::Idle);
        startTransfer(request);
        return;
    }
    switch (m_state) {
    case State::Download:
        onDownloadSegment(request);
        break;
    case State::Upload:
        onUploadSegment(request);
        break;
    case State::BlockDownloadEnd:
        onBlockDownloadEnd(request);
        break;
    case State::BlockUploadStart:
        onBlockUploadStart(request);
        break;
    case State::BlockUpload:
        onBlockUploadAck(request);
        break;
    case State::BlockUploadEnd:
        onBlockUploadEnd(request);
        break;
    // Already dispatched by the first switch; listed so this switch names every State.
    case State::Idle:
    case State::BlockDownload:
        break;
    }
}

void SdoServer::startTransfer(const can::CanFrame& request) {
    // Index and sub-index are kept for the whole transfer, because frame() copies them into every
    // answer, aborts included.
    m_index = quint16(request.data[1] | request.data[2] << 8);
    m_subIndex = request.data[3];
    switch (commandSpecifier(request)) {
    case 1:
        initiateDownload(request);
        return;
    case 2:
        initiateUpload(request);
        return;
    case 5:
        initiateBlockUpload(request);
        return;
    case 6:
        initiateBlockDownload(request);
        return;
    default:
        abort(SdoAbort::CommandSpecifier);
        return;
    }
}

void SdoServer::initiateDownload(const can::CanFrame& request) {
    const bool expedited = request.data[0] & 0x02;
    const bool sized = request.data[0] & 0x01;
    if (expedited) {
        // Bit 1 marks expedited data and bit 0 a size. With a size, bits 2-3 count the unused
        // bytes of the four; e.g. byte 0 = 0x2B gives n = 2, so size = 2. Without the size bit,
        // all four bytes are written.
        const int size = sized ? 4 - ((request.data[0] >> 2) & 0x03) : 4;
        const QByteArray value(reinterpret_cast<const char*>(&request.data[4]), size);
        // checkWrite runs first, so a rejected size or access aborts before write() is called.
        SdoAbort result = m_objects.checkWrite(m_index, m_subIndex, size);
        if (result == SdoAbort::None)
            result = m_objects.write(m_index, m_subIndex, value);
        if (result != SdoAbort::None) {
            abort(result);
            return;
        }
        answer(frame(0x60));
        return;
    }
    // Segmented download: the size is optional, and when it is given it is checked before any data
    // arrives.
    m_size.reset();
    if (sized)
        m_size = le32(request, 4);
    if (const SdoAbort result = m_objects.checkWrite(m_index, m_subIndex, m_size);
        result != SdoAbort::None) {
        abort(result);
        return;
    }
    // A declared size above maxDownload is refused at once; without a size, the limit is enforced
    // segment by segment.
    if (m_size && *m_size > m_settings.maxDownload) {
        abort(SdoAbort::OutOfMemory);
        return;
    }
    m_data.clear();
    // The first segment must carry a clear toggle bit.
    m_toggle = false;
    enter(State::Download);
    answer(frame(0x60));
}

void SdoServer::onDownloadSegment(const can::CanFrame& request) {
    if (commandSpecifier(request) != 0) {
        abort(SdoAbort::CommandSpecifier);
        return;
    }
    const bool toggle = request.data[0] & 0x10;
    if (toggle != m_toggle) {
        abort(SdoAbort::ToggleBit);
        return;
    }
    // Bits 1-3 count the unused bytes of the seven; e.g. byte 0 = 0x0B has toggle 0, n = 5 and the
    // last bit set, so two bytes are taken.
    const int bytes = 7 - ((request.data[0] >> 1) & 0x07);
    m_data.append(reinterpret_cast<const char*>(&request.data[1]), bytes);
    // Checked after appending, so the buffer can exceed the limit by up to seven bytes until
    // abort() clears it.
    if (m_data.size() > m_settings.maxDownload) {
        abort(SdoAbort::OutOfMemory);
        return;
    }
    m_toggle = !m_toggle;
    // The acknowledgement echoes the toggle of the segment it answers.
    const quint8 acknowledge = 0x20 | (toggle ? 0x10 : 0x00);
    if (!(request.data[0] & 0x01)) {
        // Re-entering Download restarts the timeout, so the timeout measures the gap between
        // segments, not the whole transfer.
        enter(State::Download);
        answer(frame(acknowledge));
        return;
    }
    // The total is compared with the declared size only once the last segment has arrived.
    if (m_size && m_data.size() != *m_size) {
        abort(m_data.size() > *m_size ? SdoAbort::LengthTooHigh : SdoAbort::LengthTooLow);
        return;
    }
    if (const SdoAbort result = m_objects.write(m_index, m_subIndex, m_data);
        result != SdoAbort::None) {
        abort(result);
        return;
    }
    // The object is written before entering Idle, because enter(Idle) clears m_data.
    enter(State::Idle);
    answer(frame(acknowledge));
}

void SdoServer::initiateUpload(const can::CanFrame&) {
    QByteArray value;
    if (const SdoAbort result = m_objects.read(m_index, m_subIndex, value);
        result != SdoAbort::None) {
        abort(result);
        return;
    }
    startUploadAnswer(value);
}

void SdoServer::startUploadAnswer(const QByteArray& value) {
    // One to four bytes go expedited inside the initiate answer; e.g. 3 bytes give 0x43 | 1 << 2 =
    // 0x47. An empty value, or one longer than four bytes, takes the segmented path with its size
    // in bytes 4-7.
    if (value.size() >= 1 && value.size() <= 4) {
        can::CanFrame f = frame(quint8(0x43 | (4 - value.size()) << 2));
        std::copy(value.begin(), value.end(), f.data.begin() + 4);
        enter(State::Idle);
        answer(f);
        return;
    }
    // The value is kept so segments can be cut from it as the client asks for them.
    m_data = value;
    m_offset = 0;
    m_toggle = false;
    can::CanFrame f = frame(0x41);
    putLe32(f, 4, quint32(value.size()));
    enter(State::Upload);
    answer(f);
}

void SdoServer::onUploadSegment(const can::CanFrame& request) {
    if (commandSpecifier(request) != 3) {
        abort(SdoAbort::CommandSpecifier);
        return;
    }
    const bool toggle = request.data[0] & 0x10;
    if (toggle != m_toggle) {
        abort(SdoAbort::ToggleBit);
        return;
    }
    m_toggle = !m_toggle;
    // Each segment takes up to seven bytes from m_offset; e.g. a 10-byte value gives 7 bytes, then
    // 3 bytes with 7 - 3 = 4 in bits 1-3 and the last bit set.
    const qint64 bytes = std::min<qint64>(7, m_data.size() - m_offset);
    const bool last = m_offset + bytes >= m_data.size();
    can::CanFrame f;
    f.id = answerId();
    f.length = 8;
    // The toggle sent back is the client's own, which the check above proved equal to m_toggle
    // before it was flipped.
    f.data[0] = quint8((toggle ? 0x10 : 0x00) | (7 - bytes) << 1 | (last ? 0x01 : 0x00));
    std::copy_n(m_data.constBegin() + m_offset, bytes, f.data.begin() + 1);
    m_offset += bytes;
    enter(last ? State::Idle : State::Upload);
    answer(f);
}

void SdoServer::initiateBlockDownload(const can::CanFrame& request) {
    if (!m_settings.blockTransfer) {
        abort(SdoAbort::CommandSpecifier);
        return;
    }
    // Bit 2 of the request asks for a CRC, and bit 1 says bytes 4-7 hold the size.
    m_useCrc = request.data[0] & 0x04;
    m_size.reset();
    if (request.data[0] & 0x02)
        m_size = le32(request, 4);
    if (const SdoAbort result = m_objects.checkWrite(m_index, m_subIndex, m_size);
        result != SdoAbort::None) {
        abort(result);
        return;
    }
    if (m_size && *m_size > m_settings.maxDownload) {
        abort(SdoAbort::OutOfMemory);
        return;
    }
    m_data.clear();
    // The sub-block size offered to the client is kept within 1 to 127 whatever the settings hold.
    m_blockSize = std::clamp<quint8>(m_settings.blockSize, 1, 127);
    m_nextSequence = 1;
    m_skipToNextSubBlock = false;
    // Both fault injections are armed anew for each download from settings; m_segmentToLose is
    // cleared once it has dropped one segment.
    m_segmentToLose = m_settings.lostBlockSegment;
    m_segmentToFail = m_settings.failingBlockSegment;
    m_lastSegmentSent = false;
    can::CanFrame f = frame(0xA4); // CRC supported
    f.data[4] = m_blockSize;
    enter(State::BlockDownload);
    answer(f);
}

void SdoServer::onBlockSegment(const can::CanFrame& request) {
    // Bit 7 marks the last segment and bits 0-6 carry the sequence number.
    const quint8 sequence = request.data[0] & 0x7F;
    const bool last = request.data[0] & 0x80;
    if (sequence == 0) {
        abort(SdoAbort::SequenceNumber);
        return;
    }
    // Re-entering BlockDownload restarts the timeout on every segment, including those ignored
    // below.
    enter(State::BlockDownload);
    if (m_skipToNextSubBlock) {
        // The rest of a sub-block acknowledged early: the client starts again from 1.
        if (sequence != 1)
            return;
        m_skipToNextSubBlock = false;
    }
    // The configured segment is dropped once, as if lost on the bus; the gap it leaves triggers
    // the early acknowledgement below when the next segment arrives.
    if (sequence == m_segmentToLose) {
        m_segmentToLose = 0;
        return;
    }
    if (sequence == m_segmentToFail) {
        abort(SdoAbort::Hardware);
        return;
    }
    // A lost segment: those before it are acknowledged at once, and the client repeats
    // from the one after the acknowledged sequence number, counting from 1 again.
    if (sequence > m_nextSequence && sequence <= m_blockSize) {
        // E.g. with segments 1 and 2 taken and 3 lost, segment 4 acknowledges 2, and every segment
        // is then ignored until the client starts again at 1.
        m_skipToNextSubBlock = true;
        acknowledgeSubBlock(false);
        return;
    }
    bool accepted = false;
    // An in-order segment is appended whole; the padding in the last segment is only known from
    // the end request, which chops it there.
    if (sequence == m_nextSequence && sequence <= m_blockSize) {
        m_data.append(reinterpret_cast<const char*>(&request.data[1]), 7);
        // The limit allows seven extra bytes because the last segment's padding is still in the
        // buffer.
        if (m_data.size() > m_settings.maxDownload + 7) {
            abort(SdoAbort::OutOfMemory);
            return;
        }
        ++m_nextSequence;
        accepted = true;
    }
    // A segment that was not appended, such as a repeat of an earlier number, has no effect unless
    // it ends the sub-block or is marked last.
    if (sequence != m_blockSize && !last)
        return;
    // Fault injection: the last taken segment is removed again and left out of the
    // acknowledgement, so the client has to resend it.
    if (m_settings.shortBlockAcknowledge && m_nextSequence > 1) {
        m_data.chop(7);
        --m_nextSequence;
        accepted = false;
    }
    // BlockDownloadEnd is entered only when the segment marked last was actually kept.
    acknowledgeSubBlock(last && accepted);
}

void SdoServer::acknowledgeSubBlock(bool lastTaken) {
    can::CanFrame f = frame(0xA2);
    // The acknowledgement names the last segment taken in order and offers the same block size;
    // counting restarts at 1 for the next sub-block.
    f.data[1] = quint8(m_nextSequence - 1);
    f.data[2] = m_blockSize;
    m_nextSequence = 1;
    enter(lastTaken ? State::BlockDownloadEnd : State::BlockDownload);
    answer(f);
}

void SdoServer::onBlockDownloadEnd(const can::CanFrame& request) {
    if (commandSpecifier(request) != 6 || (request.data[0] & 0x01) == 0) {
        abort(SdoAbort::CommandSpecifier);
        return;
    }
    // Bits 2-4 of the end request count the padding bytes in the final segment; e.g. 3 trims three
    // bytes off before the CRC and size checks.
    const int unused = (request.data[0] >> 2) & 0x07;
    m_data.chop(unused);
    if (m_useCrc) {
        const quint16 crc = quint16(request.data[1] | request.data[2] << 8);
        // The CRC is compared over the data with the padding removed.
        if (crc != sdoBlockCrc(m_data)) {
            abort(SdoAbort::Crc);
            return;
        }
    }
    if (m_size && m_data.size() != *m_size) {
        abort(m_data.size() > *m_size ? SdoAbort::LengthTooHigh : SdoAbort::LengthTooLow);
        return;
    }
    if (const SdoAbort result = m_objects.write(m_index, m_subIndex, m_data);
        result != SdoAbort::None) {
        abort(result);
        return;
    }
    enter(State::Idle);
    answer(frame(0xA1));
}

void SdoServer::initiateBlockUpload(const can::CanFrame& request) {
    if (!m_settings.blockTransfer) {
        abort(SdoAbort::CommandSpecifier);
        return;
    }
    // The client's sub-block size in byte 4 must be 1 to 127.
    const quint8 blockSize = request.data[4];
    if (blockSize == 0 || blockSize > 127) {
        abort(SdoAbort::BlockSize);
        return;
    }
    QByteArray value;
    if (const SdoAbort result = m_objects.read(m_index, m_subIndex, value);
        result != SdoAbort::None) {
        abort(result);
        return;
    }
    // Protocol switch threshold: small values go the normal way.
    const quint8 threshold = request.data[5];
    // A threshold of 0 never switches. Otherwise, with threshold 20, a 3-byte value goes expedited
    // and a 12-byte one goes segmented, as startUploadAnswer decides.
    if (threshold != 0 && value.size() <= threshold) {
        startUploadAnswer(value);
        return;
    }
    m_useCrc = request.data[0] & 0x04;
    m_blockSize = blockSize;
    m_data = value;
    m_offset = 0;
    can::CanFrame f = frame(0xC6); // CRC supported, size indicated
    putLe32(f, 4, quint32(value.size()));
    enter(State::BlockUploadStart);
    answer(f);
}

void SdoServer::onBlockUploadStart(const can::CanFrame& request) {
    // Only the exact start byte of a block upload begins sending; any other frame aborts.
    if (request.data[0] != 0xA3) {
        abort(SdoAbort::CommandSpecifier);
        return;
    }
    sendSubBlock();
}

void SdoServer::sendSubBlock() {
    // Sends up to m_blockSize segments at once from m_offset without moving it; m_offset advances
    // only when the client acknowledges.
    qint64 position = m_offset;
    m_sentSegments = 0;
    m_lastSegmentSent = false;
    for (quint8 sequence = 1; sequence <= m_blockSize && !m_lastSegmentSent; ++sequence) {
        const qint64 bytes = std::min<qint64>(7, m_data.size() - position);
        // Stops after the segment that reaches the end of the data; an empty value still sends one
        // segment, with no data and marked last.
        m_lastSegmentSent = position + bytes >= m_data.size();
        can::CanFrame f;
        f.id = answerId();
        f.length = 8;
        f.data[0] = quint8(sequence | (m_lastSegmentSent ? 0x80 : 0x00));
        std::copy_n(m_data.constBegin() + position, bytes, f.data.begin() + 1);
        position += bytes;
        ++m_sentSegments;
        // The segments queue through answer(), so they leave in sequence order after the answer
        // delay.
        answer(f);
    }
    enter(State::BlockUpload);
}

void SdoServer::onBlockUploadAck(const can::CanFrame& request) {
    if (request.data[0] != 0xA2) {
        abort(SdoAbort::CommandSpecifier);
        return;
    }
    const quint8 acknowledged = request.data[1];
    const quint8 blockSize = request.data[2];
    // The client cannot acknowledge more segments than this sub-block sent.
    if (acknowledged > m_sentSegments) {
        abort(SdoAbort::SequenceNumber);
        return;
    }
    if (blockSize == 0 || blockSize > 127) {
        abort(SdoAbort::BlockSize);
        return;
    }
    // The client may set a different size for the next sub-block.
    m_blockSize = blockSize;
    if (acknowledged == m_sentSegments && m_lastSegmentSent) {
        // The final segment starts (sent - 1) * 7 bytes past m_offset. E.g. 10 bytes from offset 0
        // in two segments give lastStart 7, 3 data bytes and unused = 4, so the command is 0xC1 |
        // 4 << 2 = 0xD1.
        const qint64 lastStart = m_offset + qint64(m_sentSegments - 1) * 7;
        const qint64 unused = 7 - (m_data.size() - lastStart);
        can::CanFrame f = frame(quint8(0xC1 | unused << 2));
        // Without a CRC the field is sent as zero.
        const quint16 crc = m_useCrc ? sdoBlockCrc(m_data) : 0;
        f.data[1] = quint8(crc);
        f.data[2] = quint8(crc >> 8);
        f.data[3] = 0;
        enter(State::BlockUploadEnd);
        answer(f);
        return;
    }
    // After a partial acknowledgement, sending resumes after the acknowledged segment; e.g. 3
    // acknowledged moves the offset 21 bytes, capped at the value's size.
    m_offset = std::min<qint64>(m_offset + qint64(acknowledged) * 7, m_data.size());
    sendSubBlock();
}

void SdoServer::onBlockUploadEnd(const can::CanFrame& request) {
    if (request.data[0] != 0xA1) {
        abort(SdoAbort::CommandSpecifier);
        return;
    }
    // The client's final confirmation gets no answer.
    enter(State::Idle);
}

void SdoServer::abort(SdoAbort code) {
    // An abort carries the current index and sub-index, puts the code in bytes 4-7 and ends the
    // transfer.
    can::CanFrame f = frame(0x80);
    putLe32(f, 4, quint32(code));
    enter(State::Idle);
    answer(f);
}

// Builds each answer from the command byte and the current transfer's index and sub-index; callers
// fill bytes 4-7 where needed.
can::CanFrame SdoServer::frame(quint8 command) const {
    can::CanFrame f;
    f.id = answerId();
    f.length = 8;
    f.data[0] = command;
    f.data[1] = quint8(m_index);
    f.data[2] = quint8(m_index >> 8);
    f.data[3] = m_subIndex;
    return f;
}

void SdoServer::answer(const can::CanFrame& f) {
    // The due time is now plus the delay, with a negative delay counting as zero, but never
    // earlier than the last answer's due time, so a shorter delay cannot reorder answers. E.g.
    // last due 5000 us, now 4000, delay 500: due = max(4500, 5000) = 5000.
    const qint64 due =
        std::max(m_scheduler.nowUs() + std::max<qint64>(m_answerDelayUs(), 0), m_lastAnswerUs);
    m_lastAnswerUs = due;
    // Each answer gets its own key, so its task can be forgotten when it runs or cancelled by
    // reset() before that.
    const quint64 key = ++m_nextAnswerKey;
    m_pendingAnswers[key] = m_scheduler.callAt(due, [this, key, f] {
        // The entry is erased before sending, so m_pendingAnswers holds only tasks that have not
        // yet run.
        m_pendingAnswers.erase(key);
        m_send(f);
    });
}

void SdoServer::enter(State state) {
    m_state = state;
    // Every state change cancels the old timeout; non-idle states then arm a fresh one.
    cancelTimeout();
    if (state == State::Idle) {
        m_data.clear();
        return;
    }
    m_timeout = m_scheduler.callAfter(m_settings.timeoutUs, [this] {
        // Cleared first, so that the enter(Idle) inside abort() does not cancel the very task that
        // is running.
        m_timeout = 0;
        abort(SdoAbort::Timeout);
    });
}

void SdoServer::cancelTimeout() {
    m_scheduler.cancel(m_timeout);
    m_timeout = 0;
}

} // namespace pxu::sim
