/*
 * Controls the data-container builder window through m_view, which the form only displays. Every
 * event updates the view and emits changed. g_show locks the source folder, makes a working copy
 * of the newest version, checks it and brings its schema up to date, then opens on the build tab.
 * unload saves or removes the working copy and releases the lock. Reads and writes of special
 * symbols each run as one job through onWorkingCopy, which marks the copy changed only after a
 * write commits. Steps that write files go through writesFiles, which turns a FileWriteFailure
 * into a message box and may close the window.
 */
#include "dc_builder.h"

#include "core/error_boundary.h"
#include "core/file_names.h"
#include "core/file_write_failure.h"
#include "core/form_support.h"
#include "core/globals.h"
#include "core/msg_box.h"
#include "core/sprintf.h"
#include "dc_builder_form.h"
#include "dcdatabase/dc_database_check.h"
#include "dcdatabase/dc_job.h"
#include "dcdatabase/number_text.h"
#include "dcdatabase/schema_migration.h"
#include "dcdatabase/special_symbols.h"
#include "mainwindow/form_widgets.h"
#include "mainwindow/main_window.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace pxu {

namespace {

const char* const kObject = "frmDcBuilder";
const QString kNotAvailable = QStringLiteral("\r\nTherefore DC Builder is not available.");

// A folder without a version of the plant's database: where the builder looks, and how a
// database there that is no version (a reconstruction's result) can be opened.
QString noVersionText(const QString& pattern) {
    const QString folder = g_filePath(pattern);
    const QString firstVersion =
        g_fileName(pattern).replace(QStringLiteral("???"), QStringLiteral("001"));
    QString text = sprintf(QStringLiteral("DataContainer {*} not available!\r\nThe DC Builder "
                                          "works on the newest version ({*}, -002.mdb, ...) in "
                                          "{*}."),
                           pattern, firstVersion, QDir::toNativeSeparators(folder));
    // Files matching the looser "*-DC*.mdb" are named in the advice; their count picks the
    // singular or the plural wording.
    const QStringList others = QDir(folder).entryList({g_projectName + QStringLiteral("*-DC*.mdb")},
                                                      QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (others.isEmpty())
        return text + QStringLiteral("\r\nChoose the folder of the plant's versions with "
                                     "\"Select File Dir\" in the File menu.");
    return text + sprintf(QStringLiteral("\r\n{*} {*} in the DC Builder, copy it into a folder "
                                         "of its own as {*} and choose that folder with \"Select "
                                         "File Dir\" in the File menu."),
                          others.join(QStringLiteral(", ")),
                          others.size() == 1 ? QStringLiteral("is no version: to open it")
                                             : QStringLiteral("are no versions: to open one"),
                          firstVersion);
}

} // namespace

DcBuilder::DcBuilder(QObject* parent)
    : QObject(parent) {
    formLoad();
}

// Resets the whole view, then gives each information box the length from its setting; readInfoBox
// may shorten it later to what the symbol stores.
void DcBuilder::formLoad() {
    m_view = DcBuilderView{};
    for (int i = 0; i < kInfoBoxCount; ++i)
        m_view.infos[i].maxLength = infoBoxSettings()[i].maxLength;
}

DcBuilder::~DcBuilder() {
    // m_form is a QPointer that unload sets to null, so this deletes only a form that is still
    // open.
    delete m_form.data();
}

DcBuilderForm* DcBuilder::form() const {
    return m_form;
}

void DcBuilder::g_show(const QString& sourceFolder) {
    guarded(kObject, "g_show", [&] {
        // Opened once: another call must not move the paths under the open working copy.
        if (m_loaded) {
            emit raiseRequested();
            return;
        }
        // A window opened anew starts as designed, not as the last session left it.
        formLoad();
        m_view.fileDirectory = sourceFolder;
        m_sourceFolder = sourceFolder;
        m_dcPattern = g_getDcName(
            g_fullName(sourceFolder, g_projectName + QStringLiteral("-PXU-DC-???.mdb")));
        computePaths();
        // Without a newest version no lock is taken, so nothing has to be undone.
        if (m_newestDcFile.isEmpty()) {
            g_errorMsgBox(noVersionText(m_dcPattern));
            return;
        }
        // Another session in the folder would take this one's working copy for a leftover.
        if (const auto refusal = m_folderLock.acquire(sourceFolder)) {
            g_errorMsgBox(*refusal + kNotAvailable);
            return;
        }
        // Until m_loaded is set, every return gives the lock back, e.g. when the working copy
        // cannot be made. After that, the lock is released by unload, which the later failure
        // paths call.
        const auto unlockUnlessOpen = qScopeGuard([this] {
            if (!m_loaded)
                m_folderLock.release();
        });
        // Cleared before the working copy is made, so notes gathered while opening (such as empty
        // plant fields from the schema update) can be replayed after the list is cleared below.
        m_notes.clear();
        if (!writesFiles([&] { createTempDc(); }))
            return;
        m_loaded = true;
        const QString folder = g_filePath(m_tempDcFile);
        m_headerFilesFound = true;
        // If any of the three headers is missing beside the working copy, the header scan is
        // disabled.
        for (const char* header : {"global.h", "library.h", "dataContainer.h"}) {
            if (existingIgnoringCase(folder, QLatin1String(header)).isEmpty())
                m_headerFilesFound = false;
        }
        m_view.scanHeaderEnabled = m_headerFilesFound;
        m_view.scanSignalListEnabled = true;

        // The working copy is the version byte for byte: what is damaged is the version.
        if (const auto why = dc::whyNoDcDatabase(m_tempDcFile)) {
            g_errorMsgBox(dc::noDcDatabase(m_newestDcFile, *why) + kNotAvailable);
            unload();
            return;
        }
        // The update runs with this object as host and may call g_copyPlantInfosToDcEnums; it can
        // set m_dcChanged.
        if (!dc::g_updateDatabase(m_tempDcFile, m_dcChanged, this, m_newestDcFile)) {
            g_informationMsgBox(QStringLiteral("Opening DC-database is blocked.\r\nTherefore DC "
                                               "Builder is not available."));
            unload();
            return;
        }
        m_messages.clear();
        for (const QString& note : std::as_const(m_notes))
            addMessage(note);
        // Opening on the build tab copies an already changed working copy to the next version.
        tabAction_Click(tabBuild);
        m_view.visible = true;
        if (widgetsAvailable()) {
            // The form is created only when widgets exist, so tests run on the view alone.
            if (!m_form)
                m_form = new DcBuilderForm(*this); // deleted by the unload
            showInFront(*m_form);
        }
        emit changed();
    });
}

int newestVersionIndex(const QStringList& files, const QString& pattern) {
    QString numbered = QRegularExpression::escape(pattern);
    numbered.replace(QStringLiteral("\\-\\?\\?\\?"), QStringLiteral("-(\\d{3})"));
    const QRegularExpression version(QRegularExpression::anchoredPattern(numbered),
                                     QRegularExpression::CaseInsensitiveOption);
    const QString unnumbered = QString(pattern).remove(QStringLiteral("-???"));
    int newest = -1;
    int highest = -1;
    for (int i = 0; i < files.size(); ++i) {
        const auto match = version.match(files[i]);
        // The highest number wins whatever its position: for files 002, 010, 007 the result is the
        // index of 010.
        if (match.hasMatch() && match.captured(1).toInt() > highest) {
            highest = match.captured(1).toInt();
            newest = i;
        } else if (highest < 0 && files[i].compare(unnumbered, Qt::CaseInsensitive) == 0) {
            newest = i;
        }
    }
    return newest;
}

void DcBuilder::addMessage(const QString& text) {
    QString lines = text;
    m_messages.addMessage(lines);
    // Gives the event loop a turn when one is due, so the window paints during long jobs.
    m_turns.takeIfDue();
}

void DcBuilder::updateProgress(double value, bool relative) {
    // A relative value adds to the current progress; the result is clamped, so 0.9 plus 0.25 shows
    // 1.0.
    const double v = relative ? m_view.progress + value : value;
    m_view.progress = std::clamp(v, 0.0, 1.0);
    m_messages.showWaitingLines();
    emit progressChanged();
    m_turns.takeIfDue();
}

bool DcBuilder::g_copyPlantInfosToDcEnums(dc::DcJob& job, const dc::PendingAliases& aliases) {
    // The schema update counts its steps as the change; what this writes commits with them.
    dc::SpecialSymbols symbols(job, *this, &aliases);
    const bool copied = symbols.copyPlantInfos();
    // Told again once the window shows its list.
    m_notes << symbols.emptyPlantInfoFields();
    return copied;
}

void DcBuilder::tabAction_Click(int tab) {
    guarded(kObject, "tabAction_Click", [&] {
        // The tab strip has moved already: whatever happens, the page follows it.
        const auto showPage = qScopeGuard([this] { emit changed(); });
        // A click on the tab strip takes no focus from a box that was typed into.
        writeEditedInfoBoxes();
        m_view.tab = tab;
        m_view.fileDirectory = m_sourceFolder;
        if (tab == tabInfo)
            fillInfoBoxes();
        if (tab == tabBuild) {
            // The start address is shown as upper-case hexadecimal, e.g. 786432 gives "C0000". The
            // quint32 cast shows a negative value as its 32-bit pattern.
            m_view.startAdr = QString::number(quint32(g_baseAdrDC), 16).toUpper();
            if (m_tempDcExists && m_dcChanged) {
                // The list is filled and the page shown before copying, so a message box from the
                // copy appears over the build page. The list is read again below to include the
                // new file.
                listSourceFiles();
                emit changed(); // the page is shown before a box can tell of the copy
                writesFiles([&] { copyToNextVersion(); });
            }
        }
        showVersionLabel();
        listSourceFiles();
    });
}

void DcBuilder::showVersionLabel() {
    if (!m_tempDcExists)
        return;
    // The version that holds what the working copy holds, or that its changes will go to.
    QString holder = m_newestDcFile;
    if (m_dcChanged)
        holder = holdsOnlyWhatWasSaved() ? m_lastWrittenVersion : freeVersionTarget();
    m_view.documentation[1] = QStringLiteral("\r\n\r\n   ") + g_fileName(holder);
}

void DcBuilder::listSourceFiles() {
    const QDir folder(m_view.fileDirectory);
    m_view.sourceFiles = folder.entryList({g_projectName + QStringLiteral("*-DC*.MDB")},
                                          QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The newest version by its number: an upload or a copy may sort after it by name.
    const int newest = newestVersionIndex(m_view.sourceFiles, g_fileName(m_dcPattern));
    // With no version among the files, the last name is selected; with no files, the index is -1.
    m_view.sourceIndex = newest >= 0 ? newest : int(m_view.sourceFiles.size()) - 1;
}

void DcBuilder::filSourceDC_Click(int index) {
    // An out-of-range index keeps the selection, and changed still lets the form show the
    // selection it keeps.
    if (index >= 0 && index < m_view.sourceFiles.size())
        m_view.sourceIndex = index;
    emit changed();
}

void DcBuilder::setStartAdr(const QString& text) {
    m_view.startAdr = text;
}

QString DcBuilder::chosenDcFile() const {
    // Empty when nothing is selected or the index lies outside the list.
    if (m_view.sourceIndex < 0 || m_view.sourceIndex >= m_view.sourceFiles.size())
        return {};
    return g_fullName(m_view.fileDirectory, m_view.sourceFiles[m_view.sourceIndex]);
}

void DcBuilder::unload() {
    guarded(kObject, "Form_Unload", [&] {
        if (!m_loaded)
            return;
        // Typed values are stored first so they are saved with the working copy.
        writeEditedInfoBoxes();
        // A working copy that cannot be saved keeps the window open on it.
        if (!writesFiles([&] { closeTempDc(); }))
            return;
        deleteReports();
        m_folderLock.release();
        m_loaded = false;
        m_view.visible = false;
        // The pointer is cleared before hiding. deleteLater defers the deletion to the event loop,
        // so a close that started in the form returns into a live object.
        if (DcBuilderForm* form = m_form) {
            m_form = nullptr;
            form->hide();
            form->deleteLater();
        }
        emit changed();
    });
}

bool DcBuilder::writesFiles(const std::function<void()>& step) {
    // Taken before the step, because a step such as saving can remove the working copy; it decides
    // whether the message can name a saved version.
    const bool hadWorkingCopy = m_tempDcExists;
    try {
        step();
        return true;
    } catch (const FileWriteFailure& failure) {
        addMessage(failure.text());
        // The working copy survived, so the work stays in it and the window stays open.
        if (m_tempDcExists) {
            g_errorMsgBox(failure.text() +
                          QStringLiteral("\r\nThe changes stay in the working copy ") +
                          QDir::toNativeSeparators(m_tempDcFile) + QLatin1Char('.'));
            return false;
        }
        // A scan or an import saved its version, and no fresh working copy could be made.
        const QString saved = hadWorkingCopy
                                  ? QStringLiteral("\r\nThe work is saved as ") +
                                        QDir::toNativeSeparators(m_newestDcFile) + QLatin1Char('.')
                                  : QString();
        g_errorMsgBox(failure.text() + saved + kNotAvailable);
        // Without a working copy there is nothing to work on, so the window closes when it is
        // open.
        if (m_loaded)
            unload();
        return false;
    }
}

bool DcBuilder::onWorkingCopy(const std::function<void(dc::SpecialSymbols&)>& body,
                              bool* fileFailed) {
    bool wrote = false;
    bool unwritable = false;
    const auto failure = runJob(
        [&](dc::DcJob& job) {
            dc::SpecialSymbols symbols(job, *this);
            body(symbols);
            // Read inside the job, but m_dcChanged is set only after the job succeeds, so a write
            // that was rolled back never marks the copy changed.
            wrote = symbols.changed();
        },
        &unwritable);
    if (failure) {
        addMessage(QStringLiteral("   Nothing written to the working copy: ") + *failure);
        if (unwritable)
            g_errorMsgBox(*failure + QStringLiteral("\r\nNothing was stored."));
        // fileFailed is written only on failure; callers start it at false.
        if (fileFailed)
            *fileFailed = unwritable;
        return false;
    }
    if (wrote) {
        m_dcChanged = true;
        showVersionLabel();
    }
    return true;
}

QString DcBuilder::getSpecialDcStringValue(const QString& alias) {
    QString value;
    // On a failed job the value stays empty.
    onWorkingCopy([&](dc::SpecialSymbols& s) { value = s.getString(alias); });
    return value;
}

QString DcBuilder::getSpecialDcLongValue(const QString& alias, const QString& format) {
    QString value;
    onWorkingCopy([&](dc::SpecialSymbols& s) { value = s.getLong(alias, format); });
    return value;
}

void DcBuilder::setSpecialDcStringValue(const QString& value, const QString& alias,
                                        QString& label) {
    onWorkingCopy([&](dc::SpecialSymbols& s) { s.setString(value, alias, label); });
}

void DcBuilder::setSpecialDcLongValue(const QString& value, const QString& alias, QString& label,
                                      const QString& format, bool showHex) {
    onWorkingCopy([&](dc::SpecialSymbols& s) { s.setLong(value, alias, label, format, showHex); });
}

// Runs inside the scan's own job rather than onWorkingCopy, so it sets m_dcChanged itself and
// unlocks the boxes whose values were not found.
void DcBuilder::setSwInfos(dc::DcJob& job) {
    dc::SpecialSymbols symbols(job, *this);
    const dc::SwInfoOutcome outcome = symbols.setSwInfos(m_view.fileDirectory);
    if (!outcome.swVersionFound)
        setInfoBoxLocked(InfoBox::txtSwVersion, false);
    if (!outcome.developerNoFound)
        setInfoBoxLocked(InfoBox::txtDeveloperNo, false);
    if (symbols.changed())
        m_dcChanged = true;
}

void DcBuilder::setDcVersion(dc::DcJob& job) {
    dc::SpecialSymbols(job, *this).setDcVersion();
}

void DcBuilder::fillInfoBoxes() {
    onWorkingCopy([&](dc::SpecialSymbols& s) {
        for (int i = 0; i < kInfoBoxCount; ++i)
            readInfoBox(s, InfoBox(i));
    });
}

void DcBuilder::readInfoBox(dc::SpecialSymbols& s, InfoBox which) {
    const InfoBoxSetting& setting = infoBoxSetting(which);
    InfoBoxView& box = m_view.infos[int(which)];
    switch (setting.kind) {
    case InfoKind::Text: {
        // A symbol of fewer rows stores less than the box would take. One without
        // rows keeps the box's own length: writing it says the symbol is missing.
        int stored = 0;
        box.text = s.getString(setting.alias, &stored);
        box.maxLength = stored > 0 ? std::min(setting.maxLength, stored) : setting.maxLength;
        break;
    }
    case InfoKind::Number:
        box.text = s.getLong(setting.alias, setting.format);
        break;
    case InfoKind::Bootloader: {
        // The stored number is in hundredths, e.g. 150 is shown as 1.5 in the setting's format; a
        // value that is not a number shows an empty box.
        const auto hundredths = dc::numberFromText(s.getLong(setting.alias, {}));
        box.text = hundredths ? dc::formatNumber(*hundredths / 100, setting.format) : QString();
        break;
    }
    }
    box.edited = false;
}

void DcBuilder::setInfoText(InfoBox box, const QString& text) {
    InfoBoxView& view = m_view.infos[int(box)];
    if (view.locked)
        return;
    // A locked box ignores typing; text beyond the box's length is cut off.
    view.text = text.left(view.maxLength);
    view.edited = true;
}

void DcBuilder::txtInfo_LostFocus(InfoBox box) {
    guarded(kObject, infoBoxSetting(box).name, [&] { writeInfoBox(box); });
}

void DcBuilder::writeInfoBox(InfoBox box) {
    InfoBoxView& view = m_view.infos[int(box)];
    if (view.locked || !m_tempDcExists)
        return;
    const InfoBoxSetting& setting = infoBoxSetting(box);
    QString value = view.text;
    if (setting.kind == InfoKind::Bootloader) {
        // A bootloader version is stored in hundredths, rounded, e.g. "1.5" becomes "150". Text
        // that is not a number is passed on unchanged for the setter to judge.
        if (const auto version = dc::numberFromText(value))
            value = QString::number(qint64(std::nearbyint(*version * 100)));
    }
    QString label;
    bool fileFailed = false;
    const bool stored = onWorkingCopy(
        [&](dc::SpecialSymbols& s) {
            if (setting.kind == InfoKind::Text)
                s.setString(value, setting.alias, label);
            else
                s.setLong(value, setting.alias, label, {}, false);
        },
        &fileFailed);
    // The box shows what the working copy holds, not a text it refused.
    if (!stored && !fileFailed)
        onWorkingCopy([&](dc::SpecialSymbols& s) { readInfoBox(s, box); });
    // Cleared either way, so the same text is not written again by writeEditedInfoBoxes.
    view.edited = false;
    emit changed();
}

void DcBuilder::writeEditedInfoBoxes() {
    for (int i = 0; i < kInfoBoxCount; ++i) {
        if (m_view.infos[i].edited)
            writeInfoBox(InfoBox(i));
    }
}

void DcBuilder::setInfoBoxLocked(InfoBox box, bool locked) {
    InfoBoxView& view = m_view.infos[int(box)];
    view.locked = locked;
    // The background follows the lock: button face when locked, window colour when open.
    view.backColour = locked ? kColourButtonFace : kColourWindow;
    emit changed();
}

void DcBuilder::setSwInfoReadWriteAccess(bool readOnly) {
    for (int i = 0; i < kInfoBoxCount; ++i)
        setInfoBoxLocked(InfoBox(i), readOnly);
}

} // namespace pxu
