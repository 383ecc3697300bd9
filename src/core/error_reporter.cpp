/*
 * Shows a failure to the user in a modal form and returns the way on that the user picks. ErrPtnr
 * installs itself as the error handler when constructed and removes itself on destruction if it is
 * still installed. OnError fills four labels (number with description, object, procedure, place),
 * copies the call stack kept by CallStack and CallStackParam into the form's list, and waits
 * through the dialog service for an ErrorAction. While the form is up, further failures are only
 * collected. The protocol buttons print, save, mail or pass to a web page the log that
 * buildFailureLog assembles from the form, those failures and the system information read at
 * construction.
 */
#include "error_reporter.h"

#include "desktop.h"
#include "dialog_service.h"
#include "error_reporter_form.h"
#include "new_file.h"
#include "program_info.h"

#include "platform/clock/clock.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace pxu {

namespace {

// Only this many of the newest call-stack entries are kept; pushCallStack drops the oldest ones
// beyond it.
constexpr int kCallStackDepth = 40;

QString placeOf(const std::source_location& where) {
    if (where.line() == 0)
        return QStringLiteral("0");
    return QFileInfo(QString::fromUtf8(where.file_name())).fileName() + QLatin1Char(':') +
           QString::number(where.line());
}

QString failureText(const Failure& failure) {
    return QString::number(failure.number) + QStringLiteral(" (") + failure.description +
           QLatin1Char(')');
}

// Shows a box titled with programTitle() through the current dialog service; the caller's answer
// is filled only when a pointer is given.
void box(BoxIcon icon, BoxButtons buttons, const QString& text, BoxAnswer* answer = nullptr) {
    BoxRequest request;
    request.icon = icon;
    request.buttons = buttons;
    request.title = programTitle();
    request.text = text;
    const BoxAnswer a = dialogs().messageBox(request);
    if (answer)
        *answer = a;
}

// Null when no default printer exists, which print() then reports in a box.
std::unique_ptr<QPrinter> defaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info);
}

} // namespace

ErrPtnr::ErrPtnr(QObject* parent)
    : QObject(parent)
    , m_systemInfo(currentSystemInfo()) {
    setErrorHandler(this);
}

ErrPtnr::~ErrPtnr() {
    // The handler is cleared only if it is still this reporter, so a handler installed later is
    // not removed.
    if (&errorHandler() == this)
        setErrorHandler(nullptr);
    // The form has no parent, so it is deleted here, and only while the application object still
    // exists.
    if (m_form && QCoreApplication::instance())
        delete m_form.data();
}

ErrorReporterForm& ErrPtnr::form() {
    if (!m_form) {
        m_form = new ErrorReporterForm; // deleted with the reporter
        // Continue button i ends the form with ErrorAction(i). Protocol buttons 0 to 3 print,
        // save, mail and open the web page.
        for (int i = 0; i < 4; ++i) {
            connect(m_form->cmdContinue[i], &QPushButton::clicked, this,
                    [this, i] { cmdContinue_Click(i); });
            connect(m_form->cmdProtocol[i], &QPushButton::clicked, this,
                    [this, i] { cmdProtocol_Click(i); });
        }
    }
    return *m_form;
}

