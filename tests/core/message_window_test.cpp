/*
 * Checks MessageWindow, the shared message window reached through frmMessage2(): which caption,
 * buttons, icon, progress bar and list or text box each kind of message gets, what the blocking
 * question and warning calls return, auto-closing, how text is split into list lines, the error
 * mark and the progress bar. test::ScriptedDialogs records the modal windows and answers them with
 * a set WindowAnswer, or runs a whileShown callback while one is up; test::VirtualTime drives the
 * close timers. view() gives the layout the window computed, which the tests compare with the real
 * form's widgets. cleanup() unloads the window after each test, so each test starts without one.
 */
#include "core/globals.h"
#include "core/message_list_view.h"
#include "core/message_window.h"
#include "core/message_window_form.h"
#include "support/screenshot.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_time.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <functional>

using namespace pxu;
using Button = MessageWindowView::Button;
using Icon = MessageWindowView::Icon;
using Call = std::function<void(MessageWindow&)>;
using ButtonList = QList<QPair<int, int>>;

// Lets a std::function that calls the window be a QTest data column.
Q_DECLARE_METATYPE(Call)

namespace {

// The buttons shown and their left positions, in the order OK, Yes, No, Cancel.
ButtonList shownButtons(const MessageWindowView& view) {
    // Pairs of button index and left position, for the visible buttons only.
    ButtonList shown;
    for (int i = 0; i < 4; ++i) {
        if (view.buttons[i].visible)
            shown << qMakePair(i, view.buttons[i].left);
    }
    return shown;
}

} // namespace

class MessageWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void showOperationLaysOutItsKind_data();
    void showOperationLaysOutItsKind();
    void questionReturnsWhetherYesClosedIt_data();
    void questionReturnsWhetherYesClosedIt();
    void warningResultIsWhetherOkClosedIt_data();
    void warningResultIsWhetherOkClosedIt();
    void newMessageStartsWithoutTheLastAnswer();
    void closeBoxOfModalWindowDeclines();
    void realWindowIsAnsweredByItsButtonOrCloseBox();
    void enterInAQuestionPressesItsYes();
    void autoCloseTimerClosesWindowAfterItsTime();
    void userAttentionStopsAutoClose_data();
    void userAttentionStopsAutoClose();
    void addMessageSplitsTextIntoLines_data();
    void addMessageSplitsTextIntoLines();
    void addMessageShowsListEvenWithEmptyText();
    void addMessageOpensModelessInformationThatClosesItself();
    void addMessageDoesNothingWhileUpdaterFaceIsActive();
    void closeMsgBoxClosesAfterItsDelay();
    void errorSignalMarksUntilNextMessage();
    void showOperationReplacesVisibleMessage();
    void hideButtonsShrinksWindowToItsList();
    void progressBarShowsZeroToHundred_data();
    void progressBarShowsZeroToHundred();
    void screenshots();
};

