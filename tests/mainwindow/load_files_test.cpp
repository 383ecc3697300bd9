/*
 * Exercises LoadFiles, which matches loadFiles rows of the config database to the section boxes,
 * finds each file on disk, fills the boxes and logs what it found. Each test builds a LoadFileRig:
 * its Workspace holds a copied config database whose loadFiles table is replaced by the test's
 * rows, and its Selection supplies the tag and visibility of each box. A test writes files into
 * the workspace, calls g_checkFileExist, txtFileDirectory_Validate, setSectionNew or
 * checkS19FileDate, then reads the boxes, the Selection, the collected log lines and the
 * ScriptedDialogs record. Globals are reset around every test.
 */
#include "core/config_items.h"
#include "core/globals.h"
#include "main_window_fixture.h"
#include "mainwindow/load_files.h"
#include "mainwindow/selection.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

// One loadFiles row: the module type, the section number that picks the box, and the file name
// relative to the directory, which may carry a backslash subfolder.
struct Row {
    QString module;
    int section;
    QString fileName;
};
using Rows = QList<Row>;

// Value of the s19Age column that means no S19 file is written and the data-container box shows
// "---".
constexpr int kNoFile = 9999;

// A workspace whose loadFiles table holds the rows, with its configuration open.
class LoadFileRig {
public:
    // files is built with the Selection and a sink that appends each line to log.
    explicit LoadFileRig(const Rows& rows)
        : files(selection, [this](const QString& line) { log << line; }) {
        // Clears the copied table so that only the test's rows exist; every row is inserted as
        // file type 'OUT'.
        workspace.execute(QStringLiteral("DELETE FROM loadFiles"));
        for (const Row& row : rows)
            workspace.execute(QStringLiteral("INSERT INTO loadFiles (module, fileType, section, "
                                             "fileName) VALUES (?, 'OUT', ?, ?)"),
                              {row.module, row.section, row.fileName});
        g_configDbPath = workspace.configDb();
        g_projectName = g_toolName;
        // Loading the globals from the configuration must succeed, or QVERIFY fails the test and
        // leaves the constructor early.
        QVERIFY(g_iniGlobals());
        setTags(QStringLiteral("PXU"));
        files.setDirectory(workspace.folder());
    }
    // Gives each box the tag sectionTags has for the type and shows only boxes whose tag is not
    // -1; for PXU the boxes get 6, 4, 7, 3 and -1, so box 4 is hidden.
    void setTags(const QString& moduleType) {
        g_moduleType = moduleType;
        const SectionTags tags = sectionTags(moduleType);
        for (int i = 0; i < kSectionBoxCount; ++i) {
            selection.setSectionTag(i, tags[i]);
            selection.setSectionVisible(i, tags[i] != -1);
        }
    }
    QString path(const QString& name) const { return workspace.path(name); }

    // These members are declared before files so they are built before it and outlive it, since
    // files uses selection and its sink writes to log.
    Workspace workspace;
    Selection selection;
    QStringList log;
    LoadFiles files;
};

} // namespace

// Lets QTest data columns hold a Rows value.
Q_DECLARE_METATYPE(Rows)

class LoadFilesTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts from default globals and leaves none behind for the next one.
    void init() { resetProgramState(); }
    void cleanup() { resetProgramState(); }
    void rowsResolveToTheirSectionBoxes_data();
    void rowsResolveToTheirSectionBoxes();
    void foundFileShowsItsDateAndTime();
    void checkResetsTheBoxesFirst_data();
    void checkResetsTheBoxesFirst();
    void noRowForTheTypeLogsOneErrorLine();
    void quietCheckLogsOnlyMissingFiles();
    void fileThatCannotBeLoadedIsToldWithWhy_data();
    void fileThatCannotBeLoadedIsToldWithWhy();
    void directoryGetsItsSeparatorThenIsChecked();
    void missingOrEmptyDirectoryDisablesSections_data();
    void missingOrEmptyDirectoryDisablesSections();
    void newBoxMovesFpgaAndBl2OfPxuOnly_data();
    void newBoxMovesFpgaAndBl2OfPxuOnly();
    void newFilesAreResolvedForTheMovedBoxes();
    void newNameChangesTheFileNameOnly_data();
    void newNameChangesTheFileNameOnly();
    void olderDataContainerS19Asks_data();
    void olderDataContainerS19Asks();
};

