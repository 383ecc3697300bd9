/*
 * Tests the DC builder window apart from its scan. The cases cover opening a plant folder on its
 * newest version (creating the ".md" working copy, migrating an old schema, putting an earlier
 * session's leftover aside, refusing folders without a version and blocked schemas); writing the
 * information boxes into the working copy; saving the next version on a tab change or on unload;
 * the progress bar and the message list; the report copy and its page; the edit buttons; and
 * screenshots of each tab. OpenBuilder bundles the dialogs, fixture and builder most tests need.
 * In the common flow, g_show opens the working copy, edits mark it changed, and the build tab or
 * unload saves it as nextDcFile.
 */
#include "core/globals.h"
#include "core/message_list_view.h"
#include "dc_fixture.h"
#include "dcbuilder/dc_builder.h"
#include "dcbuilder/dc_builder_form.h"
#include "dcdatabase/dc_schema.h"
#include "dcdatabase/edit_dc.h"
#include "dcdatabase/schema_migration.h"
#include "dcdatabase/special_symbols.h"
#include "mainwindow/form_widgets.h"
#include "mainwindow/main_window.h"
#include "sample_versions.h"
#include "support/killed_session.h"
#include "support/newest_line.h"
#include "support/recording_desktop.h"
#include "support/screenshot.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_time.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

// A builder open on versions 001 to count of the sample plant, on the program's schema.
struct OpenBuilder {
    // Members are built in declaration order before the body runs, so the dialogs and the fixture
    // exist when the versions are laid down; on destruction the builder goes first and the dialogs
    // last.
    explicit OpenBuilder(int count) {
        currentSampleVersions(fixture, dialogs, count);
        builder.g_show(fixture.folder());
    }
    // Declared first so that every box shown while the fixture and builder are built or destroyed
    // is recorded.
    ScriptedDialogs dialogs;
    DcFixture fixture;
    DcBuilder builder;
};

using Click = std::function<void(DcBuilder&)>;

} // namespace

// Each private slot is a test function; a slot ending in _data supplies the rows for the slot of
// the same name.
class DcBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void opensOnTheNewestVersionAndLeavesAnUnchangedFolderAsItWas();
    void migrationOnOpeningCountsAsAChange();
    void buildTabCopiesAChangedWorkingCopyAtOnce();
    void leftoverWorkingCopyIsKeptAside_data();
    void leftoverWorkingCopyIsKeptAside();
    void journalOfAKilledSessionIsNotRolledIntoTheFreshWorkingCopy();
    void nextVersionTakenBySomeoneElseGoesToTheNextFreeNumber();
    void secondShowRaisesTheOpenWindow();
    void folderWithoutVersionIsTold_data();
    void windowOpenedAgainStartsAsDesigned();
    void folderWithoutVersionIsTold();
    void refusedSchemaDoesNotOpen();
    void informationBoxesShowTheSymbols();
    void informationBoxesAreWritten_data();
    void informationBoxesAreWritten();
    void informationBoxesTakeWhatTheirSymbolsStore_data();
    void informationBoxesTakeWhatTheirSymbolsStore();
    void refusedInformationLeavesTheBoxShowingWhatIsStored_data();
    void refusedInformationLeavesTheBoxShowingWhatIsStored();
    void lockedBoxesAreNotWritten();
    void softwareInformationNotFoundUnlocksItsBox();
    void updateProgress_data();
    void updateProgress();
    void addMessage_data();
    void addMessage();
    void reportCopiesThreeTablesAndAPage_data();
    void reportCopiesThreeTablesAndAPage();
    void editButtonsOpenTheEditorOnTheWorkingCopy_data();
    void editButtonsOpenTheEditorOnTheWorkingCopy();
    void screenshotsOfEachTab();
    void listLineNamingTheLeftoverCanBeReadWhole();
};

void DcBuilderTest::init() {
    // The start address is global; 0xC0000 is what the build tab then shows as "C0000".
    g_baseAdrDC = 0xC0000;
    // Debug and develop modes add output, so both are reset before every test.
    g_debugMode = g_developMode = false;
}

void DcBuilderTest::opensOnTheNewestVersionAndLeavesAnUnchangedFolderAsItWas() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    currentSampleVersions(fixture, dialogs, 4);
    // The snapshot is taken before opening, so the comparison after exit also covers the working
    // copy the builder creates and removes.
    const auto before = folderState(fixture.folder());
    DcBuilder builder;
    builder.g_show(fixture.folder());
    QVERIFY(builder.isLoaded());
    QVERIFY(builder.view().visible);
    QVERIFY(dialogs.shown().isEmpty());
    QCOMPARE(builder.newestDcFile(), fixture.path(DcFixture::versionName(4)));
    QCOMPARE(builder.tempDcFile(), fixture.path("DORN Update Tool-PXU-DC-temp.md"));
    QCOMPARE(builder.nextDcFile(), fixture.path(DcFixture::versionName(5)));
    QVERIFY(QFile::exists(builder.tempDcFile()));
    // The scan tab names the version the unchanged working copy holds.
    QCOMPARE(builder.view().documentation[1],
             QStringLiteral("\r\n\r\n   DORN Update Tool-PXU-DC-004.mdb"));
    QCOMPARE(builder.view().tab, int(tabBuild));
    QCOMPARE(builder.view().startAdr, QStringLiteral("C0000"));
    // The working copy (".md") is not listed; the newest version is chosen.
    QCOMPARE(builder.view().sourceFiles,
             (QStringList{DcFixture::versionName(1), DcFixture::versionName(2),
                          DcFixture::versionName(3), DcFixture::versionName(4)}));
    QCOMPARE(builder.chosenDcFile(), fixture.path(DcFixture::versionName(4)));
    // No headers lie in this folder, so the scan stays disabled.
    QVERIFY(!builder.view().scanHeaderEnabled);
    QVERIFY(builder.messages().lines().isEmpty());

    // Nothing was changed, so exit saves no version and removes the working copy, leaving the
    // folder byte for byte as before.
    builder.cmdExit_Click();
    QVERIFY(!builder.isLoaded());
    QCOMPARE(folderState(fixture.folder()), before);
}

