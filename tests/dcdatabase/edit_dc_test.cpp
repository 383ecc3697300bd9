/*
 * Tests the DataContainer edit window, EditDc, against a database prepared by EditDcRig, which can
 * take extra SQL to apply first. Each test opens the window for a symbol class through rig.open
 * and runs its checks inside the callback while the window is up. After the callback returns, the
 * test checks the database file, the dialog texts the rig captured, and the flag open returns,
 * which the tests name edited. Some tests call the model-level handlers (cboCrcGroup_Click,
 * HeadClick, optShow…Col_Click) and read e.view(). Others drive the real Qt widgets with QTest
 * keys and mouse clicks. The global g_applType is shared state, so init resets it before every
 * test.
 */
#include "core/globals.h"
#include "dcdatabase/edit_dc_form.h"
#include "edit_dc_rig.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

// Builds the captions of the producer columns: the numbers 0 to 14 and then "OR", 16 captions in
// all. The Producer column sets of both variables and alarms expect exactly these.
QStringList producerCaptions() {
    QStringList captions;
    // The bound is inclusive, so module 14 is included and the loop gives 15 numeric captions.
    for (int module = 0; module <= 14; ++module)
        captions << QString::number(module);
    return captions << QStringLiteral("OR");
}

// Variables in fupId groups, and a few new symbols.
const QString kGroupsAndNews = QStringLiteral(R"(
UPDATE dcEnums SET fupId = '' WHERE id >= 2048;
UPDATE dcEnums SET fupId = '14.2' WHERE name = 'GLB_ENGINE_SPEED';
UPDATE dcEnums SET fupId = '141.5' WHERE name = 'GLB_ENGINE_LOAD';
UPDATE dcEnums SET fupId = '209.1' WHERE name = 'GLB_LUB_FEED_RATE';
UPDATE dcEnums SET fupId = 'O''1.5' WHERE name = 'GLB_HORN_ACTIVE';
UPDATE dcEnums SET "upDate" = 0 WHERE name IN ('ENG_SPEED_GAIN_P', 'CYL_INJ_OFFSET_00',
  'PAR_PLANT_TYPE', 'GLB_ENGINE_LOAD');
UPDATE alarmEnums SET "upDate" = 0 WHERE name = 'ALM_HORN';
)");

// The grid's rows ordered by the field in the direction, equal keys by ascending id.
bool orderedBy(const dc::EditDcGrid& grid, const QString& field, bool descending) {
    // Starts at 1 because each step compares a row with the one before it.
    for (int row = 1; row < grid.rowCount(); ++row) {
        const double before = grid.storedValue(row - 1, field).toDouble();
        const double after = grid.storedValue(row, field).toDouble();
        // When the keys are equal the ids must not fall. Ids 5 then 3 under equal keys fail
        // whatever the direction.
        if (before == after) {
            if (grid.storedValue(row - 1, QStringLiteral("id")).toLongLong() >
                grid.storedValue(row, QStringLiteral("id")).toLongLong())
                return false;
        } else if ((before < after) == descending) {
            // With unequal keys the pair is out of order when "before < after" matches the
            // descending flag. For example, 5 then 3 while ascending gives (5 < 3) == false, which
            // is true, so it fails.
            return false;
        }
    }
    // A grid with zero or one row is ordered trivially, so it counts as failure here. A sort test
    // cannot then pass on an empty grid.
    return grid.rowCount() > 1;
}

// The cell editor the grid has open (closed ones wait for their deletion).
template <class Editor> Editor* openEditor(QTableView* view) {
    // Closed editors stay children of the viewport until their deferred deletion, so only a
    // visible one is the editor in use.
    for (Editor* editor : view->viewport()->findChildren<Editor*>()) {
        if (editor->isVisible())
            return editor;
    }
    // A null result means no editor of that type is open. Callers verify this both ways.
    return nullptr;
}

// Types over the current cell of the grid, as the user does, and leaves its editor open.
QLineEdit* startTyping(QTableView* view, const QString& text) {
    // Only the first character goes to the view, and it starts the edit. A text of one character
    // therefore ends here with nothing more typed.
    QTest::keyClick(view, text.at(0).toLatin1()); // opens the cell's editor
    auto* editor = openEditor<QLineEdit>(view);
    // The editor can fail to open, for example on a locked cell. The null is then returned for the
    // caller to verify.
    if (editor)
        QTest::keyClicks(editor, text.mid(1));
    return editor;
}

// Types over the current cell of the grid and presses Enter, as the user does.
void type(QTableView* view, const QString& text) {
    QLineEdit* editor = startTyping(view, text);
    // QVERIFY returns from this void helper on failure, so no Return key is sent to a missing
    // editor.
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the entry after the key
}

} // namespace

class EditDcTest : public QObject {
    Q_OBJECT
private slots:
    // openingPerClass sets g_applType to LORX for one row, so every test starts again from the
    // Zent application type.
    void init() { g_applType = applTypeZent; }
    void columnSetsPerClassAndOption_data();
    void columnSetsPerClassAndOption();
    void openingPerClass_data();
    void openingPerClass();
    void recordSourceBindsItsValues_data();
    void recordSourceBindsItsValues();
    void parameterGroupsAndAll();
    void variableGroupsFromFupIds();
    void unopenableVariableQueryLeavesAllOnly();
    void showOnlyNew_data();
    void showOnlyNew();
    void headClickSortsBothWays();
    void sortColumnOnlyFromTheGridsColumns();
    void reopeningStartsAsDesigned();
    void otherClassShowsAnEmptyWindow();
    void resizeKeepsTheGridInTheWindow_data();
    void resizeKeepsTheGridInTheWindow();
    void windowShowsEachGridAndColumnSet_data();
    void windowShowsEachGridAndColumnSet();
    void typingIntoTheGridEditsTheCell();
    void emptyDropDownLeftWithoutAChoiceStoresNothing_data();
    void emptyDropDownLeftWithoutAChoiceStoresNothing();
    void closingEntersACellLeftInEdit_data();
    void closingEntersACellLeftInEdit();
    void sortingEntersACellLeftInEdit_data();
    void sortingEntersACellLeftInEdit();
};

