/*
 * Makes sample plants already on the program's schema. currentSamplePlant has the fixture make the
 * plant, runs the schema update and stops the test if it fails, then clears the dialogs.
 * currentSampleVersions brings version 001 up once and copies it to each further version.
 */
#include "sample_versions.h"

#include "dcdatabase/schema_migration.h"

#include <QFile>

namespace pxu::test {

QString currentSamplePlant(DcFixture& fixture, ScriptedDialogs& dialogs, const QString& name,
                           const QString& sql) {
    const QString plant = fixture.samplePlant(name, sql);
    bool changed = false;
    if (!dc::g_updateDatabase(plant, changed, nullptr))
        qFatal("cannot bring the sample plant to the program's schema");
    dialogs.clear();
    return plant;
}

QString currentSampleVersions(DcFixture& fixture, ScriptedDialogs& dialogs, int count) {
    const QString first = currentSamplePlant(fixture, dialogs, DcFixture::versionName(1));
    // With count 1 the loop does not run; otherwise each version is a copy of the updated 001, so
    // all start alike.
    for (int n = 2; n <= count; ++n) {
        if (!QFile::copy(first, fixture.path(DcFixture::versionName(n))))
            qFatal("cannot copy the sample plant");
    }
    return first;
}

} // namespace pxu::test