void DcBuilderTest::migrationOnOpeningCountsAsAChange() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    // The raw sample is on an older schema, so opening migrates the working copy.
    const QString first = fixture.samplePlant(DcFixture::versionName(1));
    const auto original = folderState(fixture.folder());
    DcBuilder builder;
    builder.g_show(fixture.folder());
    QVERIFY(builder.isLoaded());
    // The migration shows one box with this title.
    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(dialogs.shown()[0].title, QStringLiteral("Update Datacontainer"));
    // The migration alone counts as a change.
    QVERIFY(builder.dcChanged());
    builder.unload();
    const QString second = fixture.path(DcFixture::versionName(2));
    QVERIFY(QFile::exists(second));
    QVERIFY(!QFile::exists(builder.tempDcFile()));
    // Only 001 is compared: the folder now also holds 002, but 001 itself stays byte for byte as
    // it was.
    QCOMPARE(folderState(fixture.folder())[DcFixture::versionName(1)],
             original[DcFixture::versionName(1)]);
    QCOMPARE(builder.messages().lines().constLast(),
             QStringLiteral("Result saved in new DC-Version DORN Update Tool-PXU-DC-002.mdb"));
    bool upToDate = false;
    // Returns the schema version and reports through the reference whether it is current.
    QCOMPARE(dc::g_getDatabaseVersion(second, upToDate), QStringLiteral("2.0.2"));
    QVERIFY(upToDate);
    // The next opening asks nothing and saves nothing.
    dialogs.clear();
    builder.g_show(fixture.folder());
    QCOMPARE(builder.newestDcFile(), second);
    QVERIFY(dialogs.shown().isEmpty());
    builder.unload();
    QVERIFY(!QFile::exists(fixture.path(DcFixture::versionName(3))));
}

void DcBuilderTest::buildTabCopiesAChangedWorkingCopyAtOnce() {
    OpenBuilder open(4);
    auto& [dialogs, fixture, builder] = open;
    const QString next = fixture.path(DcFixture::versionName(5));
    builder.tabAction_Click(tabInfo);
    builder.setInfoText(InfoBox::txtHullNo, QStringLiteral("H-1"));
    // Going to the build tab first writes the box's text, then immediately copies the changed
    // working copy to the next version; the working copy stays open.
    builder.tabAction_Click(tabBuild); // writes the box, then copies
    QVERIFY(QFile::exists(next));
    QVERIFY(QFile::exists(builder.tempDcFile()));
    QCOMPARE(specialText(next, dc::alias::hullNo), QStringLiteral("H-1"));
    // The new version joins the source list and becomes the chosen one.
    QCOMPARE(builder.view().sourceFiles.constLast(), DcFixture::versionName(5));
    QCOMPARE(builder.chosenDcFile(), next);

    builder.tabAction_Click(tabInfo);
    builder.setInfoText(InfoBox::txtHullNo, QStringLiteral("H-2"));
    // Unload saves over the 005 the tab change created, not to 006.
    builder.unload(); // writes the box, then saves over the early copy
    QCOMPARE(specialText(next, dc::alias::hullNo), QStringLiteral("H-2"));
    QVERIFY(!QFile::exists(fixture.path(DcFixture::versionName(6))));
    QVERIFY(!QFile::exists(builder.tempDcFile()));
}

void DcBuilderTest::leftoverWorkingCopyIsKeptAside_data() {
    QTest::addColumn<bool>("killedInAJob");
    QTest::newRow("ended after its last job") << false;
    QTest::newRow("killed in a job, its journal beside it") << true;
}

void DcBuilderTest::leftoverWorkingCopyIsKeptAside() {
    QFETCH(bool, killedInAJob);
    // A fixed clock, so the leftover's time-stamped name is known in advance.
    VirtualTime time;
    ScriptedDialogs dialogs;
    DcFixture fixture;
    currentSampleVersions(fixture, dialogs, 1);
    const QString version = fixture.path(DcFixture::versionName(1));
    const QString leftover = fixture.path("DORN Update Tool-PXU-DC-temp.md");
    QVERIFY(QFile::copy(version, leftover));
    // A committed change, which makes the leftover differ from 001.
    execute(leftover, "UPDATE dcEnums SET value = 12 WHERE name = 'PAR_TOT_NO_OF_CYL'");
    // The leftover's bytes after that commit, before any journal is left beside it.
    const QByteArray committed = folderState(fixture.folder())["DORN Update Tool-PXU-DC-temp.md"];
    if (killedInAJob)
        leaveKilledInTransaction(leftover,
                                 "UPDATE dcEnums SET value = 99 WHERE name = 'PAR_TOT_NO_OF_CYL'");
    DcBuilder builder;
    builder.g_show(fixture.folder());
    QVERIFY(builder.isLoaded());
    // A database, by its name, and a leftover of the working copy.
    const QString aside = "DORN Update Tool-PXU-DC-temp-leftover-20260105-080000.mdb";
    // What the session committed, no part of the job it was killed in, and no journal left
    // under either name.
    QCOMPARE(folderState(fixture.folder())[aside], committed);
    QCOMPARE(queryValue(fixture.path(aside), "PRAGMA integrity_check").toString(),
             QStringLiteral("ok"));
    // No journal survives, neither under the working copy's name nor under the new name.
    QCOMPARE(QDir(fixture.folder()).entryList({"*journal*"}, QDir::Files), QStringList());
    QCOMPARE(builder.messages().lines(),
             QStringList{"Working copy DORN Update Tool-PXU-DC-temp.md of an earlier session "
                         "kept as " +
                         aside});
    // The box gives the full path, with a CR LF before it, while the list line gives only the file
    // name.
    QCOMPARE(dialogs.texts(), QStringList{"The working copy of an earlier session that did not "
                                          "close is kept as\r\n" +
                                          fixture.path(aside)});
    QCOMPARE(dialogs.shown()[0].icon, BoxIcon::Information);
    // A fresh working copy is made from 001.
    QCOMPARE(folderState(fixture.folder())["DORN Update Tool-PXU-DC-temp.md"],
             folderState(fixture.folder())[DcFixture::versionName(1)]);
    builder.unload();
    QVERIFY(QFile::exists(fixture.path(aside)));
    // No version: the next opening works on 001 again, whose number the build tab chooses
    // though the leftover sorts after it.
    builder.g_show(fixture.folder());
    QCOMPARE(builder.newestDcFile(), version);
    QCOMPARE(builder.nextDcFile(), fixture.path(DcFixture::versionName(2)));
    QCOMPARE(builder.view().sourceFiles, (QStringList{DcFixture::versionName(1), aside}));
    QCOMPARE(builder.chosenDcFile(), version);
    builder.unload();
}