void LoadFilesTest::rowsResolveToTheirSectionBoxes_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("files");       // on disk
    QTest::addColumn<QStringList>("shown");       // txtEmh 0 to 3, relative, or "---"
    QTest::addColumn<QStringList>("uploadNames"); // m_uploadFileName 0 to 3

    // Box 1 (section 4) has a row but no file, so it shows "---" while its upload name keeps the
    // row's file name.
    QTest::newRow("missing file shows ---")
        << Rows{{"PXU", 6, "PXU_APPL.S19"}, {"PXU", 4, "PXU_DATA.S19"}}
        << QStringList{"PXU_APPL.S19"} << QStringList{"PXU_APPL.S19", "---", "", ""}
        << QStringList{"PXU_APPL.S19", "PXU_DATA.S19", "", ""};
    QTest::newRow("later row wins")
        << Rows{{"PXU", 6, "A.S19"}, {"PXU", 6, "B.S19"}} << QStringList{"A.S19", "B.S19"}
        << QStringList{"B.S19", "", "", ""} << QStringList{"B.S19", "", "", ""};
    // Section 6 resolves to B.S19 although only A.S19 exists, so the box shows "---" instead of
    // falling back to the earlier row.
    QTest::newRow("later missing row wins")
        << Rows{{"PXU", 6, "A.S19"}, {"PXU", 6, "B.S19"}} << QStringList{"A.S19"}
        << QStringList{"---", "", "", ""} << QStringList{"B.S19", "", "", ""};
    // Section 5 matches no PXU box and the KEV row is of another type, so only the section 3 row
    // reaches box 3.
    QTest::newRow("row of no box and other types ignored")
        << Rows{{"PXU", 5, "X.S19"}, {"KEV", 6, "K.S19"}, {"PXU", 3, "BL.S19"}}
        << QStringList{"X.S19", "K.S19", "BL.S19"} << QStringList{"", "", "", "BL.S19"}
        << QStringList{"", "", "", "BL.S19"};
    // The box shows the file with the letter case it has on disk, while the upload name keeps the
    // row's spelling.
    QTest::newRow("any letter case on disk")
        << Rows{{"pxu", 7, "pxu_fpga.s19"}} << QStringList{"PXU_FPGA.S19"}
        << QStringList{"", "", "PXU_FPGA.S19", ""} << QStringList{"", "", "pxu_fpga.s19", ""};
    // A backslash subfolder of the row is found in the subfolder on disk whatever its case; the
    // box shows the disk path.
    QTest::newRow("in a subfolder")
        << Rows{{"PXU", 4, "Data\\pxu_data.S19"}} << QStringList{"data/PXU_DATA.S19"}
        << QStringList{"", "data/PXU_DATA.S19", "", ""}
        << QStringList{"", "Data\\pxu_data.S19", "", ""};
}

void LoadFilesTest::rowsResolveToTheirSectionBoxes() {
    QFETCH(Rows, rows);
    QFETCH(QStringList, files);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, uploadNames);
    ScriptedDialogs dialogs;
    LoadFileRig rig(rows);
    for (const QString& file : files)
        rig.workspace.writeFile(file);
    // The false argument runs the full check, which writes the header and footer lines tested
    // below.
    rig.files.g_checkFileExist(QStringLiteral("PXU"), false);
    for (int i = 0; i < 4; ++i) {
        const LoadFileBoxes& boxes = rig.files.boxes(i);
        // Names in the data are relative, so each is turned into a workspace path; "---" and empty
        // stay as they are.
        const QString expected =
            shown[i] == QLatin1String("---") || shown[i].isEmpty() ? shown[i] : rig.path(shown[i]);
        QCOMPARE(boxes.emhText, expected);
        QCOMPARE(boxes.emhPath, shown[i] == QLatin1String("---") ? QString() : expected);
        // A file counts as found only when the box shows a real path, not when it is empty or
        // "---".
        QCOMPARE(rig.files.loadFileFound(i), !expected.isEmpty() && expected != "---");
        QCOMPARE(rig.files.uploadFileName(i), uploadNames[i]);
        if (shown[i] == QLatin1String("---")) {
            QCOMPARE(boxes.version, QStringLiteral("---"));
            QCOMPARE(boxes.build, QStringLiteral("---"));
        }
    }
    // The header is "CHECK LOAD FILES " followed by 65 dashes and a space; the footer that ends
    // the log starts with 82 dashes and a space.
    QVERIFY(
        rig.log.first().startsWith(QStringLiteral("CHECK LOAD FILES ") + QString(65, u'-') + u' '));
    QVERIFY(rig.log.last().startsWith(QString(82, u'-') + u' '));
    // Neither a missing file nor a row of no box may open a dialog.
    QVERIFY(dialogs.shown().isEmpty());
}

