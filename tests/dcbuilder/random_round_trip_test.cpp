// Random plants built and read back through their template: every carried column comes back
// as built, or the build warned that it would not; through the template of another version of
// the plant, or the reading names it as decided by that template. Seeds 1 to 6 run in the test;
// PXU_PLANT_SEED=n and PXU_PLANT_SEED_COUNT=k run k seeds from n by hand (a long run with
// QTEST_FUNCTION_TIMEOUT raised).
#include "dcbuilder/build_bin_file.h"
#include "dcbuilder/dc_template.h"
#include "image_fixture.h"
#include "random_plant.h"
#include "support/environment_number.h"
#include "support/scripted_dialogs.h"
#include "work_folders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace pxu;
using namespace pxu::test;

namespace {

// The build's warnings of a symbol's column, by "name column", with what each says it reads
// back as (empty for a number cut to its field); of a symbol not in the image, by its name.
QMap<QString, QString> warned(const QStringList& lines) {
    static const QRegularExpression readBack(
        QStringLiteral("^      Warning: step \\d+: (\\S+ \\S+) = .* will read back as (.*)\\.$"));
    static const QRegularExpression cut(
        QStringLiteral("^      Warning: step \\d+: (\\S+ \\S+) = .* does not fit "));
    static const QRegularExpression notInImage(
        QStringLiteral("^      Warning: .* not in the image, .*: (.*)\\.$"));
    QMap<QString, QString> out;
    for (const QString& line : lines) {
        if (const auto m = readBack.match(line); m.hasMatch())
            out.insert(m.captured(1), m.captured(2));
        else if (const auto c = cut.match(line); c.hasMatch())
            out.insert(c.captured(1), QString());
        else if (const auto n = notInImage.match(line); n.hasMatch()) {
            for (const QString& name : n.captured(1).split(QStringLiteral(", ")))
                out.insert(name, QString());
        }
    }
    return out;
}

// What of the seed's plant did not come back as built without a warning or the reading saying
// so. otherVersion: the template is made from another version of the plant.
QStringList roundTrip(DcFixture& fixture, const WorkFolders& folders, quint64 seed,
                      bool otherVersion) {
    const QString name = QStringLiteral("work/") + DcFixture::versionName(2);
    const QString sql = randomPlantSql(builderSamplePlant(fixture, name), seed);
    const QString plant = builderSamplePlant(fixture, name, sql);
    dc::DcImage built;
    built.path = fixture.path(QStringLiteral("built.bin"));
    RecordingSink buildLog;
    if (!dc::buildBinFileParts(plant, built, true, buildLog))
        return {QStringLiteral("the build failed: ") +
                buildLog.lines.filter(QStringLiteral("Step ")).join(u'\n')};

    const QString templateFile =
        QDir(folders.templates).filePath(QStringLiteral("DC_Template_Build_041.mdb"));
    QFile::remove(templateFile);
    const QString otherName = QStringLiteral("work/") + DcFixture::versionName(3);
    if (otherVersion)
        builderSamplePlant(fixture, otherName, sql + otherVersionSql(plant, seed));
    RecordingSink templateLog;
    const bool made = g_createDCTemplate(folders.work, templateLog);
    QFile::remove(fixture.path(otherName));
    if (!made)
        return {QStringLiteral("no template: ") + templateLog.lines.join(u'\n')};
    const QString result = fixture.path(QStringLiteral("result.mdb"));
    QFile::remove(result);
    QFile::copy(templateFile, result);
    dc::DcImage read = built;
    RecordingSink readLog;
    if (!dc::buildBinFileParts(result, read, false, readLog))
        return {QStringLiteral("the reading failed: ") + readLog.lines.join(u'\n')};

    QStringList wrong;
    QMap<QString, dc::FromTemplate::Reading> byTemplate; // by "name column"
    for (const auto& reading : read.fromTemplate.readings)
        byTemplate.insert(reading.symbol + u' ' + reading.column, reading);
    const QMap<QString, QString> warnings = warned(buildLog.lines);
    const QMap<QString, QString> expected = carriedColumns(plant);
    const QMap<QString, QString> back = carriedColumns(result);
    if (expected.size() < 1000 || back.size() != expected.size())
        wrong << QStringLiteral("%1 carried values built, %2 read")
                     .arg(expected.size())
                     .arg(back.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString& was = it.value();
        const QString now = back.value(it.key());
        const QString symbolColumn = was.section(u' ', 0, 1);
        // A reading the template decided: as named, and the value built its other one unless
        // the build warned of it.
        if (const auto named = byTemplate.constFind(symbolColumn); named != byTemplate.cend()) {
            const QString built = was.section(u' ', 2, -1);
            if (now.section(u' ', 2, -1) != QString::number(named->taken) ||
                (built != QString::number(named->taken) && built != QString::number(named->other) &&
                 !warnings.contains(symbolColumn)))
                wrong << QStringLiteral("built %1, read back %2, named as %3 (the other %4)")
                             .arg(was, now.section(u' ', 2, -1))
                             .arg(named->taken)
                             .arg(named->other);
            continue;
        }
        auto warning = warnings.constFind(symbolColumn);
        if (warning == warnings.cend())
            warning = warnings.constFind(was.section(u' ', 0, 0));
        if (warning == warnings.cend()) {
            if (now != was)
                wrong << QStringLiteral("built %1, read back %2 without a warning")
                             .arg(was, now.section(u' ', 2, -1));
            continue;
        }
        // The warning tells what it reads back as.
        const QString told = warning->startsWith(u'\'') ? warning->mid(1).chopped(1) : *warning;
        const QString nowValue = now.section(u' ', 2, -1);
        const QString nowText =
            nowValue.startsWith(u'\'')
                ? nowValue.mid(1).chopped(1).replace(QStringLiteral("''"), QStringLiteral("'"))
                : nowValue;
        if (!told.isEmpty() && nowText != told)
            wrong << QStringLiteral("built %1, warned as read back %2, read back %3")
                         .arg(was, told, nowValue);
    }

    dc::DcImage rebuilt;
    rebuilt.path = fixture.path(QStringLiteral("rebuilt.bin"));
    RecordingSink rebuildLog;
    if (!dc::buildBinFileParts(result, rebuilt, true, rebuildLog) || rebuilt.bytes != built.bytes)
        wrong << QStringLiteral("the result does not build the same image");
    return wrong;
}

} // namespace

class RandomRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void randomPlantsComeBackOrAreWarnedAbout_data();
    void randomPlantsComeBackOrAreWarnedAbout();
};

void RandomRoundTripTest::randomPlantsComeBackOrAreWarnedAbout_data() {
    QTest::addColumn<bool>("otherVersion");
    QTest::newRow("the plant's template") << false;
    QTest::newRow("the template of another version") << true;
}

void RandomRoundTripTest::randomPlantsComeBackOrAreWarnedAbout() {
    QFETCH(bool, otherVersion);
    ScriptedDialogs dialogs;
    DcFixture fixture;
    WorkFolders folders(fixture);
    const quint64 first = environmentNumber("PXU_PLANT_SEED", 1);
    const quint64 count = environmentNumber("PXU_PLANT_SEED_COUNT", 6);
    QStringList failed;
    for (quint64 seed = first; seed < first + count; ++seed) {
        const QStringList wrong = roundTrip(fixture, folders, seed, otherVersion);
        if (wrong.isEmpty())
            continue;
        failed << QString::number(seed);
        // Each in full: a message of QVERIFY2 is cut.
        qWarning().noquote() << QStringLiteral("seed %1:\n  ").arg(seed) +
                                    wrong.join(QStringLiteral("\n  "));
    }
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("seeds ") + failed.join(u' ')));
    QVERIFY(dialogs.shown().isEmpty());
}

QTEST_MAIN(RandomRoundTripTest)
#include "random_round_trip_test.moc"
