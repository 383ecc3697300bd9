/*
 * Runs the data container reconstruction from end to end. A sample plant is built into a binary
 * image, the image is written as the S-record upload, a template for build 41 is made, and a
 * DcReconstruction window then rebuilds a database from the upload. UploadedPlant prepares those
 * files for each case, and each case may change the plant's statements, the template, the upload
 * or the disk. The case then calls g_show before cmdReconstructDC_Click and checks the window's
 * message lines, the boxes ScriptedDialogs recorded, and the files left in the upload and template
 * folders. A rebuilt result is checked by building its image again with imageOf and comparing its
 * bytes or carried columns with the plant's.
 */
#include "core/globals.h"
#include "core/new_file.h"
#include "core/srecord_file.h"
#include "dcbuilder/build_bin_file.h"
#include "dcbuilder/dc_reconstruction.h"
#include "dcbuilder/dc_reconstruction_form.h"
#include "dcbuilder/dc_template.h"
#include "dcdatabase/schema_version.h"
#include "image_fixture.h"
#include "sample_versions.h"
#include "support/killed_session.h"
#include "support/other_writer.h"
#include "support/screenshot.h"
#include "support/scripted_dialogs.h"
#include "support/small_disk.h"
#include "support/unwritable_folder.h"
#include "support/virtual_time.h"
#include "work_folders.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cerrno>

using namespace pxu;
using namespace pxu::test;

namespace {

// The upload's file name in the upload folder. upload() writes it, the window reads it, and the
// no-upload cases remove or move it so that the button is disabled.
const QString kUploadFile = QStringLiteral("PXU_DATA.S19");
// The result name the window proposes for the sample plant, and the path UploadedPlant::result()
// checks. It holds only while the working folder's database keeps its sample name, as the show
// cases with a renamed or missing database show.
const QString kResult = QStringLiteral("DORN Update Tool-PXU-DC-Upload.mdb");
// The line that marks a finished job. Cases judge success by whether it is present, and
// reconstructedBlock cuts the message lines just after it.
const QString kDone = QStringLiteral("DataContainer reconstruction finished successfully.");
// What the sample's layout does not carry, as the reconstruction names it after its last step.
const QString kFromTemplate = QStringLiteral("Not read from the image, as the template "
                                             "DC_Template_Build_041.mdb holds them:");
// The dcEnums PARAMETER columns that the sample's layout leaves to the template, as three message
// lines. The bounds case swaps the first line for one that also names minValue, because its layout
// drops that step.
const QStringList kSampleParameterColumns{
    "  dcEnums PARAMETER: name, class, fupId, comment, varGroup, upDate, onlineValue,",
    "    modbusAddr, modbusScale, producerMask, syncCmd, deadBand, module, index, oldId, group,",
    "    oldConstant, introduced, condition"};
// The rest of the template block for the sample: the VARIABLE and ALARM columns, then the closing
// line about default rows and other tables. It always follows the parameter lines.
const QStringList kSampleOtherColumns{
    "  dcEnums VARIABLE: name, class, fupId, comment, varGroup, upDate, crcGroup, value,",
    "    onlineValue, minValue, maxValue, writeAccessLevel, readAccessLevel, modbusScale,",
    "    deadBand, module, index, oldId, group, oldConstant, introduced, condition",
    "  alarmEnums ALARM: name, class, comment, varGroup, upDate, inhibit, modbusAddr,",
    "    onDelayIndex, offDelayIndex, signalIndexName, onDelayIndexName, offDelayIndexName,",
    "    onOffDelayIdName, type, groupX, scanInternal, oldId, module, index, introduced,",
    "    condition",
    "  the default rows (ids below 0) and every other table"};

// Builds the image a database gives and writes rebuilt.bin beside that database. The build's
// message lines go to lines when a list is passed. A failed build yields an empty array, so a
// comparison with a real image then fails.
QByteArray imageOf(const QString& database, QStringList* lines = nullptr) {
    dc::DcImage image;
    image.path = QFileInfo(database).dir().filePath(QStringLiteral("rebuilt.bin"));
    RecordingSink sink;
    const bool built = dc::buildBinFileParts(database, image, true, sink);
    if (lines)
        *lines = sink.lines;
    return built ? image.bytes : QByteArray();
}

// Writes the image as the S-record upload under kUploadFile, with the address and record kind
// passed to g_binToSRec here, and returns whether the conversion succeeded. Calling it again
// overwrites the earlier upload, which the rewrite setups rely on.
bool upload(const WorkFolders& folders, const QByteArray& image) {
    return g_binToSRec(image, 0xC0000, QStringLiteral("S28"),
                       QDir(folders.upload).filePath(kUploadFile));
}

// A plant on the builder's schema in the working folder, its data container uploaded from
// the spare, and the template of its build (41) beside the working folder. The statements
// change the plant first.
struct UploadedPlant {
    // Members start in declaration order, so buildLines is constructed before image's initializer
    // fills it through imageOf. Moving buildLines below image would hand imageOf a list that does
    // not exist yet. The plant is version 2 in the working folder, changed by sql before it is
    // built.
    explicit UploadedPlant(DcFixture& fixture, const QString& sql = {})
        : folders(fixture)
        , plant(
              builderSamplePlant(fixture, QStringLiteral("work/") + DcFixture::versionName(2), sql))
        , image(imageOf(plant, &buildLines))
        , templateFile(
              QDir(folders.templates).filePath(QStringLiteral("DC_Template_Build_041.mdb"))) {
        // Collects the template maker's messages, so that a fatal stop shows why no template came.
        RecordingSink log;
        // 72 bytes is the smallest image that holds the build number at bytes 68 to 71. A shorter
        // image, a failed upload or a missing template stops the whole run through qFatal instead
        // of failing one case.
        if (image.size() < 72 || !upload(folders, image) || !g_createDCTemplate(folders.work, log))
            qFatal("no uploaded plant: %s", qPrintable(log.lines.join(u'\n')));
    }
    // The result's path under its default name; the renamed-result case looks under its own name
    // instead.
    QString result() const { return QDir(folders.upload).filePath(kResult); }
    // Sorted by name and including hidden files, so any scratch copy or journal left beside the
    // result makes the list differ. "DORN Update Tool-..." sorts before "PXU_DATA.S19" because D
    // comes before P.
    QStringList uploadFiles() const {
        return QDir(folders.upload).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    WorkFolders folders;
    // The built plant database, against which the result's carried columns and query rows are
    // compared.
    QString plant;
    // What imageOf logged while building. Warnings about values that will not read back land here,
    // and clean builds give exactly the two "Build" lines.
    QStringList buildLines;
    // The bytes as built and uploaded; a whole result must give them again through imageOf.
    QByteArray image;
    // Where g_createDCTemplate is expected to place the build 41 template. Cases delete, scramble,
    // edit, lock or half-write it.
    QString templateFile;
};

// Lines match exactly, or by their beginning when the expected one ends in "...".
bool linesMatch(const QStringList& lines, const QStringList& expected) {
    // A differing count fails at once, so one extra or missing message line is caught before any
    // text is compared.
    if (lines.size() != expected.size())
        return false;
    for (int i = 0; i < lines.size(); ++i) {
        // An expected "      Step ..." matches "      Step 30 (id): the image gives ...", while
        // lines without "..." must be equal in full.
        const bool prefix = expected[i].endsWith(QLatin1String("..."));
        // chopped(3) drops the three dots, and the rest must begin the actual line.
        if (prefix ? !lines[i].startsWith(expected[i].chopped(3)) : lines[i] != expected[i])
            return false;
    }
    return true;
}

bool isClosingLine(const QString& line) {
    // The job's last line begins with 82 dashes and a space; whatever follows is not checked.
    return line.startsWith(QString(82, u'-') + u' ');
}

// Reconstructs in a window of its own: the block after "finished successfully", up to the
// closing line; none (and the lines as a warning) when the job did not finish.
QStringList reconstructedBlock() {
    // A fresh window, so this helper can run after a case has remade the template. Like the cases,
    // it shows the window before clicking.
    DcReconstruction window;
    window.g_show();
    window.cmdReconstructDC_Click();
    const QStringList lines = window.messages().lines();
    const qsizetype done = lines.indexOf(kDone);
    // Without the finished line, the whole log is printed as a warning, and the empty list then
    // fails the caller's comparison with the log still visible.
    if (done < 0) {
        qWarning().noquote() << lines.join(u'\n');
        return {};
    }
    // This drops kDone itself and the closing line. With 10 lines and kDone at index 4, mid(5, 4)
    // returns indexes 5 to 8 and leaves the closing line at index 9.
    return lines.mid(done + 1, lines.size() - done - 2);
}

using Setup = std::function<void(UploadedPlant&)>;

// The first column of each row as text, in the query's order, so two databases can be compared row
// by row.
QStringList rows(const QString& database, const QString& sql) {
    QStringList out;
    for (const QVariant& row : queryColumn(database, sql))
        out << row.toString();
    return out;
}

} // namespace

// QTest runs the private slots in declaration order. Each _data function feeds the case of the
// same name one row at a time.
class DcReconstructionTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this after every case and after each data row, so a row that turns on /debug
    // does not reach the next one.
    void cleanup() { g_debugMode = false; }
    void uploadedImageComesBackAsTheResult();
    void everyValueTheImageCarriesComesBack_data();
    void everyValueTheImageCarriesComesBack();
    void valueThatWillNotReadBackIsWarnedAbout_data();
    void valueThatWillNotReadBackIsWarnedAbout();
    void readingsTheTemplatesBoundsDecideAreNamed_data();
    void readingsTheTemplatesBoundsDecideAreNamed();
    void templateOfAnOldSchemaVersionGivesAResultOfTheProgramsSchema();
    void refusalEndsTheJobAndKeepsNoResult_data();
    void refusalEndsTheJobAndKeepsNoResult();
    void existingResultIsReplacedOnlyOnOk_data();
    void existingResultIsReplacedOnlyOnOk();
    void journalsOfKilledJobsAreNotTakenIntoTheResult();
    void resultGoesUnderTheEditedName();
    void unwritableUploadFolderIsNamedInOneBox();
    void templateAnotherProgramWritesIsNamedInOneBox();
    void resultAnotherProgramWritesIsNamedInOneBox_data();
    void resultAnotherProgramWritesIsNamedInOneBox();
    void fullDiskIsToldInOneBoxAndKeepsNoResult_data();
    void fullDiskIsToldInOneBoxAndKeepsNoResult();
    void showTellsWhatIsMissingAndDecidesTheButtonAnew_data();
    void showTellsWhatIsMissingAndDecidesTheButtonAnew();
};

