/*
 * Routes every message box, wait on a window and choice of a file or folder through one
 * DialogService that dialogs() picks: the one set with setDialogs, otherwise Qt's windows, and
 * once programEnding() holds a quiet one that shows nothing and gives default answers. A box
 * request names its buttons as a BoxButtons value. answersOf turns that value into an ordered list
 * of answers, defaultButton indexes that list, and standardButton maps each answer to a Qt button.
 * The base class waits on dialogs the caller has already shown, through waitUntilFinished, and
 * turns the dialog's result code into the caller's answer type.
 */
#include "dialog_service.h"

#include "form_support.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <utility>
#include <vector>

namespace pxu {

namespace {

// The order matters: defaultButton indexes this list and the close box gives its last entry, so
// YesNoCancel preselects Yes at index 0 and closes as Cancel.
std::vector<BoxAnswer> answersOf(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok:
        return {BoxAnswer::Ok};
    case BoxButtons::OkCancel:
        return {BoxAnswer::Ok, BoxAnswer::Cancel};
    case BoxButtons::AbortRetryIgnore:
        return {BoxAnswer::Abort, BoxAnswer::Retry, BoxAnswer::Ignore};
    case BoxButtons::YesNoCancel:
        return {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Cancel};
    case BoxButtons::YesNo:
        return {BoxAnswer::Yes, BoxAnswer::No};
    case BoxButtons::RetryCancel:
        return {BoxAnswer::Retry, BoxAnswer::Cancel};
    }
    // Reached only for a value outside the listed cases; a single Ok keeps the list non-empty,
    // which the size() - 1 arithmetic in messageBox and defaultAnswer relies on.
    return {BoxAnswer::Ok};
}

QMessageBox::StandardButton standardButton(BoxAnswer answer) {
    switch (answer) {
    case BoxAnswer::Ok:
        return QMessageBox::Ok;
    case BoxAnswer::Cancel:
        return QMessageBox::Cancel;
    case BoxAnswer::Abort:
        return QMessageBox::Abort;
    case BoxAnswer::Retry:
        return QMessageBox::Retry;
    case BoxAnswer::Ignore:
        return QMessageBox::Ignore;
    case BoxAnswer::Yes:
        return QMessageBox::Yes;
    case BoxAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// The platform's message box on Qt's QMessageBox.
class WindowDialogs : public DialogService {
public:
    BoxAnswer messageBox(const BoxRequest& request) override {
        QMessageBox box(QApplication::activeWindow());
        static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Question,
                                                  QMessageBox::Information, QMessageBox::Warning,
                                                  QMessageBox::Critical};
        // The array is indexed by the enum's integer value, so BoxIcon's order must be NoIcon,
        // Question, Information, Warning, Critical.
        box.setIcon(icons[int(request.icon)]);
        box.setWindowTitle(request.title);
        // Text that tabbedTextAsTable can turn into a table is shown as rich text; any other text
        // goes through displayText as plain text.
        if (const QString table = tabbedTextAsTable(request.text); !table.isEmpty()) {
            box.setTextFormat(Qt::RichText);
            box.setText(table);
        } else {
            box.setText(displayText(request.text));
        }
        const auto answers = answersOf(request.buttons);
        std::vector<std::pair<QAbstractButton*, BoxAnswer>> buttons;
        // Each added button is paired with its answer so that the clicked button can be mapped
        // back after exec.
        for (BoxAnswer a : answers)
            buttons.emplace_back(box.addButton(standardButton(a)), a);
        // Help gets no pair, so it can never match in the loop after exec.
        if (request.helpButton)
            box.addButton(QMessageBox::Help);
        // A negative defaultButton counts as 0 and one past the end counts as the last button. For
        // example, 5 with OkCancel preselects Cancel at index 1.
        const auto def = std::clamp<std::size_t>(std::size_t(std::max(request.defaultButton, 0)), 0,
                                                 buttons.size() - 1);
        box.setDefaultButton(static_cast<QPushButton*>(buttons[def].first));
        box.exec();
        for (const auto& [button, answer] : buttons) {
            if (box.clickedButton() == button)
                return answer;
        }
        // Closed by the window's close box: the escape answer.
        return answers.size() == 1 ? answers.front() : answers.back();
    }
};

// While the program ends, boxes are not shown: each gets its default answer.
class QuietDialogs : public DialogService {
public:
    // The title and text go to the log instead, so the question is not lost, and the answer is
    // what the real box would have preselected.
    BoxAnswer messageBox(const BoxRequest& request) override {
        qWarning().noquote()
            << QStringLiteral("(not shown while ending) %1: %2").arg(request.title, request.text);
        return defaultAnswer(request);
    }
    // Returns at once without waiting on the window, with None, Continue, no path or 0.
    WindowAnswer messageWindow(QDialog&, const MessageWindowRequest&) override {
        return WindowAnswer::None;
    }
    ErrorAction errorReport(QDialog&, const ErrorReportRequest&) override {
        return ErrorAction::Continue;
    }
    std::optional<QString> chooseFolder(QWidget*, const FolderRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> chooseFile(QWidget*, const FileRequest&) override {
        return std::nullopt;
    }
    int modalWindow(QDialog&, const QString&) override { return 0; }
};

// Set through setDialogs; while null, Qt's windows are used.
DialogService* g_installed = nullptr;

// Qt's own chooser may open with the columns beside the names narrower than what they show,
// cutting sizes, types and dates: once it is shown they take the width of what they show,
// also as the folder's details come in.
void showColumnsWhole(QFileDialog& dialog) {
    // A zero timer runs once exec has started the dialog's loop, when the tree view exists; with
    // the dialog as context, the call is dropped if the dialog is gone first. Column 0, the names,
    // keeps its mode.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* view = dialog.findChild<QTreeView*>()) {
            QHeaderView* header = view->header();
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    });
}

} // namespace