// Each row gives a class, an option button index and the visible captions expected after that
// button. Options not listed, such as 3 for parameters, are not checked here.
void EditDcTest::columnSetsPerClassAndOption_data() {
    QTest::addColumn<QString>("symbolClass");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("captions");
    const QStringList parameter{"Name", "ID", "FUP", "Value", "Comment"};
    // Parameters open on the group ADJUST, so their sets have no group column. Compare the
    // variable rows below, which open on "--ALL--".
    QTest::newRow("PARAMETER Min/Max") << kParameter << 0 << parameter + QStringList{"Min", "Max"};
    QTest::newRow("PARAMETER Access Levels")
        << kParameter << 1 << parameter + QStringList{"Write", "Read"};
    QTest::newRow("PARAMETER Modbus-Config.")
        << kParameter << 2 << parameter + QStringList{"Modb.Addr", "Modb.Scale"};
    QTest::newRow("PARAMETER Sync-Cmd") << kParameter << 4 << parameter + QStringList{"SyncCmd"};
    // Variables open on "--ALL--", which shows the group.
    const QStringList variable{"Name", "Group", "ID", "FUP", "Value"};
    QTest::newRow("VARIABLE Min/Max")
        << kVariable << 0 << variable + QStringList{"Comment", "Min", "Max"};
    QTest::newRow("VARIABLE Access Levels")
        << kVariable << 1 << variable + QStringList{"Comment", "Write", "Read"};
    // The Producer set puts the 16 producer captions between the common columns and the Modbus
    // address.
    QTest::newRow("VARIABLE Producer")
        << kVariable << 3 << variable + producerCaptions() + QStringList{"Modb.Addr"};
    // Alarms share only Name, ID and FUP. Every option adds its own columns after these.
    const QStringList alarm{"Name", "ID", "FUP"};
    QTest::newRow("ALARM Miscellaneous")
        << kAlarm << 0
        << alarm + QStringList{"Comment", "Min", "Max", "Criterion", "Inhibit", "Modb.Addr"};
    QTest::newRow("ALARM Producer")
        << kAlarm << 1 << alarm + producerCaptions() + QStringList{"Modb.Addr"};
    QTest::newRow("ALARM Signal Name")
        << kAlarm << 2 << alarm + QStringList{"Comment", "Signal ID", "Signal Name"};
    QTest::newRow("ALARM On Delay")
        << kAlarm << 3 << alarm + QStringList{"Comment", "OnDelay ID", "OnDelay Name"};
    QTest::newRow("ALARM Off Delay")
        << kAlarm << 4 << alarm + QStringList{"Comment", "OffDelay ID", "OffDelay Name"};
    QTest::newRow("ALARM OnOff Delay")
        << kAlarm << 5 << alarm + QStringList{"Comment", "OnOffDelay ID", "OnOffDelay Name"};
}

// Clicks options 4, 3 and 1 first, then the option under test. A column set that has been shown
// must leave none of its columns visible in the next one.
void EditDcTest::columnSetsPerClassAndOption() {
    QFETCH(QString, symbolClass);
    QFETCH(int, option);
    QFETCH(QStringList, captions);
    EditDcRig rig;
    rig.open(symbolClass, [&](EditDc& e) {
        // A set shown before takes nothing of its own along.
        for (int other : {4, 3, 1})
            symbolClass == kAlarm ? e.optShowLogCol_Click(other) : e.optShowVarCol_Click(other);
        // Alarms switch with the optShowLogCol buttons and the other classes with optShowVarCol.
        // The chosen index must also be kept in the view state.
        symbolClass == kAlarm ? e.optShowLogCol_Click(option) : e.optShowVarCol_Click(option);
        QCOMPARE(e.visibleGrid()->visibleCaptions(), captions);
        QCOMPARE(symbolClass == kAlarm ? e.view().optShowLogCol : e.view().optShowVarCol, option);
    });
}

// The group list of a class depends on the application type and, for variables, on the fupIds that
// kGroupsAndNews sets.
void EditDcTest::openingPerClass_data() {
    QTest::addColumn<int>("applType");
    QTest::addColumn<QString>("symbolClass");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("shownOptions"); // option buttons shown, per frame
    QTest::addColumn<bool>("valueLocked");
    // Under Zent the parameter box holds six groups plus "--ALL--" and opens on ADJUST, index 2.
    // shownOptions "0124" means the buttons 0, 1, 2 and 4 are visible and 3 is hidden.
    QTest::newRow("PARAMETER") << int(applTypeZent) << kParameter
                               << QStringList{"BASIC",  "USER",   "ADJUST", "IMO",
                                              "GLOBAL", "COMMIS", "--ALL--"}
                               << "ADJUST" << 0 << "0124" << false;
    QTest::newRow("PARAMETER LORX") << int(applTypeLorx) << kParameter
                                    << QStringList{"BASIC", "NORMAL", "USER", "IMO", "--ALL--"}
                                    << "NORMAL" << 0 << "0124" << false;
    // The variable groups come from the fupId prefixes before the dot: 14, 209 and O'1. Each is
    // labelled with a name, or Unknown when it has none. Variables open on option 1 with the Value
    // column locked.
    QTest::newRow("VARIABLE") << int(applTypeZent) << kVariable
                              << QStringList{"14: Unknown", "209: CYL-Cyl Lubrication",
                                             "O'1: Unknown", "--ALL--"}
                              << "--ALL--" << 1 << "0123" << true;
    // Alarms have no group box and show all six log-column buttons.
    QTest::newRow("ALARM") << int(applTypeZent) << kAlarm << QStringList() << "" << 0 << "012345"
                           << false;
}