void DcBuilderTest::journalOfAKilledSessionIsNotRolledIntoTheFreshWorkingCopy() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    currentSampleVersions(fixture, dialogs, 1);
    const QString workingCopy = fixture.path("DORN Update Tool-PXU-DC-temp.md");
    QVERIFY(QFile::copy(fixture.path(DcFixture::versionName(1)), workingCopy));
    execute(workingCopy, "UPDATE dcEnums SET value = 12 WHERE name = 'PAR_TOT_NO_OF_CYL'");
    // The committed change to 12 now has an uncommitted change to 99 in a journal beside it.
    leaveKilledInTransaction(workingCopy,
                             "UPDATE dcEnums SET value = 99 WHERE name = 'PAR_TOT_NO_OF_CYL'");
    // The working copy went aside without its journal, which stayed under its name.
    QVERIFY(QFile::rename(workingCopy, fixture.path("moved-away.md")));
    DcBuilder builder;
    builder.g_show(fixture.folder());
    QVERIFY(builder.isLoaded());
    // The fresh working copy equals 001, so the stray journal was not applied to it.
    QCOMPARE(folderState(fixture.folder())["DORN Update Tool-PXU-DC-temp.md"],
             folderState(fixture.folder())[DcFixture::versionName(1)]);
    // The stray journal is gone after opening.
    QVERIFY(!QFile::exists(workingCopy + "-journal"));
    builder.unload();
    QVERIFY(!QFile::exists(workingCopy));
}

void DcBuilderTest::nextVersionTakenBySomeoneElseGoesToTheNextFreeNumber() {
    OpenBuilder open(4);
    auto& [dialogs, fixture, builder] = open;
    // Another user saves 005 while the window is open.
    const QString theirs = fixture.path(DcFixture::versionName(5));
    // The next number was worked out as 005 at opening; the copy now takes that number.
    QVERIFY(QFile::copy(fixture.path(DcFixture::versionName(1)), theirs));
    const QByteArray theirState = folderState(fixture.folder())[DcFixture::versionName(5)];
    builder.tabAction_Click(tabInfo);
    builder.setInfoText(InfoBox::txtHullNo, QStringLiteral("H-3"));
    // The build tab finds 005 taken and saves to 006, logging that the existing file is kept.
    builder.tabAction_Click(tabBuild);
    const QString ours = fixture.path(DcFixture::versionName(6));
    QVERIFY(QFile::exists(ours));
    QVERIFY(builder.messages().lines().contains(
        "DC-Version DORN Update Tool-PXU-DC-005.mdb exists already and is kept; the result goes "
        "to DORN Update Tool-PXU-DC-006.mdb"));
    builder.unload();
    // The other user's 005 is left byte for byte as it was.
    QCOMPARE(folderState(fixture.folder())[DcFixture::versionName(5)], theirState);
    QCOMPARE(specialText(ours, dc::alias::hullNo), QStringLiteral("H-3"));
    QCOMPARE(builder.messages().lines().constLast(),
             QStringLiteral("Result saved in new DC-Version DORN Update Tool-PXU-DC-006.mdb"));
}

void DcBuilderTest::secondShowRaisesTheOpenWindow() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    currentSampleVersions(fixture, dialogs, 2);
    DcBuilder builder;
    // The spy counts each emission of raiseRequested.
    QSignalSpy raised(&builder, &DcBuilder::raiseRequested);
    builder.g_show(fixture.folder());
    const QString workingCopy = builder.tempDcFile();
    // A second show while the window is open only raises it; the different folder is ignored.
    builder.g_show(fixture.path(QStringLiteral("elsewhere")));
    QCOMPARE(raised.size(), 1);
    // The working copy and the source folder stay those of the first show.
    QCOMPARE(builder.tempDcFile(), workingCopy);
    QCOMPARE(builder.sourceFolder(), fixture.folder());
    QVERIFY(QFile::exists(workingCopy));
    builder.unload();
}