// QtTest calls this after each test function, so every test starts with no window loaded and
// updater mode off.
void MessageWindowTest::cleanup() {
    // Set to true by the updater-mode test; reset here so that later tests' addMessage calls act.
    g_applUpdate = false;
    frmMessage2().unload();
    // Deletes objects whose deletion was posted, so none of them outlive this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// kind is compared as the int the window reports; button lefts, icon and list height are values
// from the window's computed view.
void MessageWindowTest::showOperationLaysOutItsKind_data() {
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<ButtonList>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("progress");
    QTest::addColumn<int>("listHeight");
    QTest::addColumn<bool>("textInList");
    // Modal rows go to ScriptedDialogs, which answers them, so for them only the kind, the
    // recorded caption and the on-top check are compared.
    QTest::addColumn<bool>("modal");

    const QString t = QStringLiteral("text");
    // Captures t by value because the call runs in the test function, after this data function has
    // returned.
    QTest::newRow("progress") << Call([t](MessageWindow& w) { w.progressInformationMsgBox(t); })
                              << 0 << "INFORMATION" << ButtonList{{Button::Cancel, 3480}}
                              << int(Icon::Information) << true << 2100 << true << false;
    QTest::newRow("progress, modal")
        << Call([t](MessageWindow& w) { w.progressInformationMsgBox(t, {}, true); }) << 0
        << "INFORMATION" << ButtonList{{Button::Cancel, 3480}} << int(Icon::Information) << true
        << 2100 << true << true;
    QTest::newRow("question") << Call([t](MessageWindow& w) {
        w.questionMsgBox(t, {}, "Yes", "No", false);
    }) << 3 << "QUESTION" << ButtonList{{Button::Yes, 2160}, {Button::No, 3480}}
                              << int(Icon::Question) << false << 2410 << false << true;
    QTest::newRow("question, warning style")
        << Call([t](MessageWindow& w) { w.questionMsgBox(t, "Question", "Yes", "No", true); }) << 4
        << "Question" << ButtonList{{Button::Yes, 2160}, {Button::No, 3480}}
        << int(Icon::Exclamation) << false << 2410 << false << true;
    QTest::newRow("warning") << Call([t](MessageWindow& w) { w.warningMsgBox(t); }) << 4
                             << "WARNING" << ButtonList{{Button::Ok, 2160}, {Button::Cancel, 3480}}
                             << int(Icon::Exclamation) << false << 2410 << false << true;
    QTest::newRow("information") << Call([t](MessageWindow& w) { w.informationMsgBox(t, "Info"); })
                                 << 1 << "Info" << ButtonList{{Button::Ok, 3480}}
                                 << int(Icon::Information) << false << 2410 << true << false;
    QTest::newRow("error") << Call([t](MessageWindow& w) { w.errorMsgBox(t); }) << 1 << "ERROR"
                           << ButtonList{{Button::Ok, 3480}} << int(Icon::Error) << false << 2410
                           << false << false;
    QTest::newRow("error, modal") << Call([t](MessageWindow& w) { w.errorMsgBox(t, {}, true); })
                                  << 1 << "ERROR" << ButtonList{{Button::Ok, 3480}}
                                  << int(Icon::Error) << false << 2410 << false << true;
}

void MessageWindowTest::showOperationLaysOutItsKind() {
    QFETCH(Call, call);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(ButtonList, buttons);
    QFETCH(int, icon);
    QFETCH(bool, progress);
    QFETCH(int, listHeight);
    QFETCH(bool, textInList);
    QFETCH(bool, modal);

    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    bool onTopWhileUp = false;
    // Runs while the modal window is up, the only time its flags and modality can be seen, since
    // the call returns only after the window has closed.
    dialogs.whileShown([&] {
        onTopWhileUp = w.form()->isVisible() &&
                       w.form()->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                       w.form()->isModal();
    });
    call(w);

    QCOMPARE(int(w.kind()), kind);
    QCOMPARE(dialogs.windows().size(), modal ? 1 : 0);
    if (modal) {
        QVERIFY(onTopWhileUp);
        QCOMPARE(dialogs.windows().constFirst().title, caption);
        QVERIFY(!w.isLoaded()); // the scripted button closed it
        return;
    }
    const MessageWindowView& view = w.view();
    QVERIFY(w.isVisible());
    QCOMPARE(view.caption, caption);
    QCOMPARE(w.form()->windowTitle(), caption);
    QCOMPARE(shownButtons(view), buttons);
    for (const auto& [button, left] : buttons) {
        QVERIFY(w.form()->button(button)->isVisible());
        // Form positions are the view's lefts divided by 15 and rounded to nearest: (3480 + 7) /
        // 15 = 232 and (2160 + 7) / 15 = 144.
        QCOMPARE(w.form()->button(button)->x(), (left + 7) / 15);
    }
    QCOMPARE(int(view.icon), icon);
    QCOMPARE(view.progressVisible, progress);
    QCOMPARE(w.form()->prgBar()->isVisible(), progress);
    QCOMPARE(view.listHeight, listHeight);
    QCOMPARE(view.listVisible, textInList);
    QCOMPARE(view.textVisible, !textInList);
    // A message in the list is kept as lines, joined here to compare with the one-line text.
    QCOMPARE(textInList ? w.messages().lines().join(QString()) : view.text, QStringLiteral("text"));
    // Non-modal windows are not kept on top.
    QVERIFY(!w.form()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void MessageWindowTest::questionReturnsWhetherYesClosedIt_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << int(WindowAnswer::Yes) << true;
    QTest::newRow("No") << int(WindowAnswer::No) << false;
    QTest::newRow("close box") << int(WindowAnswer::Close) << false;
}

// Only Yes makes the question return true; No and the close box both return false, and getResult
// reports the same.
void MessageWindowTest::questionReturnsWhetherYesClosedIt() {
    QFETCH(int, answer);
    QFETCH(bool, yes);
    test::ScriptedDialogs dialogs;
    dialogs.answerWindow(WindowAnswer(answer));
    MessageWindow& w = frmMessage2();
    QCOMPARE(w.questionMsgBox(QStringLiteral("Which bus?"), QStringLiteral("Bus initialization"),
                              QStringLiteral("M-Bus"), QStringLiteral("S-Bus"), false),
             yes);
    QCOMPARE(w.getResult(), yes);
    // The window is unloaded once the question is answered.
    QVERIFY(!w.isLoaded());
    const MessageWindowRequest& shown = dialogs.windows().constFirst();
    QCOMPARE(shown.title, QStringLiteral("Bus initialization"));
    QCOMPARE(shown.text, QStringLiteral("Which bus?"));
    QCOMPARE(shown.yesCaption, QStringLiteral("M-Bus"));
    QCOMPARE(shown.noCaption, QStringLiteral("S-Bus"));
    // The captions change the buttons' text, not which buttons the question has.
    QCOMPARE(shown.buttons, (QList<WindowAnswer>{WindowAnswer::Yes, WindowAnswer::No}));
}

void MessageWindowTest::warningResultIsWhetherOkClosedIt_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << int(WindowAnswer::Ok) << true;
    QTest::newRow("Cancel") << int(WindowAnswer::Cancel) << false;
    QTest::newRow("close box") << int(WindowAnswer::Close) << false;
}

void MessageWindowTest::warningResultIsWhetherOkClosedIt() {
    QFETCH(int, answer);
    QFETCH(bool, ok);
    test::ScriptedDialogs dialogs;
    dialogs.answerWindow(WindowAnswer(answer));
    frmMessage2().warningMsgBox(QStringLiteral("Run anyway?"));
    QCOMPARE(frmMessage2().getResult(), ok);
    QCOMPARE(dialogs.windows().constFirst().buttons,
             (QList<WindowAnswer>{WindowAnswer::Ok, WindowAnswer::Cancel}));
}

// Each message starts with no answer, so a question or warning closed by the program yields false
// even after an earlier Yes or OK.
void MessageWindowTest::newMessageStartsWithoutTheLastAnswer() {
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    dialogs.answerWindow(WindowAnswer::Yes);
    QVERIFY(w.questionMsgBox(QStringLiteral("first"), {}, "Yes", "No"));
    // The next question is closed by the program, not by a button: no Yes from before.
    dialogs.answerWindow(WindowAnswer::None);
    QVERIFY(!w.questionMsgBox(QStringLiteral("second"), {}, "Yes", "No"));
    dialogs.answerWindow(WindowAnswer::Ok);
    w.warningMsgBox(QStringLiteral("third"));
    QVERIFY(w.getResult());
    dialogs.answerWindow(WindowAnswer::None);
    w.warningMsgBox(QStringLiteral("fourth"));
    QVERIFY(!w.getResult());
}

void MessageWindowTest::closeBoxOfModalWindowDeclines() {
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    // The user closes the real window; the script's own answer comes too late.
    dialogs.whileShown([&] { w.form()->close(); });
    dialogs.answerWindow(WindowAnswer::Yes);
    // The close-box close wins over the scripted Yes; the same holds for a warning's OK below.
    QVERIFY(!w.questionMsgBox(QStringLiteral("Go?"), {}, "Yes", "No"));
    QVERIFY(!w.isLoaded());
    dialogs.whileShown([&] { w.form()->close(); });
    dialogs.answerWindow(WindowAnswer::Ok);
    w.warningMsgBox(QStringLiteral("Run?"));
    QVERIFY(!w.getResult());
}

// No ScriptedDialogs here, so the real modal window runs; singleShot(0) fires inside its event
// loop, since questionMsgBox returns only once the window has closed.
void MessageWindowTest::realWindowIsAnsweredByItsButtonOrCloseBox() {
    MessageWindow& w = frmMessage2();
    QTimer::singleShot(0, this, [&] {
        QVERIFY(w.form()->isModal());
        QTest::mouseClick(w.form()->button(Button::Yes), Qt::LeftButton);
    });
    QVERIFY(w.questionMsgBox(QStringLiteral("Go?"), {}, "Yes", "No"));
    QVERIFY(!w.isLoaded());
    // Closing through the close box answers no.
    QTimer::singleShot(0, this, [&] { w.form()->close(); });
    QVERIFY(!w.questionMsgBox(QStringLiteral("Go?"), {}, "Yes", "No"));
    QTimer::singleShot(0, this,
                       [&] { QTest::mouseClick(w.form()->button(Button::Ok), Qt::LeftButton); });
    w.warningMsgBox(QStringLiteral("Run?"));
    QVERIFY(w.getResult());
}

void MessageWindowTest::enterInAQuestionPressesItsYes() {
    MessageWindow& w = frmMessage2();
    QTimer::singleShot(0, this, [&] {
        // Yes is the default button, so Return presses it and the question returns true.
        QVERIFY(w.form()->button(Button::Yes)->isDefault());
        QTest::keyClick(w.form(), Qt::Key_Return);
    });
    QVERIFY(w.questionMsgBox(QStringLiteral("Start the bootloader?"), "Start Bootloader",
                             "Continue", "Abort"));
    QVERIFY(!w.isLoaded());
}

void MessageWindowTest::autoCloseTimerClosesWindowAfterItsTime() {
    test::VirtualTime time;
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    // The last argument is the auto-close time in ms: the window is still up at 2999 ms and
    // unloaded at 3000.
    w.progressInformationMsgBox(QStringLiteral("Downloading"), {}, false, 3000);
    time.runFor(2999);
    QVERIFY(w.isVisible());
    time.runFor(1);
    QVERIFY(!w.isLoaded());
}

void MessageWindowTest::userAttentionStopsAutoClose_data() {
    QTest::addColumn<Call>("attention");
    // Each row is one kind of attention that must stop the auto-close timer that an addMessage
    // window starts.
    QTest::newRow("click on the background") << Call([](MessageWindow& w) {
        QTest::mouseClick(w.form(), Qt::LeftButton, {}, QPoint(120, 190));
    });
    QTest::newRow("list gets the focus") << Call([](MessageWindow& w) {
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(w.form()->lstMessage(), &focus);
    });
    QTest::newRow("list scrolled") << Call([](MessageWindow& w) {
        w.form()->lstMessage()->verticalScrollBar()->triggerAction(
            QAbstractSlider::SliderSingleStepSub);
    });
    // The error mark counts as attention too, so a failed step stays on screen.
    QTest::newRow("error signalled") << Call([](MessageWindow& w) { w.errorSignal(true); });
}

void MessageWindowTest::userAttentionStopsAutoClose() {
    QFETCH(Call, attention);
    test::VirtualTime time;
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    w.addMessage(QStringLiteral("CANopen initialising M-Bus ..."));
    // 30 more lines, so the list can scroll and the scroll row has a step to take.
    for (int i = 0; i < 30; ++i)
        w.addMessage(QStringLiteral("line %1").arg(i)); // enough to scroll
    // After 5000 ms the 10000 ms auto-close is still running.
    time.runFor(5000);
    QVERIFY(w.autoCloseActive());
    attention(w);
    QVERIFY(!w.autoCloseActive());
    // Long past the auto-close time, the window is still up.
    time.runFor(60'000);
    QVERIFY(w.isVisible());
}

void MessageWindowTest::addMessageSplitsTextIntoLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // A trailing line end adds no empty line, unlike two line ends in a row.
    QTest::newRow("CR ends lines") << "a\rb\r" << QStringList{"a", "b"};
    QTest::newRow("CR LF is one line end") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("LF alone ends a line") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("empty line between") << "a\r\rb" << QStringList{"a", "", "b"};
    QTest::newRow("leading line end")
        << "\r\nSet net operational" << QStringList{"", "Set net operational"};
    // Empty text adds no line at all.
    QTest::newRow("empty text") << "" << QStringList{};
}

void MessageWindowTest::addMessageSplitsTextIntoLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    w.addMessage(QStringLiteral("first"));
    w.addMessage(text);
    // addMessage appends, so the earlier "first" stays ahead of the new lines.
    const QStringList expected = QStringList{QStringLiteral("first")} + lines;
    QCOMPARE(w.messages().lines(), expected);
    // The list shows them once the window's events ran.
    MessageListView* list = w.form()->lstMessage();
    // QTRY_COMPARE keeps running events until the rows appear, since the list shows new lines only
    // after an event pass.
    QTRY_COMPARE(list->model()->rowCount(), expected.size());
    // The newest line becomes current without being selected.
    QCOMPARE(list->currentIndex().row(), expected.size() - 1);
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
}