void DcReconstructionTest::uploadedImageComesBackAsTheResult() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    UploadedPlant p(fixture);
    DcReconstruction window;
    window.g_show();
    // Before any job, showing the window already enables the button and proposes kResult in the
    // upload folder.
    QVERIFY(window.view().reconstructEnabled);
    QCOMPARE(window.view().resultName, kResult);
    QCOMPARE(window.view().fileDirectory, p.folders.upload);
    // Progress is set halfway, so the check after the job shows that the job itself puts it back
    // to 0.
    window.updateProgress(0.5);
    window.cmdReconstructDC_Click();

    const QStringList lines = window.messages().lines();
    // The opening line is the title followed by 64 dashes and a space.
    QVERIFY(
        lines.first().startsWith(QStringLiteral("DC RECONSTRUCTION ") + QString(64, u'-') + u' '));
    QVERIFY(isClosingLine(lines.last()));
    // The whole message body for the sample: the three read steps, kDone and the template block,
    // with no warning among them.
    const QStringList told = QStringList{"Build S19", "   Read DC-Bin-File",
                                         "   Read ALARM-Bin-File", kDone, kFromTemplate} +
                             kSampleParameterColumns + kSampleOtherColumns;
    QCOMPARE(lines.mid(1, lines.size() - 2), told);
    // A successful job shows no box at all.
    QVERIFY(dialogs.shown().isEmpty());
    QCOMPARE(window.view().progress, 0.0);
    // Only the result and the upload remain, and the template folder still holds a single file, so
    // no scratch copy is left anywhere.
    QCOMPARE(p.uploadFiles(), (QStringList{kResult, kUploadFile}));
    QCOMPARE(QDir(p.folders.templates).entryList(QDir::Files).size(), 1);

    // The values came back: the result gives the uploaded image again.
    QCOMPARE(imageOf(p.result()), p.image);
    // Besides the bytes, parameter values and bounds and alarm fupId and signalIndex are compared
    // row by row in id order, so a row that was read into its neighbour would show here.
    for (const char* query :
         {"SELECT name || '=' || value || '/' || minValue || '/' || maxValue FROM dcEnums "
          "WHERE class = 'PARAMETER' ORDER BY id",
          "SELECT name || '=' || fupId || '/' || signalIndex FROM alarmEnums ORDER BY id"})
        QCOMPARE(rows(p.result(), QLatin1String(query)), rows(p.plant, QLatin1String(query)));
    // The build number read back into PAR_SWINFO_BUILD is 41, the build whose template was used.
    QCOMPARE(
        queryValue(p.result(), "SELECT value FROM dcEnums WHERE name = 'PAR_SWINFO_BUILD'").toInt(),
        41);
    // The hull number read from the result equals g_projectName; the refusal case with another
    // project name shows the job compares the two.
    QCOMPARE(window.getHullNo(p.result()), g_projectName);
    // What the template set and the image does not carry.
    QCOMPARE(rows(p.result(), "SELECT DISTINCT onlineValue || '/' || \"upDate\" FROM dcEnums "
                              "WHERE id >= 0"),
             QStringList{"0/1"});

    // The form stays visible after the job, with its title, the result name in its field and the
    // button enabled. The screenshot call must return a non-empty value.
    DcReconstructionForm* form = window.form();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Data Container Builder"));
    QCOMPARE(form->txtReconstructDCResult->text(), kResult);
    QVERIFY(form->cmdReconstructDC->isEnabled());
    QVERIFY(!saveScreenshot(*form, QStringLiteral("dc_reconstruction")).isEmpty());
}