void EditDcTest::openingPerClass() {
    QFETCH(int, applType);
    QFETCH(QString, symbolClass);
    QFETCH(QStringList, groups);
    QFETCH(QString, group);
    QFETCH(int, option);
    QFETCH(QString, shownOptions);
    QFETCH(bool, valueLocked);
    g_applType = applType;
    EditDcRig rig(kGroupsAndNews);
    rig.open(symbolClass, [&](EditDc& e) {
        const EditDcView& v = e.view();
        const bool alarm = symbolClass == kAlarm;
        // v.cboCrcGroup is the list of texts in the group box, compared whole with the expected
        // order.
        QCOMPARE(v.cboCrcGroup, groups);
        QCOMPARE(v.cboCrcGroup.value(v.cboCrcGroupIndex), group);
        // Exactly one of the two grid frames and one of the two grids is visible, chosen by
        // whether the class is ALARM.
        QCOMPARE(v.fraGridType[0], !alarm);
        QCOMPARE(v.fraGridType[1], alarm);
        QCOMPARE(v.tdbDcEnums, !alarm);
        QCOMPARE(v.tdbAlarmEnums, alarm);
        QCOMPARE(alarm ? v.optShowLogCol : v.optShowVarCol, option);
        QString shown;
        for (int i = 0; i < 6; ++i) {
            // For the variable buttons only indices below 5 are read, since the string is built
            // over six positions for both kinds.
            if (alarm ? v.optShowLogColVisible[i] : i < 5 && v.optShowVarColVisible[i])
                shown += QString::number(i);
        }
        QCOMPARE(shown, shownOptions);
        if (!alarm) {
            const dc::GridColumn& value =
                e.tdbDcEnums().column(e.tdbDcEnums().columnOf(QStringLiteral("Value")));
            QCOMPARE(value.locked, valueLocked);
            // The back colour follows the lock: one constant when locked, another when editable.
            QCOMPARE(value.backColour, valueLocked ? int(0x8000000F) : int(0x80000005));
        }
        // The window opens unsorted by any column: order ASC with sort column -1.
        QVERIFY(e.visibleGrid()->rowCount() > 0);
        QCOMPARE(e.sortOrder(), QStringLiteral("ASC"));
        QCOMPARE(e.sortColumn(), -1);
    });
    // The rig records the modal windows shown. Exactly one window, frmEditDC, appears for each
    // class.
    QCOMPARE(rig.dialogs.modalWindows(), QStringList{"frmEditDC"});
}

// Checks the SQL that the group and "only new" choices produce. Group and flag values go in as
// bound parameters, never into the SQL text.
void EditDcTest::recordSourceBindsItsValues_data() {
    QTest::addColumn<QString>("symbolClass");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("onlyNew");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    // Every class other than ALARM reads dcEnums filtered by class. The trailing "id" after the
    // sort keeps rows with equal keys in id order.
    const QString parameters = QStringLiteral("SELECT * FROM \"dcEnums\" WHERE \"class\"=? ");
    const QString byId = QStringLiteral("ORDER BY \"id\" ASC, \"id\"");
    // USER is bound as 2, its group number, and "only new" binds upDate = 0.
    QTest::newRow("PARAMETER USER, only new")
        << kParameter << "USER" << true
        << parameters + "AND \"crcGroup\"=? AND \"upDate\"=? " + byId
        << QVariantList{kParameter, 2, 0};
    QTest::newRow("PARAMETER --ALL--")
        << kParameter << "--ALL--" << false << parameters + byId << QVariantList{kParameter};
    // A variable group filters on the leading characters of fupId. The length is bound: 3 for
    // "209", compared without case.
    QTest::newRow("VARIABLE 209") << kVariable << "209: CYL-Cyl Lubrication" << false
                                  << parameters + "AND substr(\"fupId\", 1, ?)=? COLLATE NOCASE " +
                                         byId
                                  << QVariantList{kVariable, 3, QStringLiteral("209")};
    // The quote in O'1 is carried in the bound value, so the SQL text needs no escaping for it.
    QTest::newRow("VARIABLE prefix with a quote")
        << kVariable << "O'1: Unknown" << true
        << parameters + "AND substr(\"fupId\", 1, ?)=? COLLATE NOCASE AND \"upDate\"=? " + byId
        << QVariantList{kVariable, 3, QStringLiteral("O'1"), 0};
    // Alarms have no class or group filter. With "only new" off they bind no values at all.
    QTest::newRow("ALARM only new")
        << kAlarm << "" << true << "SELECT * FROM \"alarmEnums\" WHERE \"upDate\"=? " + byId
        << QVariantList{0};
    QTest::newRow("ALARM") << kAlarm << "" << false << "SELECT * FROM \"alarmEnums\" " + byId
                           << QVariantList();
}

void EditDcTest::recordSourceBindsItsValues() {
    QFETCH(QString, symbolClass);
    QFETCH(QString, group);
    QFETCH(bool, onlyNew);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    EditDcRig rig(kGroupsAndNews);
    rig.open(symbolClass, [&](EditDc& e) {
        // An empty group in the data means the row keeps the group the window opened on.
        if (!group.isEmpty())
            e.cboCrcGroup_Click(int(e.view().cboCrcGroup.indexOf(group)));
        if (onlyNew)
            e.chkNewLine_Click(true);
        QCOMPARE(e.datDc().recordSource(), sql);
        QCOMPARE(e.datDc().recordSourceValues(), values);
    });
}