void DcBuilderTest::folderWithoutVersionIsTold_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("advice"); // the box's last line
    // The closing words shared by the rows whose folder holds databases.
    const QString choose =
        QStringLiteral(" and choose that folder with \"Select File Dir\" in the File menu.");
    // With no database at all, the advice only says where to choose a folder.
    QTest::newRow("empty folder") << QStringList{}
                                  << "Choose the folder of the plant's versions with \"Select File "
                                     "Dir\" in the File menu.";
    // The upload folder, where a reconstruction keeps its result.
    QTest::newRow("a reconstruction's result")
        << QStringList{"DORN Update Tool-PXU-DC-Upload.mdb", "PXU_DATA.S19"}
        << "DORN Update Tool-PXU-DC-Upload.mdb is no version: to open it in the DC Builder, copy "
           "it into a folder of its own as DORN Update Tool-PXU-DC-001.mdb" +
               choose;
    // The expected text names the old database before the upload one, the reverse of the order the
    // row creates them in.
    QTest::newRow("two databases")
        << QStringList{"DORN Update Tool-PXU-DC-Upload.mdb", "DORN Update Tool-PXU-DC-old.mdb"}
        << "DORN Update Tool-PXU-DC-old.mdb, DORN Update Tool-PXU-DC-Upload.mdb are no versions: "
           "to open one in the DC Builder, copy it into a folder of its own as DORN Update "
           "Tool-PXU-DC-001.mdb" +
               choose;
}

void DcBuilderTest::windowOpenedAgainStartsAsDesigned() {
    OpenBuilder open(1);
    auto& [dialogs, fixture, builder] = open;
    builder.tabAction_Click(tabInfo);
    // Locks the boxes and moves the progress bar, so that reopening has state to reset.
    builder.setSwInfoReadWriteAccess(true);
    builder.updateProgress(0.5, false);
    builder.unload();

    builder.g_show(fixture.folder());
    QVERIFY(builder.isLoaded());
    const DcBuilderView& view = builder.view();
    QCOMPARE(view.tab, int(tabBuild));
    QCOMPARE(view.progress, 0.0);
    // Every box is unlocked, on the window colour, empty and limited in length. The texts are only
    // filled in when the information tab is shown.
    for (const InfoBoxView& box : view.infos) {
        QVERIFY(!box.locked);
        QCOMPARE(box.backColour, kColourWindow);
        QVERIFY(box.text.isEmpty());
        QVERIFY(box.maxLength > 0);
    }
    builder.unload();
}

