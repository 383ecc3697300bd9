#include "form_support.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace pxu {

QString displayText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString tabbedTextAsTable(const QString& text) {
    if (!text.contains(u'\t'))
        return {};
    QList<QStringList> rows;
    qsizetype columns = 1;
    for (const QString& line : displayText(text).split(u'\n')) {
        // A run of tabs parts two columns, as tab stops would.
        rows << line.split(u'\t', Qt::SkipEmptyParts);
        columns = std::max(columns, rows.last().size());
    }
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    for (const QStringList& cells : std::as_const(rows)) {
        html += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // The last cell of a line takes the columns the line leaves.
            const qsizetype span = c == cells.size() - 1 ? columns - c : 1;
            html += QStringLiteral("<td colspan=\"%1\" style=\"white-space:pre\">%2%3</td>")
                        .arg(span)
                        .arg(cells[c].toHtmlEscaped(),
                             c + span < columns ? QStringLiteral("&nbsp;&nbsp;&nbsp;") : QString());
        }
        if (cells.isEmpty())
            html += QStringLiteral("<td colspan=\"%1\">&nbsp;</td>").arg(columns);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

bool widgetsAvailable() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

namespace {

// Room for the title bar and borders that the window manager adds around a window.
constexpr QSize kFrameAllowance(16, 40);

// A window about to open: over the main window, else in the middle of the screen, and
// moved and made smaller as far as it takes to lie wholly on the screen with its frame.
void placeOnScreen(QWidget& window) {
    QWidget* main = topLevelWindow(QStringLiteral("frmMain"));
    if (main == &window || (main && !main->isVisible()))
        main = nullptr;
    QScreen* screen = main ? main->screen() : window.screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize allowance = frame.isEmpty() ? kFrameAllowance : frame;
    const QSize size = window.size().boundedTo(room.size() - allowance);
    window.resize(size);
    QRect placed(QPoint(), size + allowance);
    placed.moveCenter(main ? main->frameGeometry().center() : room.center());
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
    window.move(placed.topLeft());
}

} // namespace

void showInFront(QWidget& window) {
    if (!window.isVisible())
        placeOnScreen(window);
    // One the user minimized comes back: raising it alone would leave it in the task bar.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

namespace {

// Asks for all the room its content needs, as far as the screen has it: the window grows with
// its content as without the area, and scroll bars appear only where the screen is too small.
class ScrollingWhereSmall : public QScrollArea {
public:
    QSize minimumSizeHint() const override {
        const QSize needed = widget() ? widget()->minimumSizeHint() : QSize();
        const QScreen* on = screen();
        if (!on)
            return needed;
        // Room too for the window's frame and what lies around the area (a menu bar).
        return needed.boundedTo(on->availableGeometry().size() - 2 * kFrameAllowance);
    }
};

} // namespace

QWidget* scrollingWhereSmall(QWidget* content) {
    auto* area = new ScrollingWhereSmall;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

void setScrollingLayout(QWidget& window, QLayout* layout) {
    auto* content = new QWidget;
    content->setLayout(layout);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrollingWhereSmall(content));
}

BusyCursor::BusyCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

BusyCursor::~BusyCursor() {
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

void setIfChanged(QLineEdit* edit, const QString& text) {
    if (edit->text() != text)
        edit->setText(text);
}

QWidget* topLevelWindow(const QString& objectName) {
    if (!widgetsAvailable())
        return nullptr;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets) {
        if (w->objectName() == objectName)
            return w;
    }
    return nullptr;
}

void useClearScrollBars() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    app->setStyleSheet(QStringLiteral(
        "QScrollBar { background: #e6e6e6; border: none; }"
        "QScrollBar:vertical { width: 15px; } QScrollBar:horizontal { height: 15px; }"
        "QScrollBar::handle { background: #8c8c8c; border-radius: 3px; margin: 2px; }"
        "QScrollBar::handle:hover { background: #707070; }"
        "QScrollBar::handle:vertical { min-height: 24px; }"
        "QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));
}

void takeMainWindowIcon(QWidget& window) {
    if (QWidget* main = topLevelWindow(QStringLiteral("frmMain")))
        window.setWindowIcon(main->windowIcon());
}

} // namespace pxu
