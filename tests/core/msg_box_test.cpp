/*
 * Tests the message box helpers by letting test::ScriptedDialogs record each box request and
 * return a scripted answer instead of waiting for a user. The checks cover the title, icon,
 * buttons and default answer of each helper, the boolean each returns for an answer, how the hide
 * flag hides and then restores the message window frmMessage2, the non-modal information window
 * that closes itself under virtual time, and how tabbed text turns into an HTML table. cleanup
 * runs after every test so that a window loaded by one test is not seen by the next.
 */
#include "core/form_support.h"
#include "core/globals.h"
#include "core/message_window.h"
#include "core/message_window_form.h"
#include "core/msg_box.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_time.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>
#include <functional>

using namespace pxu;

// Lets a data row carry the call to make as a column, which QFETCH can only read for a registered
// metatype.
Q_DECLARE_METATYPE(std::function<void()>)

class MsgBoxTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void boxShowsTitleIconButtonsAndDefault_data();
    void boxShowsTitleIconButtonsAndDefault();
    void answerDecidesResult_data();
    void answerDecidesResult();
    void errMsgBoxWithPendingFailureAddsItsLineAndHelp();
    void hideFlagHidesVisibleMessageWindowForTheBox_data();
    void hideFlagHidesVisibleMessageWindowForTheBox();
    void hiddenMessageWindowStaysHiddenAfterBox();
    void messageWindowClosedDuringBoxStaysClosed();
    void boxWithoutMessageWindowLoadsNone();
    void informationMsgBox2ShowsMessageWindowThatClosesItself();
    void tabbedColumnsBecomeATableWithoutBreaks();
};

// Qt Test calls this after each test function and each data row. No event loop runs between tests,
// so deferred deletions posted while unloading are delivered here, and the form is destroyed
// before the next test starts.
void MsgBoxTest::cleanup() {
    frmMessage2().unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each row holds one call and what the single recorded box must show. An empty title becomes the
// kind's name in capitals, and a given title passes through unchanged. The fourth argument of
// g_warningMsgBox picks the buttons: 0 gives Ok alone with Ok as the default, and 1 gives OkCancel
// with Cancel as the default.
void MsgBoxTest::boxShowsTitleIconButtonsAndDefault_data() {
    QTest::addColumn<std::function<void()>>("call");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultAnswer");

    const QString t = QStringLiteral("text");
    QTest::newRow("question, empty title")
        << std::function<void()>([t] { g_questionMsgBox(t); }) << "QUESTION"
        << int(BoxIcon::Question) << int(BoxButtons::YesNo) << int(BoxAnswer::Yes);
    QTest::newRow("question, own title")
        << std::function<void()>([t] { g_questionMsgBox(t, QStringLiteral("Bus")); }) << "Bus"
        << int(BoxIcon::Question) << int(BoxButtons::YesNo) << int(BoxAnswer::Yes);
    QTest::newRow("information") << std::function<void()>([t] { g_informationMsgBox(t); })
                                 << "INFORMATION" << int(BoxIcon::Information)
                                 << int(BoxButtons::Ok) << int(BoxAnswer::Ok);
    QTest::newRow("warning, OK only")
        << std::function<void()>([t] { g_warningMsgBox(t, {}, false, 0); }) << "WARNING"
        << int(BoxIcon::Warning) << int(BoxButtons::Ok) << int(BoxAnswer::Ok);
    QTest::newRow("warning, OK and Cancel: Cancel is the default")
        << std::function<void()>([t] { g_warningMsgBox(t, {}, false, 1); }) << "WARNING"
        << int(BoxIcon::Warning) << int(BoxButtons::OkCancel) << int(BoxAnswer::Cancel);
    QTest::newRow("error") << std::function<void()>([t] { g_errorMsgBox(t); }) << "ERROR"
                           << int(BoxIcon::Critical) << int(BoxButtons::Ok) << int(BoxAnswer::Ok);
    // With no Failure passed, g_errMsgBox must look exactly like g_errorMsgBox: the same title and
    // icon and no help button.
    QTest::newRow("err, nothing pending")
        << std::function<void()>([t] { g_errMsgBox(t); }) << "ERROR" << int(BoxIcon::Critical)
        << int(BoxButtons::Ok) << int(BoxAnswer::Ok);
}

void MsgBoxTest::boxShowsTitleIconButtonsAndDefault() {
    QFETCH(std::function<void()>, call);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, defaultAnswer);
    // The dialogs object must exist before call() runs, so that the box is captured in shown().
    test::ScriptedDialogs dialogs;
    call();
    QCOMPARE(dialogs.shown().size(), 1);
    const BoxRequest& box = dialogs.shown().constFirst();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, QStringLiteral("text"));
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(int(box.buttons), buttons);
    // Qualified because the local int named defaultAnswer, made by QFETCH, hides the function of
    // the same name.
    QCOMPARE(int(pxu::defaultAnswer(box)), defaultAnswer);
    QVERIFY(!box.helpButton);
}