void DcBuilderTest::folderWithoutVersionIsTold() {
    QFETCH(QStringList, files);
    QFETCH(QString, advice);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    for (const QString& name : files) {
        // Opening for writing creates each file empty; it is closed when the QFile goes out of
        // scope.
        QFile file(fixture.path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const auto before = folderState(fixture.folder());
    DcBuilder builder;
    builder.g_show(fixture.folder());
    QVERIFY(!builder.isLoaded());
    QCOMPARE(dialogs.texts().size(), 1);
    // The system's text first, then where the builder looks and what to do.
    QCOMPARE(dialogs.texts()[0].split("\r\n"),
             (QStringList{"DataContainer " + fixture.path("DORN Update Tool-PXU-DC-???.mdb") +
                              " not available!",
                          "The DC Builder works on the newest version (DORN Update "
                          "Tool-PXU-DC-001.mdb, -002.mdb, ...) in " +
                              QDir::toNativeSeparators(fixture.folder()) + ".",
                          advice}));
    QCOMPARE(dialogs.shown()[0].icon, BoxIcon::Critical);
    // No window is created for a folder that has no version.
    QVERIFY(builder.form() == nullptr);
    QCOMPARE(folderState(fixture.folder()), before);
}

void DcBuilderTest::refusedSchemaDoesNotOpen() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    // The sample's version table is replaced by one holding this version row, which the builder
    // refuses to open.
    fixture.samplePlant(DcFixture::versionName(1),
                        "CREATE TABLE version (date DATETIME, applVersion VARCHAR(16), comment "
                        "TEXT); INSERT INTO version VALUES ('2025-01-01 10:00:00', '9.0.0', "
                        "'Database Update:\r\nx');");
    const auto before = folderState(fixture.folder());
    DcBuilder builder;
    builder.g_show(fixture.folder());
    QVERIFY(!builder.isLoaded());
    // Two boxes are shown; the second says that the builder is unavailable.
    QCOMPARE(dialogs.texts().size(), 2);
    QCOMPARE(dialogs.texts()[1], QStringLiteral("Opening DC-database is blocked.\r\nTherefore DC "
                                                "Builder is not available."));
    QCOMPARE(dialogs.shown()[1].icon, BoxIcon::Information);
    QCOMPARE(folderState(fixture.folder()), before);
}

void DcBuilderTest::informationBoxesShowTheSymbols() {
    OpenBuilder open(1);
    auto& [dialogs, fixture, builder] = open;
    // The boxes are filled in from the symbols when the information tab is shown.
    builder.tabAction_Click(tabInfo);
    QStringList shown;
    for (const InfoBoxView& box : builder.view().infos)
        shown << box.text;
    // Nine boxes, in the InfoBox order.
    QCOMPARE(shown, (QStringList{"ZX-62 DF MK2/6C", "DORN Update Tool", "03", "041", "3.12",
                                 "M-40417", "IMO-7.2.1", "1305", "EPI-0815"}));
    // Reading the boxes into view changes nothing.
    QVERIFY(!builder.dcChanged());
    builder.unload();
}

void DcBuilderTest::informationBoxesAreWritten_data() {
    QTest::addColumn<InfoBox>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<Click>("leave");
    // Losing focus writes the box.
    const Click lostFocus = [](DcBuilder& b) { b.txtInfo_LostFocus(InfoBox::txtBootloader); };
    // The typed "3.15" is stored as the number 315.
    QTest::newRow("bootloader on losing focus")
        << InfoBox::txtBootloader << "3.15"
        << "PAR_SWINFO_BOOTLOADER_VERSION" << qint64(315) << lostFocus;
    // A click on the tab strip takes no focus: the tab change writes what was typed.
    QTest::newRow("build on the tab change")
        << InfoBox::txtBuild << "42"
        << "PAR_SWINFO_BUILD" << qint64(42)
        << Click([](DcBuilder& b) { b.tabAction_Click(tabScan); });
    // An empty action: only unload writes the text.
    QTest::newRow("developer number on closing")
        << InfoBox::txtDeveloperNo << "1306"
        << "PAR_SWINFO_DEVELOPER_NO" << qint64(1306) << Click([](DcBuilder&) {});
}

void DcBuilderTest::informationBoxesAreWritten() {
    QFETCH(InfoBox, box);
    QFETCH(QString, typed);
    QFETCH(QString, symbol);
    QFETCH(qint64, stored);
    QFETCH(Click, leave);
    OpenBuilder open(1);
    auto& [dialogs, fixture, builder] = open;
    builder.tabAction_Click(tabInfo);
    builder.setInfoText(box, typed);
    leave(builder);
    builder.unload();
    // Every row's write counts as a change, so unload saves 002.
    const QString saved = fixture.path(DcFixture::versionName(2));
    QVERIFY(QFile::exists(saved));
    QCOMPARE(queryValue(saved, "SELECT value FROM dcEnums WHERE name = ?", {symbol}).toLongLong(),
             stored);
}

void DcBuilderTest::informationBoxesTakeWhatTheirSymbolsStore_data() {
    QTest::addColumn<InfoBox>("box");
    QTest::addColumn<QString>("rows"); // of the sample plant's version, before opening
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("line");
    // The engine type box takes 16 characters in the unchanged sample.
    QTest::newRow("engine type: the box 32, its four rows 16")
        << InfoBox::txtEngineType << QString() << 16
        << "      PAR_SWINFO_ENGINE_TYPE_ = ZX-62 DF MK2/6C ";
    // Adding four more hull number rows leaves the limit at 16.
    QTest::newRow("hull number: eight rows, the box's 16")
        << InfoBox::txtHullNo
        << "INSERT INTO dcEnums (name, id, class, value) VALUES ('PAR_SWINFO_HULL_NO_5', 1900, "
           "'PARAMETER', 0), ('PAR_SWINFO_HULL_NO_6', 1901, 'PARAMETER', 0), "
           "('PAR_SWINFO_HULL_NO_7', 1902, 'PARAMETER', 0), ('PAR_SWINFO_HULL_NO_8', 1903, "
           "'PARAMETER', 0)"
        << 16 << "      PAR_SWINFO_HULL_NO_ = ZX-62 DF MK2/6C ";
    // Deleting two manufacturer number rows lowers the limit to 8, so "ZX-62 DF" is all that is
    // kept.
    QTest::newRow("manufacturer number: two rows, 8")
        << InfoBox::txtManufacNo
        << "DELETE FROM dcEnums WHERE name IN ('PAR_SWINFO_MANUFAC_NO_3', "
           "'PAR_SWINFO_MANUFAC_NO_4')"
        << 8 << "      PAR_SWINFO_MANUFAC_NO_ = ZX-62 DF";
}

void DcBuilderTest::informationBoxesTakeWhatTheirSymbolsStore() {
    QFETCH(InfoBox, box);
    QFETCH(QString, rows);
    QFETCH(int, maxLength);
    QFETCH(QString, line);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    currentSampleVersions(fixture, dialogs, 1);
    // The row's SQL changes 001 before opening, so the working copy is made with those rows.
    if (!rows.isEmpty())
        execute(fixture.path(DcFixture::versionName(1)), rows);
    DcBuilder builder;
    builder.g_show(fixture.folder());
    builder.tabAction_Click(tabInfo);
    QCOMPARE(builder.view().infos[int(box)].maxLength, maxLength);
    QLineEdit* field = builder.form()->txtInfo[int(box)];
    QCOMPARE(field->maxLength(), maxLength);
    // Typed into the field, as a user types: it takes no more than is stored.
    field->setFocus();
    field->selectAll();
    // Of "ZX-62 DF MK2/6C LONG STROKE", a limit of 16 keeps "ZX-62 DF MK2/6C " with its trailing
    // space, and a limit of 8 keeps "ZX-62 DF".
    QTest::keyClicks(field, QStringLiteral("ZX-62 DF MK2/6C LONG STROKE"));
    // The view follows the field, cut to exactly maxLength characters.
    QCOMPARE(builder.view().infos[int(box)].text.size(), maxLength);
    builder.txtInfo_LostFocus(box);
    // The written value is logged under the symbol's name, without its row number.
    QCOMPARE(builder.messages().lines().last(), line);
    builder.tabAction_Click(tabInfo);
    // Showing the tab again reloads the box from the working copy; the text after " = " (index +
    // 3) is what was stored.
    QCOMPARE(builder.view().infos[int(box)].text, line.mid(line.indexOf(" = ") + 3));
    builder.unload();
}

void DcBuilderTest::refusedInformationLeavesTheBoxShowingWhatIsStored_data() {
    QTest::addColumn<InfoBox>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why");
    QTest::newRow("a character the modules read as another")
        << InfoBox::txtHullNo << QStringLiteral("Fa\u00E7ade")
        << QStringLiteral("'\u00E7' has a code of 128 or more");
    // Text that does not parse as a number is refused for a numeric box.
    QTest::newRow("a number that is none") << InfoBox::txtBuild << QStringLiteral("4x2") << "4x2";
}

void DcBuilderTest::refusedInformationLeavesTheBoxShowingWhatIsStored() {
    QFETCH(InfoBox, box);
    QFETCH(QString, typed);
    QFETCH(QString, why);
    OpenBuilder open(1);
    auto& [dialogs, fixture, builder] = open;
    builder.tabAction_Click(tabInfo);
    // The stored text is taken before typing, so the refusal can be checked against it.
    const QString before = builder.view().infos[int(box)].text;
    QVERIFY(!before.isEmpty());
    builder.setInfoText(box, typed);
    builder.txtInfo_LostFocus(box);
    // value(0) yields an empty string when no refusal line exists, so the check below fails and
    // prints the whole list.
    const QString line = builder.messages().lines().filter(u"Nothing written").value(0);
    QVERIFY2(line.contains(why), qPrintable(builder.messages().lines().join(u'\n')));
    // Both the view and the widget go back to the stored text.
    QCOMPARE(builder.view().infos[int(box)].text, before);
    QCOMPARE(builder.form()->txtInfo[int(box)]->text(), before);
    QVERIFY(!builder.dcChanged());
    builder.unload();
}

void DcBuilderTest::lockedBoxesAreNotWritten() {
    OpenBuilder open(1);
    auto& [dialogs, fixture, builder] = open;
    builder.tabAction_Click(tabInfo);
    // Locking puts every box on the button-face colour.
    builder.setSwInfoReadWriteAccess(true);
    for (const InfoBoxView& box : builder.view().infos) {
        QVERIFY(box.locked);
        QCOMPARE(box.backColour, kColourButtonFace);
    }
    builder.setInfoText(InfoBox::txtHullNo, QStringLiteral("H-9"));
    // A locked box is not written on losing focus.
    builder.txtInfo_LostFocus(InfoBox::txtHullNo);
    QVERIFY(!builder.dcChanged());
    builder.setSwInfoReadWriteAccess(false);
    // Unlocking brings back the window colour.
    QCOMPARE(builder.view().infos[0].backColour, kColourWindow);
    builder.unload();
    // Nothing was written, so unload saves no version.
    QVERIFY(!QFile::exists(fixture.path(DcFixture::versionName(2))));
}

void DcBuilderTest::softwareInformationNotFoundUnlocksItsBox() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    currentSampleVersions(fixture, dialogs, 1);
    // Without APPL_VERSION in the scan, the software version cannot be found.
    execute(fixture.path(DcFixture::versionName(1)),
            "DELETE FROM sourceScan WHERE name = 'APPL_VERSION'");
    DcBuilder builder;
    builder.g_show(fixture.folder());
    builder.setSwInfoReadWriteAccess(true);
    // The job fails, yet both steps run within it.
    QVERIFY(!dc::DcJob::run(builder.tempDcFile(), [&](dc::DcJob& job) {
        builder.setSwInfos(job);
        builder.setDcVersion(job);
    }));
    // Only the software version box is unlocked, so the user can enter it; the developer number
    // box stays locked.
    QVERIFY(!builder.view().infos[int(InfoBox::txtSwVersion)].locked);
    QVERIFY(builder.view().infos[int(InfoBox::txtDeveloperNo)].locked);
    QVERIFY(builder.messages().lines().contains(
        "      SW-version not found -> check datacontainer.h!"));
    // The DC-version step still runs after the software information was not found.
    QVERIFY(builder.messages().lines().contains("   Write DC-version 7 into DC"));
    builder.unload();
}