void MessageWindowTest::addMessageShowsListEvenWithEmptyText() {
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    // An error message shows in the text box, not in the list, and adds no list line.
    w.errorMsgBox(QStringLiteral("failed"));
    QVERIFY(w.form()->txtMessage()->isVisible());
    // Even with no line to add, addMessage switches the window from the text box to the list.
    w.addMessage(QString());
    QVERIFY(w.messages().lines().isEmpty());
    QVERIFY(w.form()->lstMessage()->isVisible());
    QVERIFY(!w.form()->txtMessage()->isVisible());
}

void MessageWindowTest::addMessageOpensModelessInformationThatClosesItself() {
    test::VirtualTime time;
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    // No window yet: addMessage opens one itself, non-modal, so ScriptedDialogs records nothing.
    QVERIFY(!w.isLoaded());
    w.addMessage(QStringLiteral("no CAN initialising ..."));
    QVERIFY(w.isVisible());
    QCOMPARE(w.kind(), MessageKind::Information);
    QCOMPARE(w.view().caption, QStringLiteral("INFORMATION"));
    QCOMPARE(shownButtons(w.view()), (ButtonList{{Button::Ok, 3480}}));
    QCOMPARE(w.messages().lines(), QStringList{QStringLiteral("no CAN initialising ...")});
    QVERIFY(dialogs.windows().isEmpty());
    QCOMPARE(w.autoCloseInterval(), 10000);

    // Each addMessage restarts the 10000 ms: "next" at 6000 ms keeps the window up until 15999 ms
    // and closes it at 16000.
    time.runFor(6000);
    w.addMessage(QStringLiteral("next")); // counts the 10000 ms anew
    time.runFor(9999);
    QVERIFY(w.isVisible());
    time.runFor(1);
    QVERIFY(!w.isLoaded());
}