ErrorAction ErrPtnr::OnError(const QString& objectName, const QString& procedureName,
                             const Failure& failure, int choicesMask) {
    const QString place = placeOf(failure.where);
    // m_showing is true only while errorReport waits, so this branch catches failures raised
    // inside that modal loop.
    if (m_showing) {
        // A timer runs on under the reporter's modal loop: its failure joins the report.
        const QString further = failureText(failure) + QStringLiteral(" in ") + objectName +
                                QLatin1Char('.') + procedureName + QStringLiteral(" at ") + place;
        qWarning().noquote() << "failure while the error reporter is shown:" << further;
        m_furtherFailures << further;
        return ErrorAction::Continue;
    }

    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No windows in this process: the failure can only be logged.
        qWarning().noquote() << objectName + QLatin1Char('.') + procedureName +
                                    QLatin1String(": ") + failureText(failure) +
                                    QLatin1String(" at ") + place;
        return ErrorAction::Continue;
    }

    // The form is created on the first failure shown, together with its button connections.
    ErrorReporterForm& f = form();
    f.lblError[0]->setText(failureText(failure));
    f.lblError[1]->setText(objectName);
    f.lblError[2]->setText(procedureName);
    f.lblError[3]->setText(place);
    // The failure's time is stamped into the log, and m_furtherFailures is emptied because it
    // belongs to the previous report.
    m_when = clock().currentDateTime();
    m_furtherFailures.clear();
    // Built once and then reused, e.g. "Name  V2.3.1".
    if (m_progInfo.isEmpty()) {
        const ProgramVersion v = programVersion();
        m_progInfo = programBaseName() + QStringLiteral("  V") + QString::number(v.major) +
                     QLatin1Char('.') + QString::number(v.minor) + QLatin1Char('.') +
                     QString::number(v.revision);
    }
    f.setWindowTitle(m_progInfo + QStringLiteral(" - Failure Information"));
    // Override cursors stack and each restore removes one, so the loop clears them all and the
    // user sees the normal pointer over the form.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    fillCallStackList();
    // choicesMask decides which continue buttons are visible, and that visibility is read back
    // below to list the decisions.
    f.showFailureWindow(choicesMask);
    QApplication::beep();

    // The request repeats the form's texts, so a service that shows no window still gets the whole
    // report.
    ErrorReportRequest request;
    request.caption = f.windowTitle();
    for (int i = 0; i < 4; ++i) {
        request.titles << f.lblErrTitel[i]->text();
        request.values << f.lblError[i]->text();
    }
    for (int i = 0; i < 4; ++i) {
        // Only visible buttons are offered, and the position i of each stays as ErrorAction(i).
        if (!f.cmdContinue[i]->isHidden())
            request.decisions << ErrorAction(i);
    }
    request.failureLog = buildFailureLog();

    // Set before the form is shown, so a failure from a timer during the wait goes to
    // m_furtherFailures instead of reentering the reporter.
    m_showing = true;
    f.setWindowModality(Qt::ApplicationModal);
    f.show();
    // With Qt's service this waits until a button click ends the form. The action returned here
    // replaces the one the click stored.
    m_action = dialogs().errorReport(f, request);
    m_showing = false;
    // Checked because the form can be deleted while the loop runs.
    if (m_form)
        m_form->hide();
    return m_action;
}

void ErrPtnr::cmdContinue_Click(int index) {
    // Stored here as well, but OnError overwrites it with the service's answer.
    m_action = ErrorAction(index);
    if (m_form)
        m_form->done(index + 1);
}

void ErrPtnr::cmdProtocol_Click(int index) {
    // Built up front for the mail and web cases, which copy it to the clipboard; print and save
    // build their own.
    const QString log = buildFailureLog();
    switch (index) {
    case 0:
        print();
        break;
    case 1:
        save();
        break;
    case 2:
        box(BoxIcon::Information, BoxButtons::Ok,
            QStringLiteral("Now your standard-eMail-program is started. The failure description "
                           "as well as\r\nthe failure-log has been copied into the clipboard.\r\n"
                           "\r\nPlease paste the clipboard-content into the eMail (keys [cntrl] "
                           "and [insert]."));
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(log);
        // The address is trimmed into a mailto link; if the desktop cannot open it, handOn only
        // logs that.
        handOn(QUrl(QStringLiteral("mailto:") + m_supportAddress.trimmed()));
        break;
    case 3:
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(log);
        handOn(QUrl(m_webPage.trimmed()));
        break;
    default:
        break;
    }
}

void ErrPtnr::handOn(const QUrl& url) {
    if (!openUrl(url))
        qWarning().noquote() << "the desktop could not open" << url.toString();
}

void ErrPtnr::print() {
    // A failure here must not end the program: it is told and the reporter stays up.
    std::unique_ptr<QPrinter> printer = m_printerSource ? m_printerSource() : defaultPrinter();
    if (!printer) {
        box(BoxIcon::Critical, BoxButtons::Ok,
            QStringLiteral("No printer is installed: the failure-log could not be printed."));
        return;
    }
    if (!printFailureLog(buildFailureLog(), *printer)) {
        box(BoxIcon::Critical, BoxButtons::Ok,
            QStringLiteral("The failure-log could not be printed."));
    }
}