void DcBuilderTest::updateProgress_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<double>("bar");
    // The bar is kept within 0 to 1: 0.9 + 0.3 = 1.2 is shown as 1.0.
    QTest::newRow("relative over the end") << 0.9 << 0.3 << true << 1.0;
    // An absolute value below 0 is shown as 0.
    QTest::newRow("absolute below 0") << 0.5 << -1.0 << false << 0.0;
    // A relative step adds to the current value: 0.2 + 0.3 = 0.5.
    QTest::newRow("relative") << 0.2 << 0.3 << true << 0.5;
    // 0.2 − 0.5 = −0.3, which is shown as 0.
    QTest::newRow("relative below 0") << 0.2 << -0.5 << true << 0.0;
    QTest::newRow("absolute") << 0.7 << 0.25 << false << 0.25;
}

void DcBuilderTest::updateProgress() {
    QFETCH(double, start);
    QFETCH(double, value);
    QFETCH(bool, relative);
    QFETCH(double, bar);
    DcBuilder builder;
    // A fresh builder's bar is at 0, and every start value lies in 0 to 1, so this call lands on
    // start whether or not it counts as relative.
    builder.updateProgress(start);
    builder.updateProgress(value, relative);
    QCOMPARE(builder.view().progress, bar);
}

void DcBuilderTest::addMessage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Text is split at CR only: the LF stays at the start of the next line.
    QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "\nb"};
    QTest::newRow("empty text adds nothing") << "" << QStringList{};
    QTest::newRow("single blank") << " " << QStringList{" "};
    // A trailing CR adds no empty line, while two CRs in a row leave one empty line between.
    QTest::newRow("ending in CR") << "a\r" << QStringList{"a"};
    QTest::newRow("two CRs") << "a\r\rb" << QStringList{"a", "", "b"};
}

void DcBuilderTest::addMessage() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    DcBuilder builder;
    // A real list view on the builder's messages, small enough that it must scroll.
    MessageListView list(builder.messages());
    list.resize(300, 120);
    list.show();
    // More lines than the list has room for: the newest is only in sight if it scrolls.
    for (int i = 0; i < 30; ++i)
        builder.addMessage(QStringLiteral("before %1").arg(i));
    builder.addMessage(QStringLiteral("first"));
    builder.addMessage(text);
    // mid(30) skips the 30 filler lines.
    QCOMPARE(builder.messages().lines().mid(30), QStringList{"first"} + lines);
    // Retries while processing events, since the list scrolls only after it has laid itself out.
    QTRY_VERIFY(showsNewestLine(list));
}