// Parameters open on ADJUST. Choosing "--ALL--" lists every parameter and shows a CRC-Grp column,
// and the Name column gives up exactly that column's width.
void EditDcTest::parameterGroupsAndAll() {
    EditDcRig rig;
    rig.open(kParameter, [&](EditDc& e) {
        dc::EditDcGrid& grid = e.tdbDcEnums();
        const int crcGroup = grid.columnOf(QStringLiteral("CRC-Grp"));
        const int name = grid.columnOf(QStringLiteral("Name"));
        // ADJUST at opening: its rows only, no group column, the name at full width.
        QCOMPARE(grid.rowCount(),
                 queryValue(rig.file, "SELECT count(*) FROM dcEnums WHERE crcGroup = 3").toInt());
        const QStringList groups = shownColumn(grid, "CRC-Grp");
        // The hidden CRC-Grp column still holds values, and under ADJUST all of them read
        // "Adjust".
        QCOMPARE(QSet<QString>(groups.begin(), groups.end()), QSet<QString>{"Adjust"});
        QVERIFY(!grid.column(crcGroup).visible);
        QCOMPARE(grid.column(name).width, 4440);
        QCOMPARE(rowOf(grid, "LUB_BN_VALUE"), -1);
        QCOMPARE(rowOf(grid, "PAR_CRC_FIRST_USER"), -1);

        // The last entry of the group box is "--ALL--".
        e.cboCrcGroup_Click(int(e.view().cboCrcGroup.size()) - 1);
        QCOMPARE(
            grid.rowCount(),
            queryValue(rig.file, "SELECT count(*) FROM dcEnums WHERE class = 'PARAMETER'").toInt());
        QVERIFY(grid.column(crcGroup).visible);
        QVERIFY(!grid.column(grid.columnOf(QStringLiteral("Group"))).visible);
        // The Name column shrinks by the width of CRC-Grp, so the total of the two stays 4440.
        QCOMPARE(grid.column(name).width, 4440 - grid.column(crcGroup).width);
        // Groups 7 and 0 are in no list of the box: "--ALL--" shows them by name.
        QCOMPARE(grid.FormatText(rowOf(grid, "LUB_BN_VALUE"), crcGroup),
                 QStringLiteral("Lubrication"));
        QCOMPARE(grid.FormatText(rowOf(grid, "PAR_CRC_FIRST_USER"), crcGroup),
                 QStringLiteral("None"));
    });
}

// Variables use fupId prefixes as groups. kGroupsAndNews gives four variables fupIds and clears
// the fupId of ids from 2048 on.
void EditDcTest::variableGroupsFromFupIds() {
    EditDcRig rig(kGroupsAndNews);
    rig.open(kVariable, [&](EditDc& e) {
        dc::EditDcGrid& grid = e.tdbDcEnums();
        const int group = grid.columnOf(QStringLiteral("Group"));
        // "--ALL--" is the last entry, and variables open on it with the Group column visible.
        const int all = int(e.view().cboCrcGroup.size()) - 1;
        QVERIFY(grid.column(group).visible);
        const int variables = grid.rowCount();
        QCOMPARE(variables, queryValue(rig.file, "SELECT count(*) FROM dcEnums WHERE class = "
                                                 "'VARIABLE'")
                                .toInt());
        // 141.5 belongs to the group 14: its prefix holds 14, and the filter compares two
        // characters.
        e.cboCrcGroup_Click(0);
        // Both 14.2 and 141.5 start with "14", so the group lists both, in id order.
        QCOMPARE(shownColumn(grid, "Name"), QStringList({"GLB_ENGINE_SPEED", "GLB_ENGINE_LOAD"}));
        QVERIFY(!grid.column(group).visible);
        QCOMPARE(grid.column(grid.columnOf(QStringLiteral("Name"))).width, 4440);
        // Index 2 is "O'1: Unknown", the group holding the fupId O'1.5.
        e.cboCrcGroup_Click(2);
        QCOMPARE(shownColumn(grid, "Name"), QStringList{"GLB_HORN_ACTIVE"});
        // Variables without a fupId are listed under "--ALL--" only.
        e.cboCrcGroup_Click(all);
        QCOMPARE(grid.rowCount(), variables);
        // GLB_FUEL_PRESS is given no fupId by the setup SQL, yet it is listed again under
        // "--ALL--".
        QVERIFY(rowOf(grid, "GLB_FUEL_PRESS") >= 0);
    });
}

// Renaming fupId breaks the query that builds the variable groups. The window must still open on
// "--ALL--" with rows, after one error box.
void EditDcTest::unopenableVariableQueryLeavesAllOnly() {
    EditDcRig rig(QStringLiteral("ALTER TABLE dcEnums RENAME COLUMN fupId TO fup;"));
    // Registers a handler for the message box the failure raises. The handler does nothing, so the
    // box is just dismissed.
    rig.dialogs.whileShown([] {}); // the box that tells the failure
    rig.open(kVariable, [&](EditDc& e) {
        QCOMPARE(e.view().cboCrcGroup, QStringList{"--ALL--"});
        QVERIFY(e.visibleGrid()->rowCount() > 0);
    });
    QCOMPARE(rig.dialogs.texts().size(), 1);
    // Only the start of the text is compared, because the error details that follow the carriage
    // return come from the database.
    QVERIFY(rig.dialogs.texts()[0].startsWith(
        QStringLiteral("Error in opening record set: modDataBase g_iniRecordset \r")));
}

// kGroupsAndNews marks four symbols as new with upDate = 0. Each class lists the new ones of its
// own table and current group.
void EditDcTest::showOnlyNew_data() {
    QTest::addColumn<QString>("symbolClass");
    QTest::addColumn<QStringList>("names");
    // Of the new parameters, only CYL_INJ_OFFSET_00 is in ADJUST, the group the window opens on.
    QTest::newRow("PARAMETER in ADJUST") << kParameter << QStringList{"CYL_INJ_OFFSET_00"};
    QTest::newRow("VARIABLE") << kVariable << QStringList{"GLB_ENGINE_LOAD"};
    QTest::newRow("ALARM") << kAlarm << QStringList{"ALM_HORN"};
}