// With g_applUpdate set, addMessage opens no window and adds no line; informationMsgBox still
// shows the window, but its text does not reach the list.
void MessageWindowTest::addMessageDoesNothingWhileUpdaterFaceIsActive() {
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    g_applUpdate = true;
    w.addMessage(QStringLiteral("ignored"));
    QVERIFY(!w.isLoaded());
    w.informationMsgBox(QStringLiteral("also ignored"));
    QVERIFY(w.isVisible());
    QVERIFY(w.messages().lines().isEmpty());
}

void MessageWindowTest::closeMsgBoxClosesAfterItsDelay() {
    test::VirtualTime time;
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    w.addMessage(QStringLiteral("no CAN initialising ..."));
    // A delay of 0 closes nothing, even 5000 ms later; a later delay of 1000 closes the window
    // after exactly 1000 ms.
    w.closeMsgBox(0);
    time.runFor(5000);
    QVERIFY(w.isVisible());
    w.closeMsgBox(1000);
    time.runFor(999);
    QVERIFY(w.isVisible());
    time.runFor(1);
    QVERIFY(!w.isLoaded());
}

void MessageWindowTest::errorSignalMarksUntilNextMessage() {
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    w.addMessage(QStringLiteral("CANopen initialising M-Bus ..."));
    // errorSignal returns whether the mark is set; passing false does not clear it, only the next
    // message does.
    QVERIFY(!w.errorSignal(false));
    QVERIFY(w.errorSignal(true));
    QVERIFY(w.view().listRed);
    // The mark turns the list's background to this red.
    QCOMPARE(w.form()->lstMessage()->palette().color(QPalette::Base), QColor(255, 128, 128));
    QVERIFY(w.isVisible());
    QVERIFY(w.errorSignal(false));
    w.informationMsgBox(QStringLiteral("next"));
    QVERIFY(!w.errorSignal(false));
    QVERIFY(!w.view().listRed);
}