void DcBuilderTest::reportCopiesThreeTablesAndAPage_data() {
    QTest::addColumn<bool>("debug");
    QTest::newRow("the user's list") << false;
    QTest::newRow("/debug adds the page's line") << true;
}

void DcBuilderTest::reportCopiesThreeTablesAndAPage() {
    QFETCH(bool, debug);
    // Global, set per row; init does not reset it, so it is set explicitly on each row.
    g_debugMode = debug;
    VirtualTime time;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    DcFixture fixture;
    currentSampleVersions(fixture, dialogs, 2);
    // A report file of unknown origin, which unload must leave in place.
    const QString foreign = fixture.path("notes.rep");
    QFile f(foreign);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // An earlier report copy that a job was killed on, its journal beside it.
    const QString copy = fixture.path("DORN Update Tool-PXU-DC-001.rep");
    QVERIFY(QFile::copy(fixture.path(DcFixture::versionName(1)), copy));
    // The stale copy has a journal from a killed job; the new report replaces the copy and leaves
    // no journal.
    leaveKilledInTransaction(copy, "DELETE FROM alarmEnums");
    DcBuilder builder;
    builder.g_show(fixture.folder());
    // Index 0 chooses 001 as the report's source.
    builder.filSourceDC_Click(0);
    builder.cmdReport_Click();
    const QString chosen = fixture.path(DcFixture::versionName(1));
    const QString page = copy + ".html";
    const QStringList lines = builder.messages().lines();
    // Banner, source and closing line, plus the page's path in debug mode.
    QCOMPARE(lines.size(), debug ? 4 : 3);
    QVERIFY(lines[0].startsWith("REPORT " + QString(75, u'-') + ' '));
    QCOMPARE(lines[1], "Produce report out of " + chosen);
    if (debug)
        QCOMPARE(lines[2], "Debug: " + page);
    QVERIFY(lines.last().startsWith(QString(82, u'-') + ' '));
    // The page is handed to the desktop to open, once.
    QCOMPARE(desktop.urls(), QList<QUrl>{QUrl::fromLocalFile(page)});
    // The copy has the same row counts in these three tables as the chosen version, and no
    // sourceScan table.
    for (const char* table : {"dcEnums", "alarmEnums", "dcBinFile"})
        QCOMPARE(
            queryValue(copy, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))),
            queryValue(chosen,
                       QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))));
    QCOMPARE(
        queryValue(copy, "SELECT count(*) FROM sqlite_master WHERE name = 'sourceScan'").toInt(),
        0);
    QVERIFY(!QFile::exists(copy + "-journal"));
    // The name is written in small letters, yet the copy finds it: names there match regardless of
    // letter case.
    QCOMPARE(queryValue(copy, "SELECT id FROM dcEnums WHERE name = 'par_rated_speed'").toInt(),
             1031);
    QFile html(page);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    // The page's heading gives the table's row count.
    QVERIFY(text.contains("<h2>alarmEnums (41)</h2>"));
    QVERIFY(text.contains("<td>PAR_RATED_SPEED</td>"));
    QVERIFY(text.contains("<td>ZX-62 DF MK2/6C</td>") || text.contains("<td>DC_SWINFO_BUILD</td>"));
    // Unload removes the copy and its page, but not the unrelated .rep file.
    builder.unload();
    QVERIFY(!QFile::exists(copy));
    QVERIFY(!QFile::exists(page));
    QVERIFY(QFile::exists(foreign));
}

void DcBuilderTest::editButtonsOpenTheEditorOnTheWorkingCopy_data() {
    // The edit button's index: 0 parameters, 1 variables, 2 logs.
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("symbolClass");
    QTest::addColumn<bool>("edit");
    QTest::newRow("Edit Parameters") << 0 << "PARAMETER" << true;
    QTest::newRow("Edit Variables") << 1 << "VARIABLE" << true;
    QTest::newRow("Edit Logs") << 2 << "ALARM" << true;
    QTest::newRow("Edit Logs, nothing edited") << 2 << "ALARM" << false;
}

void DcBuilderTest::editButtonsOpenTheEditorOnTheWorkingCopy() {
    QFETCH(int, button);
    QFETCH(QString, symbolClass);
    QFETCH(bool, edit);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    currentSampleVersions(fixture, dialogs, 1);
    DcBuilder builder;
    builder.g_show(fixture.folder());
    QVERIFY(!builder.dcChanged());
    // Alarms live in their own table; parameters and variables share dcEnums.
    const QString table = symbolClass == "ALARM" ? "alarmEnums" : "dcEnums";
    QString symbol;
    // Runs while the modal editor is open: it checks that the editor works on the working copy and
    // the right table, reads the first row's name, and changes its comment only on the rows that
    // edit.
    dialogs.whileShown([&] {
        EditDc& editor = frmEditDC();
        QCOMPARE(editor.datDc().databaseName(), builder.tempDcFile());
        QVERIFY(editor.datDc().recordSource().contains(table));
        dc::EditDcGrid& grid = *editor.visibleGrid();
        symbol = grid.FormatText(1, grid.columnOf("Name"));
        if (edit)
            QVERIFY(grid.editCell(1, grid.columnOf("Comment"), "edited in the grid"));
    });
    builder.cmdEdit_Click(button);
    // The editor is the only modal window, and it is closed by the time the click returns.
    QCOMPARE(dialogs.modalWindows(), QStringList{"frmEditDC"});
    QVERIFY(!frmEditDC().isLoaded());
    // Opening the editor alone marks nothing; only an edit in the grid does.
    QCOMPARE(builder.dcChanged(), edit);
    builder.unload();
    // An edit shows in the next version; no edit leaves the folder without one.
    const QString next = fixture.path(DcFixture::versionName(2));
    // Only an edited working copy is saved as 002, with the comment stored under the symbol read
    // from the grid.
    QCOMPARE(QFile::exists(next), edit);
    if (edit)
        QCOMPARE(
            queryValue(
                next,
                QStringLiteral("SELECT comment FROM %1 WHERE name = ?").arg(dc::tableId(table)),
                {symbol})
                .toString(),
            QStringLiteral("edited in the grid"));
}