void EditDcTest::showOnlyNew() {
    QFETCH(QString, symbolClass);
    QFETCH(QStringList, names);
    EditDcRig rig(kGroupsAndNews);
    rig.open(symbolClass, [&](EditDc& e) {
        const int rows = e.visibleGrid()->rowCount();
        e.chkNewLine_Click(true);
        QCOMPARE(shownColumn(*e.visibleGrid(), "Name"), names);
        // Clearing the check must bring back the full row count seen before it was set.
        e.chkNewLine_Click(false);
        QCOMPARE(e.visibleGrid()->rowCount(), rows);
    });
}

// Clicking one header toggles between ascending and descending. A different header starts again at
// ascending.
void EditDcTest::headClickSortsBothWays() {
    EditDcRig rig;
    rig.open(kParameter, [&](EditDc& e) {
        dc::EditDcGrid& grid = e.tdbDcEnums();
        const int value = grid.columnOf(QStringLiteral("Value"));
        const int write = grid.columnOf(QStringLiteral("Write"));
        // The first click sorts ascending by the stored value, with ties in ascending id order.
        e.HeadClick(value);
        QVERIFY(orderedBy(grid, "value", false));
        e.HeadClick(value);
        QCOMPARE(e.sortOrder(), QStringLiteral("DESC"));
        QVERIFY(orderedBy(grid, "value", true));
        e.HeadClick(value);
        QVERIFY(orderedBy(grid, "value", false));
        // A fourth click turns the Value sort to descending. The click on Write after it must
        // still start ascending.
        e.HeadClick(value);
        // Another header sorts ascending; equal keys stay in ascending id order.
        e.HeadClick(write);
        QCOMPARE(e.sortOrder(), QStringLiteral("ASC"));
        QCOMPARE(e.sortColumn(), write);
        QVERIFY(orderedBy(grid, "writeAccessLevel", false));
        // A new group is listed by id, in the last direction.
        e.HeadClick(write);
        e.cboCrcGroup_Click(0);
        QVERIFY(orderedBy(grid, "id", true));
        // The ORDER BY falls back to "id" in the kept direction, still followed by the "id"
        // tiebreak.
        QVERIFY(e.datDc().recordSource().endsWith(QStringLiteral("\"id\" DESC, \"id\"")));
    });
    // Every producer column sorts by the mask.
    rig.open(kAlarm, [&](EditDc& e) {
        dc::EditDcGrid& grid = e.tdbAlarmEnums();
        // Option 1 shows the alarm producer columns, all of them backed by the one producerMask
        // field.
        e.optShowLogCol_Click(1);
        e.HeadClick(grid.columnOf(QStringLiteral("7")));
        // Two clicks on column "7" give a descending sort on producerMask.
        e.HeadClick(grid.columnOf(QStringLiteral("7")));
        QVERIFY(orderedBy(grid, "producerMask", true));
        // "OR" is a different column, so it sorts ascending even though it shares the field with
        // "7".
        e.HeadClick(grid.columnOf(QStringLiteral("OR")));
        QVERIFY(orderedBy(grid, "producerMask", false));
    });
}

// setupTable takes a field to order by. Only a field behind one of the grid's columns reaches the
// ORDER BY; anything else falls back to id.
void EditDcTest::sortColumnOnlyFromTheGridsColumns() {
    EditDcRig rig;
    rig.open(kAlarm, [&](EditDc& e) {
        e.setupTable(QStringLiteral("comment"));
        QVERIFY(
            e.datDc().recordSource().endsWith(QStringLiteral("ORDER BY \"comment\" ASC, \"id\"")));
        // The second name carries more text after the field name and must still end as plain id
        // ordering.
        for (const char* field : {"crcGroup", "id; DROP TABLE alarmEnums", "sourceLine"}) {
            e.setupTable(QLatin1String(field));
            QVERIFY2(
                e.datDc().recordSource().endsWith(QStringLiteral("ORDER BY \"id\" ASC, \"id\"")),
                field);
            // A refused sort field must not leave the grid empty; the rows still load.
            QVERIFY(e.visibleGrid()->rowCount() > 0);
        }
    });
}

// Changes group, filter and sort, then closes and reopens. None of these choices may carry over to
// the next opening.
void EditDcTest::reopeningStartsAsDesigned() {
    EditDcRig rig(kGroupsAndNews);
    rig.open(kParameter, [&](EditDc& e) {
        e.chkNewLine_Click(true);
        e.cboCrcGroup_Click(0);
        // Column 3 is clicked twice to reach DESC.
        e.HeadClick(3);
        e.HeadClick(3);
        QCOMPARE(e.sortOrder(), QStringLiteral("DESC"));
    });
    // After the window closes the editor is unloaded and its recordset released.
    QVERIFY(!rig.editor.isLoaded());
    QVERIFY(!rig.editor.datDc().recordset());
    rig.open(kParameter, [&](EditDc& e) {
        QCOMPARE(e.sortOrder(), QStringLiteral("ASC"));
        QCOMPARE(e.sortColumn(), -1);
        QVERIFY(!e.view().chkNewLine);
        // Index 2 is ADJUST, the group parameters open on under Zent.
        QCOMPARE(e.view().cboCrcGroupIndex, 2);
        QVERIFY(e.datDc().recordSource().endsWith(QStringLiteral("ORDER BY \"id\" ASC, \"id\"")));
    });
}