void MessageWindowTest::showOperationReplacesVisibleMessage() {
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    w.addMessage(QStringLiteral("old 1\rold 2"));
    w.errorSignal(true);
    // A QPointer, so the comparison stays valid if the old form is deleted.
    const QPointer<MessageWindowForm> old = w.form();
    w.progressInformationMsgBox(QStringLiteral("new"));
    // A new message builds a new form and drops the old lines and the error mark.
    QVERIFY(w.form() != old.data());
    QCOMPARE(w.messages().lines(), QStringList{QStringLiteral("new")});
    QCOMPARE(w.form()->lstMessage()->model()->rowCount(), 1);
    QVERIFY(!w.view().listRed);
}

void MessageWindowTest::hideButtonsShrinksWindowToItsList() {
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    // With the buttons hidden the window is 3030 high, the list's 2410 plus two fixed parts, and
    // the OK button lies below the form's bottom edge.
    w.informationMsgBox(QStringLiteral("list only"), {}, false, 0, true, true);
    QCOMPARE(w.view().windowHeight, 2410 + 120 + 500);
    const int shrunk = w.form()->height();
    QVERIFY(w.form()->lstMessage()->geometry().bottom() < shrunk);
    QVERIFY(w.form()->button(Button::Ok)->geometry().center().y() > shrunk);
    // Showing the buttons again grows the window to 3500, with OK inside it.
    w.hideButtons(false);
    QCOMPARE(w.view().windowHeight, 3500);
    QVERIFY(w.form()->button(Button::Ok)->geometry().bottom() < w.form()->height());
}

