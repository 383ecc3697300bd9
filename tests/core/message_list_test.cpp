/*
 * Checks how lines added to a MessageList reach a shown MessageListView. A line after a quiet
 * spell shows at once. Later lines show at the next pass of the window's events, or, when lines
 * keep coming each pass, no sooner than RefreshThrottle's interval. showWaitingLines shows waiting
 * lines only once that interval has passed. test::VirtualTime sets the clock the tests advance,
 * and test::showsNewestLine tells whether the view shows the newest line. The last tests check
 * that long lines can be scrolled into sight in fixed and proportional fonts, and that clicks and
 * keys move the current line.
 */
#include "core/message_list.h"
#include "core/message_list_view.h"
#include "support/newest_line.h"
#include "support/virtual_time.h"

#include <QScrollBar>
#include <QtTest>

using namespace pxu;

namespace {

constexpr int kIntervalMs = RefreshThrottle::kIntervalMs;

// A list and its view, shown.
struct ShownList {
    // Given a size and shown, so the view has a viewport and row geometry to check.
    ShownList() {
        view.resize(500, 300);
        view.show();
    }
    void add(const QString& line) {
        QString text = line;
        messages.addMessage(text);
    }
    bool showsNewestLine() const { return test::showsNewestLine(view); }
    // Declared before view, so it is built first and already exists when view is constructed with
    // it.
    MessageList messages;
    MessageListView view{messages};
};

} // namespace

class MessageListTest : public QObject {
    Q_OBJECT
private slots:
    void newestOfAHundredThousandLinesStaysCurrent();
    void linesOfABusyCallerShowWhenItLetsEventsRun();
    void linesBetweenPassesOfEventsShowAfterTheInterval();
    void progressShowsTheLinesThatWait();
    void everyLineCanBeReadWhole_data();
    void everyLineCanBeReadWhole();
    void clicksAndKeysMoveThroughTheLines();
};

void MessageListTest::newestOfAHundredThousandLinesStaysCurrent() {
    test::VirtualTime time;
    ShownList list;
    // 100000 lines, 1 µs apart; after every 5000th line (i = 4999, 9999, ...) the clock jumps one
    // interval and one more line is added, which must show at once: 20 such lines.
    for (int i = 0; i < 100000; ++i) {
        // A job that logs a line every microsecond, as the header scan does.
        time.advanceUs(1);
        list.add(QStringLiteral("         VAR: GEN_VAR_%1 (%2)").arg(i).arg(1000000 + i));
        if (i % 5000 == 4999) {
            time.advanceUs(kIntervalMs * 1000);
            list.add(QStringLiteral("   after a pause"));
            QVERIFY2(list.showsNewestLine(), qPrintable(QString::number(i)));
        }
    }
    // The job's last line shows at the next pass of the window's events.
    list.add(QStringLiteral("---- the end"));
    // No time has passed since the last pause line, so this final line waits for the events.
    QVERIFY(!list.showsNewestLine());
    QCoreApplication::processEvents();
    QVERIFY(list.showsNewestLine());
    // 100000 job lines, the 20 pause lines and the last one.
    QCOMPARE(list.view.model()->rowCount(), 100000 + 20 + 1);
    QCOMPARE(list.view.verticalScrollBar()->value(), list.view.verticalScrollBar()->maximum());
    QCOMPARE(list.view.currentIndex().data().toString(), QStringLiteral("---- the end"));
}

void MessageListTest::linesOfABusyCallerShowWhenItLetsEventsRun() {
    test::VirtualTime time;
    ShownList list;
    list.add(QStringLiteral("first")); // nothing shown for long: at once
    QVERIFY(list.showsNewestLine());
    // The carriage return splits this into two lines; both wait, so only "first" is a row until
    // events run.
    list.add(QStringLiteral("second\rthird"));
    QCOMPARE(list.view.model()->rowCount(), 1);
    QCoreApplication::processEvents();
    QVERIFY(list.showsNewestLine());
    QCOMPARE(list.view.model()->rowCount(), 3);
}

void MessageListTest::linesBetweenPassesOfEventsShowAfterTheInterval() {
    test::VirtualTime time;
    ShownList list;
    list.add(QStringLiteral("first"));
    list.add(QStringLiteral("second"));
    QCoreApplication::processEvents(); // shows "second"
    // Lines that come one per pass of the events paint no more often than the interval.
    time.advanceUs(1000);
    list.add(QStringLiteral("third"));
    QCoreApplication::processEvents();
    QVERIFY(!list.showsNewestLine());
    time.runFor(kIntervalMs - 2);
    QVERIFY(!list.showsNewestLine());
    time.runFor(1);
    QVERIFY(list.showsNewestLine());
}

