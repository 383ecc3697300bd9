/*
 * Sequences the program's end. request() runs the agreed shut-down procedure once, postponing it
 * while any Operation lives; endFatal() marks the end and stops loops, and the last Operation's
 * destructor then ends the run. end() emits programEnded at most once.
 */
#include "shut_down.h"

#include "core/error_boundary.h"

namespace pxu {

ShutDown::ShutDown(QObject* parent)
    : QObject(parent) {}

void ShutDown::request() {
    if (m_exitStarted || m_pending || m_asking || ending())
        return;
    if (busy()) {
        m_pending = true;
        return;
    }
    runIfAgreed();
}

void ShutDown::runIfAgreed() {
    m_pending = false;
    bool agreed = true;
    // The question passes window events: a second request meanwhile is the same one.
    m_asking = true;
    // Without an agreement function the shut-down always runs.
    guarded("frmMain", "mnuExit_Click", [&] { agreed = !m_agreed || m_agreed(); });
    m_asking = false;
    if (agreed)
        run();
}

void ShutDown::run() {
    m_pending = false;
    m_exitStarted = true;
    ++m_runs;
    guarded("frmMain", "mnuExit_Click", [&] {
        if (m_procedure)
            m_procedure();
    });
    end(0);
}

void ShutDown::endFatal(int exitCode) {
    if (ending())
        return;
    m_ending = true;
    m_exitCode = exitCode;
    if (m_stopLoops)
        m_stopLoops();
    if (!busy())
        end(exitCode);
}

void ShutDown::end(int exitCode) {
    if (m_ended)
        return;
    m_ended = true;
    m_exitCode = exitCode;
    emit programEnded(exitCode);
}

void ShutDown::operationEnded() {
    // Only the outermost operation's end acts; a fatal end takes precedence over a postponed
    // request.
    if (--m_busy > 0)
        return;
    if (m_ending)
        end(m_exitCode);
    else if (m_pending)
        runIfAgreed();
}

ShutDown::Operation::Operation(ShutDown& shutDown)
    : m_shutDown(shutDown) {
    ++m_shutDown.m_busy;
}

ShutDown::Operation::~Operation() {
    m_shutDown.operationEnded();
}

} // namespace pxu
