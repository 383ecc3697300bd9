#include "core/globals.h"
#include "dc_fixture.h"
#include "dcbuilder/dc_builder.h"
#include "sample_versions.h"
#include "support/scripted_dialogs.h"

#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

// The sample plant's version 001 with the headers it was scanned from and its signal list:
// a builder open on it can run both jobs of the scan tab.
struct ScanTabBuilder {
    ScriptedDialogs dialogs;
    DcFixture fixture;
    DcBuilder builder;

    ScanTabBuilder() {
        currentSampleVersions(fixture, dialogs);
        for (const char* name : {"global.h", "library.h", "dataContainer.h"}) {
            if (!QFile::copy(QStringLiteral(PXU_SAMPLE_HEADERS "/") + QLatin1String(name),
                             fixture.path(QLatin1String(name))))
                qFatal("cannot copy the sample headers");
        }
        builder.g_show(fixture.folder());
    }
    ~ScanTabBuilder() { builder.unload(); }

    void run(const QString& job) {
        if (job == QLatin1String("header scan")) {
            builder.cmdScanHeader_Click();
        } else {
            dialogs.answerFile(QStringLiteral(PXU_SAMPLE_SIGNAL_LIST));
            builder.cmdScanSignalList_Click();
        }
    }
    // An information box typed into and left: the working copy changes.
    void edit(const QString& hullNumber) {
        builder.tabAction_Click(tabInfo);
        builder.setInfoText(InfoBox::txtHullNo, hullNumber);
        builder.txtInfo_LostFocus(InfoBox::txtHullNo);
    }
    // The version file the label under the scan buttons names.
    QString label() const { return builder.view().documentation[1].trimmed(); }
    // The version file the list says the last save wrote.
    QString lastSaved() {
        const QString saved = QStringLiteral("Result saved in new DC-Version ");
        const QStringList saves = builder.messages().lines().filter(saved);
        return saves.isEmpty() ? QString() : saves.constLast().mid(saved.size());
    }
};

QString version(int n) {
    return DcFixture::versionName(n);
}

} // namespace

class DcBuilderVersionsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { g_baseAdrDC = 0xC0000; }
    void scanAndImportSaveAlikeAndTheLabelNamesTheSavedVersion_data();
    void scanAndImportSaveAlikeAndTheLabelNamesTheSavedVersion();
    void labelFollowsTheWorkThroughASession();
};

void DcBuilderVersionsTest::scanAndImportSaveAlikeAndTheLabelNamesTheSavedVersion_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("before"); // what the session did before the job
    QTest::addColumn<int>("saved");      // the version the job's result is saved as
    for (const char* job : {"header scan", "signal-list import"}) {
        // The build tab's copy of the working copy is its own earlier state: the job's result
        // replaces it, unless Build turned it into the download file.
        QTest::addRow("%s, nothing", job) << job << "" << 2;
        QTest::addRow("%s, after the build tab's copy", job) << job << "copy" << 2;
        QTest::addRow("%s, after Build of that copy", job) << job << "build" << 3;
    }
}

void DcBuilderVersionsTest::scanAndImportSaveAlikeAndTheLabelNamesTheSavedVersion() {
    QFETCH(QString, job);
    QFETCH(QString, before);
    QFETCH(int, saved);
    ScanTabBuilder open;
    DcBuilder& builder = open.builder;
    if (!before.isEmpty()) {
        open.edit(QStringLiteral("H4711"));
        builder.tabAction_Click(tabBuild);
        QCOMPARE(open.lastSaved(), version(2));
        if (before == QLatin1String("build")) {
            builder.cmdBuild_Click();
            QVERIFY(QFile::exists(open.fixture.path(QStringLiteral("PXU_DATA.S19"))));
        }
    }
    builder.tabAction_Click(tabScan);
    QCOMPARE(open.label(), before.isEmpty() ? version(1) : version(2));
    open.run(job);
    QVERIFY(open.dialogs.errorReports().isEmpty());
    QCOMPARE(open.lastSaved(), version(saved));
    QCOMPARE(builder.newestDcFile(), open.fixture.path(version(saved)));
    QCOMPARE(open.label(), version(saved));
    QVERIFY(!QFile::exists(open.fixture.path(version(saved + 1))));
}

void DcBuilderVersionsTest::labelFollowsTheWorkThroughASession() {
    ScanTabBuilder open;
    DcBuilder& builder = open.builder;
    // The working copy holds what 001 holds.
    QCOMPARE(open.label(), version(1));
    // Changes not yet saved: the version they will be saved as.
    open.edit(QStringLiteral("H1"));
    QCOMPARE(open.label(), version(2));
    open.run(QStringLiteral("header scan"));
    QCOMPARE(open.label(), version(2));
    open.run(QStringLiteral("signal-list import"));
    QCOMPARE(open.lastSaved(), version(3));
    QCOMPARE(open.label(), version(3));
    open.edit(QStringLiteral("H2"));
    QCOMPARE(open.label(), version(4));
    builder.tabAction_Click(tabScan);
    QCOMPARE(open.label(), version(4));
    builder.unload();
    QCOMPARE(open.lastSaved(), version(4));
}

QTEST_MAIN(DcBuilderVersionsTest)
#include "dc_builder_versions_test.moc"