void MessageListTest::progressShowsTheLinesThatWait() {
    test::VirtualTime time;
    ShownList list;
    list.add(QStringLiteral("first"));
    list.add(QStringLiteral("   a step that takes long"));
    // Called right after the lines were added, still within the interval, it shows nothing.
    list.messages.showWaitingLines();
    QVERIFY(!list.showsNewestLine());
    time.advanceUs(kIntervalMs * 1000);
    list.messages.showWaitingLines(); // as the job reports its progress
    QVERIFY(list.showsNewestLine());
}

void MessageListTest::everyLineCanBeReadWhole_data() {
    QTest::addColumn<QString>("family");
    // A fixed-pitch and a proportional font, since in the latter a line's width depends on its
    // letters and not only on its length.
    QTest::newRow("fixed pitch") << "DejaVu Sans Mono";
    QTest::newRow("proportional") << "DejaVu Sans";
}

void MessageListTest::everyLineCanBeReadWhole() {
    QFETCH(QString, family);
    ShownList list;
    list.view.setFont(QFont(family));
    const QString longest =
        QStringLiteral("Working copy DORN Update Tool-PXU-DC-temp.md of an earlier session kept "
                       "as DORN Update Tool-PXU-DC-temp-leftover-20260105-080000.mdb");
    for (const QString& line : {QStringLiteral("SCAN HEADER FILES"), longest,
                                QStringLiteral("   WWWWWWWWWW"), QStringLiteral("   iiiiiiiiii")})
        list.add(line);
    QCoreApplication::processEvents();
    // Width in pixels that the longest line needs in the view's font.
    const int needed = QFontMetrics(list.view.font()).horizontalAdvance(longest);
    QScrollBar* across = list.view.horizontalScrollBar();
    QVERIFY(across->maximum() > 0);
    // The scroll range plus the visible width must reach the line's whole width.
    QVERIFY(across->maximum() + list.view.viewport()->width() >= needed);
    QVERIFY(list.view.visualRect(list.view.model()->index(1, 0)).width() >= needed);
    // All rows alike: as high as a list's text rows in this style, one after the other.
    const int height = list.view.visualRect(list.view.model()->index(0, 0)).height();
    QVERIFY(height >= QFontMetrics(list.view.font()).height());
    for (int row = 1; row < 4; ++row)
        QCOMPARE(list.view.visualRect(list.view.model()->index(row, 0)).top(),
                 list.view.visualRect(list.view.model()->index(0, 0)).top() + row * height);
    // Scrolled to its end, the longest line's end is in sight.
    across->setValue(across->maximum());
    // Scrolled right, the row's left edge lies left of the viewport, so its left edge plus the
    // needed width must end inside it.
    const QRect row = list.view.visualRect(list.view.model()->index(1, 0));
    QVERIFY(row.left() + needed <= list.view.viewport()->width());
}

void MessageListTest::clicksAndKeysMoveThroughTheLines() {
    ShownList list;
    // The long last line makes the list wider than the view, which gives Right something to
    // scroll.
    for (int i = 0; i < 40; ++i)
        list.add(QStringLiteral("line %1").arg(i));
    list.add(QStringLiteral("   a line longer than the list is wide: ") + QString(120, u'x'));
    QCoreApplication::processEvents();
    QVERIFY(list.showsNewestLine());
    list.view.setFocus();
    // Ctrl+Home goes to the first line and scrolls to the top.
    QTest::keyClick(&list.view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(list.view.currentIndex().row(), 0);
    QCOMPARE(list.view.verticalScrollBar()->value(), 0);
    const QRect third = list.view.visualRect(list.view.model()->index(2, 0));
    QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(list.view.currentIndex().row(), 2);
    QCOMPARE(list.view.selectionModel()->selectedRows(),
             QModelIndexList{list.view.model()->index(2, 0)});
    QTest::keyClick(&list.view, Qt::Key_Down);
    QCOMPARE(list.view.currentIndex().row(), 3);
    // Right and Left scroll sideways, the current line stays.
    QScrollBar* across = list.view.horizontalScrollBar();
    // Right and Left move only the horizontal scroll bar, not the current row.
    QTest::keyClick(&list.view, Qt::Key_Right);
    QVERIFY(across->value() > 0);
    QTest::keyClick(&list.view, Qt::Key_Left);
    QCOMPARE(across->value(), 0);
    QCOMPARE(list.view.currentIndex().row(), 3);
    // End goes back to the newest line.
    QTest::keyClick(&list.view, Qt::Key_End);
    QVERIFY(list.showsNewestLine());
}

QTEST_MAIN(MessageListTest)
#include "message_list_test.moc"
