/*
 * Drives one message window through a view model, m_view, that render copies into the form. Each
 * ...MsgBox method starts with beginShow, which drops any loaded form and loads a fresh one. It
 * then sets the buttons, icon and list or text, may arm the auto-close timer, and ends in
 * showWindow. A modal window hands a request to dialogs().messageWindow, and press turns the
 * answer into the pressed flags, which getResult reads by message kind. addMessage appends lines
 * to an open window or opens one for a first message, and frmMessage2 gives the one instance.
 */
#include "message_window.h"

#include "form_support.h"
#include "globals.h"
#include "message_window_form.h"

#include <QCoreApplication>
#include <algorithm>

namespace pxu {

namespace {
using Button = MessageWindowView::Button;
using Icon = MessageWindowView::Icon;

const QString kDefaultInformation = QStringLiteral("INFORMATION");
} // namespace

MessageWindow::MessageWindow(QObject* parent)
    : QObject(parent) {
    // Five seconds until load resets it or startAutoClose and closeMsgBox set another interval.
    m_timExit.setInterval(5000);
    connect(&m_timExit, &ClockTimer::timeout, this, &MessageWindow::timExit_Timer);
    // Unloading on quit deletes the form while the application still exists.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MessageWindow::unload);
}

MessageWindow::~MessageWindow() {
    // Past the application's end no widget may be deleted; the process is going anyway.
    if (m_form && QCoreApplication::instance())
        delete m_form.data();
}

MessageWindowForm* MessageWindow::form() const {
    return m_form;
}

bool MessageWindow::isVisible() const {
    return m_form && m_form->isVisible();
}

void MessageWindow::load() {
    if (m_form)
        return;
    // Each load starts from an empty view, an empty list and a stopped timer, so nothing of the
    // previous message carries over.
    m_view = MessageWindowView{};
    m_messages.clear();
    m_timExit.stop();
    m_timExit.setInterval(5000);
    m_form = new MessageWindowForm(*this); // deleted by unload or the destructor
    takeMainWindowIcon(*m_form);
    m_isLoaded = true;
    render();
}

void MessageWindow::unload() {
    unloadWith(WindowAnswer::None);
}

void MessageWindow::unloadWith(WindowAnswer answer) {
    m_timExit.stop();
    // Cleared even when there is no form, so that closeMsgBox no longer arms the timer.
    m_isLoaded = false;
    if (!m_form)
        return;
    MessageWindowForm* form = m_form;
    m_form = nullptr;
    // Lookups by name must no longer find it while its deletion is pending.
    form->setObjectName(QString());
    // done passes the answer code on to the form; deleteLater leaves the deletion to the event
    // loop instead of deleting the form at once.
    form->done(int(answer));
    form->deleteLater();
}

void MessageWindow::press(WindowAnswer answer) {
    if (answer == WindowAnswer::Close) {
        // The close box declines: No where there is a No button, else Cancel.
        answer = m_view.buttons[Button::No].visible ? WindowAnswer::No : WindowAnswer::Cancel;
    }
    // None, from an unload or a dialog closed without a button, leaves the flags as beginShow
    // cleared them.
    if (answer != WindowAnswer::None) {
        m_okPressed = answer == WindowAnswer::Ok;
        m_cancelPressed = answer == WindowAnswer::Cancel;
        m_yesPressed = answer == WindowAnswer::Yes;
        m_noPressed = answer == WindowAnswer::No;
    }
    unloadWith(answer);
}

// An unload gives no answer, so an auto-closed window leaves every pressed flag false.
void MessageWindow::timExit_Timer() {
    if (isVisible())
        unload();
}

void MessageWindow::beginShow(MessageKind kind, const QString& title, const QString& defaultTitle) {
    m_kind = kind;
    // An answer belongs to the message it closed; a new message starts without one.
    m_okPressed = m_cancelPressed = m_yesPressed = m_noPressed = false;
    // A loaded window goes with its list, colours and timer, also while a box hides it.
    if (m_form)
        unload();
    load();
    m_view.caption = title.isEmpty() ? defaultTitle : title;
}

// All four buttons are hidden first, then the named ones are shown at their left positions on one
// row at top 2600; for example, Yes at 2160 and No at 3480 stand side by side.
void MessageWindow::showButtons(std::initializer_list<std::pair<Button, int>> shown) {
    for (auto& b : m_view.buttons)
        b.visible = false;
    for (const auto& [button, left] : shown) {
        m_view.buttons[button].visible = true;
        m_view.buttons[button].left = left;
        m_view.buttons[button].top = 2600;
    }
}

// Zero or less leaves the timer stopped, as load left it.
void MessageWindow::startAutoClose(int autoCloseMs) {
    if (autoCloseMs > 0) {
        m_timExit.setInterval(autoCloseMs);
        m_timExit.start();
    }
}

// Text mode hides the message list; addMessage switches back to the list.
void MessageWindow::putText(const QString& text) {
    m_view.text = text;
    m_view.listVisible = false;
    m_view.textVisible = true;
}

void MessageWindow::showWindow(bool modal) {
    // Showing a window clears any earlier error mark.
    m_errorSignal = false;
    m_view.onTop = modal;
    render();
    if (!m_form)
        return;
    m_form->setWindowFlag(Qt::WindowStaysOnTopHint, modal);
    // A modeless window returns at once, and repaint paints it now rather than at the next
    // event-loop pass.
    if (!modal) {
        m_form->setWindowModality(Qt::NonModal);
        m_form->show();
        m_form->repaint();
        return;
    }
    m_form->setWindowModality(Qt::ApplicationModal);
    m_form->show();

    MessageWindowRequest request;
    request.kind = int(m_kind);
    request.title = m_view.caption;
    // The dialog gets the plain text, or the list's lines joined by LF when the list is shown.
    request.text = m_view.textVisible ? m_view.text : m_messages.lines().join(QLatin1Char('\n'));
    request.yesCaption = m_view.buttons[Button::Yes].caption;
    request.noCaption = m_view.buttons[Button::No].caption;
    std::vector<std::pair<int, WindowAnswer>> buttons;
    // Index i maps to Ok, Yes, No, Cancel in turn; sorting by left puts the answers in screen
    // order, so Yes at 2160 comes before No at 3480.
    static constexpr WindowAnswer answers[] = {WindowAnswer::Ok, WindowAnswer::Yes,
                                               WindowAnswer::No, WindowAnswer::Cancel};
    for (int i = 0; i < 4; ++i) {
        if (m_view.buttons[i].visible)
            buttons.emplace_back(m_view.buttons[i].left, answers[i]);
    }
    std::sort(buttons.begin(), buttons.end());
    for (const auto& b : buttons)
        request.buttons << b.second;

    // The QPointer becomes null if the form is deleted while the dialog runs.
    const QPointer<MessageWindowForm> shown = m_form;
    const WindowAnswer answer = dialogs().messageWindow(*m_form, request);
    // The window may have been closed meanwhile, or replaced by the next message.
    if (shown && shown == m_form)
        press(answer);
}

void MessageWindow::progressInformationMsgBox(const QString& text, const QString& title, bool modal,
                                              int autoCloseMs) {
    // Cancel alone, the text as the list's first line and the bar at zero; setProgressBarValue
    // moves the bar later.
    beginShow(MessageKind::Progress, title, kDefaultInformation);
    showButtons({{Button::Cancel, 3480}});
    m_view.progressVisible = true;
    m_view.icon = Icon::Information;
    m_view.listTop = 120;
    m_view.listHeight = 2100;
    startAutoClose(autoCloseMs);
    m_messages.clear();
    addMessage(text);
    m_view.progress = 0;
    showWindow(modal);
}

bool MessageWindow::questionMsgBox(const QString& text, const QString& title,
                                   const QString& yesCaption, const QString& noCaption,
                                   bool warningStyle) {
    beginShow(warningStyle ? MessageKind::Warning : MessageKind::Question, title,
              QStringLiteral("QUESTION"));
    showButtons({{Button::Yes, 2160}, {Button::No, 3480}});
    m_view.buttons[Button::Yes].caption = yesCaption;
    m_view.buttons[Button::No].caption = noCaption;
    // Enter goes on ("Yes", "Continue"), as the platform's boxes do.
    m_view.defaultButton = Button::Yes;
    m_view.progressVisible = false;
    m_view.icon = warningStyle ? Icon::Exclamation : Icon::Question;
    m_view.listTop = 120;
    m_view.listHeight = 2410;
    // No auto-close, so a question waits for an answer; the close box counts as No here because a
    // No button is shown.
    m_timExit.stop();
    putText(text);
    showWindow(true);
    // True only when the modal dialog returned Yes.
    return m_yesPressed;
}

void MessageWindow::warningMsgBox(const QString& text, const QString& title) {
    beginShow(MessageKind::Warning, title, QStringLiteral("WARNING"));
    showButtons({{Button::Ok, 2160}, {Button::Cancel, 3480}});
    m_view.progressVisible = false;
    m_view.icon = Icon::Exclamation;
    m_view.listTop = 120;
    m_view.listHeight = 2410;
    // A warning waits for Ok or Cancel, and getResult reads it as m_okPressed.
    m_timExit.stop();
    putText(text);
    showWindow(true);
}

void MessageWindow::informationMsgBox(const QString& text, const QString& title, bool modal,
                                      int autoCloseMs, bool hideButtonRow, bool show) {
    beginShow(MessageKind::Information, title, kDefaultInformation);
    showButtons({{Button::Ok, 3480}});
    m_view.progressVisible = false;
    m_view.icon = Icon::Information;
    m_view.listTop = 120;
    m_view.listHeight = 2410;
    if (hideButtonRow)
        hideButtons(true);
    startAutoClose(autoCloseMs);
    m_messages.clear();
    addMessage(text);
    if (show) {
        showWindow(modal);
    } else {
        m_errorSignal = false;
        render();
    }
}

void MessageWindow::errorMsgBox(const QString& text, const QString& title, bool modal,
                                int autoCloseMs) {
    // The kind is Information, so getResult gives true whichever button closed it.
    beginShow(MessageKind::Information, title, QStringLiteral("ERROR"));
    showButtons({{Button::Ok, 3480}});
    m_view.progressVisible = false;
    m_view.icon = Icon::Error;
    m_view.listTop = 120;
    m_view.listHeight = 2410;
    startAutoClose(autoCloseMs);
    putText(text);
    showWindow(modal);
}

void MessageWindow::closeMsgBox(int delayMs) {
    // A window that is not loaded has nothing to close.
    if (delayMs > 0 && m_isLoaded) {
        m_timExit.setInterval(delayMs);
        m_timExit.start();
    }
}

void MessageWindow::setProgressBarValue(int value) {
    // Clamped to 0..100, so 130 shows as 100 and -5 as 0.
    m_view.progress = std::clamp(value, 0, 100);
    m_messages.showWaitingLines();
    render();
}

bool MessageWindow::getResult() const {
    // Progress and information windows count as succeeded whatever was pressed; the false after
    // the switch covers a value outside the enum.
    switch (m_kind) {
    case MessageKind::Progress:
    case MessageKind::Information:
        return true;
    case MessageKind::Question:
        return m_yesPressed;
    case MessageKind::Warning:
        return m_okPressed;
    }
    return false;
}

void MessageWindow::appendLines(const QString& text) {
    // Lines end at CR, CR LF or LF, so no line starts with the LF of a CR LF.
    qsizetype start = 0;
    const qsizetype n = text.size();
    // For example, "a\r\nb\n" gives lines a and b: the LF after the CR is skipped, and the final
    // LF ends b without adding an empty line; "a\n\nb" gives a, an empty line, and b, while empty
    // text adds nothing.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        m_messages.addLine(text.mid(start, end - start));
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n &&
            text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    m_messages.refresh();
}

void MessageWindow::addMessage(const QString& text) {
    // During an application update, messages are neither shown nor kept.
    if (g_applUpdate)
        return;
    if (!m_isLoaded) {
        // With no window loaded, the message opens a modeless information window that closes after
        // ten seconds unless more messages come.
        informationMsgBox(text, QString(), false, 10000, false, true);
    } else {
        appendLines(text);
        if (m_timExit.isActive())
            m_timExit.start(); // counts anew from this message
    }
    // The list paints its new lines itself; the rest of the window only when it changes.
    if (!m_view.listVisible || m_view.textVisible) {
        m_view.listVisible = true;
        m_view.textVisible = false;
        render();
    }
    if (m_form)
        m_form->bringToFront();
}

// With set false this only reads the flag; setting it turns the list red and stops auto-close, so
// the window stays up.
bool MessageWindow::errorSignal(bool set) {
    if (set) {
        m_errorSignal = true;
        m_view.listRed = true;
        m_timExit.stop();
        render();
    }
    return m_errorSignal;
}

void MessageWindow::hideButtons(bool hide) {
    // Without buttons, the height is the list height plus 620, for example 2410 + 620 = 3030,
    // instead of 3500.
    m_view.windowHeight = hide ? m_view.listHeight + 120 + 500 : 3500;
    render();
}

void MessageWindow::render() {
    if (m_form)
        m_form->render(m_view);
}

MessageWindow& frmMessage2() {
    // The QPointer lets a new instance be made if the application has deleted the previous one.
    static QPointer<MessageWindow> instance;
    if (!instance)
        instance = new MessageWindow(QCoreApplication::instance()); // owned by the application
    return *instance;
}

} // namespace pxu