WindowAnswer DialogService::messageWindow(QDialog& window, const MessageWindowRequest&) {
    // The window's result code becomes the answer directly, so the codes the window passes to
    // done() must follow WindowAnswer's values.
    return WindowAnswer(waitUntilFinished(window));
}

ErrorAction DialogService::errorReport(QDialog& window, const ErrorReportRequest&) {
    const int result = waitUntilFinished(window);
    // Result 0, e.g. a window closed without a decision, means Continue; code n means action n -
    // 1. This undoes cmdContinue_Click's done(index + 1): button 2 finishes with 3 and gives
    // ErrorAction(2).
    return result > 0 ? ErrorAction(result - 1) : ErrorAction::Continue;
}

std::optional<QString> DialogService::chooseFolder(QWidget* parent, const FolderRequest& request) {
    // QFileDialog::getExistingDirectory's dialog, kept above all other windows.
    QFileDialog dialog(parent, request.caption, request.startDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    showColumnsWhole(dialog);
    // Cancel, or nothing selected, gives no path; otherwise the first selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> DialogService::chooseFile(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, request.caption, request.startDir, request.filter);
    // Only an existing file can be accepted; the default suffix is appended to a typed name that
    // has none.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    showColumnsWhole(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

int DialogService::modalWindow(QDialog& window, const QString&) {
    return waitUntilFinished(window);
}

// Waits in a nested loop until the shown window finishes or is destroyed. A window that is not
// visible returns its stored result at once, and one destroyed meanwhile returns 0, since the
// guard is then null.
int waitUntilFinished(QDialog& window) {
    QPointer<QDialog> guard(&window);
    if (!window.isVisible())
        return window.result();
    QEventLoop loop;
    QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    return guard ? guard->result() : 0;
}

DialogService& dialogs() {
    static WindowDialogs windows;
    static QuietDialogs quiet;
    // Checked on every call, so once the program ends even an installed service is bypassed.
    if (programEnding())
        return quiet;
    return g_installed ? *g_installed : windows;
}

DialogService* setDialogs(DialogService* service) {
    // Returns the previous service so that a test can put it back; null restores Qt's windows.
    return std::exchange(g_installed, service);
}

BoxAnswer defaultAnswer(const BoxRequest& request) {
    const auto answers = answersOf(request.buttons);
    const auto index = std::size_t(std::max(request.defaultButton, 0));
    // Uses the same clamping as messageBox, so the quiet answer equals the button the real box
    // would preselect.
    return answers[std::min(index, answers.size() - 1)];
}

} // namespace pxu
