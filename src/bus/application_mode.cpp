/*
 * Works out which application type the installation has, either by asking the modules over SDO or
 * by searching an S-record load file, and reads a load file's start address. askModule asks the
 * module's application node first and its bootloader node second. firstAnswer walks the modules in
 * order, and applTypeOfIdentification maps the returned text to a type. Every public function runs
 * its body inside guarded() under this module's name, and an early return leaves the default value
 * set before the call.
 */
#include "application_mode.h"

#include "auto_download.h"
#include "can_open_master.h"
#include "connection_status.h"
#include "core/error_boundary.h"
#include "core/globals.h"
#include "core/srecord_file.h"
#include "section_numbers.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

namespace pxu::modApplicationMode {

namespace {

constexpr const char* kObject = "modApplicationMode";

// The module's identification: its application's device name, or the ID of the
// application's info block when only the bootloader answers.
struct Answer {
    // Defaults to no module. askModule sets the type used as the fallback when the text matches no
    // known prefix.
    qint32 type = applTypeNoModule;
    QString identification;
};

// Zero bytes are skipped rather than ending the text, so padding anywhere in the value disappears.
QString textOf(const QByteArray& bytes) {
    QString text;
    for (const char c : bytes) {
        if (quint8(c) > 0)
            text += QChar::fromLatin1(c);
    }
    return text;
}

std::optional<Answer> askModule(int module) {
    CanOpenMaster& master = frmCANopen();
    qint32 size = 0;
    QByteArray data;
    // The application node is asked first; the bootloader is asked only when that read fails.
    if (master.g_readSDO(quint8(g_cobIdApplication + module), 0x1008, 0, size, data, false, true))
        return Answer{applTypeZent, textOf(data)};
    data.clear();
    // The identification is bytes 4 to 11 of the info block value.
    if (master.g_readSDO(quint8(g_cobIdBootloader + module), kInfoBlockObject, sectionApplication,
                         size, data, false, true))
        return Answer{applTypeNone, textOf(data.mid(4, 8))};
    return std::nullopt;
}

// The first module that answers, asked from module 0 up (on the M-Bus module 0 only).
std::optional<Answer> firstAnswer() {
    const int last = g_mBusMode ? 0 : kModuleCount - 1;
    std::optional<Answer> answer;
    // Stops at the first module that answers; later modules are not asked.
    for (int m = 0; m <= last && !answer; ++m)
        answer = askModule(m);
    return answer;
}

} // namespace

qint32 applTypeOfIdentification(const QString& identification, qint32 fallback) {
    if (identification.startsWith(QLatin1String("ZENT-6183")) ||
        identification.startsWith(QLatin1String("ZENT")))
        return applTypeZent;
    if (identification.startsWith(QLatin1String("DORN")))
        return applTypeDorn;
    if (identification.startsWith(QLatin1String("LORX")))
        return applTypeLorx;
    // Any other text, an empty one included, gives the fallback, e.g. applTypeNone for an answer
    // that came only from a bootloader.
    return fallback;
}

qint32 g_checkAppConnectionType() {
    qint32 result = applTypeNoModule;
    guarded(kObject, "g_checkAppConnectionType", [&] {
        // Without a bus the result stays applTypeNoModule; KEV and TOQ modes return their types
        // without asking any module.
        if (frmCANopen().g_noCan())
            return;
        if (g_KEVMode) {
            result = applTypeKev;
            return;
        }
        if (g_TOQMode) {
            result = applTypeToq;
            return;
        }
        const std::optional<Answer> answer = firstAnswer();
        if (!answer)
            return;
        result = applTypeOfIdentification(answer->identification, answer->type);
        // On the M-Bus the module ID is checked as well, read from the bootloader node when module
        // 0's status says its bootloader runs.
        if (g_mBusMode)
            modAutoDownload::g_checkMBusModuleID(modConnectionStatus::g_getModuleStatus(0) ==
                                                 moduleBootloaderRunning);
    });
    return result;
}

bool anyModuleAnswers() {
    bool answers = false;
    guarded(kObject, "anyModuleAnswers",
            [&] { answers = !frmCANopen().g_noCan() && firstAnswer().has_value(); });
    return answers;
}

qint32 g_checkAppFileType(const QString& fileName, QString* problem) {
    qint32 result = applTypeZent;
    guarded(kObject, "g_checkAppFileType", [&] {
        if (g_KEVMode) {
            result = applTypeKev;
            return;
        }
        if (g_TOQMode) {
            result = applTypeToq;
            return;
        }
        QByteArray image;
        qint32 start = 0;
        // An unreadable file returns the starting value applTypeZent, with the reason left in
        // problem.
        if (!g_sRecToBin(fileName, image, start, problem))
            return;
        const std::pair<const char*, qint32> codes[] = {
            {"ZENT-6183", applTypeZent}, {"DORN", applTypeDorn}, {"LORX", applTypeLorx}};
        // The codes are tried in this order, so an image holding both "ZENT-6183" and "DORN"
        // counts as applTypeZent.
        for (const auto& [code, type] : codes) {
            if (image.contains(code)) {
                result = type;
                return;
            }
        }
    });
    return result;
}

qint32 g_getApplStartAddr(const QString& fileName) {
    qint32 address = 0;
    guarded(kObject, "g_getApplStartAddr", [&] {
        QFile file(fileName);
        if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        QTextStream in(&file);
        // The first line is skipped; only the second is examined.
        in.readLine();
        const QString second = in.readLine();
        // A file of one line, or one whose data does not start with an S2 record, has no
        // address to give.
        if (!second.startsWith(QLatin1String("S2")) || second.size() < 10)
            return;
        // Characters 4 to 9 of an S2 record are its address; e.g. "S214010000…" gives "010000",
        // which is 65536.
        const QString field = second.mid(4, 6);
        // The field is checked by hand, so a non-hex field leaves the address at 0.
        bool ok = std::all_of(field.begin(), field.end(), [](QChar c) {
            return c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F');
        });
        if (ok)
            address = field.toInt(&ok, 16);
    });
    return address;
}

} // namespace pxu::modApplicationMode