// The lower-case class matches none of the three classes. The window still opens but shows no
// grid, no SQL and no groups.
void EditDcTest::otherClassShowsAnEmptyWindow() {
    EditDcRig rig;
    const bool edited = rig.open(QStringLiteral("parameter"), [&](EditDc& e) {
        QVERIFY(!e.visibleGrid());
        QVERIFY(!e.view().fraGridType[0] && !e.view().fraGridType[1]);
        QVERIFY(e.datDc().recordSource().isEmpty());
        QVERIFY(e.view().cboCrcGroup.isEmpty());
    });
    // Nothing could be edited, so open reports no edit.
    QVERIFY(!edited);
    QCOMPARE(rig.dialogs.modalWindows(), QStringList{"frmEditDC"});
}

// Form_Resize places the grid inside a window size. The rows show a fixed margin of 330 in width
// and 1110 in height, and a least window height of 2000.
void EditDcTest::resizeKeepsTheGridInTheWindow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("gridHeight");
    // 13500 - 330 = 13170 and 7500 - 1110 = 6390.
    QTest::newRow("large") << 13500 << 7500 << 7500 << 13170 << 6390;
    // A height of 1200 is raised to 2000, so the grid gets 2000 - 1110 = 890.
    QTest::newRow("low window raised") << 9000 << 1200 << 2000 << 8670 << 890;
    QTest::newRow("at the least height") << 9000 << 2000 << 2000 << 8670 << 890;
    // 200 - 330 would be negative, so the grid width stays at 0. The height gives 3000 - 1110 =
    // 1890.
    QTest::newRow("narrower than the margins") << 200 << 3000 << 3000 << 0 << 1890;
}

void EditDcTest::resizeKeepsTheGridInTheWindow() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, windowHeight);
    QFETCH(int, gridWidth);
    QFETCH(int, gridHeight);
    // Form_Resize is called on the class and needs no open window.
    const EditDcGridPlacement p = EditDc::Form_Resize(width, height);
    QCOMPARE(p.windowHeight, windowHeight);
    QCOMPARE(p.gridWidth, gridWidth);
    QCOMPARE(p.gridHeight, gridHeight);
}

// Covers every option button of each class. The tag of each row also names its screenshot.
void EditDcTest::windowShowsEachGridAndColumnSet_data() {
    QTest::addColumn<QString>("symbolClass");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("group");
    QTest::newRow("parameter_0_min_max") << kParameter << 0 << "";
    QTest::newRow("parameter_1_access_levels") << kParameter << 1 << "";
    // Parameter options 2 and 4 are checked under "--ALL--", where the CRC-Grp column is visible
    // too.
    QTest::newRow("parameter_2_modbus_all") << kParameter << 2 << "--ALL--";
    QTest::newRow("parameter_4_sync_cmd_all") << kParameter << 4 << "--ALL--";
    QTest::newRow("variable_0_min_max") << kVariable << 0 << "";
    QTest::newRow("variable_1_access_levels") << kVariable << 1 << "";
    QTest::newRow("variable_2_modbus") << kVariable << 2 << "";
    QTest::newRow("variable_3_producer") << kVariable << 3 << "";
    QTest::newRow("alarm_0_miscellaneous") << kAlarm << 0 << "";
    QTest::newRow("alarm_1_producer") << kAlarm << 1 << "";
    QTest::newRow("alarm_2_signal_name") << kAlarm << 2 << "";
    QTest::newRow("alarm_3_on_delay") << kAlarm << 3 << "";
    QTest::newRow("alarm_4_off_delay") << kAlarm << 4 << "";
    QTest::newRow("alarm_5_on_off_delay") << kAlarm << 5 << "";
}

void EditDcTest::windowShowsEachGridAndColumnSet() {
    QFETCH(QString, symbolClass);
    QFETCH(int, option);
    QFETCH(QString, group);
    EditDcRig rig;
    rig.open(symbolClass, [&](EditDc& e) {
        EditDcForm* form = e.form();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Edit DataContainer"));
        // No other window of the program takes input meanwhile, the builder included.
        QCOMPARE(form->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), form);
        if (!group.isEmpty()) {
            // setCurrentIndex alone does not emit activated, so the test emits it to stand for the
            // user's choice.
            form->cboCrcGroup->setCurrentIndex(form->cboCrcGroup->findText(group));
            emit form->cboCrcGroup->activated(form->cboCrcGroup->currentIndex());
        }
        if (symbolClass == kAlarm)
            form->optShowLogCol[option]->click();
        else
            form->optShowVarCol[option]->click();
        // Picks the QTableView of the class and checks that the other one is hidden.
        QTableView* view = symbolClass == kAlarm ? form->tdbAlarmEnums : form->tdbDcEnums;
        QVERIFY(view->isVisible());
        QVERIFY(!(symbolClass == kAlarm ? form->tdbDcEnums : form->tdbAlarmEnums)->isVisible());
        QStringList shown;
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (!view->isColumnHidden(c))
                shown << view->model()->headerData(c, Qt::Horizontal).toString();
        }
        // The headers left unhidden in the real view must match the model's visible captions in
        // order.
        QCOMPARE(shown, e.visibleGrid()->visibleCaptions());
        // The grid must end inside the form on both axes, as Form_Resize places it.
        QVERIFY(view->geometry().bottom() < form->height());
        QVERIFY(view->geometry().right() < form->width());
        QVERIFY(
            !saveScreenshot(*form, QStringLiteral("edit_dc_") + QTest::currentDataTag()).isEmpty());
    });
}