void DcReconstructionTest::everyValueTheImageCarriesComesBack_data() {
    // Each row is SQL run on the plant before it is built; the empty row keeps the sample as it
    // is.
    QTest::addColumn<QString>("sql");
    QTest::newRow("sample plant") << QString();
    // Pushes Modbus addresses to 32768 and above, alternates syncCmd between -1 and 6, and sets
    // bit 15 of producer masks. One variable and one alarm get the all-ones 65535.
    QTest::newRow("Modbus addresses from 32768, sync commands -1, producers with OR")
        << QStringLiteral(
               "UPDATE dcEnums SET modbusAddr = 32768 + (id - 2048) % 33, syncCmd = CASE id % 2 "
               "WHEN 0 THEN -1 ELSE 6 END, producerMask = 32768 | producerMask WHERE class = "
               "'VARIABLE';\n"
               "UPDATE dcEnums SET modbusAddr = 65535, producerMask = 65535 WHERE name = "
               "'GLB_ENGINE_SPEED';\n"
               "UPDATE alarmEnums SET producerMask = 32768 | producerMask WHERE id % 3 = 0;\n"
               "UPDATE alarmEnums SET producerMask = 65535 WHERE name = 'ALM_HORN';\n");
    // Each carried column at its ends, by the rows' ids; the plant and software information
    // (group GLB) stays, so that the hull number still reads.
    const QString sampleWidths = QStringLiteral(
        "UPDATE dcEnums SET "
        "minValue = CASE id % 5 WHEN 0 THEN -2147483648 WHEN 1 THEN 0 WHEN 2 THEN 32767 "
        "  WHEN 3 THEN -32768 ELSE -1 END, "
        "value = CASE id % 5 WHEN 0 THEN -1 WHEN 1 THEN 0 WHEN 2 THEN 32768 WHEN 3 THEN 32767 "
        "  ELSE 65535 END, "
        "maxValue = CASE id % 5 WHEN 0 THEN 0 WHEN 1 THEN 65535 WHEN 2 THEN 2147483647 "
        "  WHEN 3 THEN 32768 ELSE 65535 END, "
        "crcGroup = CASE id % 2 WHEN 0 THEN 0 ELSE 7 END, "
        "writeAccessLevel = CASE id % 4 WHEN 0 THEN 0 WHEN 1 THEN 127 WHEN 2 THEN 128 ELSE 255 "
        "END, "
        "readAccessLevel = CASE id % 4 WHEN 0 THEN 255 WHEN 1 THEN 128 WHEN 2 THEN 127 ELSE 0 END "
        "WHERE class = 'PARAMETER' AND varGroup <> 'GLB';\n"
        "UPDATE dcEnums SET "
        "producerMask = CASE id % 4 WHEN 0 THEN 0 WHEN 1 THEN 32767 WHEN 2 THEN 32768 ELSE 65535 "
        "END, "
        "syncCmd = CASE id % 3 WHEN 0 THEN -1 WHEN 1 THEN 0 ELSE 6 END, "
        "modbusAddr = CASE id % 4 WHEN 0 THEN 65535 WHEN 1 THEN 32768 WHEN 2 THEN 32767 ELSE 0 END "
        "WHERE class = 'VARIABLE';\n"
        "UPDATE alarmEnums SET criterion = abs(id) % 6, "
        "signalIndex = CASE id % 4 WHEN 0 THEN -1 WHEN 1 THEN 0 WHEN 2 THEN 32767 ELSE 32768 END, "
        "minValue = CASE id % 5 WHEN 0 THEN -2147483648 WHEN 1 THEN -1 WHEN 2 THEN 0 "
        "  WHEN 3 THEN 32768 ELSE 65535 END, "
        "maxValue = CASE id % 5 WHEN 0 THEN 2147483647 WHEN 1 THEN -32768 WHEN 2 THEN 32767 "
        "  WHEN 3 THEN 65535 ELSE -1 END, "
        "hysteresis = CASE id % 4 WHEN 0 THEN 32768 WHEN 1 THEN 0 WHEN 2 THEN 65535 ELSE 40000 "
        "END, "
        "onOffDelayId = CASE id % 4 WHEN 0 THEN 0 WHEN 1 THEN 127 WHEN 2 THEN 128 ELSE 255 END, "
        "producerMask = CASE id % 4 WHEN 0 THEN 65535 WHEN 1 THEN 32768 WHEN 2 THEN 0 ELSE 32767 "
        "END;\n");
    // For example, a PARAMETER whose id % 5 is 2 gets minValue 32767, value 32768 and maxValue
    // 2147483647. One whose id % 4 is 2 gets writeAccessLevel 128 and readAccessLevel 127.
    QTest::newRow("ends of every carried column in the sample's widths") << sampleWidths;
    // The values, Min and Max of parameters in two bytes, as ways of reading that only the
    // bounds tell apart; the alarms' signal and delay indexes in two bytes, -1 for none.
    QTest::newRow("values, bounds and indexes in two bytes")
        << sampleWidths +
               QStringLiteral(
                   "UPDATE dcBinFile SET noOfBytes = 2 WHERE content IN ('value', 'minValue', "
                   "'maxValue') AND varGroup <> 'GLB';\n"
                   "UPDATE alarmBinFile SET noOfBytes = 2 WHERE content IN ('minValue', "
                   "'maxValue');\n"
                   "UPDATE alarmBinFile SET \"goto\" = NULL WHERE step = 10;\n"
                   "INSERT INTO alarmBinFile VALUES (11, 'ALARM', NULL, 'onDelayIndex', "
                   "'TABLE_', 2, NULL, NULL), (12, 'ALARM', NULL, 'offDelayIndex', 'TABLE_', 2, "
                   "NULL, 2);\n"
                   "UPDATE dcEnums SET "
                   "minValue = CASE id % 6 WHEN 0 THEN -32768 WHEN 1 THEN 0 WHEN 2 THEN 0 "
                   "  WHEN 3 THEN -100 WHEN 4 THEN 1 ELSE -32768 END, "
                   "value = CASE id % 6 WHEN 0 THEN -1 WHEN 1 THEN 65535 WHEN 2 THEN 32768 "
                   "  WHEN 3 THEN 0 WHEN 4 THEN 32768 ELSE 32767 END, "
                   "maxValue = CASE id % 6 WHEN 0 THEN -1 WHEN 1 THEN 65535 WHEN 2 THEN 40000 "
                   "  WHEN 3 THEN 32767 WHEN 4 THEN 65535 ELSE 32767 END "
                   "WHERE class = 'PARAMETER' AND varGroup <> 'GLB';\n"
                   "UPDATE alarmEnums SET "
                   "minValue = CASE id % 4 WHEN 0 THEN -32768 WHEN 1 THEN -1 WHEN 2 THEN 0 "
                   "  ELSE 32767 END, "
                   "maxValue = CASE id % 4 WHEN 0 THEN 32767 WHEN 1 THEN 0 WHEN 2 THEN -1 "
                   "  ELSE -32768 END, "
                   "signalIndex = CASE id % 5 WHEN 0 THEN -1 WHEN 1 THEN 0 WHEN 2 THEN 32767 "
                   "  WHEN 3 THEN 32768 ELSE 2071 END, "
                   "onDelayIndex = CASE id % 4 WHEN 0 THEN 32768 WHEN 1 THEN -1 WHEN 2 THEN 1207 "
                   "  ELSE 0 END, "
                   "offDelayIndex = CASE id % 4 WHEN 0 THEN -1 WHEN 1 THEN 32767 WHEN 2 THEN 0 "
                   "  ELSE 32768 END;\n"
                   "UPDATE dcEnums SET minValue = -5, value = 40000, maxValue = 40000 "
                   "WHERE name = 'ENG_SPEED_GAIN_P';\n");
    // The Min and Max steps leave the layout, so the value's reading rests on the template's
    // bounds. For id % 3 equal to 2, 32768 lies between 0 and 40000, and only the unsigned reading
    // keeps that, since the signed one gives -32768.
    QTest::newRow("values in two bytes, their bounds only in the template")
        << sampleWidths +
               QStringLiteral(
                   "DELETE FROM dcBinFile WHERE content IN ('minValue', 'maxValue');\n"
                   "UPDATE dcBinFile SET noOfBytes = 2 WHERE content = 'value' AND varGroup <> "
                   "'GLB';\n"
                   "UPDATE dcEnums SET "
                   "minValue = CASE id % 3 WHEN 0 THEN -32768 WHEN 1 THEN 0 ELSE 0 END, "
                   "value = CASE id % 3 WHEN 0 THEN -1 WHEN 1 THEN 65535 ELSE 32768 END, "
                   "maxValue = CASE id % 3 WHEN 0 THEN -1 WHEN 1 THEN 65535 ELSE 40000 END "
                   "WHERE class = 'PARAMETER' AND varGroup <> 'GLB';\n");
    // A Min with decimals rounded as the build rounds a number for its field.
    QTest::newRow("a value in two bytes above a decimal Min that the layout does not carry")
        << QStringLiteral(
               "DELETE FROM dcBinFile WHERE content = 'minValue';\n"
               "UPDATE dcBinFile SET noOfBytes = 2 WHERE content = 'value' AND varGroup = 'ENG';\n"
               "UPDATE dcEnums SET minValue = 0.5, value = 40000, maxValue = 65535 "
               "WHERE name = 'ENG_SPEED_GAIN_P';\n");
    // One byte each: for id % 5 equal to 3, a value of 128 between 0 and 200 fits only unsigned,
    // because the signed reading of that byte is -128.
    QTest::newRow("values, bounds and indexes in one byte")
        << sampleWidths +
               QStringLiteral(
                   "UPDATE dcBinFile SET noOfBytes = 1 WHERE content IN ('value', 'minValue', "
                   "'maxValue') AND varGroup <> 'GLB';\n"
                   "UPDATE alarmBinFile SET noOfBytes = 1 WHERE content IN ('signalIndex', "
                   "'hysteresis');\n"
                   "UPDATE dcEnums SET "
                   "minValue = CASE id % 5 WHEN 0 THEN -128 WHEN 1 THEN 0 WHEN 2 THEN -1 "
                   "  WHEN 3 THEN 0 ELSE -128 END, "
                   "value = CASE id % 5 WHEN 0 THEN -1 WHEN 1 THEN 255 WHEN 2 THEN 0 "
                   "  WHEN 3 THEN 128 ELSE 127 END, "
                   "maxValue = CASE id % 5 WHEN 0 THEN 0 WHEN 1 THEN 255 WHEN 2 THEN 127 "
                   "  WHEN 3 THEN 200 ELSE 127 END "
                   "WHERE class = 'PARAMETER' AND varGroup <> 'GLB';\n"
                   "UPDATE alarmEnums SET "
                   "signalIndex = CASE id % 4 WHEN 0 THEN -1 WHEN 1 THEN 0 WHEN 2 THEN 127 "
                   "  ELSE 128 END, "
                   "hysteresis = CASE id % 4 WHEN 0 THEN 0 WHEN 1 THEN 127 WHEN 2 THEN 128 "
                   "  ELSE 255 END;\n");
}