void LoadFilesTest::foundFileShowsItsDateAndTime() {
    ScriptedDialogs dialogs;
    LoadFileRig rig({{"PXU", 6, "PXU_APPL.S19"}});
    const QString file =
        rig.workspace.writeFile(QStringLiteral("PXU_APPL.S19"), "S1041000AA41\nS9030000FC\n",
                                QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    rig.files.g_checkFileExist(QStringLiteral("PXU"), false);
    // The version box shows the file's modification date as month abbreviation, two-digit day and
    // year, and the build box its time as hours, minutes and seconds.
    QCOMPARE(rig.files.boxes(0).version, QStringLiteral("Mar 07 2024"));
    QCOMPARE(rig.files.boxes(0).build, QStringLiteral("14:05:09"));
    QCOMPARE(rig.log.at(1),
             QStringLiteral("   Section Application: File ") + file + QStringLiteral(" selected"));
}

void LoadFilesTest::checkResetsTheBoxesFirst_data() {
    QTest::addColumn<bool>("mBus");
    QTest::addColumn<int>("applType");
    QTest::addColumn<bool>("forceFpga");
    QTest::addColumn<QString>("enabled"); // boxes 0 to 3
    // Each enabled string gives boxes 0 to 3 from left to right; here every box except box 2 is
    // enabled.
    QTest::newRow("S-Bus ZENT forced FPGA") << false << 0 << true << "1101";
    // Under M-Bus with application type 0 box 3 is disabled as well.
    QTest::newRow("M-Bus ZENT: no BL2") << true << 0 << true << "1100";
    QTest::newRow("M-Bus DORN") << true << 1 << false << "1111";
}

void LoadFilesTest::checkResetsTheBoxesFirst() {
    QFETCH(bool, mBus);
    QFETCH(int, applType);
    QFETCH(bool, forceFpga);
    QFETCH(QString, enabled);
    ScriptedDialogs dialogs;
    LoadFileRig rig({{"PXU", 6, "PXU_APPL.S19"}});
    rig.workspace.writeFile(QStringLiteral("PXU_APPL.S19"));
    g_forceFpgaDownload = forceFpga;
    rig.selection.setSection(sectionBoxAppl, 1);
    rig.selection.setSection(sectionBoxDC, 1);
    rig.selection.setSection(sectionBoxKevAppl, 1);
    // Old contents in the data-container box, which the check must clear since no DC row exists.
    rig.files.setBoxes(sectionBoxDC, {QStringLiteral("old"), QStringLiteral("old"),
                                      QStringLiteral("x"), QStringLiteral("y")});
    g_mBusMode = mBus;
    g_applType = applType;
    // Every section value of boxes 0 to 3 was set to 1 above and must read 0 afterwards, while the
    // value of sectionBoxKevAppl, which lies outside them, keeps its 1.
    rig.files.g_checkFileExist(QStringLiteral("PXU"), true);
    QString got;
    for (int i = 0; i < 4; ++i) {
        got += rig.selection.section(i).enabled ? u'1' : u'0';
        QCOMPARE(rig.selection.section(i).value, 0);
    }
    QCOMPARE(got, enabled);
    QCOMPARE(rig.selection.section(sectionBoxKevAppl).value, 1);
    QCOMPARE(rig.files.boxes(sectionBoxDC).emhText, QString());
    QCOMPARE(rig.files.boxes(sectionBoxDC).version, QString());
}

void LoadFilesTest::noRowForTheTypeLogsOneErrorLine() {
    ScriptedDialogs dialogs;
    LoadFileRig rig({{"KEV", 2, "KEV_APPL.S19"}});
    // The table holds only a KEV row, so TOQ finds none; the log then holds the header and one
    // error line naming the database.
    rig.files.g_checkFileExist(QStringLiteral("TOQ"), false);
    QCOMPARE(rig.log.size(), 2);
    QCOMPARE(rig.log.at(1), QStringLiteral("   Error: Could not open ") + g_configDbPath);
}

void LoadFilesTest::quietCheckLogsOnlyMissingFiles() {
    ScriptedDialogs dialogs;
    LoadFileRig rig({{"PXU", 6, "PXU_APPL.S19"}, {"PXU", 4, "PXU_DATA.S19"}});
    rig.workspace.writeFile(QStringLiteral("PXU_APPL.S19"));
    // With true the check is quiet: no header or footer, and the found application file adds no
    // line.
    rig.files.g_checkFileExist(QStringLiteral("PXU"), true);
    QCOMPARE(rig.log,
             QStringList{QStringLiteral("   Section DataCont.: File ") +
                         rig.path(QStringLiteral("PXU_DATA.S19")) + QStringLiteral(" not found!")});
}

void LoadFilesTest::fileThatCannotBeLoadedIsToldWithWhy_data() {
    QTest::addColumn<bool>("quiet");
    QTest::newRow("check") << false;
    QTest::newRow("quiet check") << true;
}

void LoadFilesTest::fileThatCannotBeLoadedIsToldWithWhy() {
    QFETCH(bool, quiet);
    ScriptedDialogs dialogs;
    LoadFileRig rig({{"PXU", 6, "PXU_APPL.S19"}, {"PXU", 4, "PXU_DATA.S19"}});
    // text has no S record at all; cut holds one record without a terminator, which the expected
    // messages name as the reasons.
    const QString text = rig.workspace.writeFile(QStringLiteral("PXU_APPL.S19"), "Notes\n");
    const QString cut = rig.workspace.writeFile(QStringLiteral("PXU_DATA.S19"), "S1041000AA41\n");
    rig.files.g_checkFileExist(QStringLiteral("PXU"), quiet);
    // In the order of their sections.
    const QStringList told{
        QStringLiteral("   Section DataCont.: File ") + cut +
            QStringLiteral(" cannot be loaded: terminator record (S7, S8 or S9) expected, found "
                           "the end of the file after 1 lines"),
        QStringLiteral("   Section Application: File ") + text +
            QStringLiteral(" cannot be loaded: line 1: 'S' expected at column 1, found character "
                           "0x4E")};
    // The DataCont section (4) is reported before the Application section (6); the quiet check
    // logs only these two lines, the full one puts them after the header.
    QCOMPARE(quiet ? rig.log : rig.log.mid(1, 2), told);
    // The box shows the file all the same: the download tells the same when it is ticked.
    QCOMPARE(rig.files.boxes(sectionBoxAppl).emhPath, text);
    QVERIFY(rig.files.loadFileFound(sectionBoxAppl));
}

void LoadFilesTest::directoryGetsItsSeparatorThenIsChecked() {
    ScriptedDialogs dialogs;
    LoadFileRig rig({{"PXU", 6, "PXU_APPL.S19"}});
    rig.workspace.writeFile(QStringLiteral("PXU_APPL.S19"));
    rig.files.setDirectory(rig.workspace.folder());
    // Validate stores the directory with a trailing separator and then runs the full check, as the
    // header line shows.
    rig.files.txtFileDirectory_Validate();
    QCOMPARE(rig.files.directory(), rig.workspace.folder() + u'/');
    QCOMPARE(rig.files.boxes(0).emhText, rig.path(QStringLiteral("PXU_APPL.S19")));
    QVERIFY(rig.log.first().startsWith(QStringLiteral("CHECK LOAD FILES ")));
    QVERIFY(dialogs.shown().isEmpty());
}

void LoadFilesTest::missingOrEmptyDirectoryDisablesSections_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing") << "none";
    QTest::newRow("holds no file") << "empty";
}

