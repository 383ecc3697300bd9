/*
 * Runs one CANopen SDO transfer at a time as a state machine. A start call sends the opening
 * request, each answer passed to receive() moves the transfer one step and may send the next frame
 * through the callback, and advanceTo() ends it with an abort once the current deadline passes.
 * Every send pushes out an estimate of when all queued frames can have left the bus, and each
 * deadline starts from that estimate, so a slow or busy bus is not taken for a silent server.
 * Later calls keep the larger of the given and stored time; only a start call sets it outright.
 */
#include "sdo_client.h"

#include <algorithm>

namespace pxu::can {

using namespace sdo;

namespace {
// A data frame with bit stuffing at its worst: 47 + 64 bits plus 24 stuff bits.
constexpr qint64 kWorstFrameBits = 135;
} // namespace

SdoClient::SdoClient(Send send)
    : m_send(std::move(send)) {}

// The queue estimate is reset because a newly opened channel holds none of these frames; at 0
// kbit/s noteFrameQueued adds nothing, so frames take no time.
void SdoClient::setBitRate(int kbitPerSecond) {
    m_bitRateKbit = kbitPerSecond;
    m_queueLeavesNs = 0;
}

// Each frame adds its worst-case wire time after the later of the queue end and now: 135 *
// 1,000,000 / 500 = 270,000 ns at 500 kbit/s, 1,080,000 ns at 125 kbit/s. Nanoseconds keep the
// per-frame share from being rounded to whole microseconds.
void SdoClient::noteFrameQueued(qint64 nowUs) {
    m_nowUs = std::max(m_nowUs, nowUs);
    if (m_bitRateKbit > 0)
        m_queueLeavesNs =
            std::max(m_queueLeavesNs, m_nowUs * 1000) + kWorstFrameBits * 1'000'000 / m_bitRateKbit;
}

// Every frame of a transfer, aborts included, passes here, so the estimate counts it before the
// callback gets it.
void SdoClient::send(const Bytes& bytes) {
    noteFrameQueued(m_nowUs);
    m_send(requestFrame(m_node, bytes));
}

// The queue end is rounded up to whole microseconds before the time-out is added. Example: now 0,
// one 270,000 ns frame queued, 200 ms time-out gives a deadline of 270 + 200,000 = 200,270 µs.
void SdoClient::expectAnswer() {
    const qint64 queueLeavesUs = (m_queueLeavesNs + 999) / 1000;
    m_deadlineUs = std::max(m_nowUs, queueLeavesUs) + m_timeoutUs;
}

// Called on an answer: the server has seen the last frame sent, so nothing of the transfer can
// still be queued and the estimate is pulled back to now if it lay ahead.
void SdoClient::queueLeft() {
    m_queueLeavesNs = std::min(m_queueLeavesNs, m_nowUs * 1000);
}

SdoClient::State SdoClient::finish(SdoOutcome outcome, SdoAbort code) {
    m_outcome = outcome;
    m_abort = code;
    // Frames of the transfer still queued reach a server no longer in it, which may answer
    // each (mostly with an abort): the bus carries up to twice their time.
    const qint64 nowNs = m_nowUs * 1000;
    // Example: now 1,000 µs (1,000,000 ns) with the queue ending at 1,540,000 ns leaves 540,000
    // ns, so the end moves to 2,080,000 ns and the next transfer's first deadline starts after it.
    if (m_queueLeavesNs > nowNs)
        m_queueLeavesNs += m_queueLeavesNs - nowNs;
    // Only a completed upload keeps its data; a download's copy is no longer needed.
    if (outcome != SdoOutcome::Done || !m_uploading)
        m_data = QByteArray();
    return State::Idle;
}

// The abort frame is sent before finish, so finish already counts it among the queued frames whose
// remaining time it doubles.
SdoClient::State SdoClient::abort(SdoAbort code, SdoOutcome outcome) {
    send(abortTransfer(m_mux, code));
    return finish(outcome, code);
}

bool SdoClient::uploadTooLarge(qsizetype bytes) const {
    return bytes > kMaxUpload;
}

void SdoClient::startDownload(quint8 node, Multiplexer m, QByteArray data, SdoMode mode,
                              qint64 nowUs) {
    m_node = node;
    m_mux = m;
    m_uploading = false;
    m_data = std::move(data);
    m_nowUs = nowUs;
    m_outcome = SdoOutcome::Running;
    m_abort = SdoAbort::None;
    m_pos = 0;
    m_toggle = false;
    m_lastSent = false;
    m_shortAcknowledgements = 0;
    const auto size = quint32(m_data.size());
    // In block mode even an empty payload sends one segment, empty and marked last, since
    // sendSubBlock enters its loop once before m_lastSent can be set.
    if (mode == SdoMode::Block) {
        send(initiateBlockDownload(m, size));
        m_state = State::BlockDownloadInitiate;
    } else {
        // An empty payload is not expedited: it goes segmented with size 0, and its single segment
        // then carries no bytes and is marked last.
        m_expedited = size >= 1 && size <= 4;
        send(m_expedited ? expeditedDownload(m, m_data) : initiateSegmentedDownload(m, size));
        m_state = State::DownloadInitiate;
    }
    expectAnswer();
}

void SdoClient::startUpload(quint8 node, Multiplexer m, SdoMode mode, qint64 nowUs) {
    m_node = node;
    m_mux = m;
    m_uploading = true;
    m_data.clear();
    m_nowUs = nowUs;
    m_outcome = SdoOutcome::Running;
    m_abort = SdoAbort::None;
    m_toggle = false;
    // -1 means no size was announced, which skips the size checks in the segment and end handlers.
    m_size = -1;
    m_complete = false;
    if (mode == SdoMode::Block) {
        send(initiateBlockUpload(m, kMaxBlockSize));
        m_state = State::BlockUploadInitiate;
    } else {
        send(initiateUpload(m));
        m_state = State::UploadInitiate;
    }
    expectAnswer();
}

// Matches on COB-ID alone, answer base plus node, so late answers of an earlier transfer to the
// same node also pass; receive() filters those further.
bool SdoClient::isAnswer(const CanFrame& frame) const {
    return busy() && frame.id == kAnswerBase + m_node;
}

void SdoClient::receive(const CanFrame& frame, qint64 nowUs) {
    if (!isAnswer(frame))
        return;
    m_nowUs = std::max(m_nowUs, nowUs);
    const Bytes b = bytesOf(frame);
    // Until the server has answered the request that opened the transfer, a frame that names
    // another object is about an earlier one: the late answer or abort of a transfer given
    // up, or the server's answers to its frames still queued before the request.
    if (awaitsFirstAnswer() && multiplexerOf(b) != m_mux)
        return;
    // A server abort is accepted in every state and ends the transfer with the code from bytes 4
    // to 7, little-endian.
    if (isAbort(b)) {
        m_state = finish(SdoOutcome::Aborted, SdoAbort(le32(b, 4)));
        return;
    }
    switch (m_state) {
    case State::Idle:
        return;
    case State::DownloadInitiate:
        m_state = onDownloadInitiate(b);
        break;
    case State::DownloadSegment:
        m_state = onDownloadSegment(b);
        break;
    case State::BlockDownloadInitiate:
        m_state = onBlockDownloadInitiate(b);
        break;
    case State::BlockDownloadSubBlock:
        m_state = onBlockDownloadSubBlock(b);
        break;
    case State::BlockDownloadEnd:
        m_state = onBlockDownloadEnd(b);
        break;
    case State::UploadInitiate:
        m_state = onUploadInitiate(b);
        break;
    case State::UploadSegment:
        m_state = onUploadSegment(b);
        break;
    case State::BlockUploadInitiate:
        m_state = onBlockUploadInitiate(b);
        break;
    case State::BlockUploadSubBlock:
        m_state = onBlockUploadSubBlock(b);
        break;
    case State::BlockUploadEnd:
        m_state = onBlockUploadEnd(b);
        break;
    }
}

bool SdoClient::awaitsFirstAnswer() const {
    switch (m_state) {
    case State::DownloadInitiate:
    case State::BlockDownloadInitiate:
    case State::UploadInitiate:
    case State::BlockUploadInitiate:
        return true;
    default:
        return false;
    }
}

// An overdue answer makes the client send a Timeout abort and record TimedOut; an earlier time
// than the stored one changes nothing.
void SdoClient::advanceTo(qint64 nowUs) {
    m_nowUs = std::max(m_nowUs, nowUs);
    if (busy() && m_nowUs >= m_deadlineUs)
        m_state = abort(SdoAbort::Timeout, SdoOutcome::TimedOut);
}

// Ends a running transfer without sending any frame, recording Cancelled and no abort code; while
// idle it does nothing.
void SdoClient::cancel() {
    if (busy())
        m_state = finish(SdoOutcome::Cancelled, SdoAbort::None);
}

// --- download -----------------------------------------------------------------------------

SdoClient::State SdoClient::sendSegment() {
    // Takes up to kSegmentBytes from m_pos and marks the segment that holds the final byte as
    // last; with 7-byte segments, 10 bytes go as 7 then 3.
    const qsizetype n = std::min<qsizetype>(kSegmentBytes, m_data.size() - m_pos);
    m_lastSent = m_pos + n == m_data.size();
    send(downloadSegment(m_toggle, QByteArrayView(m_data).sliced(m_pos, n), m_lastSent));
    m_pos += n;
    expectAnswer();
    return State::DownloadSegment;
}

SdoClient::State SdoClient::onDownloadInitiate(const Bytes& b) {
    if (commandOf(b) != 3)
        return abort(SdoAbort::CommandSpecifier);
    queueLeft();
    if (m_expedited)
        return finish(SdoOutcome::Done);
    return sendSegment();
}

SdoClient::State SdoClient::onDownloadSegment(const Bytes& b) {
    if (commandOf(b) != 1)
        return abort(SdoAbort::CommandSpecifier);
    // The server echoes the toggle bit (0x10) of the segment it confirms; a mismatch aborts with
    // ToggleBit instead of moving on.
    if (bool(b[0] & 0x10) != m_toggle)
        return abort(SdoAbort::ToggleBit);
    queueLeft();
    if (m_lastSent)
        return finish(SdoOutcome::Done);
    m_toggle = !m_toggle;
    return sendSegment();
}

// Sends up to m_blockSize segments back to back, numbered from 1, and expects only one
// acknowledgement for the whole sub-block; m_blockStart and m_segmentsInBlock let a short
// acknowledgement rewind.
SdoClient::State SdoClient::sendSubBlock() {
    m_blockStart = m_pos;
    m_segmentsInBlock = 0;
    for (int sequence = 1; sequence <= m_blockSize && !m_lastSent; ++sequence) {
        const qsizetype n = std::min<qsizetype>(kSegmentBytes, m_data.size() - m_pos);
        m_lastSent = m_pos + n == m_data.size();
        send(blockSegment(sequence, QByteArrayView(m_data).sliced(m_pos, n), m_lastSent));
        m_pos += n;
        m_lastSegmentBytes = int(n);
        m_segmentsInBlock = sequence;
    }
    expectAnswer();
    return State::BlockDownloadSubBlock;
}

SdoClient::State SdoClient::onBlockDownloadInitiate(const Bytes& b) {
    if ((b[0] & 0xE3) != 0xA0)
        return abort(SdoAbort::CommandSpecifier);
    queueLeft();
    // Byte 4 holds the server's block size, which must lie between 1 and kMaxBlockSize and limits
    // the first sub-block.
    if (b[4] < 1 || b[4] > kMaxBlockSize)
        return abort(SdoAbort::BlockSize);
    m_blockSize = b[4];
    return sendSubBlock();
}

SdoClient::State SdoClient::onBlockDownloadSubBlock(const Bytes& b) {
    if ((b[0] & 0xE3) != 0xA2)
        return abort(SdoAbort::CommandSpecifier);
    // Byte 1 is the last sequence number the server received in order, byte 2 its block size for
    // the next sub-block.
    const int acknowledged = b[1];
    if (acknowledged > m_segmentsInBlock)
        return abort(SdoAbort::SequenceNumber);
    if (b[2] < 1 || b[2] > kMaxBlockSize)
        return abort(SdoAbort::BlockSize);
    m_blockSize = b[2];
    // A short acknowledgement may come while the rest of the sub-block is still queued.
    if (acknowledged == m_segmentsInBlock)
        queueLeft();
    // Example: 10 bytes go as 7 and 3, so the end frame reports 7 - 3 = 4 unused bytes in the last
    // segment.
    if (acknowledged == m_segmentsInBlock && m_lastSent) {
        send(endBlockDownload(kSegmentBytes - m_lastSegmentBytes));
        expectAnswer();
        return State::BlockDownloadEnd;
    }
    if (acknowledged < m_segmentsInBlock) {
        // The server missed a segment: the rest of the block goes again, but not for ever
        // to a server that never takes a whole sub-block.
        if (++m_shortAcknowledgements > kMaxSubBlockResends)
            return abort(SdoAbort::SequenceNumber);
        // Rewinds to just after the acknowledged segments: 2 of 5 acknowledged restarts 14 bytes
        // past the sub-block start, numbered from 1 again. m_lastSent is cleared because the final
        // segment may be among those resent.
        m_pos = m_blockStart + qsizetype(acknowledged) * kSegmentBytes;
        m_lastSent = false;
    } else {
        m_shortAcknowledgements = 0;
    }
    return sendSubBlock();
}

SdoClient::State SdoClient::onBlockDownloadEnd(const Bytes& b) {
    if ((b[0] & 0xE3) != 0xA1)
        return abort(SdoAbort::CommandSpecifier);
    queueLeft();
    return finish(SdoOutcome::Done);
}

// --- upload -------------------------------------------------------------------------------

SdoClient::State SdoClient::onUploadInitiate(const Bytes& b) {
    if (commandOf(b) != 2)
        return abort(SdoAbort::CommandSpecifier);
    queueLeft();
    // Bit 1 marks an expedited answer and bit 0 a given size; with both set, bits 2 and 3 count
    // unused bytes, so 0x4F gives 4 - 3 = 1 data byte.
    const bool expedited = b[0] & 0x02;
    const bool sized = b[0] & 0x01;
    if (expedited) {
        const int n = sized ? 4 - ((b[0] >> 2) & 3) : 4;
        m_data = QByteArray(reinterpret_cast<const char*>(b.data() + 4), n);
        return finish(SdoOutcome::Done);
    }
    // The announced size is checked against the cap before reserving, so an oversized announcement
    // aborts with OutOfMemory.
    if (sized) {
        m_size = le32(b, 4);
        if (uploadTooLarge(m_size))
            return abort(SdoAbort::OutOfMemory);
        m_data.reserve(m_size);
    }
    send(uploadSegmentRequest(m_toggle));
    expectAnswer();
    return State::UploadSegment;
}

SdoClient::State SdoClient::onUploadSegment(const Bytes& b) {
    if (commandOf(b) != 0)
        return abort(SdoAbort::CommandSpecifier);
    if (bool(b[0] & 0x10) != m_toggle)
        return abort(SdoAbort::ToggleBit);
    queueLeft();
    // Bits 1 to 3 count unused bytes and bit 0 marks the last segment: 0x0B gives 7 - 5 = 2 data
    // bytes, last, toggle clear.
    const int n = kSegmentBytes - ((b[0] >> 1) & 7);
    m_data.append(reinterpret_cast<const char*>(b.data() + 1), n);
    const bool last = b[0] & 0x01;
    if (uploadTooLarge(m_data.size()))
        return abort(SdoAbort::OutOfMemory);
    if (m_size >= 0 && m_data.size() > m_size)
        return abort(SdoAbort::LengthTooHigh);
    if (last) {
        if (m_size >= 0 && m_data.size() != m_size)
            return abort(SdoAbort::LengthTooLow);
        return finish(SdoOutcome::Done);
    }
    m_toggle = !m_toggle;
    send(uploadSegmentRequest(m_toggle));
    expectAnswer();
    return State::UploadSegment;
}

SdoClient::State SdoClient::onBlockUploadInitiate(const Bytes& b) {
    // A server may answer a block upload request with a segmented initiate; it is then handled as
    // in a segmented upload.
    if (commandOf(b) == 2)
        return onUploadInitiate(b); // the server chose the segmented protocol
    if ((b[0] & 0xE1) != 0xC0)
        return abort(SdoAbort::CommandSpecifier);
    queueLeft();
    if (b[0] & 0x02) {
        m_size = le32(b, 4);
        if (uploadTooLarge(m_size))
            return abort(SdoAbort::OutOfMemory);
        // One extra segment of room, because the last segment arrives with its fill bytes before
        // the end frame removes them.
        m_data.reserve(m_size + kSegmentBytes);
    }
    m_lastInOrder = 0;
    send(startBlockUpload());
    expectAnswer();
    return State::BlockUploadSubBlock;
}

SdoClient::State SdoClient::onBlockUploadSubBlock(const Bytes& b) {
    queueLeft(); // the server sends only after our last frame
    const int sequence = b[0] & 0x7F;
    const bool last = b[0] & 0x80;
    // Only the next segment in order is kept, all kSegmentBytes of it, fill included; m_complete
    // follows the last flag of that segment only.
    if (sequence == m_lastInOrder + 1) {
        m_data.append(reinterpret_cast<const char*>(b.data() + 1), kSegmentBytes);
        m_lastInOrder = sequence;
        m_complete = last;
        // The last segment may hold up to six fill bytes.
        if (uploadTooLarge(m_data.size() - (kSegmentBytes - 1)))
            return abort(SdoAbort::OutOfMemory);
    }
    // Segments out of order are dropped; the acknowledgement names the last good one.
    if (last || sequence >= kMaxBlockSize) {
        // Acknowledges the last in-order segment after the one flagged last or the one at the
        // block size, then restarts the count; the end phase follows only if the last segment came
        // in order.
        send(blockAcknowledge(m_lastInOrder, kMaxBlockSize));
        m_lastInOrder = 0;
        expectAnswer();
        return m_complete ? State::BlockUploadEnd : State::BlockUploadSubBlock;
    }
    expectAnswer();
    return State::BlockUploadSubBlock;
}

SdoClient::State SdoClient::onBlockUploadEnd(const Bytes& b) {
    if ((b[0] & 0xE3) != 0xC1)
        return abort(SdoAbort::CommandSpecifier);
    queueLeft();
    // Bits 2 to 4 count fill bytes in the last segment, cut before the announced size is compared:
    // two 7-byte segments hold 14, and 4 unused leaves 10.
    const int unused = (b[0] >> 2) & 7;
    if (unused > m_data.size())
        return abort(SdoAbort::LengthMismatch);
    m_data.chop(unused);
    if (m_size >= 0 && m_data.size() != m_size)
        return abort(SdoAbort::LengthMismatch);
    send(endBlockUploadResponse());
    return finish(SdoOutcome::Done);
}

} // namespace pxu::can