void DcReconstructionTest::everyValueTheImageCarriesComesBack() {
    // The same SQL also reaches the template only through the plant it was made from, so template
    // and image stay consistent.
    QFETCH(QString, sql);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    UploadedPlant p(fixture, sql);
    DcReconstruction window;
    window.g_show();
    window.cmdReconstructDC_Click();
    QVERIFY2(window.messages().lines().contains(kDone),
             qPrintable(window.messages().lines().join(u'\n')));

    // The build warned of nothing that would not read back.
    QCOMPARE(p.buildLines, (QStringList{"   Build DC-Bin-File", "   Build ALARM-Bin-File"}));
    // Every carried column of the plant, keyed so that result entries can be matched one by one.
    // Requiring more than 200 keeps the check from passing on an almost empty map.
    const QMap<QString, QString> expected = carriedColumns(p.plant);
    QVERIFY(expected.size() > 200);
    const QMap<QString, QString> result = carriedColumns(p.result());
    // Equal sizes first, so that neither side holds extra entries, then each value is compared.
    QCOMPARE(result.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(result.value(it.key()), it.value());
}

void DcReconstructionTest::valueThatWillNotReadBackIsWarnedAbout_data() {
    // Each row gives SQL that stores a value its field cannot keep, the build's exact warnings, a
    // query on the result and the text that query must return.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("readBack");
    const QString horn = QStringLiteral(" FROM alarmEnums WHERE name = 'ALM_HORN'");
    const QString gain = QStringLiteral(" FROM dcEnums WHERE name = 'ENG_SPEED_GAIN_P'");
    // Two bytes hold -5 as 65536 - 5 = 65531, read back unsigned.
    QTest::newRow("a negative hysteresis in two bytes")
        << "UPDATE alarmEnums SET hysteresis = -5 WHERE name = 'ALM_HORN';"
        << QStringList{"step 8: ALM_HORN hysteresis = -5 will read back as 65531."}
        << "SELECT hysteresis" + horn << "65531";
    // 65535 in two bytes is all ones, which the signal index reads signed as -1.
    QTest::newRow("a signal of id 65535 in two bytes")
        << "UPDATE alarmEnums SET signalIndex = 65535 WHERE name = 'ALM_HORN';"
        << QStringList{"step 5: ALM_HORN signalIndex = 65535 will read back as -1."}
        << "SELECT signalIndex" + horn << "-1";
    // Read signed from two bytes, 40000 becomes 40000 - 65536 = -25536.
    QTest::newRow("an alarm's Max above 32767 in two bytes")
        << "UPDATE alarmBinFile SET noOfBytes = 2 WHERE content = 'maxValue';\n"
           "UPDATE alarmEnums SET maxValue = 40000 WHERE name = 'ALM_HORN';"
        << QStringList{"step 7: ALM_HORN maxValue = 40000 will read back as -25536."}
        << "SELECT maxValue" + horn << "-25536";
    // Only the Min is cut to -25536. The value of 45000 and the Max are left as built, which the
    // single-symbol check below allows.
    QTest::newRow("a Min above 32767 in two bytes, below its value either way")
        << "UPDATE dcBinFile SET noOfBytes = 2 WHERE content = 'minValue' AND varGroup = 'ENG';\n"
           "UPDATE dcEnums SET minValue = 40000, value = 45000, maxValue = 50000 "
           "WHERE name = 'ENG_SPEED_GAIN_P';"
        << QStringList{"step 32: ENG_SPEED_GAIN_P minValue = 40000 will read back as -25536."}
        << "SELECT minValue" + gain << "-25536";
    // -1 in one byte is 0xFF, which comes back unsigned as 255.
    QTest::newRow("a CRC group of -1")
        << "UPDATE dcEnums SET crcGroup = -1 WHERE name = 'ENG_SPEED_GAIN_P';"
        << QStringList{"step 34: ENG_SPEED_GAIN_P crcGroup = -1 will read back as 255."}
        << "SELECT crcGroup" + gain << "255";
    // -256 is 0xFF00, and one byte keeps only its low byte, 0.
    QTest::newRow("-256 in one byte")
        << "UPDATE dcEnums SET writeAccessLevel = -256 WHERE name = 'ENG_SPEED_GAIN_P';"
        << QStringList{"step 35: ENG_SPEED_GAIN_P writeAccessLevel = -256 will read back as 0."}
        << "SELECT writeAccessLevel" + gain << "0";
    // The value's two readings are told apart by its Max as the image gives it, cut.
    QTest::newRow("a Max cut to two bytes")
        << "UPDATE dcBinFile SET noOfBytes = 2 WHERE content IN ('value', 'maxValue') "
           "AND varGroup = 'ENG';\n"
           "UPDATE dcEnums SET minValue = 0, value = 40000, maxValue = 70000 "
           "WHERE name = 'ENG_SPEED_GAIN_P';"
        << QStringList{"step 33: ENG_SPEED_GAIN_P maxValue = 70000 does not fit 2 byte(s) and is "
                       "stored as 11 70.",
                       "step 31: ENG_SPEED_GAIN_P value = 40000 will read back as -25536."}
        << "SELECT value" + gain << "-25536";
    // 1.5 cannot be kept in its whole-number field and is stored as 2.
    QTest::newRow("a value with decimals")
        << "UPDATE dcEnums SET value = 1.5 WHERE name = 'ENG_SPEED_GAIN_P';"
        << QStringList{"step 31: ENG_SPEED_GAIN_P value = 1.5 will read back as 2."}
        << "SELECT value" + gain << "2";
    // The template holds a Min and Max that the class's steps carry as not known, in the rows
    // of every group.
    QTest::newRow("a value whose group's steps carry no bounds")
        << "DELETE FROM dcBinFile WHERE content IN ('minValue', 'maxValue') AND varGroup = 'LUB';\n"
           "UPDATE dcBinFile SET noOfBytes = 2 WHERE content = 'value' AND varGroup = 'LUB';\n"
           "UPDATE dcEnums SET minValue = 0, value = 40000, maxValue = 65535 "
           "WHERE name = 'LUB_FEED_RATE_BASE';"
        << QStringList{"step 51: LUB_FEED_RATE_BASE value = 40000 will read back as -25536."}
        << "SELECT value FROM dcEnums WHERE name = 'LUB_FEED_RATE_BASE'"
        << "-25536";
    // Both ways of reading Max keep the bounds: nothing tells them apart.
    QTest::newRow("a Max of 65535 in two bytes above a value of -1")
        << "UPDATE dcBinFile SET noOfBytes = 2 WHERE content IN ('value', 'minValue', "
           "'maxValue') AND varGroup = 'ENG';\n"
           "UPDATE dcEnums SET minValue = -5, value = -1, maxValue = 65535 "
           "WHERE name = 'ENG_SPEED_GAIN_P';"
        << QStringList{"step 33: ENG_SPEED_GAIN_P maxValue = 65535 will read back as -1."}
        << "SELECT maxValue" + gain << "-1";
    // No way of reading the value keeps bounds that break themselves.
    QTest::newRow("a value above 32767 in two bytes, its Min above its Max")
        << "UPDATE dcBinFile SET noOfBytes = 2 WHERE content IN ('value', 'minValue', "
           "'maxValue') AND varGroup = 'ENG';\n"
           "UPDATE dcEnums SET minValue = 100, value = 40000, maxValue = 50 "
           "WHERE name = 'ENG_SPEED_GAIN_P';"
        << QStringList{"step 31: ENG_SPEED_GAIN_P value = 40000 will read back as -25536."}
        << "SELECT value" + gain << "-25536";
    // The layout's loop over the group ends before its last parameter, which the template
    // then holds as not known.
    QTest::newRow("a parameter after its group's loop count")
        << "UPDATE sourceScan SET id = 23 WHERE name = 'NO_OF_PAR_ENG';"
        << QStringList{"1 symbol(s) of class PARAMETER in group ENG not in the image, the "
                       "layout's loop ending before them: ENG_GOV_DEADBAND."}
        << "SELECT value FROM dcEnums WHERE name = 'ENG_GOV_DEADBAND'"
        << "-32768";
    // With all IMO rows but one deleted and the loop count set to 0, the one parameter left lies
    // outside the loop. As in the row before, its value is expected to read back as -32768.
    QTest::newRow("a parameter whose group's loop count is 0")
        << "DELETE FROM dcEnums WHERE varGroup = 'IMO' AND name <> 'IMO_NOX_MODE';\n"
           "UPDATE sourceScan SET id = 0 WHERE name = 'NO_OF_PAR_IMO';"
        << QStringList{"1 symbol(s) of class PARAMETER in group IMO not in the image, the "
                       "layout's loop ending before them: IMO_NOX_MODE."}
        << "SELECT value FROM dcEnums WHERE name = 'IMO_NOX_MODE'"
        << "-32768";
    // A ten-letter fupId keeps its first six letters, so this field holds six characters.
    QTest::newRow("a text longer than its field")
        << "UPDATE alarmEnums SET fupId = 'ABCDEFGHIJ' WHERE name = 'ALM_HORN';"
        << QStringList{"step 3: ALM_HORN fupId = 'ABCDEFGHIJ' will read back as 'ABCDEF'."}
        << "SELECT fupId" + horn << "ABCDEF";
}

void DcReconstructionTest::valueThatWillNotReadBackIsWarnedAbout() {
    QFETCH(QString, sql);
    QFETCH(QStringList, warnings);
    QFETCH(QString, query);
    QFETCH(QString, readBack);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    UploadedPlant p(fixture, sql);
    // The build prefixes each warning this way. The expected list is given the same prefix and
    // then compared in full, so an extra warning fails too.
    for (QString& warning : warnings)
        warning.prepend(QStringLiteral("      Warning: "));
    QCOMPARE(p.buildLines.filter(QStringLiteral("Warning")), warnings);

    DcReconstruction window;
    window.g_show();
    window.cmdReconstructDC_Click();
    QVERIFY2(window.messages().lines().contains(kDone),
             qPrintable(window.messages().lines().join(u'\n')));
    // The changed column reads back exactly as the build's warning said it would.
    QCOMPARE(queryValue(p.result(), query).toString(), readBack);
    // A symbol not in the image is named after the reconstruction's last step, too.
    for (const QString& warning : std::as_const(warnings)) {
        // The symbol list is what follows the last ": " with its final period cut. For example,
        // "...: IMO_NOX_MODE." gives IMO_NOX_MODE.
        if (warning.contains(QLatin1String("not in the image")))
            QVERIFY(window.messages().lines().contains(
                "  every column of the symbols " +
                warning.section(QStringLiteral(": "), -1).chopped(1)));
    }
    // The rest comes back as built.
    const QMap<QString, QString> expected = carriedColumns(p.plant);
    // Both maps come from the same carriedColumns, so their keys can be compared directly.
    const QMap<QString, QString> result = carriedColumns(p.result());
    QCOMPARE(result.size(), expected.size());
    QSet<QString> differing; // symbols
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The first word of a carried value is taken as its symbol, so several columns of one
        // symbol count once. The "Max cut" row changes value and maxValue of ENG_SPEED_GAIN_P and
        // still yields one.
        if (result.value(it.key()) != it.value())
            differing << it.value().section(u' ', 0, 0);
    }
    // Exactly the symbol the row changed differs; everything else came back as built.
    QCOMPARE(differing.size(), 1);
}

