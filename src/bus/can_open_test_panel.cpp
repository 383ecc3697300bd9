/*
 * Runs the CANopen test panel's actions without a window: the form passes its edits in through the
 * setters, each click handler checks the fields and acts through the master's CAN interface, and
 * the results go into m_view with a changed() signal. The plain text setters do not emit changed,
 * since the edit is already shown in its control. Fields are parsed by fieldNumber and the node by
 * checkedNode; a bad field raises a box through refuseField, and nothing is sent. Every handler
 * that talks to a module first calls showNextLoss, so its own failure can raise a box again.
 * Status lines are added to the master's panel state, not to m_view.
 */
#include "can_open_test_panel.h"

#include "can_open_master.h"
#include "core/byte_conversions.h"
#include "core/dialog_service.h"
#include "core/error_boundary.h"
#include "core/msg_box.h"
#include "core/program_info.h"
#include "core/sprintf.h"
#include "core/vb_val.h"

#include <algorithm>

namespace pxu {

namespace {

QString hexOf(qint64 value) {
    return QString::number(value, 16).toUpper();
}

// The number a field holds in the base, when it holds one of 0 to max and nothing else.
std::optional<quint32> fieldNumber(const QString& text, int base, quint32 max) {
    const QString digits = text.trimmed();
    // Letters count as digits only for base 16, in either case.
    const auto isDigit = [base](QChar c) {
        return (c >= u'0' && c <= u'9') ||
               (base == 16 && ((c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')));
    };
    bool ok = false;
    // toUInt alone would let prefixes or signs through, so every character must also be a digit of
    // the base. "1A" in base 16 gives 26, while "0x1A", "+5" and an empty field give nullopt, as
    // does any number above max.
    const uint value = digits.toUInt(&ok, base);
    if (!ok || !std::all_of(digits.cbegin(), digits.cend(), isDigit) || value > max)
        return std::nullopt;
    return value;
}

// A field whose text is no number the bus can take: told, and nothing is sent.
void refuseField(const QString& action, const QString& field, const QString& text,
                 const QString& what) {
    g_errorMsgBox(sprintf(QStringLiteral("{*}: \"{*}\" in {*} {*}. Nothing was sent."), action,
                          text, field, what),
                  action);
}

QString identityLabel(quint8 subIndex) {
    switch (subIndex) {
    case 0:
        return QStringLiteral("identity object / no of elements");
    case 1:
        return QStringLiteral("identity object / vendor id");
    case 2:
        return QStringLiteral("identity object / product code");
    case 3:
        return QStringLiteral("identity object / revision no");
    case 4:
        return QStringLiteral("identity object / serial no");
    default:
        return QStringLiteral("identity object / -----");
    }
}

} // namespace

CanOpenTestPanel::CanOpenTestPanel(CanOpenMaster& master, QObject* parent)
    : QObject(parent)
    , m_master(master) {}

void CanOpenTestPanel::resetControls() {
    m_view = {};
    emit changed();
}

void CanOpenTestPanel::setTargetBootloader(bool bootloader) {
    m_view.targetBootloader = bootloader;
    emit changed();
}

void CanOpenTestPanel::setCylNo(const QString& text) {
    m_view.cylNo = text;
}

void CanOpenTestPanel::setIndex(const QString& text) {
    m_view.index = text;
}

void CanOpenTestPanel::setSubIndex(const QString& text) {
    m_view.subIndex = text;
}

void CanOpenTestPanel::setHeartBeatTime(const QString& text) {
    m_view.heartBeatTime = text;
}

int CanOpenTestPanel::getNodeNo() const {
    // vbVal is used here and not fieldNumber, so this can give odd nodes for bad text; checkedNode
    // only calls it once Cyl.No. parses as 0 to 127.
    return int(vbVal(m_view.cylNo)) +
           (m_view.targetBootloader ? g_cobIdBootloader : g_cobIdApplication);
}

void CanOpenTestPanel::showNextLoss() {
    m_master.m_lossShown = false;
}

void CanOpenTestPanel::cboSDO_Click(int pickerIndex) {
    // An index outside the picker, such as -1 from an empty combo box, is ignored.
    if (pickerIndex < 0 || pickerIndex >= int(std::size(kSdoPicker)))
        return;
    const int itemData = kSdoPicker[pickerIndex].itemData;
    m_view.pickerIndex = pickerIndex;
    // itemData holds index × 10 + sub-index in decimal: 41201 gives index 4120 = 0x1018, written
    // "1018", and sub-index 1; 40960 gives "1000" and "0".
    m_view.index = hexOf(itemData / 10);
    m_view.subIndex = QString::number(itemData % 10);
    m_view.indexHighlighted = true;
    emit changed();
}

void CanOpenTestPanel::cboSDO_GotFocus() {
    m_view.indexHighlighted = false;
    emit changed();
}

std::optional<quint8> CanOpenTestPanel::checkedNode(const QString& action) const {
    const auto module = fieldNumber(m_view.cylNo, 10, kMaxNode);
    // A Cyl.No. that is no decimal 0 to 127 gives node 0, which the range check then refuses.
    // Otherwise the module number plus the mode's base must still fall in 1 to 127.
    const int node = module ? getNodeNo() : 0;
    if (node < 1 || node > int(kMaxNode)) {
        refuseField(action, QStringLiteral("Cyl.No."), m_view.cylNo,
                    sprintf(QStringLiteral("gives no node number 1 to {*}"), kMaxNode));
        return std::nullopt;
    }
    return quint8(node);
}

void CanOpenTestPanel::cmdReadSDO_Click() {
    guarded("frmCANopen", "cmdReadSDO_Click", [&] {
        showNextLoss();
        const QString action = QStringLiteral("Read SDO");
        const auto node = checkedNode(action);
        if (!node)
            return;
        // Both fields are parsed first, but only the first bad one is told: the index before the
        // sub-index.
        const auto index = fieldNumber(m_view.index, 16, 0xFFFF);
        const auto subIndex = fieldNumber(m_view.subIndex, 16, 0xFF);
        if (!index)
            return refuseField(action, QStringLiteral("Index (Hex)"), m_view.index,
                               QStringLiteral("is no hexadecimal number 0 to FFFF"));
        if (!subIndex)
            return refuseField(action, QStringLiteral("Subindex"), m_view.subIndex,
                               QStringLiteral("is no hexadecimal number 0 to FF"));
        QByteArray data;
        qint32 size = 0;
        const qint32 result = m_master.m_CANInterface.readSdo(
            *node, qint32(*index), quint8(*subIndex), data, size, true, false);
        // Kept on the master so that channelTakesNoFrames sees the failure of this read as well.
        m_master.m_lastResult = result;
        if (result != can::result::kSuccess) {
            m_master.canOpenError(result, action, *node, *index, *subIndex, false);
            return;
        }
        showAnswer(qint32(*index), quint8(*subIndex), data, size);
    });
}

void CanOpenTestPanel::showAnswer(qint32 index, quint8 subIndex, const QByteArray& data,
                                  qint32 size) {
    // Every answer is also prepared as "&H" and its hex bytes and as text; each object decides
    // which of the two the Result field shows.
    const QString hex = QStringLiteral("&H") + g_byteToHexValStr(size, 0, data, true);
    const QString text = g_byteToStr(size, 0, data);
    switch (index) {
    case 0x1000:
        m_view.resultLabel = QStringLiteral("device type");
        m_view.result = hex;
        break;
    case 0x1001:
        m_view.resultLabel = QStringLiteral("error register");
        m_view.result = hex;
        break;
    case 0x1005:
        m_view.resultLabel = QStringLiteral("COB-ID sync");
        m_view.result = hex;
        break;
    case 0x1008:
        m_view.resultLabel = QStringLiteral("manufacturer name");
        m_view.result = text;
        break;
    case 0x1009:
        m_view.resultLabel = QStringLiteral("hardware version");
        m_view.result = text;
        break;
    case 0x100A:
        m_view.resultLabel = QStringLiteral("software version");
        m_view.result = text;
        break;
    case 0x1017:
        m_view.resultLabel = QStringLiteral("producer heartbeat time");
        m_view.result = hex;
        break;
    case 0x1018:
        // The identity entries are 32-bit numbers: shown in hexadecimal as the others.
        m_view.resultLabel = identityLabel(subIndex);
        m_view.result = hex;
        // Sub-index 0 of the identity object holds the number of its entries and is shown in
        // decimal.
        if (subIndex == 0)
            m_view.result = g_byteToDezValStr(4, 0, data, false);
        break;
    default:
        m_view.resultLabel = QStringLiteral("-------");
        m_view.result = hex;
        break;
    }
    emit changed();
}

void CanOpenTestPanel::cmdSetHeartBeat_Click() {
    guarded("frmCANopen", "cmdSetHeartBeat_Click", [&] {
        showNextLoss();
        const QString action = QStringLiteral("Set Heart Beat");
        const auto node = checkedNode(action);
        if (!node)
            return;
        // The time is decimal, 0 to 65535 ms, because it goes into the two bytes of object 0x1017,
        // sub-index 0.
        const auto time = fieldNumber(m_view.heartBeatTime, 10, 0xFFFF);
        if (!time)
            return refuseField(action, QStringLiteral("Time (ms)"), m_view.heartBeatTime,
                               QStringLiteral("is no number 0 to 65535"));
        QByteArray bytes(2, '\0');
        g_dezValStrToByte(QString::number(*time), 2, 0, bytes, true);
        // When g_writeSDO fails, no status line is added.
        if (!m_master.g_writeSDO(*node, 0x1017, 0, 2, bytes, false, 0))
            return;
        // The module answers nothing else that the panel shows.
        CanOpenPanelState state = m_master.panelState();
        state.statusQueue +=
            sprintf(QStringLiteral("Heart Beat: {*} ms set   Node-No: {*}"), *time, hexOf(*node)) +
            QStringLiteral("\r\n");
        m_master.setPanelState(state);
    });
}

void CanOpenTestPanel::cmdInitCOP_Click() {
    guarded("frmCANopen", "cmdInitCOP_Click", [&] {
        // An initialised master only shows the board information.
        if (m_master.m_initialised) {
            getBoardInfo();
            return;
        }
        BoxRequest box;
        box.title = programTitle();
        // After this box the handler still logs the network start, sends it, and releases the
        // master when it fails.
        box.text = QStringLiteral("this debug function has been disabled");
        dialogs().messageBox(box);
        if (m_master.m_messageTarget.addMessage)
            m_master.m_messageTarget.addMessage(QStringLiteral("   Set net operational"));
        if (!m_master.g_setOperational(0, false))
            m_master.g_releaseCanOpen(true);
    });
}

void CanOpenTestPanel::cmdResetCOP_Click() {
    guarded("frmCANopen", "cmdResetCOP_Click", [&] { m_master.g_releaseCanOpen(false); });
}

void CanOpenTestPanel::getBoardInfo() {
    guarded("frmCANopen", "getBoardInfo", [&] {
        can::BoardInfo info;
        // When the board information cannot be read, no box is shown.
        if (m_master.m_CANInterface.getBoardInfo(info) != can::result::kSuccess)
            return;
        // Splits a 16-bit version into its high and low byte in hex: 0x0203 becomes "2" and "3",
        // shown as "2.3".
        const auto version = [](quint16 v) { return QVariantList{hexOf(v >> 8), hexOf(v & 0xFF)}; };
        QString text = QStringLiteral("Information about used CAN board:\n\n");
        text += sprintf(QStringLiteral("Hardware version:\\t\\t{*}.{*}\\n"),
                        version(info.hardwareVersion));
        text += sprintf(QStringLiteral("Firmware version:\\t\\t{*}.{*}\\n"),
                        version(info.firmwareVersion));
        text +=
            sprintf(QStringLiteral("CANopen API version:\\t{*}.{*}\\n"), version(info.apiVersion));
        text += sprintf(QStringLiteral("Board segment (hex):\\t{*}\\n"), hexOf(info.boardSegment));
        text += sprintf(QStringLiteral("Interrupt:\\t\\t{*}\\n"), info.interrupt);
        text += sprintf(QStringLiteral("Hardware name:\\t\\t{*}\\n"), info.hardwareName);
        text += sprintf(QStringLiteral("Serial number:\\t\\t{*}"), info.serialNumber);
        g_informationMsgBox(text);
    });
}

} // namespace pxu
