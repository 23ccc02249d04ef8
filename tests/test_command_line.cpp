// locker-estimate's command line, run as the shop runs the program: a wrong
// command line is told and ends it with status 2 before any window opens.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Program = QStringLiteral(LOCKER_ESTIMATE_PROGRAM);

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run run(const QStringList& arguments)
{
    QTemporaryDir data;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(Program, arguments);
    Run result;
    if (!process.waitForFinished(30000)) {
        process.kill(); // a window opened: the program would run on
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void wrongCommandLinesExitWithTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
        QTest::newRow("pricelist without a path")
            << QStringList{"--pricelist"} << "Missing value after '--pricelist'.";
        QTest::newRow("pricelist with an empty path")
            << QStringList{"--pricelist="} << "--pricelist needs the path";
        QTest::newRow("an argument") << QStringList{"prices.db"} << "Unexpected argument";
        QTest::newRow("sample at no path")
            << QStringList{"--create-sample-pricelist", ""} << "needs a file name";
        QTest::newRow("server with a password")
            << QStringList{"--database", "postgresql://clerk:secret@office/locker"} << "~/.pgpass";
        QTest::newRow("server with no database")
            << QStringList{"--database=postgresql://clerk@office"} << "names no database";
        QTest::newRow("server and a file")
            << QStringList{"--database", "postgresql://office/locker", "--pricelist", "x.db"}
            << "goes with neither";
    }
    void wrongCommandLinesExitWithTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run r = run(arguments);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("--help")));
        QVERIFY(r.out.isEmpty());
    }

    void helpAndTheSampleNeedNoWindow()
    {
        Run r = run({QStringLiteral("--help")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QLatin1String("--pricelist <path>")));
        // --help-all is listed, so it answers too, and tells Qt's options.
        r = run({QStringLiteral("--help-all")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QLatin1String("--pricelist <path>")));
        QVERIFY(r.out.contains(QLatin1String("-platform NAME")));
        // Those are taken, not refused as unknown.
        r = run({QStringLiteral("-platform"), QStringLiteral("offscreen"),
                 QStringLiteral("-reverse"), QStringLiteral("--version")});
        QVERIFY2(r.status == 0 && r.out.startsWith(QLatin1String("locker-estimate ")),
                 qPrintable(r.err));
        r = run({QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("--bogus")});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QLatin1String("Unknown option 'bogus'")), qPrintable(r.err));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Lockers.db"));
        r = run({QStringLiteral("--create-sample-pricelist"), path});
        QCOMPARE(r.status, 0);
        QVERIFY(QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
