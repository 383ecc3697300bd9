/*
 * Qt Test cases that drive UpdaterFace directly through a FaceRig and check what it shows, the
 * private state it keeps and the report it writes. Each test builds its own rig and calls face
 * methods in the order the sequencer would: showUpdater, setUserInfo or setText, button clicks,
 * then writeReport. The view() snapshot, timCyclic and fields such as m_stepTicks or m_reportLines
 * are read back as the evidence. Many tests stop timCyclic before returning so it cannot tick into
 * later checks, and the data tables feed one test function several cases each.
 */
#include "bus/can_open_master.h"
#include "core/config_items.h"
#include "core/globals.h"
#include "core/message_list_view.h"
#include "core/program_info.h"
#include "face_rig.h"
#include "support/disk_steps.h"
#include "support/newest_line.h"
#include "support/recording_desktop.h"
#include "support/scripted_dialogs.h"
#include "updater/updater_face.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

class UpdaterFaceTest : public QObject {
    Q_OBJECT
private slots:
    // Program state is reset both before and after every test, so changes such as
    // frmCANopen().setNoCan(false) never carry over into the next case.
    void init() { resetProgramState(); }
    void cleanup() { resetProgramState(); }
    void userInfoShowsTextOrMessageAndDecidesTheButtons_data();
    void userInfoShowsTextOrMessageAndDecidesTheButtons();
    void userInfoWaitsForItsStep();
    void addMessageUpdaterFillsListAndReportLine();
    void setTextColoursAndMirrorsTheStepName();
    void initialiseMakesEveryStepIdle();
    void okButtonResumesTheSequencer();
    void finishAsksTheSequencerToExit();
    void showUpdaterSavesTheStepsAndStartsTheTimer();
    void errorSignalTurnsTheListRed();
    void progressIsClamped();
    void reportTellsTheOutcome_data();
    void reportTellsTheOutcome();
    void reportIsWrittenOncePerRun();
    void aFileTheDesktopCannotOpenIsNamedInABox_data();
    void aFileTheDesktopCannotOpenIsNamedInABox();
};

// Each row gives the caller's text and OK/Finish requests, then the expected display, button state
// and whether timCyclic keeps running. The rows show that a trimmed whole number is looked up as a
// user message, "0" stays literal, and text with words after the number is shown unchanged.
void UpdaterFaceTest::userInfoShowsTextOrMessageAndDecidesTheButtons_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("askOk");
    QTest::addColumn<bool>("askExit");
    QTest::addColumn<QString>("shown"); // "#n": user message n
    QTest::addColumn<bool>("ok");       // OK shown and the flag handed back
    QTest::addColumn<bool>("finish");
    QTest::addColumn<bool>("timer");

    // Whenever OK or Finish ends up shown, the timer is expected to stop; otherwise it keeps
    // cycling.
    QTest::newRow("step 0 text") << "0" << false << false << "0" << false << false << true;
    QTest::newRow("plain text") << "Connecting" << false << false << "Connecting" << false << false
                                << true;
    QTest::newRow("message with OK") << "1" << false << false << "#1" << true << true << false;
    // Message 83 carries no OK of its own, so the caller's askOk of true comes back false and the
    // OK button stays hidden.
    QTest::newRow("message without OK overrides the caller's OK")
        << "83" << true << false << "#83" << false << false << true;
    QTest::newRow("message id with blanks around it")
        << " 13 " << false << false << "#13" << false << false << true;
    QTest::newRow("text beginning with a number is shown as it is")
        << "13 more" << false << false << "13 more" << false << false << true;
    QTest::newRow("a formatted message's text is shown as it is")
        << "2 cylinders" << true << false << "2 cylinders" << true << true << false;
    QTest::newRow("caller's Finish") << "Done" << false << true << "Done" << false << true << false;
    QTest::newRow("missing message")
        << "999" << false << false << "User Information text not found in database: 999" << false
        << false << true;
}

// A row's "#n" in shown is turned into the text of user message n, so the table holds ids rather
// than copies of the messages.
void UpdaterFaceTest::userInfoShowsTextOrMessageAndDecidesTheButtons() {
    QFETCH(QString, text);
    QFETCH(bool, askOk);
    QFETCH(bool, askExit);
    QFETCH(QString, shown);
    QFETCH(bool, ok);
    QFETCH(bool, finish);
    QFETCH(bool, timer);
    FaceRig rig;
    bool okFlag = askOk;
    bool exitFlag = askExit;
    // With step 0 and a fresh rig the text is due now, so setUserInfo returns true and applies the
    // text at once.
    QVERIFY(rig.face.setUserInfo(text, 0, okFlag, exitFlag));
    const QString expected =
        shown.startsWith(u'#') ? g_getUserMessage(shown.mid(1).toInt()) : shown;
    QCOMPARE(rig.face.view().userInfo, expected);
    QCOMPARE(okFlag, ok);
    QCOMPARE(rig.face.view().ok.visible, ok);
    QCOMPARE(rig.face.view().exit.visible, finish);
    QCOMPARE(rig.face.view().exit.enabled, finish);
    QCOMPARE(rig.face.timCyclic.isActive(), timer);
    rig.face.timCyclic.stop();
}