void DcReconstructionTest::readingsTheTemplatesBoundsDecideAreNamed_data() {
    QTest::addColumn<QString>("templateSql"); // on the plant version the template is made from
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<QString>("line");
    // %1 is filled with a number or NULL to give the template's ENG_SPEED_GAIN_P its Min.
    const QString min = QStringLiteral("UPDATE dcEnums SET minValue = %1 WHERE name = "
                                       "'ENG_SPEED_GAIN_P';");
    // With the plant's Min of 0 in the template, -1 falls below it, so 65535 is read and -1 is
    // named as the other reading.
    QTest::newRow("the same Min") << QString() << "65535"
                                  << "  ENG_SPEED_GAIN_P value = 65535 (the other reading: -1)";
    // With a Min of -5 both readings fit; the result holds -1 and names 65535 as the other
    // reading.
    QTest::newRow("another version's Min") << min.arg(-5) << "-1"
                                           << "  ENG_SPEED_GAIN_P value = -1 (the other reading: "
                                              "65535)";
    // With no Min in the template, the result also holds -1.
    QTest::newRow("no Min") << min.arg("NULL") << "-1"
                            << "  ENG_SPEED_GAIN_P value = -1 (the other reading: 65535)";
}

void DcReconstructionTest::readingsTheTemplatesBoundsDecideAreNamed() {
    QFETCH(QString, templateSql);
    QFETCH(QString, readBack);
    QFETCH(QString, line);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    // Built as 65535, told apart from -1 by a Min of 0 that the layout does not carry.
    const QString plantSql = QStringLiteral(
        "DELETE FROM dcBinFile WHERE content = 'minValue';\n"
        "UPDATE dcBinFile SET noOfBytes = 2 WHERE content = 'value' AND varGroup = 'ENG';\n"
        "UPDATE dcEnums SET minValue = 0, value = 65535, maxValue = 65535 "
        "WHERE name = 'ENG_SPEED_GAIN_P';\n");
    UploadedPlant p(fixture, plantSql);
    // The plant builds without any warning, so every line checked later comes from the
    // reconstruction.
    QCOMPARE(p.buildLines, (QStringList{"   Build DC-Bin-File", "   Build ALARM-Bin-File"}));
    // The build's template made anew from a later version of the plant.
    QVERIFY(QFile::remove(p.templateFile));
    // Version 3 gets the plant's changes plus the row's own, and its template replaces the one
    // removed above. The reading therefore depends only on the row.
    builderSamplePlant(fixture, QStringLiteral("work/") + DcFixture::versionName(3),
                       plantSql + templateSql);
    RecordingSink log;
    // The template must be made anew before the window runs, since reconstructedBlock reads
    // whatever sits in the template folder.
    QVERIFY(g_createDCTemplate(p.folders.work, log));

    // The Min among the parameters' columns.
    const QStringList block =
        QStringList{kFromTemplate,
                    "  dcEnums PARAMETER: name, class, fupId, comment, varGroup, upDate, "
                    "onlineValue, minValue,",
                    kSampleParameterColumns[1], kSampleParameterColumns[2]} +
        kSampleOtherColumns +
        QStringList{"Read by Min and Max as the template holds them, which the image does not "
                    "carry:",
                    line};
    // The block ends with a heading and the line naming the value the template's bounds decided,
    // with its other reading.
    QCOMPARE(reconstructedBlock(), block);
    QCOMPARE(queryValue(p.result(), "SELECT value FROM dcEnums WHERE name = 'ENG_SPEED_GAIN_P'")
                 .toString(),
             readBack);
}