void LoadFilesTest::missingOrEmptyDirectoryDisablesSections() {
    QFETCH(QString, folder);
    ScriptedDialogs dialogs;
    LoadFileRig rig({{"PXU", 6, "PXU_APPL.S19"}});
    // "empty" gets only a subfolder and no file, so it exists yet holds nothing; "none" is never
    // created.
    QDir().mkpath(rig.path(QStringLiteral("empty/sub")));
    rig.selection.setSection(sectionBoxAppl, 1);
    rig.files.setDirectory(rig.path(folder));
    rig.files.txtFileDirectory_Validate();
    // Both cases show the same information box and disable every section box with its value at 0,
    // without logging anything.
    QCOMPARE(dialogs.texts(), QStringList{"Directory doesn't exist!"});
    QCOMPARE(dialogs.shown().first().title, QStringLiteral("INFORMATION"));
    for (int i = 0; i < kSectionBoxCount; ++i) {
        QVERIFY(!rig.selection.section(i).enabled);
        QCOMPARE(rig.selection.section(i).value, 0);
    }
    QVERIFY(rig.log.isEmpty());
}

void LoadFilesTest::newBoxMovesFpgaAndBl2OfPxuOnly_data() {
    QTest::addColumn<QString>("moduleType");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QList<int>>("unticked");
    // Ticked, the PXU FPGA and BL2 boxes take sections 9 and 8; unticked, they go back to 7 and 3.
    QTest::newRow("PXU") << "PXU" << QList<int>{6, 4, 9, 8, -1} << QList<int>{6, 4, 7, 3, -1};
    // KEV and TOQ have the same tags either way, so the flag changes nothing for them.
    QTest::newRow("KEV keeps its sections")
        << "KEV" << QList<int>{2, -1, -1, 1, -1} << QList<int>{2, -1, -1, 1, -1};
    QTest::newRow("TOQ keeps its sections")
        << "TOQ" << QList<int>{2, -1, -1, 1, -1} << QList<int>{2, -1, -1, 1, -1};
}