// setUserInfo only acts once m_stepTicks has reached the given step. At 1 of 2 it returns false
// and leaves the display empty. At 2 it shows the text.
void UpdaterFaceTest::userInfoWaitsForItsStep() {
    FaceRig rig;
    bool ok = false;
    bool exit = false;
    rig.face.m_stepTicks = 1;
    QVERIFY(!rig.face.setUserInfo(QStringLiteral("later"), 2, ok, exit));
    QCOMPARE(rig.face.view().userInfo, QString());
    rig.face.m_stepTicks = 2;
    QVERIFY(rig.face.setUserInfo(QStringLiteral("now"), 2, ok, exit));
    QCOMPARE(rig.face.view().userInfo, QStringLiteral("now"));
    rig.face.timCyclic.stop();
}

void UpdaterFaceTest::addMessageUpdaterFillsListAndReportLine() {
    FaceRig rig;
    MessageListView list(rig.face.messages());
    list.resize(300, 120);
    list.show();
    // More lines than the list has room for: the newest is only in sight if it scrolls.
    for (int i = 0; i < 30; ++i)
        rig.face.addMessageUpdater(QStringLiteral("earlier %1").arg(i), -1);
    // A "\r" inside the text splits it into separate list lines. The call also clears the string
    // it was given, which the next check confirms.
    QString text = QStringLiteral("a\rb");
    rig.face.addMessageUpdater(text, 3);
    QVERIFY(text.isEmpty());
    QCOMPARE(rig.face.messages().lines().mid(30), (QStringList{"a", "b"}));
    QTRY_VERIFY(showsNewestLine(list));
    // The report slot keeps only the last of the split lines, "b".
    QCOMPARE(rig.face.m_reportLines[3], QStringLiteral("b"));
    // Empty text adds no list line and leaves slot 4 empty. Index -1 writes to the list only, so
    // the count is 30 + 2 + 1 = 33.
    rig.face.addMessageUpdater(QString(), 4);
    rig.face.addMessageUpdater(QStringLiteral("log only"), -1);
    QCOMPARE(rig.face.messages().count(), 33);
    QCOMPARE(rig.face.m_reportLines[4], QString());
}

void UpdaterFaceTest::setTextColoursAndMirrorsTheStepName() {
    FaceRig rig;
    // setNoCan(false) before showUpdater lets showUpdater load the step names that setText falls
    // back on.
    frmCANopen().setNoCan(false);
    rig.face.showUpdater();
    rig.face.timCyclic.stop();
    rig.face.setText(4, QStringLiteral("All PXU Detected"), 0xFF00);
    QCOMPARE(rig.face.view().stepText[4], QStringLiteral("All PXU Detected"));
    QCOMPARE(rig.face.view().stepColour[4], 0xFF00);
    QCOMPARE(rig.face.view().stepText[0], QStringLiteral("PXU Detection"));
    // Empty text restores the stored name of step 2. Neither call touches step 0.
    rig.face.setText(2, QString(), kStepIdle);
    QCOMPARE(rig.face.view().stepText[2], QStringLiteral("Get System Information"));
    QCOMPARE(rig.face.view().stepText[0], QStringLiteral("PXU Detection"));
}

// initialise gives every step back its stored name and the idle colour, and clears all three
// outcome flags set beforehand.
void UpdaterFaceTest::initialiseMakesEveryStepIdle() {
    FaceRig rig;
    frmCANopen().setNoCan(false);
    rig.face.showUpdater();
    rig.face.timCyclic.stop();
    rig.face.setText(8, QStringLiteral("failed"), 0xFF);
    rig.face.m_updateFailed = rig.face.m_updateCanceled = rig.face.m_updateNotNecessary = true;
    rig.face.initialise();
    QCOMPARE(rig.face.view().stepText[8], QStringLiteral("Download Appl.-Patch"));
    QCOMPARE(rig.face.view().stepColour[8], kStepIdle);
    QVERIFY(!rig.face.m_updateFailed && !rig.face.m_updateCanceled &&
            !rig.face.m_updateNotNecessary);
}

