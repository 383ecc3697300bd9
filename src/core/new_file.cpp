/*
 * Writes a file through a scratch file in the same folder. open() creates the scratch file,
 * writeData() writes straight to its descriptor, finish() flushes it and sets the chosen
 * permissions, and placeAs() renames it durably over the target. The first failure is kept in
 * m_failure with the shown name and makes every later step fail, so a caller checks failure() once
 * at the end. writeFileWhole runs this whole sequence for a writer callback or a byte view. Tests
 * can make one counted step fail with a chosen errno.
 */
#include "new_file.h"

#include "platform/files/durable_rename.h"
#include "scratch_files.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace pxu {

namespace {

// step counts the failable steps still to pass; came marks that the error was returned, so it
// fires only once.
struct InjectedFailure {
    int step = -1; // none
    int error = 0;
    bool came = false;
};

InjectedFailure g_injected;

// The error a test has put at this step, else 0.
int injectedAtThisStep() {
    if (g_injected.step < 0 || g_injected.came)
        return 0;
    // With step 2, the first two calls return 0 and the third returns the error. The
    // post-decrement leaves step at -1.
    if (g_injected.step-- > 0)
        return 0;
    g_injected.came = true;
    return g_injected.error;
}

} // namespace

// The default permissions are read-write for the owner and read-only for group and others.
// setPermissionsOf replaces them with an existing file's permissions.
NewFile::NewFile(const QString& folder, const QString& suffix, const QString& shownAs)
    : m_file(scratchFileTemplate(folder, suffix))
    , m_shownAs(shownAs)
    , m_permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                    QFileDevice::ReadOther) {}

NewFile::~NewFile() {
    close();
}

bool NewFile::open(OpenMode mode) {
    m_failure.reset();
    // Only a write-only open of a closed device is accepted.
    if (!(mode & WriteOnly) || (mode & ReadOnly) || isOpen())
        return false;
    // A folder that cannot take a file names itself: there is no file yet.
    if (!m_file.open()) {
        m_failure.emplace(m_shownAs, m_file.errorString());
        // A specific reason from whyNotWritable replaces the open call's own error text.
        if (const QString why = whyNotWritable(m_file.fileTemplate()); !why.isEmpty())
            m_failure.emplace(m_shownAs, why);
        return false;
    }
    // Unbuffered makes each write() reach writeData at once, so an error shows at the call that
    // caused it.
    return QIODevice::open(mode | Unbuffered);
}

void NewFile::close() {
    if (m_file.isOpen())
        m_file.close();
    QIODevice::close();
}

bool NewFile::fail(int error) {
    m_failure.emplace(m_shownAs, writeFailureReason(error));
    setErrorString(m_failure->reason());
    return false;
}

qint64 NewFile::writeData(const char* data, qint64 size) {
    // After a failure, every further write fails without touching the file.
    if (m_failure || !m_file.isOpen())
        return -1;
    qint64 done = 0;
    while (done < size) {
        if (const int injected = injectedAtThisStep()) {
            fail(injected);
            return -1;
        }
        const ssize_t n = ::write(m_file.handle(), data + done, size_t(size - done));
        // A write interrupted by a signal before it wrote anything is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 for a non-empty rest is treated as a full disk (ENOSPC).
            fail(n < 0 ? errno : ENOSPC);
            return -1;
        }
        // Partial writes loop until the rest is written.
        done += n;
    }
    return done;
}

void NewFile::setPermissionsOf(const QString& file) {
    if (QFileInfo::exists(file))
        m_permissions = QFile::permissions(file);
}

bool NewFile::finish() {
    if (m_failure)
        return false;
    if (!m_file.isOpen()) {
        m_failure.emplace(m_shownAs, QStringLiteral("it was never opened"));
        return false;
    }
    int error = injectedAtThisStep();
    if (!error)
        error = files::flushFile(m_file.handle(), path());
    // The file is closed whether or not the flush succeeded; permissions are set only on success.
    close();
    if (error)
        return fail(error);
    m_file.setPermissions(m_permissions);
    return true;
}

bool NewFile::placeAs(const QString& target) {
    if (!finish())
        return false;
    std::error_code error;
    if (const int injected = injectedAtThisStep())
        error.assign(injected, std::generic_category());
    else
        error = files::renameDurably(path(), target);
    if (error)
        return fail(error.value());
    keep();
    return true;
}

std::optional<FileWriteFailure> writeFileWhole(const QString& file,
                                               const std::function<bool(QIODevice&)>& write) {
    const QFileInfo info(file);
    // The suffix is kept so the scratch file has the same extension: "a.s19" gives ".s19", and a
    // name without a suffix gives none.
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    NewFile out(info.absolutePath(), suffix, file);
    out.setPermissionsOf(file);
    // Each step runs only if the one before succeeded.
    if (out.open(QIODevice::WriteOnly) && write(out) && out.placeAs(file))
        return std::nullopt;
    if (out.failure())
        return out.failure();
    // The writer stopped on its own (a failure of what it read, not of the file).
    return FileWriteFailure(file, QStringLiteral("the text could not be made"));
}

std::optional<FileWriteFailure> writeFileWhole(const QString& file, QByteArrayView bytes) {
    return writeFileWhole(file, [bytes](QIODevice& out) {
        // The write succeeds only when every byte was written.
        return out.write(bytes.data(), bytes.size()) == bytes.size();
    });
}

void injectWriteFailure(int step, int error) {
    g_injected = {step, error, false};
}

void clearInjectedWriteFailure() {
    g_injected = {};
}

bool injectedWriteFailureCame() {
    return g_injected.came;
}

} // namespace pxu