void LoadFilesTest::newBoxMovesFpgaAndBl2OfPxuOnly() {
    QFETCH(QString, moduleType);
    QFETCH(QList<int>, ticked);
    QFETCH(QList<int>, unticked);
    ScriptedDialogs dialogs;
    LoadFileRig rig({});
    rig.setTags(moduleType);
    auto tags = [&] {
        QList<int> t;
        for (int i = 0; i < kSectionBoxCount; ++i)
            t << rig.selection.section(i).tag;
        return t;
    };
    rig.files.setSectionNew(1);
    QCOMPARE(tags(), ticked);
    rig.files.setSectionNew(0);
    QCOMPARE(tags(), unticked);
}

void LoadFilesTest::newFilesAreResolvedForTheMovedBoxes() {
    ScriptedDialogs dialogs;
    LoadFileRig rig(
        {{"PXU", 7, "PXU_FPGA.S19"}, {"PXU", 8, "PXU_BL2.S19"}, {"PXU", 9, "NEW_FPGA.S19"}});
    for (const char* name : {"PXU_FPGA.S19", "PXU_BL2.S19", "NEW_FPGA.S19"})
        rig.workspace.writeFile(QLatin1String(name));
    // With the boxes moved, the FPGA box resolves the section 9 file instead of the section 7 one.
    rig.files.setSectionNew(1);
    rig.files.g_checkFileExist(QStringLiteral("PXU"), false);
    QCOMPARE(rig.files.boxes(sectionBoxFPGA).emhText, rig.path(QStringLiteral("NEW_FPGA.S19")));
    QCOMPARE(rig.files.boxes(sectionBoxBL2).emhText, rig.path(QStringLiteral("PXU_BL2.S19")));
}