// OK rewinds m_stepTicks from 7 to 0, restarts the timer, hides both buttons and clears the
// question.
void UpdaterFaceTest::okButtonResumesTheSequencer() {
    FaceRig rig;
    bool ok = true;
    bool exit = false;
    rig.face.setUserInfo(QStringLiteral("question"), 0, ok, exit);
    rig.face.m_stepTicks = 7;
    rig.face.cmdOk_Click();
    QCOMPARE(rig.face.m_stepTicks, 0);
    QVERIFY(rig.face.timCyclic.isActive());
    QVERIFY(!rig.face.view().ok.visible);
    QVERIFY(!rig.face.view().exit.visible);
    QVERIFY(!rig.face.view().exit.enabled);
    QCOMPARE(rig.face.view().userInfo, QString());
    rig.face.timCyclic.stop();
}

// Finish does not close anything itself. It sets m_exitRequested and leaves the timer running so
// the next tick can act on the request.
void UpdaterFaceTest::finishAsksTheSequencerToExit() {
    FaceRig rig;
    rig.face.cmdExitUpdater_Click();
    QVERIFY(rig.face.m_exitRequested);
    QVERIFY(rig.face.timCyclic.isActive());
    rig.face.timCyclic.stop();
}

// showUpdater switches block transfer on and stores step names in slots 1 to 12 with slot 0 empty.
// It also rewinds m_updaterStep from 7 to 0, starts a 500 ms timer and empties the message list.
void UpdaterFaceTest::showUpdaterSavesTheStepsAndStartsTheTimer() {
    FaceRig rig;
    frmCANopen().setNoCan(false);
    frmCANopen().setBlockTransfer(false);
    rig.face.m_updaterStep = 7;
    rig.face.showUpdater();
    QVERIFY(frmCANopen().g_blockTransfer());
    QCOMPARE(rig.face.m_stepTexts[1], QStringLiteral("Connecting to ZENT"));
    QCOMPARE(rig.face.m_stepTexts[12], QStringLiteral("Patch Done"));
    QCOMPARE(rig.face.m_stepTexts[0], QString());
    QCOMPARE(rig.face.m_updaterStep, 0);
    QVERIFY(rig.face.timCyclic.isActive());
    QCOMPARE(rig.face.timCyclic.interval(), 500);
    QVERIFY(rig.face.messages().lines().isEmpty());
    rig.face.timCyclic.stop();
}

// The error state latches. After one call with true, later calls with false still return true and
// the list stays red.
void UpdaterFaceTest::errorSignalTurnsTheListRed() {
    FaceRig rig;
    QVERIFY(!rig.face.errorSignal(false));
    QVERIFY(!rig.face.view().listRed);
    QVERIFY(rig.face.errorSignal(true));
    QVERIFY(rig.face.errorSignal(false));
    QVERIFY(rig.face.view().listRed);
}

// With true the value is added to the current one: 0.5 + 0.75 = 1.25, clamped to 1.0. The later
// -0.1 with false is clamped up to 0.0.
void UpdaterFaceTest::progressIsClamped() {
    FaceRig rig;
    rig.face.updateProgressUpdater(0.5, false);
    rig.face.updateProgressUpdater(0.75, true);
    QCOMPARE(rig.face.view().progressUpdater, 1.0);
    rig.face.updateProgressUpdater(-0.1, false);
    QCOMPARE(rig.face.view().progressUpdater, 0.0);
}

// Failed outranks canceled, and only a failed update appends the details section holding the
// message list.
void UpdaterFaceTest::reportTellsTheOutcome_data() {
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("notNecessary");
    QTest::addColumn<bool>("canceled");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("details");
    QTest::newRow("failed wins over canceled")
        << true << false << true
        << "ZENT-6183 Software update failed. Find more details in the report below." << true;
    QTest::newRow("not necessary")
        << false << true << false << "ZENT-6183 Software update was not necessary." << false;
    QTest::newRow("canceled")
        << false << false << true
        << "ZENT-6183 Software update was canceled by the user!\r\nSoftware is not updated!"
        << false;
    QTest::newRow("success") << false << false << false
                             << "ZENT-6183 Software is successfully updated." << false;
}