// Edits go through real key events. A number is stored, a refused text is reported and undone, and
// a value list stores the number behind its text.
void EditDcTest::typingIntoTheGridEditsTheCell() {
    EditDcRig rig;
    const bool edited = rig.open(kParameter, [&](EditDc& e) {
        EditDcForm* form = e.form();
        QTableView* view = form->tdbDcEnums;
        dc::EditDcGrid& grid = e.tdbDcEnums();
        // The row is looked up by name because row numbers depend on the group shown.
        const int row = rowOf(grid, "CYL_INJ_OFFSET_00");
        view->setFocus();
        // A text typed over a cell.
        view->setCurrentIndex(grid.index(row, grid.columnOf(QStringLiteral("Value"))));
        type(view, QStringLiteral("471"));
        // The database holds the new value while the window is still open, before open returns.
        QCOMPARE(queryValue(rig.file, "SELECT value FROM dcEnums WHERE name = 'CYL_INJ_OFFSET_00'")
                     .toInt(),
                 471);
        // A refused text leaves the cell, and the box comes once the editor is closed.
        view->setCurrentIndex(grid.index(row, grid.columnOf(QStringLiteral("Min"))));
        type(view, QStringLiteral("low"));
        // QTRY_COMPARE waits for the box, because it appears only after the editor has closed.
        QTRY_COMPARE(rig.dialogs.texts().size(), 1);
        QVERIFY(!view->isPersistentEditorOpen(view->currentIndex()));
        // The cell keeps its earlier value, -20, once "low" is refused.
        QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("-20"));
        // A value list offers its texts and stores the number.
        e.cboCrcGroup_Click(int(e.view().cboCrcGroup.size()) - 1);
        // The row is looked up again after switching to "--ALL--", because the grid was reloaded.
        const QModelIndex crcGroup =
            grid.index(rowOf(grid, "CYL_INJ_OFFSET_00"), grid.columnOf(QStringLiteral("CRC-Grp")));
        view->setCurrentIndex(crcGroup);
        view->edit(crcGroup);
        auto* box = openEditor<QComboBox>(view);
        QVERIFY(box);
        // The CRC-group list offers 8 texts, and the editor starts on the cell's current group.
        QCOMPARE(box->count(), 8);
        QCOMPARE(box->currentText(), QStringLiteral("Adjust"));
        box->setCurrentIndex(box->findText(QStringLiteral("IMO")));
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(crcGroup.data().toString(), QStringLiteral("IMO"));
    });
    QVERIFY(edited);
    // Choosing IMO stores the group number 4 for the symbol.
    QCOMPARE(queryValue(rig.file, "SELECT crcGroup FROM dcEnums WHERE name = 'CYL_INJ_OFFSET_00'")
                 .toInt(),
             4);
}

// Each drop-down is tested on a symbol whose field is NULL, both when the cell is left and when
// Return is pressed.
void EditDcTest::emptyDropDownLeftWithoutAChoiceStoresNothing_data() {
    QTest::addColumn<QString>("symbolClass");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("leave"); // the cell left for another, else Return
    const QString offset = QStringLiteral("CYL_INJ_OFFSET_00");
    const QString alarm = QStringLiteral("ALM_OVERSPEED");
    // Both ways of ending the edit are tried for each of the three drop-down columns, giving six
    // rows.
    for (const bool leave : {false, true}) {
        const char* how = leave ? "left" : "Return";
        QTest::addRow("CRC group, %s", how)
            << kParameter << 0 << offset << QStringLiteral("CRC-Grp") << QStringLiteral("crcGroup")
            << leave;
        QTest::addRow("sync command, %s", how)
            << kParameter << 4 << offset << QStringLiteral("SyncCmd") << QStringLiteral("syncCmd")
            << leave;
        QTest::addRow("criterion, %s", how) << kAlarm << 0 << alarm << QStringLiteral("Criterion")
                                            << QStringLiteral("criterion") << leave;
    }
}

void EditDcTest::emptyDropDownLeftWithoutAChoiceStoresNothing() {
    QFETCH(QString, symbolClass);
    QFETCH(int, option);
    QFETCH(QString, symbol);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(bool, leave);
    const QString table =
        symbolClass == kAlarm ? QStringLiteral("alarmEnums") : QStringLiteral("dcEnums");
    EditDcRig rig(
        QStringLiteral("UPDATE %1 SET \"%2\" = NULL WHERE name = '%3';").arg(table, field, symbol));
    const bool edited = rig.open(symbolClass, [&](EditDc& e) {
        if (symbolClass == kParameter)
            e.cboCrcGroup_Click(int(e.view().cboCrcGroup.size()) - 1); // --ALL--
        symbolClass == kAlarm ? e.optShowLogCol_Click(option) : e.optShowVarCol_Click(option);
        QTableView* view = symbolClass == kAlarm ? e.form()->tdbAlarmEnums : e.form()->tdbDcEnums;
        dc::EditDcGrid& grid = *e.visibleGrid();
        const int row = rowOf(grid, symbol);
        const QModelIndex cell = grid.index(row, grid.columnOf(caption));
        view->setFocus();
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* box = openEditor<QComboBox>(view);
        QVERIFY(box);
        // A NULL field opens its drop-down with nothing selected, current index -1.
        QCOMPARE(box->currentIndex(), -1);
        if (leave)
            view->setCurrentIndex(grid.index(row, grid.columnOf(QStringLiteral("ID"))));
        else
            QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!openEditor<QComboBox>(view));
        // The cell stays empty, since ending the edit without a choice writes nothing.
        QCOMPARE(cell.data().toString(), QString());
    });
    QVERIFY(!edited);
    // The field is still NULL in the database. The symbol goes in as a bound parameter.
    QVERIFY(queryValue(rig.file,
                       QStringLiteral("SELECT \"%1\" FROM %2 WHERE name = ?").arg(field, table),
                       {symbol})
                .isNull());
}