// The result is true only for Yes and Ok. The warning is called with 1 so that it offers Cancel.
void MsgBoxTest::answerDecidesResult_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("result");
    QTest::newRow("question Yes") << int(BoxAnswer::Yes) << true << true;
    QTest::newRow("question No") << int(BoxAnswer::No) << true << false;
    QTest::newRow("warning OK") << int(BoxAnswer::Ok) << false << true;
    QTest::newRow("warning Cancel") << int(BoxAnswer::Cancel) << false << false;
}

void MsgBoxTest::answerDecidesResult() {
    QFETCH(int, answer);
    QFETCH(bool, question);
    QFETCH(bool, result);
    test::ScriptedDialogs dialogs;
    // The scripted answer is what the next box returns in place of a user's click.
    dialogs.answer(BoxAnswer(answer));
    const QString text = QStringLiteral("Go on?");
    QCOMPARE(question ? g_questionMsgBox(text) : g_warningMsgBox(text, {}, false, 1), result);
}

// Passing a Failure appends the line "Error <code>: <message>" after a CRLF and turns on the help
// button. The title stays the plain ERROR title.
void MsgBoxTest::errMsgBoxWithPendingFailureAddsItsLineAndHelp() {
    test::ScriptedDialogs dialogs;
    g_errMsgBox(QStringLiteral("Cannot open"), {},
                Failure{53, QStringLiteral("pxu"), QStringLiteral("File not found")});
    const BoxRequest& box = dialogs.shown().constFirst();
    QCOMPARE(box.text, QStringLiteral("Cannot open\r\nError 53: File not found"));
    QVERIFY(box.helpButton);
    QCOMPARE(box.title, QStringLiteral("ERROR"));
}

// The third argument true is the hide flag of each helper.
void MsgBoxTest::hideFlagHidesVisibleMessageWindowForTheBox_data() {
    QTest::addColumn<std::function<void()>>("box");
    QTest::newRow("question") << std::function<void()>([] { g_questionMsgBox("q", {}, true); });
    QTest::newRow("warning") << std::function<void()>([] { g_warningMsgBox("w", {}, true, 1); });
    QTest::newRow("error") << std::function<void()>([] { g_errorMsgBox("e", {}, true); });
}

// whileShown runs its callback while the box is up. With one argument, g_isLoaded is false for a
// window that is loaded but hidden, so visibleDuringBox records whether the window was showing at
// that moment. Afterwards the window must be back with its messages intact.
void MsgBoxTest::hideFlagHidesVisibleMessageWindowForTheBox() {
    QFETCH(std::function<void()>, box);
    test::ScriptedDialogs dialogs;
    frmMessage2().addMessage(QStringLiteral("connecting ..."));
    QVERIFY(g_isLoaded(QStringLiteral("frmMessage2")));
    // Starts as true so that the test fails if the callback never runs.
    bool visibleDuringBox = true;
    dialogs.whileShown([&] { visibleDuringBox = g_isLoaded(QStringLiteral("frmMessage2")); });
    box();
    QVERIFY(!visibleDuringBox);
    QVERIFY(g_isLoaded(QStringLiteral("frmMessage2")));
    QCOMPARE(frmMessage2().messages().lines(), QStringList{QStringLiteral("connecting ...")});
}

void MsgBoxTest::hiddenMessageWindowStaysHiddenAfterBox() {
    test::ScriptedDialogs dialogs;
    // With these arguments the window is left loaded but hidden, as the next two checks confirm.
    frmMessage2().informationMsgBox(QStringLiteral("prepared"), {}, false, 0, false, false);
    QVERIFY(g_isLoaded(QStringLiteral("frmMessage2"), {}, true));
    QVERIFY(!g_isLoaded(QStringLiteral("frmMessage2")));
    g_errorMsgBox(QStringLiteral("e"), {}, true);
    // Restoring after the box must not show a window that was hidden before it.
    QVERIFY(!g_isLoaded(QStringLiteral("frmMessage2")));
    QVERIFY(g_isLoaded(QStringLiteral("frmMessage2"), {}, true));
}