void DcReconstructionTest::templateOfAnOldSchemaVersionGivesAResultOfTheProgramsSchema() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    // This case sets up its folders without UploadedPlant, because the template must come from an
    // older version than the plant.
    WorkFolders folders(fixture);
    // A fresh session: the template is made from the sample's version 001 as an older program
    // left it, the plant's data container from its next version, on the program's schema.
    const QString old = fixture.samplePlant(QStringLiteral("work/") + DcFixture::versionName(1));
    RecordingSink log;
    // The template is made while version 1, in the older schema, is the plant in the working
    // folder.
    QVERIFY(g_createDCTemplate(folders.work, log));
    const char* const modbus = "SELECT modbusAddr FROM dcEnums WHERE name = 'ENG_SPEED_GAIN_P'";
    // Version 2 on the program's schema differs from the template in one Modbus address, which the
    // result must not take.
    const QString plant = currentSamplePlant(
        fixture, dialogs, QStringLiteral("work/") + DcFixture::versionName(2),
        QStringLiteral("UPDATE dcEnums SET modbusAddr = 30005 WHERE name = 'ENG_SPEED_GAIN_P';"));
    const QByteArray image = imageOf(plant);
    QVERIFY(upload(folders, image));

    // The named block is the sample's own, so the older template changes nothing in what the job
    // reports.
    QCOMPARE(reconstructedBlock(),
             QStringList{kFromTemplate} + kSampleParameterColumns + kSampleOtherColumns);

    const QString result = QDir(folders.upload).filePath(kResult);
    QCOMPARE(imageOf(result), image);
    // The result's version rows, ordered by date, end with the program's schema version after the
    // two rows the older stages gave.
    QCOMPARE(rows(result, "SELECT applVersion FROM version ORDER BY date"),
             (QStringList{"0.0.0", "4.4.4", dc::programSchemaVersion().text()}));
    // Every row of both tables comes back with introduced 1 and an empty condition.
    for (const char* table : {"dcEnums", "alarmEnums"})
        QCOMPARE(
            rows(result, QStringLiteral("SELECT DISTINCT introduced || '/' || condition FROM ") +
                             QLatin1String(table)),
            QStringList{"1/"});
    // What the block names comes from the template, not the plant.
    QCOMPARE(queryValue(result, modbus), queryValue(old, modbus));
    // 30005 is the plant's value; the result carries the template's value, as the block says.
    QVERIFY(queryValue(result, modbus).toInt() != 30005);
}

void DcReconstructionTest::refusalEndsTheJobAndKeepsNoResult_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("lines"); // the last ones before the closing line
    QTest::addColumn<QString>("box");
    // Builds a setup that uploads a changed copy of the image over the S19 file. p.image itself
    // keeps the bytes as built.
    const auto rewrite = [](const std::function<void(QByteArray&)>& change) {
        return Setup([change](UploadedPlant& p) {
            QByteArray image = p.image;
            change(image);
            QVERIFY(upload(p.folders, image));
        });
    };
    // The line a job ends with when the image does not fit the template's layout.
    const QString discarded = QStringLiteral("  Error: the uploaded data does not fit the template "
                                             "of build 41. Reconstructed DC has been discarded.");
    // A text with no records: the parser names the file, line and column of the first wrong
    // character.
    QTest::newRow("no S-record file")
        << Setup([](UploadedPlant& p) {
               QFile f(QDir(p.folders.upload).filePath(kUploadFile));
               QVERIFY(f.open(QIODevice::WriteOnly));
               f.write("no records\n");
           })
        << QStringList{"  Error: could not convert s19 File to binary data",
                       "  <upload>: line 1: 'S' expected at column 1, found character 0x6E"}
        << QString();
    // 71 bytes are one short of holding bytes 68 to 71.
    QTest::newRow("image under 72 bytes")
        << rewrite([](QByteArray& image) { image.truncate(71); })
        << QStringList{"  Error: the uploaded data has 71 bytes: too short for its build number "
                       "at bytes 68 to 71."}
        << QString();
    // 0x4A holds the nibble A, which is no decimal digit, so bytes 68 to 71 fail as packed BCD.
    QTest::newRow("no packed BCD at 68 to 71")
        << rewrite([](QByteArray& image) { image[71] = char(0x4A); })
        << QStringList{"  Error: bytes 68 to 71 of the uploaded data (00 00 00 4A) are no build "
                       "number in packed BCD."}
        << QString();
    const QString noTemplate = QStringLiteral("Error: No database template file available for "
                                              "build Number 41");
    // Without a template, the message, the expected path and the box all name it. <template> is
    // replaced by the real path in the case.
    QTest::newRow("no template") << Setup([](UploadedPlant& p) {
        QVERIFY(QFile::remove(p.templateFile));
    }) << QStringList{noTemplate, "Expected template file path: ", "<template>"}
                                 << noTemplate;
    // Else it would read as an upload that does not fit its template.
    const QString damaged = QStringLiteral("Error: the template <template> of build 41 is "
                                           "damaged: it is no SQLite database.");
    // The file no longer opens as SQLite, and the job reports that instead of comparing the
    // layout.
    QTest::newRow("a damaged template")
        << Setup([](UploadedPlant& p) { scrambleFile(p.templateFile); }) << QStringList{damaged}
        << damaged;
    // 200 bytes end inside the layout; the step that reads past the end is matched by its prefix
    // only.
    QTest::newRow("image shorter than its layout")
        << rewrite([](QByteArray& image) { image.truncate(200); })
        << QStringList{"      Step ...", discarded} << QString();
    // Even one byte short makes the last step read past the end.
    QTest::newRow("a read past the image's end")
        << rewrite([](QByteArray& image) { image.chop(1); })
        << QStringList{"      Step ...", discarded} << QString();
    // Else the image would be read into the rows of other symbols.
    QTest::newRow("a template that lacks a symbol")
        << Setup([](UploadedPlant& p) {
               // Deleting one symbol shifts the template's rows. At step 30 the image's id 1101
               // meets ENG_SPEED_GAIN_I with 1102, and the job stops.
               execute(p.templateFile, "DELETE FROM dcEnums WHERE name = 'ENG_SPEED_GAIN_P'");
           })
        << QStringList{"      Step 30 (id): the image gives the id 1101 where the template's "
                       "symbol ENG_SPEED_GAIN_I has the id 1102: the template does not hold the "
                       "symbols or the layout that the image was built with.",
                       discarded}
        << QString();
    // Widening the CYL values in the template alone shifts what is read after them, until a step's
    // id disagrees with the image.
    QTest::newRow("a template of another layout") << Setup([](UploadedPlant& p) {
        execute(p.templateFile, "UPDATE dcBinFile SET noOfBytes = 2 WHERE content = 'value' "
                                "AND varGroup = 'CYL'");
    }) << QStringList{"      Step 40 (id): ...", discarded}
                                                  << QString();
    // A step naming a column that alarmEnums lacks fails its pass and discards the result.
    QTest::newRow("a failed pass") << Setup([](UploadedPlant& p) {
        execute(p.templateFile, "UPDATE alarmBinFile SET content = 'nosuch' WHERE step = 3");
    }) << QStringList{"      Step 3 (nosuch): alarmEnums has no column nosuch.", discarded}
                                   << QString();
    // The box joins the same four lines with carriage returns, while the message lines show them
    // one by one.
    const QString hull =
        QStringLiteral("Hull Number of the uploaded data is not equal to the hull number of this "
                       "plant.\rUploaded: DORN Update Tool\rExpected: Another Plant\r"
                       "Reconstructed DC has been discarded.");
    // A changed g_projectName makes the image's hull number, DORN Update Tool, differ from the
    // expected one.
    QTest::newRow("a hull number that is not the project's")
        << Setup([](UploadedPlant&) { g_projectName = QStringLiteral("Another Plant"); })
        << QStringList{"Hull Number of the uploaded data is not equal to the hull number of this "
                       "plant.",
                       "Uploaded: DORN Update Tool", "Expected: Another Plant",
                       "Reconstructed DC has been discarded."}
        << hull;
}

void DcReconstructionTest::refusalEndsTheJobAndKeepsNoResult() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, lines);
    QFETCH(QString, box);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    UploadedPlant p(fixture);
    // The placeholders take real paths that are known only after UploadedPlant has run.
    lines.replaceInStrings(QStringLiteral("<template>"), p.templateFile);
    lines.replaceInStrings(QStringLiteral("<upload>"),
                           QDir(p.folders.upload).filePath(kUploadFile));
    box.replace(QStringLiteral("<template>"), p.templateFile);
    DcReconstruction window;
    window.g_show();
    // The change comes after g_show, so showing the window saw a ready upload and template, and
    // the click meets the damage only inside the job.
    setup(p);
    window.cmdReconstructDC_Click();

    const QStringList told = window.messages().lines();
    QVERIFY(isClosingLine(told.last()));
    // The expected lines are those just before the closing line. With 20 lines and 2 expected,
    // mid(17, 2) takes indexes 17 and 18.
    QVERIFY2(linesMatch(told.mid(told.size() - 1 - lines.size(), lines.size()), lines),
             qPrintable(told.join(u'\n')));
    QVERIFY(!told.contains(kDone));
    // Rows with a box text expect exactly that one box; the others expect none.
    QCOMPARE(dialogs.texts(), box.isEmpty() ? QStringList() : QStringList{box});
    if (!box.isEmpty())
        QCOMPARE(dialogs.shown().first().title, QStringLiteral("ERROR"));
    // No result, and no scratch copy of the template.
    QCOMPARE(p.uploadFiles(), QStringList{kUploadFile});
}

