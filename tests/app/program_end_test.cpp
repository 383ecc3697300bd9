#include "main_window_fixture.h"

#include <QProcess>
#include <QtTest>
#include <csignal>

using namespace pxu;
using namespace pxu::test;

// The program in a process of its own, as the user starts it, ended in each way there is
// out of it: every way closes what it holds while the application object still exists and
// ends with the program's own code, never by a signal.
class ProgramEndTest : public QObject {
    Q_OBJECT
private slots:
    void everyWayOutEndsWithTheProgramsCode_data();
    void everyWayOutEndsWithTheProgramsCode();
};

void ProgramEndTest::everyWayOutEndsWithTheProgramsCode_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QString>("blockTransfer");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("told"); // on the error output
    const QStringList quiet{"/KEV", "/develop", "/noCan"};
    // A malformed item fails the start-up once the configuration is open.
    QTest::newRow("Exit program of the error reporter")
        << "reporter-exit" << quiet << "maybe" << 1 << QString();
    QTest::newRow("No to the start question")
        << "start-question-no" << QStringList{"/KEV", "/noCan"} << "0" << 0 << QString();
    QTest::newRow("log-off that ends the program")
        << "fatal-log-off" << quiet << "0" << 1 << QString();
    QTest::newRow("SIGTERM") << "sigterm" << quiet << "0" << 128 + SIGTERM << QString();
    // Nobody is asked: the error output names the module left in its bootloader.
    const QString left = QStringLiteral(
        "Ended with modules in their bootloader: KEV 2. They run no engine control until their "
        "application is started (Module Control, Start Application).");
    QTest::newRow("SIGTERM with a module left in its bootloader")
        << "sigterm-held" << quiet << "0" << 128 + SIGTERM << left;
    QTest::newRow("log-off that ends the program with a module left in its bootloader")
        << "fatal-log-off-held" << quiet << "0" << 1 << left;
}

void ProgramEndTest::everyWayOutEndsWithTheProgramsCode() {
    QFETCH(QString, way);
    QFETCH(QStringList, switches);
    QFETCH(QString, blockTransfer);
    QFETCH(int, code);
    QFETCH(QString, told);
    Workspace workspace;
    workspace.setMiscItem(QStringLiteral("blockTransfer"), blockTransfer);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PXU_TIME_SCALE"), QStringLiteral("0.01"));
    environment.insert(QStringLiteral("TMPDIR"), workspace.folder());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), workspace.folder());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);

    program.start(QStringLiteral(PXU_LOADER_END_HELPER),
                  QStringList{way} + switches + QStringList{"/db=" + workspace.folder()});

    QVERIFY(program.waitForFinished(60'000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), code);
    if (told.isEmpty())
        QVERIFY2(!errors.contains(QStringLiteral("bootloader")), qPrintable(errors));
    else
        QVERIFY2(errors.contains(told), qPrintable(errors));
}

QTEST_GUILESS_MAIN(ProgramEndTest)
#include "program_end_test.moc"