// The window is unloaded from inside the box, so restoring afterwards must neither reload it nor
// show it again.
void MsgBoxTest::messageWindowClosedDuringBoxStaysClosed() {
    test::ScriptedDialogs dialogs;
    frmMessage2().addMessage(QStringLiteral("line"));
    QPointer<MessageWindowForm> form = frmMessage2().form();
    dialogs.whileShown([] { frmMessage2().unload(); });
    g_questionMsgBox(QStringLiteral("q"), {}, true);
    QVERIFY(!g_isLoaded(QStringLiteral("frmMessage2"), {}, true));
    // The QPointer is null if the form was deleted, so either deletion or a hidden form passes.
    QVERIFY(!form || !form->isVisible());
}

// The hide flag must not create a message window just to hide it and restore it.
void MsgBoxTest::boxWithoutMessageWindowLoadsNone() {
    test::ScriptedDialogs dialogs;
    g_errorMsgBox(QStringLiteral("e"), {}, true);
    g_questionMsgBox(QStringLiteral("q"), {}, true);
    QVERIFY(!frmMessage2().isLoaded());
    QVERIFY(!g_isLoaded(QStringLiteral("frmMessage2"), {}, true));
}

void MsgBoxTest::informationMsgBox2ShowsMessageWindowThatClosesItself() {
    test::VirtualTime time;
    test::ScriptedDialogs dialogs;
    // The fourth argument is the time in milliseconds before the window closes itself.
    g_informationMsgBox2(QStringLiteral("Field x has been added"), {}, false, 1000);
    MessageWindow& w = frmMessage2();
    QVERIFY(w.isVisible());
    QCOMPARE(w.kind(), MessageKind::Information);
    QCOMPARE(w.view().caption, QStringLiteral("INFORMATION"));
    QVERIFY(w.view().buttons[MessageWindowView::Ok].visible);
    QVERIFY(!w.view().buttons[MessageWindowView::Cancel].visible);
    QCOMPARE(w.messages().lines(), QStringList{QStringLiteral("Field x has been added")});
    QVERIFY(dialogs.windows().isEmpty()); // not modal: nobody waits
    // The window closes exactly at 1000 ms: it is still visible after 999 and unloaded after one
    // more.
    time.runFor(999);
    QVERIFY(w.isVisible());
    time.runFor(1);
    QVERIFY(!w.isLoaded());
}

// Text without tabs gives an empty string. The blank line made by "\n\n" is kept as row 1, which
// gives 5 rows: the heading, the blank row and the three pairs.
void MsgBoxTest::tabbedColumnsBecomeATableWithoutBreaks() {
    QCOMPARE(tabbedTextAsTable(QStringLiteral("no columns\r\nhere")), QString());
    const QString text = QStringLiteral("Information about used CAN board:\n\n"
                                        "Hardware version:\t\t1.0\r\n"
                                        "CANopen API version:\t2.0\r\n"
                                        "Hardware name:\t\tvirtualcan:tcp://127.0.0.1:35468/can0");
    const QString html = tabbedTextAsTable(text);
    QTextDocument document;
    document.setHtml(html);
    QTextTable* table = nullptr;
    // Keeps the first table among the root frame's child frames and ignores any later ones.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    QVERIFY(table);
    QCOMPARE(table->rows(), 5);
    QCOMPARE(table->columns(), 2);
    // A cell's text is read by selecting from its first to its last cursor position and trimming
    // the result.
    const auto cell = [&](int row, int column) {
        const QTextTableCell c = table->cellAt(row, column);
        QTextCursor cursor = c.firstCursorPosition();
        cursor.setPosition(c.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText().trimmed();
    };
    QCOMPARE(cell(0, 0), QStringLiteral("Information about used CAN board:"));
    // A line without a tab becomes one cell that spans both columns.
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    // The values stand in one column however many tabs their names needed.
    QCOMPARE(cell(2, 1), QStringLiteral("1.0"));
    QCOMPARE(cell(3, 0), QStringLiteral("CANopen API version:"));
    QCOMPARE(cell(3, 1), QStringLiteral("2.0"));
    QCOMPARE(cell(4, 1), QStringLiteral("virtualcan:tcp://127.0.0.1:35468/can0"));
    // Pins how many places carry white-space:pre, which keeps their text from wrapping.
    QCOMPARE(html.count(QStringLiteral("white-space:pre")), 7);
}

// Creates the application and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(MsgBoxTest)
#include "msg_box_test.moc"