void DcReconstructionTest::existingResultIsReplacedOnlyOnOk_data() {
    QTest::addColumn<BoxAnswer>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("OK") << BoxAnswer::Ok << true;
    QTest::newRow("Cancel") << BoxAnswer::Cancel << false;
}

void DcReconstructionTest::existingResultIsReplacedOnlyOnOk() {
    QFETCH(BoxAnswer, answer);
    QFETCH(bool, replaced);
    ScriptedDialogs dialogs;
    // The scripted answer goes to the replace question, the first box this job shows.
    dialogs.answer(answer);
    DcFixture fixture;
    UploadedPlant p(fixture);
    {
        // A plain text file is enough to count as an existing result, and on Cancel its bytes must
        // survive unchanged.
        QFile old(p.result());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier result");
    }
    DcReconstruction window;
    window.g_show();
    window.cmdReconstructDC_Click();

    // The question names the path between carriage returns, as a WARNING with OK and Cancel and
    // default button 1.
    QCOMPARE(dialogs.texts(), QStringList{"Result file \r" + p.result() +
                                          "\r already exists. "
                                          "Replace?"});
    QCOMPARE(dialogs.shown().first().title, QStringLiteral("WARNING"));
    QCOMPARE(dialogs.shown().first().buttons, BoxButtons::OkCancel);
    QCOMPARE(dialogs.shown().first().defaultButton, 1);
    const QStringList lines = window.messages().lines();
    if (replaced) {
        QVERIFY(lines.contains(kDone));
        QCOMPARE(imageOf(p.result()), p.image);
    } else {
        // Cancelled: no closing line.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.last(), QStringLiteral("  DC Reconstruction cancelled"));
        QFile kept(p.result());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an earlier result"));
    }
    // Either way the folder holds the result and the upload, and nothing else.
    QCOMPARE(p.uploadFiles(), (QStringList{kResult, kUploadFile}));
}

void DcReconstructionTest::journalsOfKilledJobsAreNotTakenIntoTheResult() {
    ScriptedDialogs dialogs;
    dialogs.answer(BoxAnswer::Ok); // the existing result is replaced
    DcFixture fixture;
    UploadedPlant p(fixture);
    // A copy of the plant stands in as the earlier result that the job replaces.
    QVERIFY(QFile::copy(p.plant, p.result()));
    // Jobs on the template and on the earlier result, both killed half-way.
    leaveKilledInTransaction(p.templateFile, "DELETE FROM dcBinFile");
    leaveKilledInTransaction(p.result(), "UPDATE dcEnums SET value = 0");
    DcReconstruction window;
    window.g_show();
    window.cmdReconstructDC_Click();

    QVERIFY2(window.messages().lines().contains(kDone),
             qPrintable(window.messages().lines().join(u'\n')));
    // Nothing is left beside the result or the template; both folder lists equal just those files.
    QCOMPARE(p.uploadFiles(), (QStringList{kResult, kUploadFile}));
    QCOMPARE(QDir(p.folders.templates).entryList(QDir::Files),
             QStringList{QFileInfo(p.templateFile).fileName()});
    // Neither interrupted change reached the result, which gives the uploaded image again.
    QCOMPARE(imageOf(p.result()), p.image);
}

void DcReconstructionTest::resultGoesUnderTheEditedName() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    UploadedPlant p(fixture);
    DcReconstruction window;
    window.g_show();
    DcReconstructionForm* form = window.form();
    QVERIFY(form);
    // Typing replaces the proposed name, and the real button is clicked, so the job takes the
    // edited text from the form.
    form->txtReconstructDCResult->clear();
    QTest::keyClicks(form->txtReconstructDCResult, QStringLiteral("Spare of 12 May.mdb"));
    QTest::mouseClick(form->cmdReconstructDC, Qt::LeftButton);
    // "PXU_DATA.S19" sorts before "Spare of 12 May.mdb" because P comes before S.
    QCOMPARE(p.uploadFiles(), (QStringList{kUploadFile, "Spare of 12 May.mdb"}));
    QCOMPARE(imageOf(QDir(p.folders.upload).filePath(QStringLiteral("Spare of 12 May.mdb"))),
             p.image);
}

void DcReconstructionTest::unwritableUploadFolderIsNamedInOneBox() {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    UploadedPlant p(fixture);
    // Only the upload folder is closed to the user (whose group the test's own is).
    for (const QString& open : {fixture.folder(), p.folders.work, p.folders.templates,
                                p.templateFile, QDir(p.folders.upload).filePath(kUploadFile)})
        QFile::setPermissions(open, QFile::permissions(open) | QFile::ReadGroup | QFile::ExeGroup);
    DcReconstruction window;
    window.g_show();
    {
        // Only the click sees the upload folder unwritable; the guard ends with this scope, before
        // the folder is listed.
        UnwritableFolder readOnly(p.folders.upload);
        window.cmdReconstructDC_Click();
    }
    // The file that cannot be written, with the system's reason: the template is there.
    const QString told = "Error: " + p.result() +
                         " cannot be written: Permission denied. Reconstructed DC has been "
                         "discarded.";
    // The same text appears in the single box and as the line just before the closing line.
    QCOMPARE(dialogs.texts(), QStringList{told});
    const QStringList lines = window.messages().lines();
    QCOMPARE(lines[lines.size() - 2], told);
    QCOMPARE(p.uploadFiles(), QStringList{kUploadFile});
}

void DcReconstructionTest::templateAnotherProgramWritesIsNamedInOneBox() {
    VirtualTime time;
    ScriptedDialogs dialogs;
    DcFixture fixture;
    UploadedPlant p(fixture);
    DcReconstruction window;
    window.g_show();
    // Program time is read before the click, so the wait below covers only the job.
    const qint64 start = time.nowMs();
    {
        // Another writer is mid-write on the template while the job runs; it ends with this scope.
        OtherWriter other(p.templateFile, QStringLiteral("UPDATE dcEnums SET value = 5"),
                          OtherWriter::Stage::writingTheFile);
        window.cmdReconstructDC_Click();
    }
    // A short wait for the other program, in program time: the window is not held.
    const qint64 waited = time.nowMs() - start;
    // The job waited some program time, but no more than a second, before giving up.
    QVERIFY2(waited > 0 && waited <= 1000, qPrintable(QString::number(waited)));
    const QString told = "Error: the template " + p.templateFile +
                         " of build 41 cannot be read: " + p.templateFile +
                         " is being written by another program.";
    QCOMPARE(dialogs.texts(), QStringList{told});
    const QStringList lines = window.messages().lines();
    QCOMPARE(lines[lines.size() - 2], told);
    QCOMPARE(p.uploadFiles(), QStringList{kUploadFile});
}

void DcReconstructionTest::resultAnotherProgramWritesIsNamedInOneBox_data() {
    QTest::addColumn<OtherWriter::Stage>("stage");
    QTest::newRow("writing the file") << OtherWriter::Stage::writingTheFile;
    QTest::newRow("holding it, no journal yet") << OtherWriter::Stage::holding;
}