void UpdaterFaceTest::reportTellsTheOutcome() {
    QFETCH(bool, failed);
    QFETCH(bool, notNecessary);
    QFETCH(bool, canceled);
    QFETCH(QString, outcome);
    QFETCH(bool, details);
    FaceRig rig;
    // Slot 1 is set by hand, as is slot 0, so the report header is known without running the
    // sequencer.
    rig.face.m_reportLines[0] = QStringLiteral("start line");
    rig.face.m_reportLines[1] = QStringLiteral("  Hull-Number: 4711");
    rig.face.addMessageUpdater(QStringLiteral("Step 1: Prepare connection to ZENT"), -1);
    rig.face.m_updateFailed = failed;
    rig.face.m_updateNotNecessary = notNecessary;
    rig.face.m_updateCanceled = canceled;
    rig.face.writeReport();
    const QString report = rig.readReport();
    // Every report slot yields one line. The two filled slots plus eleven empty ones come before
    // the outcome line, and lines end in "\r\n".
    QVERIFY(report.startsWith(QStringLiteral("start line\r\n  Hull-Number: 4711\r\n") +
                              QStringLiteral("\r\n").repeated(11) + outcome + "\r\n"));
    QCOMPARE(report.contains(QStringLiteral("Report Details  ---")), details);
    QCOMPARE(report.contains(QStringLiteral("Step 1: Prepare connection to ZENT")), details);
    QVERIFY(
        report.contains(QStringLiteral("------------------- ZENT-6183 Update Tool terminated  ")));
    QVERIFY(report.endsWith(QStringLiteral(" -------------------\r\n\r\n")));
}

// writeReport writes nothing while every slot is empty. After its first real write, the same face
// does not write again.
void UpdaterFaceTest::reportIsWrittenOncePerRun() {
    FaceRig rig;
    rig.face.writeReport();
    QCOMPARE(rig.readReport(), QString()); // nothing to report yet
    QCOMPARE(rig.face.reportFile(), QString());
    rig.face.m_reportLines[0] = QStringLiteral("first run");
    const QStringList steps = diskStepsOf([&] { rig.face.writeReport(); });
    const QString once = rig.readReport();
    // On the disk, under its name: a power loss does not take it back.
    const QString report =
        QDir(programFolder()).filePath(QStringLiteral("DORN Update Tool Report.txt"));
    // The last three disk steps must match writing the whole file under its final name in the
    // program folder.
    QCOMPARE(steps.mid(steps.size() - 3), lastStepsOfWritingWhole(report));
    rig.face.m_reportLines[0] = QStringLiteral("again");
    // A second writeReport on the same face leaves the file exactly as the first write left it.
    rig.face.writeReport();
    QCOMPARE(rig.readReport(), once);

    // A new face stands for a new run. It appends its own report after the earlier one instead of
    // replacing it.
    UpdaterFace second(rig.window); // the next run of the program
    second.m_reportLines[0] = QStringLiteral("second run");
    second.writeReport();
    QVERIFY(rig.readReport().startsWith(once + QStringLiteral("second run\r\n")));
}

void UpdaterFaceTest::aFileTheDesktopCannotOpenIsNamedInABox_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the report, no program for it") << "Open Report"
                                                   << "DORN Update Tool Report.txt" << false;
    QTest::newRow("the instruction, no program for it") << "Open Instruction"
                                                        << "Instruction.txt" << false;
    QTest::newRow("the report, opened: no box") << "Open Report"
                                                << "DORN Update Tool Report.txt" << true;
}

// The caption chooses the file: "Open Report" opens the report and "Open Instruction" opens
// Instruction.txt in the program folder.
void UpdaterFaceTest::aFileTheDesktopCannotOpenIsNamedInABox() {
    QFETCH(QString, caption);
    QFETCH(QString, file);
    QFETCH(bool, opens);
    FaceRig rig;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    desktop.setSucceeds(opens);
    // The instruction file and a report line both exist, so any failure comes from the desktop
    // refusing to open the file, not from a missing file.
    rig.workspace.writeFile(QStringLiteral("Instruction.txt"), "What to do next.\r\n");
    rig.face.m_reportLines[0] = QStringLiteral("start line");
    rig.face.setOpenReport(true, caption);
    rig.face.cmdOpenReport_Click();
    // Exactly one URL is handed to the desktop whether or not it opens.
    QCOMPARE(desktop.urls().size(), 1);
    if (opens) {
        QVERIFY(dialogs.texts().isEmpty());
        return;
    }
    // When the desktop cannot open the file, one box names its full path, and the box text is
    // printed if the check fails.
    QCOMPARE(dialogs.texts().size(), 1);
    QVERIFY2(dialogs.texts()[0].contains(QDir(programFolder()).filePath(file)),
             qPrintable(dialogs.texts()[0]));
}

QTEST_MAIN(UpdaterFaceTest)
#include "updater_face_test.moc"