QString ErrPtnr::failureLogFile() {
    // The log goes into programFolder() as programBaseName() with the extension .ERR.
    return QDir(programFolder()).filePath(programBaseName() + QStringLiteral(".ERR"));
}

void ErrPtnr::save() {
    const QString path = failureLogFile();
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo::exists(path)) {
        // The answer starts as No, so an existing file is overwritten only after an explicit Yes.
        BoxAnswer answer = BoxAnswer::No;
        box(BoxIcon::Question, BoxButtons::YesNo,
            QStringLiteral("Overwrite existing file '") + shown + QStringLiteral("' ?"), &answer);
        if (answer != BoxAnswer::Yes)
            return;
    }
    // writeFileWhole returns a failure only when writing failed, and its reason is added to the
    // box.
    if (const auto failure = writeFileWhole(path, buildFailureLog().toUtf8())) {
        box(BoxIcon::Critical, BoxButtons::Ok,
            QStringLiteral("The failure-log could not be written into file '") + shown +
                QStringLiteral("' !\r\n") + failure->reason());
        return;
    }
    box(BoxIcon::Information, BoxButtons::Ok,
        QStringLiteral("The failure-log has been written into file '") + shown +
            QStringLiteral("' !"));
}

QString ErrPtnr::buildFailureLog() const {
    FailureLogContent content;
    // Before any failure has been shown there is no form, so the log then has no labels or call
    // stack.
    if (m_form) {
        content.caption = m_form->windowTitle();
        for (int i = 0; i < 4; ++i) {
            content.titles << m_form->lblErrTitel[i]->text();
            content.values << m_form->lblError[i]->text();
        }
        for (int i = 0; i < m_form->lstCallStack->count(); ++i)
            content.callStack << m_form->lstCallStack->item(i)->text();
    }
    // Uses the time of the shown failure, or the current time when no failure has been shown yet.
    content.when = m_when.isValid() ? m_when : clock().currentDateTime();
    content.furtherFailures = m_furtherFailures;
    content.system = m_systemInfo;
    return pxu::buildFailureLog(content);
}

void ErrPtnr::fillCallStackList() {
    ErrorReporterForm& f = form();
    f.lstCallStack->clear();
    f.lstCallStack->addItems(m_callStack);
}

void ErrPtnr::pushCallStack(const QString& entry) {
    // The newest entry goes first; the 41st push drops the oldest one.
    m_callStack.prepend(entry);
    while (m_callStack.size() > kCallStackDepth)
        m_callStack.removeLast();
}

void ErrPtnr::CallStack(const QString& procedureName) {
    // Each entry is the procedure name followed by the time of the call, e.g. "Load 14:03:27".
    pushCallStack(procedureName + QLatin1Char(' ') +
                  clock().currentDateTime().toString(QStringLiteral("HH:mm:ss")));
}

// Pushes a tab-indented name with a short form of the value. An invalid value gives [EMPTY] and
// nullptr gives [NULL]. A QObject pointer gives its class name, or [NOTHING] when null. Lists,
// string lists and byte arrays give [ARRAY], and anything else gives its toString().
void ErrPtnr::CallStackParam(const QString& name, const QVariant& value) {
    QString text;
    if (!value.isValid()) {
        text = QStringLiteral("[EMPTY]");
    } else if (value.metaType().id() == QMetaType::Nullptr) {
        text = QStringLiteral("[NULL]");
    } else if (value.canConvert<QObject*>() &&
               (value.metaType().flags() & QMetaType::PointerToQObject)) {
        const QObject* object = value.value<QObject*>();
        text = object
                   ? QStringLiteral("[OBJECT:") +
                         QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(']')
                   : QStringLiteral("[NOTHING]");
    } else if (value.metaType().id() == QMetaType::QVariantList ||
               value.metaType().id() == QMetaType::QStringList ||
               value.metaType().id() == QMetaType::QByteArray) {
        text = QStringLiteral("[ARRAY]");
    } else {
        text = value.toString();
    }
    pushCallStack(QLatin1Char('\t') + name + QStringLiteral(":\t") + text);
}

} // namespace pxu
