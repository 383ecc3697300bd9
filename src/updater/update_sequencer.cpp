/*
 * Drives the guided update as a numbered step machine. Its current step, tick count and outcome
 * flags live in the UpdaterFace, which this class reads and writes. Each timer call goes through
 * timCyclic_Timer, which blocks re-entry and turns any thrown failure into a stopped run. tick
 * then handles exit requests, calls enterStep when the step number has changed and, once the
 * step's tick count is positive, dispatches to that step's body. A failure ends the run by setting
 * step 12, the outcome; a step outside 0 to 12 writes the report and exits.
 */
#include "update_sequencer.h"

#include "bus/can_open_master.h"
#include "bus/lost_channel.h"
#include "core/byte_conversions.h"
#include "core/config_items.h"
#include "core/error.h"
#include "core/error_boundary.h"
#include "core/globals.h"
#include "core/sprintf.h"
#include "mainwindow/log_lines.h"
#include "mainwindow/main_window.h"
#include "platform/clock/clock.h"
#include "system_information.h"
#include "updater_face.h"

namespace pxu {

namespace {

// The outcome step. Failures jump here, and tick enables the exit button while it runs.
constexpr int kLastStep = 12;

// Index 0 is empty because enterStep logs a step line only for steps 1 and up. Callers must pass 0
// to 12; tick has already returned for any other value.
const QString& stepName(int step) {
    static const QString names[] = {
        QString(),
        QStringLiteral("Prepare connection to ZENT"),
        QStringLiteral("Get System Information"),
        QStringLiteral("Evaluate Build"),
        QStringLiteral("Detect PXU's"),
        QStringLiteral("Enable Autoupdate"),
        QStringLiteral("Set Cylinder-PXU's to bootloader"),
        QStringLiteral("Set Spare-PXU to bootloader"),
        QStringLiteral("Download Application Update"),
        QStringLiteral("Start Updated Application"),
        QStringLiteral("Update Application CRC"),
        QStringLiteral("Check Update"),
        QStringLiteral("Update done"),
    };
    return names[step];
}

} // namespace

QString moduleListText(const QList<int>& modules) {
    QStringList names;
    for (const int m : modules)
        names << sprintf(QStringLiteral("PXU #{00}"), m);
    return names.join(QStringLiteral(", "));
}

QString formattedUserMessage(int messageId, const QVariantList& values) {
    return sprintf(g_getUserMessage(messageId), values);
}

UpdateSequencer::UpdateSequencer(UpdaterFace& face, SystemInfoExchange& exchange)
    : m_face(face)
    , m_exchange(exchange) {}

MainWindow& UpdateSequencer::window() const {
    return m_face.window();
}

SystemInformation& UpdateSequencer::info() const {
    return m_exchange.info();
}

int& UpdateSequencer::step() const {
    return m_face.m_updaterStep;
}

// Ticks advance once per timer call, so timeOut(5) turns true at 11 ticks. Because tick stops
// counting at 100, a limit of 50 seconds or more never times out.
bool UpdateSequencer::timeOut(int seconds) const {
    return m_face.m_stepTicks > 2 * seconds;
}

bool UpdateSequencer::dorn() const {
    return g_applType == applTypeDorn;
}

// addMessageUpdater receives a local copy, so whatever it does to its argument never reaches the
// caller's text.
void UpdateSequencer::log(const QString& text, int reportIndex) const {
    QString consumed = text;
    m_face.addMessageUpdater(consumed, reportIndex);
}

void UpdateSequencer::showInfo(const QString& text, bool okButton, bool finishButton) const {
    m_face.setUserInfo(text, 0, okButton, finishButton);
}

void UpdateSequencer::setBox(int box, const QString& text, int colour) const {
    m_face.setText(box, text, colour);
}

// The held-module sentence is appended after showInfo, so it extends the text just shown.
// m_failureInfo is read from the view afterwards and holds the extended text.
void UpdateSequencer::showFailure(const QString& text, bool okButton, bool finishButton) {
    showInfo(text, okButton, finishButton);
    // A module the run leaves in its bootloader runs no engine control: whatever failed, the
    // information names it.
    const ModuleSelection held = window().modulesInBootloader().held();
    QList<int> inBootloader;
    for (int m = 0; m < kModuleCount; ++m) {
        if (held[m])
            inBootloader << m;
    }
    if (!inBootloader.isEmpty()) {
        const QString list = moduleListText(inBootloader);
        log(sprintf(QStringLiteral("   Following PXU's are in bootloader: {*}!"), list));
        showInfo(m_face.view().userInfo +
                     QStringLiteral("\r\nStill in their bootloader, running no engine control: ") +
                     list + u'.',
                 okButton, finishButton);
    }
    m_failureInfo = m_face.view().userInfo;
}

// Setting step 12 makes the next tick enter the outcome. m_updateFailed also keeps enterStep from
// replacing the failure text with the step number.
void UpdateSequencer::failRun(int box, const QString& boxText, const QStringList& lines,
                              const QString& userInfo) {
    setBox(box, boxText, kColourRed);
    for (const QString& line : lines)
        log(line);
    showFailure(userInfo, false, true);
    m_face.m_updateFailed = true;
    step() = kLastStep;
}

QVariantList UpdateSequencer::summaryValues() const {
    const SystemInformation& i = info();
    return {i.hullNumber,
            i.engineType,
            i.noOfCyl,
            i.build,
            g_toHex(i.crcValueApplication),
            i.crcLenApplication,
            g_toHex(i.crcValueImo),
            i.crcLenImo};
}

void UpdateSequencer::timCyclic_Timer() {
    // The download and the module starts pass window events while they wait: a tick then
    // would start a step inside another.
    if (m_ticking || window().shutDown().busy())
        return;
    m_ticking = true;
    std::optional<Failure> failure;
    // failure is cleared at the start of every attempt. If the error reporter repeats the tick and
    // the repeat succeeds, no stale failure stops the run.
    guarded("frmMain", "timCyclic_Timer", [&] {
        failure.reset();
        try {
            tick();
        } catch (...) {
            failure = detail::failureOf(std::current_exception());
            throw; // to the error reporter, whose Repeat runs the tick again
        }
    });
    // The stop runs after guarded has returned, outside the repeatable lambda, and m_ticking stays
    // set until it is done.
    if (failure)
        stopOnFailure(*failure);
    m_ticking = false;
}

void UpdateSequencer::stopOnFailure(const Failure& failure) {
    guarded("frmMain", "timCyclic_Timer", [&] {
        // A failure of the outcome itself: nothing is left to run.
        if (std::exchange(m_stoppedByFailure, true)) {
            endRun();
            return;
        }
        const int now = step();
        // Only steps 1 to 12 have a box, so step 0 gets no red box.
        if (now >= 1 && now <= kLastStep)
            setBox(now, QString(), kColourRed);
        log(QStringLiteral("   Update stopped by an unexpected failure: ") + failure.description);
        showFailure(QStringLiteral("The update was stopped by an unexpected failure: ") +
                        failure.description,
                    false, false);
        m_face.m_updateFailed = true;
        step() = kLastStep;
    });
}

void UpdateSequencer::tick() {
    // An exit request during the download (step 8) becomes a cancel that moves on to step 9.
    // During step 10 it skips to the outcome. At any other step it writes the report and exits at
    // once.
    if (m_face.m_exitRequested) {
        if (step() == 8) {
            step() = 9;
            m_face.m_exitRequested = false;
            m_face.m_updateCanceled = true;
        } else if (step() == 10) {
            step() = kLastStep;
            m_face.m_exitRequested = false;
        } else {
            m_face.writeReport();
            window().cmdExit_Click();
            return;
        }
    }
    if (step() < 0 || step() > kLastStep) {
        m_face.writeReport();
        window().cmdExit_Click();
        return;
    }
    if (m_lastStep != step())
        enterStep(step());

    // enterStep sets ticks to -2, and that same tick raises it to -1. The next two ticks raise it
    // to 0 and then 1, and the tick after that runs the body with ticks 1.
    int& ticks = m_face.m_stepTicks;
    if (ticks > 0) {
        // The bar creeps 1/240 a tick and stops where the next step begins.
        const int now = step();
        // Example: at step 4 with ticks 10 the value is (4 + 0.5) / 12 = 0.375. At ticks 20 it
        // reaches 5 / 12, where step 5 begins.
        if (float(now + 1) / 12.0f > float(m_face.view().progressUpdater)) {
            const double value = (now + ticks / 20.0) / 12.0;
            if (value >= 0.0 && value <= 1.0)
                m_face.updateProgressUpdater(value, false);
        }
        if (!stoppedByLostChannel(now))
            runBody(now);
        // The flag is cleared after the first body run, even if the body changed the step.
        // enterStep sets it again for the next step.
        m_stepFirstRun = false;
        if (step() == kLastStep)
            m_face.setExitEnabled(true);
        // The count stops at 100, which also bounds the progress formula and timeOut.
        if (ticks < 100)
            ++ticks;
    } else {
        ++ticks;
    }
}

void UpdateSequencer::enterStep(int now) {
    if (now == 1)
        m_face.m_reportLines[0] = QStringLiteral("------------------- ") + g_productText +
                                  QStringLiteral(" Update Tool started  ") +
                                  generalDateTime(clock().currentDateTime()) +
                                  QStringLiteral(" -------------------");
    m_stepFirstRun = true;
    m_face.m_stepTicks = -2;
    m_face.setProgressLoadVisible(false);
    m_lastStep = now;
    if (now >= 1) {
        log(sprintf(QStringLiteral("Step {*}: "), now) + stepName(now));
        setBox(now, QString(), kStepRunning);
    }
    // Step 0 has no text of its own: its body asks the start question.
    if (!m_face.m_updateFailed)
        showInfo(now == 0 ? QString() : QString::number(now * 10), false, false);
    // The bar jumps to the start of the step, e.g. 0.5 for step 6.
    m_face.updateProgressUpdater(now / 12.0, false);
}

bool UpdateSequencer::stoppedByLostChannel(int now) {
    // Step 1 opens the bus anew and looks at the channel once it is open; the download of
    // step 8 stops itself and step 8 tells it with the download's lines; the outcome needs
    // no bus.
    if (now < 2 || now == 8 || now >= kLastStep || !channelLost())
        return false;
    failOnLostChannel(now);
    return true;
}

void UpdateSequencer::failOnLostChannel(int now, const QStringList& lines) {
    const QString lost = frmCANopen().lostChannelText();
    // Without lines from the caller, only the stop line from channelLostLine is logged.
    failRun(now, QStringLiteral("CAN Channel Lost"),
            lines.isEmpty() ? QStringList{channelLostLine(QStringLiteral("Update"))} : lines,
            QStringLiteral("The connection to the ZENT is lost (") + lost +
                QStringLiteral("): the update cannot go on. Please check the USB-to-CAN "
                               "converter and its cable, then start the update again."));
}

void UpdateSequencer::runBody(int now) {
    switch (now) {
    case 0:
        step0();
        break;
    case 1:
        step1();
        break;
    case 2:
        step2();
        break;
    case 3:
        step3();
        break;
    case 4:
        step4();
        break;
    case 5:
        step5();
        break;
    case 8:
        step8();
        break;
    case 9:
        step9();
        break;
    case 10:
        step10();
        break;
    case 11:
        step11();
        break;
    case 12:
        step12();
        break;
    default:
        break; // steps 6 and 7 are never entered
    }
}

} // namespace pxu