// The window is closed while a cell editor still holds typed text. The entry must be committed or
// refused before the window goes.
void EditDcTest::closingEntersACellLeftInEdit_data() {
    QTest::addColumn<bool>("closeBox"); // else the builder or the program closes the window
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("box");
    // The refusal text for "low" in Min names the int range and says that nothing was stored.
    const QString min =
        QStringLiteral("\"Min\" takes whole numbers from -2147483648 to 2147483647, not "
                       "\"low\".\r\nNothing was stored.");
    QTest::newRow("close box, a value") << true << 0 << "Value"
                                        << "value"
                                        << "471"
                                        << "471" << QString();
    QTest::newRow("close box, a text in a number column") << true << 0 << "Min"
                                                          << "minValue"
                                                          << "low"
                                                          << "-20" << min;
    // Return refuses it without a box; the window that stays open says why.
    QTest::newRow("close box, a Modbus address refused")
        << true << 2 << "Modb.Addr"
        << "modbusAddr"
        << "abc"
        << "0"
        << "\"abc\" was not stored in Modb.Addr of CYL_INJ_OFFSET_00.";
    // These rows close through e.unload(), the way the program does, instead of through the
    // window's close box.
    QTest::newRow("closed for the program, a value") << false << 0 << "Value"
                                                     << "value"
                                                     << "471"
                                                     << "471" << QString();
    QTest::newRow("closed for the program, a text in a number column") << false << 0 << "Min"
                                                                       << "minValue"
                                                                       << "low"
                                                                       << "-20" << min;
}

void EditDcTest::closingEntersACellLeftInEdit() {
    QFETCH(bool, closeBox);
    QFETCH(int, option);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QString, stored);
    QFETCH(QString, box);
    // Sets every Modbus address to 0, so the stored value expected for a refused "abc" is known.
    EditDcRig rig(QStringLiteral("UPDATE dcEnums SET modbusAddr = 0;"));
    const QString sql =
        QStringLiteral("SELECT \"%1\" FROM dcEnums WHERE name = 'CYL_INJ_OFFSET_00'").arg(field);
    const bool edited = rig.open(kParameter, [&](EditDc& e) {
        e.optShowVarCol_Click(option);
        EditDcForm* form = e.form();
        QTableView* view = form->tdbDcEnums;
        dc::EditDcGrid& grid = e.tdbDcEnums();
        const QModelIndex cell =
            grid.index(rowOf(grid, "CYL_INJ_OFFSET_00"), grid.columnOf(caption));
        const QString before = cell.data().toString();
        view->setFocus();
        view->setCurrentIndex(cell);
        // startTyping leaves the editor open on purpose, so closing has to deal with the pending
        // entry.
        QVERIFY(startTyping(view, entry));
        if (!closeBox) {
            e.unload();
        } else if (!form->close()) {
            // Refused: told, the window stays open on the cell as it was.
            QVERIFY(!box.isEmpty());
            QVERIFY(e.isLoaded());
            QVERIFY(form->isVisible());
            QVERIFY(!openEditor<QLineEdit>(view));
            // The refused entry is dropped, so the cell shows its value from before the typing.
            QCOMPARE(cell.data().toString(), before);
            QCOMPARE(rig.dialogs.texts(), QStringList{box});
            // With the editor gone a second close succeeds, and the callback goes on to check that
            // the editor unloaded.
            QVERIFY(form->close()); // nothing left in edit
        }
        QVERIFY(!e.isLoaded());
    });
    // The field read back holds either the entry or, when refused, the value from before it.
    QCOMPARE(queryValue(rig.file, sql).toString(), stored);
    QCOMPARE(rig.dialogs.texts(), box.isEmpty() ? QStringList() : QStringList{box});
    // In every row open reports an edit exactly when no box was shown.
    QCOMPARE(edited, box.isEmpty());
}

// Uses the Value cell of CYL_INJ_OFFSET_00, which holds 180 before the test, as the row for "many"
// shows.
void EditDcTest::sortingEntersACellLeftInEdit_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("a value") << "471"
                             << "471" << QStringList();
    QTest::newRow("a text in a number column")
        << "many"
        << "180"
        << QStringList{"\"Value\" takes whole numbers from -2147483648 to 2147483647, not "
                       "\"many\".\r\nNothing was stored."};
}

// A header takes no focus from the cell's editor: its click sorts with the entry still open.
void EditDcTest::sortingEntersACellLeftInEdit() {
    QFETCH(QString, entry);
    QFETCH(QString, stored);
    QFETCH(QStringList, boxes);
    EditDcRig rig;
    const bool edited = rig.open(kParameter, [&](EditDc& e) {
        QTableView* view = e.form()->tdbDcEnums;
        dc::EditDcGrid& grid = e.tdbDcEnums();
        view->setFocus();
        view->setCurrentIndex(
            grid.index(rowOf(grid, "CYL_INJ_OFFSET_00"), grid.columnOf(QStringLiteral("Value"))));
        QVERIFY(startTyping(view, entry));
        QHeaderView* header = view->horizontalHeader();
        const int name = grid.columnOf(QStringLiteral("Name"));
        // Clicks 5 pixels into the Name section, halfway down the header, so it lands on that
        // section.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(name) + 5, header->height() / 2));
        QCoreApplication::processEvents();
        // The click ends the edit. The editor is closed whether the entry was stored or refused.
        QVERIFY(!openEditor<QLineEdit>(view));
        // Only the first two rows are compared. They are enough to show that a sort on name ran
        // after the edit.
        QCOMPARE(grid.storedValue(0, QStringLiteral("name")).toString() <
                     grid.storedValue(1, QStringLiteral("name")).toString(),
                 true);
        // No editor is left open, so the close must succeed at once.
        QVERIFY(e.form()->close());
    });
    QCOMPARE(queryValue(rig.file, "SELECT value FROM dcEnums WHERE name = 'CYL_INJ_OFFSET_00'")
                 .toString(),
             stored);
    QCOMPARE(rig.dialogs.texts(), boxes);
    QCOMPARE(edited, boxes.isEmpty());
}

// Creates the application object the widget tests need and runs every slot of EditDcTest.
QTEST_MAIN(EditDcTest)
#include "edit_dc_test.moc"