void MessageWindowTest::progressBarShowsZeroToHundred_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    // Values are clamped to 0..100: 150 shows as 100 and −5 as 0.
    QTest::newRow("inside") << 42 << 42;
    QTest::newRow("above") << 150 << 100;
    QTest::newRow("below") << -5 << 0;
}

void MessageWindowTest::progressBarShowsZeroToHundred() {
    QFETCH(int, value);
    QFETCH(int, shown);
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    w.progressInformationMsgBox(QStringLiteral("Downloading"));
    // A new progress window starts its bar at 0.
    QCOMPARE(w.form()->prgBar()->value(), 0);
    w.setProgressBarValue(value);
    QCOMPARE(w.form()->prgBar()->value(), shown);
}

void MessageWindowTest::screenshots() {
    test::ScriptedDialogs dialogs;
    MessageWindow& w = frmMessage2();
    w.progressInformationMsgBox(
        QStringLiteral("CANopen initialising M-Bus ...\r   Set net operational\r"
                       "Download to module 3 ..."));
    w.setProgressBarValue(40);
    // saveScreenshot returns a non-empty string once the picture is saved.
    QVERIFY(!test::saveScreenshot(*w.form(), QStringLiteral("message_window_progress")).isEmpty());
    w.addMessage(QStringLiteral("CAN initialisation Error"));
    w.errorSignal(true);
    QVERIFY(
        !test::saveScreenshot(*w.form(), QStringLiteral("message_window_error_signal")).isEmpty());
    QString saved;
    // The question blocks until it is answered, so its screenshot is taken while it is shown.
    dialogs.whileShown([&] {
        saved = test::saveScreenshot(*w.form(), QStringLiteral("message_window_question"));
    });
    w.questionMsgBox(QStringLiteral("No module answers on the M-Bus.\r\nWhich bus shall be used?"),
                     QStringLiteral("Bus initialization"), QStringLiteral("M-Bus"),
                     QStringLiteral("S-Bus"), false);
    QVERIFY(!saved.isEmpty());
}

QTEST_MAIN(MessageWindowTest)
#include "message_window_test.moc"