void DcBuilderTest::screenshotsOfEachTab() {
    VirtualTime time;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    DcFixture fixture;
    fixture.samplePlant(DcFixture::versionName(1));
    // Empty headers in the folder are enough to enable the scan button.
    for (const char* header : {"global.h", "library.h", "dataContainer.h"}) {
        QFile f(fixture.path(QLatin1String(header)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    DcBuilder builder;
    builder.g_show(fixture.folder());
    DcBuilderForm* form = builder.form();
    QVERIFY(form);
    QVERIFY(builder.view().scanHeaderEnabled);
    QCOMPARE(form->windowTitle(), QStringLiteral("Data Container Builder"));
    // The report's banner gives the list its widest line.
    builder.cmdReport_Click(); // a banner, the widest line of the list
    builder.addMessage(
        QStringLiteral("Result saved in new DC-Version DORN Update Tool-PXU-DC-002.mdb"));
    builder.updateProgress(0.4);
    const char* names[] = {"dc_builder_edit", "dc_builder_infos", "dc_builder_build",
                           "dc_builder_scan"};
    // The four names are indexed by tab − 1, so tabEdit to tabScan must cover exactly four
    // consecutive tabs starting at 1.
    for (int tab = tabEdit; tab <= tabScan; ++tab) {
        // Setting the index acts like a click, so both the builder's view and the stacked frames
        // follow.
        form->tabAction->setCurrentIndex(tab - 1); // as a click on the tab strip
        QCOMPARE(builder.view().tab, tab);
        QCOMPARE(form->frames->currentIndex(), tab - 1);
        QVERIFY(!saveScreenshot(*form, QLatin1String(names[tab - 1])).isEmpty());
        if (tab == tabBuild) {
            // The start address's caption stands on the tab's own ground, with no box or
            // bar behind it.
            const QImage page = form->fraAction[tabBuild - 1]->grab().toImage();
            const QRect caption = form->txtLblStartAdr->geometry();
            const QRgb ground = page.pixel(caption.left() - 2, caption.top() + 1);
            for (int x = caption.left(); x <= caption.right(); ++x)
                QCOMPARE(page.pixel(x, caption.top() + 1), ground);
        }
    }
    // The hull number box shows the sample's stored text even though the information tab was only
    // shown for its screenshot.
    QCOMPARE(form->txtInfo[int(InfoBox::txtHullNo)]->text(), QStringLiteral("DORN Update Tool"));
    QCOMPARE(form->tabAction->tabToolTip(3),
             QStringLiteral("Scan all variables, parameters and constants from source"));
    // The window is at least its minimum size, and the list fits these lines without a horizontal
    // scroll bar.
    QVERIFY(form->minimumSizeHint().width() <= form->width());
    QVERIFY(!form->lstMessage->horizontalScrollBar()->isVisible());
    QVERIFY(form->minimumSizeHint().height() <= form->height());
    builder.unload();
}

void DcBuilderTest::listLineNamingTheLeftoverCanBeReadWhole() {
    VirtualTime time;
    ScriptedDialogs dialogs;
    DcFixture fixture;
    currentSampleVersions(fixture, dialogs, 1);
    const QString leftover = fixture.path("DORN Update Tool-PXU-DC-temp.md");
    QVERIFY(QFile::copy(fixture.path(DcFixture::versionName(1)), leftover));
    // A committed change, so the working copy is put aside on opening and its line is logged.
    execute(leftover, "UPDATE dcEnums SET value = 12 WHERE name = 'PAR_TOT_NO_OF_CYL'");
    DcBuilder builder;
    builder.g_show(fixture.folder());
    DcBuilderForm* form = builder.form();
    QVERIFY(form);
    // Lets the list lay itself out before its scroll bar and rows are measured.
    QCoreApplication::processEvents();
    const QStringList lines = builder.messages().lines();
    const QFontMetrics metrics(form->lstMessage->font());
    int widest = 0;
    for (int i = 1; i < lines.size(); ++i) {
        if (metrics.horizontalAdvance(lines[i]) > metrics.horizontalAdvance(lines[widest]))
            widest = i;
    }
    // Wider than the list: it scrolls sideways as far as the line goes, and at its end the
    // line's end shows.
    QVERIFY(lines[widest].contains(QStringLiteral("-leftover-")));
    const int needed = metrics.horizontalAdvance(lines[widest]);
    QScrollBar* across = form->lstMessage->horizontalScrollBar();
    QVERIFY(across->maximum() > 0);
    // The scroll range plus the viewport's width covers the whole line.
    QVERIFY(across->maximum() + form->lstMessage->viewport()->width() >= needed);
    // Scrolled fully to the right, the row is at least as wide as the line, and the line's end
    // lies inside the viewport.
    across->setValue(across->maximum());
    const QRect row = form->lstMessage->visualRect(form->lstMessage->model()->index(widest, 0));
    QVERIFY(row.width() >= needed);
    QVERIFY(row.left() + needed <= form->lstMessage->viewport()->width());
    QVERIFY(!saveScreenshot(*form, QStringLiteral("dc_builder_long_line")).isEmpty());
    builder.unload();
}

QTEST_MAIN(DcBuilderTest)
#include "dc_builder_test.moc"
