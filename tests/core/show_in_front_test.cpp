// Windows of the program open wholly on the screen, in front and with the focus.
#include "core/form_support.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

using namespace pxu;

// Runs three cases against showInFront, each with its own widgets on the stack, so no window
// carries over from one case to the next.
class ShowInFrontTest : public QObject {
    Q_OBJECT
private slots:
    void windowOpensWhollyOnTheScreen_data();
    void windowOpensWhollyOnTheScreen();
    void windowShownAgainComesToTheFront();
    void minimizedWindowShownAgainIsRestored();
};

namespace {

// The primary screen's available geometry, the area left once the system's reserved strips are
// taken off; rows and checks each ask for it afresh.
QRect room() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

void ShowInFrontTest::windowOpensWhollyOnTheScreen_data() {
    QTest::addColumn<QRect>("main"); // the main window; empty: none
    QTest::addColumn<QSize>("size");
    QTest::newRow("no main window, larger than the screen") << QRect() << QSize(5000, 4000);
    // The main window sits on the bottom edge, so a 400-high window placed over it would reach
    // below the screen unless moved up.
    QTest::newRow("over a main window at the bottom left")
        << QRect(room().left(), room().bottom() - 200, 300, 200) << QSize(600, 400);
    // This main window starts 50 px before the right edge and 80 px above the top, so part of it
    // is itself off the screen.
    QTest::newRow("over a main window beyond the top right")
        << QRect(room().right() - 50, room().top() - 80, 400, 300) << QSize(500, 300);
}

void ShowInFrontTest::windowOpensWhollyOnTheScreen() {
    QFETCH(QRect, main);
    QFETCH(QSize, size);
    QWidget mainWindow;
    // The name is set even in the row whose main window is never shown, so that row checks a named
    // but hidden window.
    mainWindow.setObjectName(QStringLiteral("frmMain"));
    if (!main.isEmpty()) {
        mainWindow.setGeometry(main);
        mainWindow.show();
    }
    QWidget window;
    window.resize(size);

    showInFront(window);

    QVERIFY(window.isVisible());
    const QRect placed = window.frameGeometry();
    QVERIFY2(room().contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                     .arg(placed.x())
                                                     .arg(placed.y())
                                                     .arg(placed.width())
                                                     .arg(placed.height())));
    // Overlap is asked only of windows narrower than half the screen; the 5000 x 4000 row has no
    // main window to overlap anyway.
    if (!main.isEmpty() && size.width() < room().width() / 2)
        QVERIFY(placed.intersects(mainWindow.frameGeometry()));
}

void ShowInFrontTest::windowShownAgainComesToTheFront() {
    QWidget first;
    QWidget second;
    first.resize(200, 100);
    second.resize(200, 100);
    showInFront(first);
    showInFront(second);
    QTRY_COMPARE(QApplication::activeWindow(), &second);
    // Taken before the second call, to show that bringing an open window forward does not move it.
    const QPoint where = first.pos();
    showInFront(first);
    QTRY_COMPARE(QApplication::activeWindow(), &first);
    // A window that is open stays where the user put it.
    QCOMPARE(first.pos(), where);
}

void ShowInFrontTest::minimizedWindowShownAgainIsRestored() {
    QWidget window;
    window.resize(200, 100);
    showInFront(window);
    // The flag is added to the current state rather than replacing it, so only minimizing changes.
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    QVERIFY(window.isMinimized());

    showInFront(window);
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
}

QTEST_MAIN(ShowInFrontTest)
#include "show_in_front_test.moc"