void DcReconstructionTest::resultAnotherProgramWritesIsNamedInOneBox() {
    QFETCH(OtherWriter::Stage, stage);
    VirtualTime time;
    ScriptedDialogs dialogs;
    dialogs.answer(BoxAnswer::Ok); // replace the earlier result
    DcFixture fixture;
    UploadedPlant p(fixture);
    QVERIFY(QFile::copy(p.plant, p.result()));
    // A dump taken before the job, to prove that the earlier result is left exactly as it was.
    const QString before = dumpDatabase(p.result());
    DcReconstruction window;
    window.g_show();
    {
        // Each stage of the other writer must lead to the same refusal.
        OtherWriter other(p.result(), QStringLiteral("UPDATE dcEnums SET value = 5"), stage);
        window.cmdReconstructDC_Click();
    }
    const QString told = "Error: " + p.result() +
                         " cannot be written: another program is writing it. Reconstructed DC "
                         "has been discarded.";
    // The first box is the replace question, and only one error box follows it.
    QCOMPARE(dialogs.texts().mid(1), QStringList{told});
    // The error box has the critical icon, unlike the warning icon of the question.
    QCOMPARE(dialogs.shown().last().icon, BoxIcon::Critical);
    const QStringList lines = window.messages().lines();
    QCOMPARE(lines[lines.size() - 2], told);
    QCOMPARE(dumpDatabase(p.result()), before);
    // The earlier result stays, and no scratch copy is left beside it.
    QCOMPARE(p.uploadFiles(), (QStringList{kResult, kUploadFile}));
}

void DcReconstructionTest::fullDiskIsToldInOneBoxAndKeepsNoResult_data() {
    QTest::addColumn<bool>("smallDisk"); // else our own writes fail, one step after the other
    QTest::newRow("small disk") << true;
    QTest::newRow("failed write") << false;
}

void DcReconstructionTest::fullDiskIsToldInOneBoxAndKeepsNoResult() {
    QFETCH(bool, smallDisk);
    DcFixture fixture;
    UploadedPlant p(fixture);
    std::optional<SmallDisk> disk;
    if (smallDisk) {
        // The upload, on a disk of its own.
        const QString uploaded = QDir(p.folders.upload).filePath(kUploadFile);
        QFile file(uploaded);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The upload is read before the small disk is placed on the upload folder and written onto
        // it afterwards.
        const QByteArray text = file.readAll();
        file.close();
        // A 2 MiB disk on the upload folder; where it cannot be mounted the case is skipped,
        // giving the reason.
        disk.emplace(p.folders.upload, 2 * 1024 * 1024);
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->whyNot()));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    }
    int failures = 0;
    // Each pass gives the job a little more room. On the disk, k * 8 KiB stays free, so pass 3
    // leaves 24576 bytes; otherwise the write failure is armed with k. The loop stops at the first
    // pass that finishes, and at 200 passes at most.
    for (int k = 0;; ++k) {
        QVERIFY2(k < 200, "the reconstruction never ends whole");
        ScriptedDialogs dialogs;
        DcReconstruction window;
        window.g_show();
        if (disk)
            disk->leaveFree(k * 8 * 1024);
        else
            injectWriteFailure(k, ENOSPC);
        window.cmdReconstructDC_Click();
        // A pass on the small disk always counts as filled; with injection, only a failure that
        // fired counts.
        const bool filled = disk || injectedWriteFailureCame();
        // The failure and the fill are cleared before the next pass, and before the final image
        // check.
        clearInjectedWriteFailure();
        if (disk)
            disk->freeAll();
        const QStringList lines = window.messages().lines();
        // No message may name a scratch copy.
        QVERIFY2(!lines.join(u'\n').contains(QLatin1String("~scratch")),
                 qPrintable(lines.join(u'\n')));
        if (lines.contains(kDone)) {
            // A finished job after a fired failure would mean a failed write went unreported.
            QVERIFY2(disk || !filled, "a failed write went untold");
            QCOMPARE(imageOf(p.result()), p.image);
            break;
        }
        ++failures;
        const QString told = "Error: " + p.result() +
                             " cannot be written: the disk is full. Reconstructed DC has been "
                             "discarded.";
        // Each failed pass shows one box with the disk-full text, ends on that line and leaves
        // only the upload.
        QCOMPARE(dialogs.texts(), QStringList{told});
        QCOMPARE(lines[lines.size() - 2], told);
        QCOMPARE(p.uploadFiles(), QStringList{kUploadFile});
    }
    // At least one pass must have failed, or the loop never tested a full disk.
    QVERIFY(failures > 0);
}

void DcReconstructionTest::showTellsWhatIsMissingAndDecidesTheButtonAnew_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("resultName");
    const QString noTemplates = QStringLiteral("DC Reconstruction disabled because template "
                                               "directory does not exist.");
    // Everything in place: no message, and the default name.
    QTest::newRow("ready") << Setup([](UploadedPlant&) {}) << QStringList() << kResult;
    // Without an upload, the window shows this line and disables the button.
    QTest::newRow("no upload") << Setup([](UploadedPlant& p) {
        QVERIFY(QFile::remove(QDir(p.folders.upload).filePath(kUploadFile)));
    }) << QStringList{"Cannot Reconstruct DataContainter: S19 file has to be uploaded first!"}
                               << kResult;
    // Removing the only template is reported as a missing template directory.
    QTest::newRow("an empty template folder")
        << Setup([](UploadedPlant& p) { QVERIFY(QFile::remove(p.templateFile)); })
        << QStringList{noTemplates} << kResult;
    // A killed job's copy, no template.
    QTest::newRow("only a scratch copy in the template folder") << Setup([](UploadedPlant& p) {
        QVERIFY(QFile::rename(p.templateFile,
                              QDir(p.folders.templates).filePath("~scratch-Ab12Cd.mdb")));
    }) << QStringList{noTemplates} << kResult;
    // With /debug on, a second line gives the template path, matched by prefix because the path
    // differs from run to run.
    QTest::newRow("no template folder, with /debug") << Setup([](UploadedPlant& p) {
        QVERIFY(QDir(p.folders.templates).removeRecursively());
        g_debugMode = true;
    }) << QStringList{noTemplates, "debug information: template path = ..."}
                                                     << kResult;
    // The proposed name follows the database's: DORN Update Tool-ME-PXU-DC-002.mdb gives DORN
    // Update Tool-ME-PXU-DC-Upload.mdb.
    QTest::newRow("a database with a longer name in the working folder")
        << Setup([](UploadedPlant& p) {
               QVERIFY(QFile::rename(
                   p.plant, QDir(p.folders.work)
                                .filePath(QStringLiteral("DORN Update Tool-ME-PXU-DC-002.mdb"))));
           })
        << QStringList() << "DORN Update Tool-ME-PXU-DC-Upload.mdb";
    // With no database, the name is g_projectName followed by -PXU-DC-Upload.mdb.
    QTest::newRow("no database in the working folder") << Setup([](UploadedPlant& p) {
        QVERIFY(QFile::remove(p.plant));
        g_projectName = QStringLiteral("Plant");
    }) << QStringList() << "Plant-PXU-DC-Upload.mdb";
}

void DcReconstructionTest::showTellsWhatIsMissingAndDecidesTheButtonAnew() {
    QFETCH(Setup, setup);
    QFETCH(QStringList, lines);
    QFETCH(QString, resultName);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    UploadedPlant p(fixture);
    // The window is made before the upload is moved aside, so both showings go to the same object.
    DcReconstruction window;
    // Shown once without an upload: the button is disabled, and the next showing decides
    // anew.
    const QString uploaded = QDir(p.folders.upload).filePath(kUploadFile);
    // The upload is moved aside only for the first showing and is back before the setup runs.
    QVERIFY(QFile::rename(uploaded, uploaded + ".aside"));
    window.g_show();
    QVERIFY(!window.view().reconstructEnabled);
    QVERIFY(QFile::rename(uploaded + ".aside", uploaded));

    setup(p);
    // The second g_show must decide the button and the name anew from the files as they now stand.
    window.g_show();
    QVERIFY(window.isLoaded());
    QVERIFY2(linesMatch(window.messages().lines(), lines),
             qPrintable(window.messages().lines().join(u'\n')));
    // The button is enabled exactly when no message was shown.
    QCOMPARE(window.view().reconstructEnabled, lines.isEmpty());
    QCOMPARE(window.view().resultName, resultName);
    QCOMPARE(window.view().documentation, QStringLiteral("\r\n\r\n   PXU_Data.S19"));
    // Exit unloads the window, which isLoaded then reports.
    window.cmdExit_Click();
    QVERIFY(!window.isLoaded());
}

QTEST_MAIN(DcReconstructionTest)
#include "dc_reconstruction_test.moc"
