// Another program writing the working file while a command copies it and puts the copy in its place.
#include "lockedcommands.h"

using namespace velkor;
using namespace Qt::StringLiterals;
using lockfix::lockCause;

class TestWorkingFileLocks : public lockfix::LockedCommands {
    Q_OBJECT

private slots:
    void cleanup() { finish(); }

    // Another program commits a row whenever it can get the lock while a command copies the
    // working file and puts the copy in its place. Each of its rows is refused or is there
    // afterwards: a row written to the old file after it was copied would be lost with it.
    void writerDuringAReplacementIsNeverLost_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"backup", "restore", "upgrade", "schema conversion"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void writerDuringAReplacementIsNeverLost()
    {
        QFETCH(QString, command);
        int completed = 0;
        // The gap the writer must not find is short: a few rounds make a miss unlikely.
        for (int round = 0; round < 4; ++round) {
            prepare(command);
            test::EagerWriter writer(working());
            if (run(command))
                ++completed;
            const QStringList committed = writer.stop();
            QVERIFY(!committed.isEmpty());
            Finalizar();
            const QStringList present = test::bodyCodes(working());
            for (const QString &code : committed)
                QVERIFY2(present.contains(code), qPrintable(u"lost row "_s + code + u" in round "_s + QString::number(round)));
        }
        // The writer may win the lock now and then; the command must still get its turn.
        QVERIFY(completed > 0);
    }
};

int main(int argc, char *argv[])
{
    if (const int writer = test::EagerWriter::runIfAsked(argc, argv); writer >= 0)
        return writer;
    QCoreApplication app(argc, argv);
    TestWorkingFileLocks tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_workingfilelocks.moc"