void LoadFilesTest::newNameChangesTheFileNameOnly_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("onDisk"); // empty: none
    QTest::addColumn<QString>("result");
    // The folder name ends in ".S19" to show that only the file name gets "_New" before its ".S19"
    // extension.
    QTest::newRow("not on disk") << "rel.S19/PXU_APPL.S19"
                                 << ""
                                 << "rel.S19/PXU_APPL_New.S19";
    // A file that differs only in letter case is returned with its disk spelling.
    QTest::newRow("found in another case") << "rel.S19/PXU_APPL.S19"
                                           << "rel.S19/pxu_appl_new.s19"
                                           << "rel.S19/pxu_appl_new.s19";
    // The lower-case stem is kept and "_New.S19" is appended to it.
    QTest::newRow("name found in lower case") << "rel.S19/pxu_appl.s19"
                                              << ""
                                              << "rel.S19/pxu_appl_New.S19";
}

void LoadFilesTest::newNameChangesTheFileNameOnly() {
    QFETCH(QString, path);
    QFETCH(QString, onDisk);
    QFETCH(QString, result);
    Workspace workspace;
    if (!onDisk.isEmpty())
        workspace.writeFile(onDisk);
    QCOMPARE(newLoadFileName(workspace.path(path)), workspace.path(result));
}

void LoadFilesTest::olderDataContainerS19Asks_data() {
    QTest::addColumn<int>("s19Age"); // seconds before the database; kNoFile: no S19 file
    QTest::addColumn<bool>("database");
    QTest::addColumn<bool>("asked");
    // The S19 time is the database time less s19Age seconds and 300 ms, and the database time
    // carries 400 ms; at age 0 the S19 is 100 ms past the same second, so no question is asked,
    // while age 1 lands in the second before and asks.
    QTest::newRow("one second older") << 1 << true << true;
    QTest::newRow("same second") << 0 << true << false;
    QTest::newRow("newer") << -5 << true << false;
    // Without a database file there is nothing to be older than, so the check passes without
    // asking.
    QTest::newRow("no database") << 1 << false << false;
    // A data-container box showing "---" also asks.
    QTest::newRow("no S19 file") << kNoFile << true << true;
}

void LoadFilesTest::olderDataContainerS19Asks() {
    QFETCH(int, s19Age);
    QFETCH(bool, database);
    QFETCH(bool, asked);
    ScriptedDialogs dialogs;
    // Each question is answered No, so checkS19FileDate returns false whenever it asks.
    dialogs.answer(BoxAnswer::No);
    LoadFileRig rig({});
    const QDateTime dbTime(QDate(2024, 5, 2), QTime(10, 0, 0, 400));
    if (database)
        rig.workspace.writeFile(QStringLiteral("DORN Update Tool-PXU-DC-003.mdb"), "x", dbTime);
    if (s19Age != kNoFile) {
        const QString s19 = rig.workspace.writeFile(QStringLiteral("PXU_DATA.S19"), "x",
                                                    dbTime.addSecs(-s19Age).addMSecs(-300));
        rig.files.setBoxes(sectionBoxDC, {s19, s19, {}, {}});
    } else {
        rig.files.setBoxes(sectionBoxDC, {QStringLiteral("---"), {}, {}, {}});
    }
    const bool ok = rig.files.checkS19FileDate();
    QCOMPARE(dialogs.shown().size(), asked ? 1 : 0);
    QCOMPARE(ok, !asked);
    if (asked) {
        const BoxRequest& box = dialogs.shown().first();
        QCOMPARE(box.title, QStringLiteral("QUESTION"));
        QVERIFY(box.text.startsWith(QStringLiteral(
            "The datacontainer-S19-file is older then the newest datacontainer-mdb-file!\r\n"
            "S19-File: ")));
        QVERIFY(box.text.endsWith(QStringLiteral("Please check if the S19-file should be built "
                                                 "first!\r\n\r\nDo you want to continue?")));
    }
}

QTEST_MAIN(LoadFilesTest)
#include "load_files_test.moc"
