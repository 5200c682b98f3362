#pragma once

// Another program on the working file while a command replaces it or writes much of it: a fresh
// program folder for each command, the commands run as their windows run them.

#include "common/dbcheck.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "layoutlines.h"
#include "reader.h"
#include "scripted.h"
#include "shell/core/bodies.h"
#include "toolfixture.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutfile.h"
#include "tools/core/maintenance.h"
#include "tools/core/restoremerge.h"
#include "worksheets/core/itemstore.h"
#include "worksheets/core/worksheetstore.h"

#include <QDir>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <memory>

namespace lockfix {

using namespace velkor;
using namespace Qt::StringLiterals;

inline QString lockCause(const QString &file)
{
    return causeOf(DbError(err::Locked, QString()), file);
}

class LockedCommands : public QObject {
protected:
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    QString working() const { return m_folder->path(u"rur.mdb"_s); }
    QString source() const { return m_folder->path(u"rur_fonte.bkp"_s); }

    // A restore source of `sheets` worksheets of `items` items each, every item with an amendment
    // date.
    void writeSource(int sheets, int items)
    {
        auto db = toolfix::makeFile(source());
        Transaction t(*db);
        toolfix::body(*db, test::Body, u"PREFEITURA"_s);
        for (int s = 1; s <= sheets; ++s) {
            toolfix::sheet(*db, test::Body, s, u"1"_s, QString::number(1700 + s), {}, {}, u"restaurada"_s);
            for (int i = 1; i <= items; ++i)
                toolfix::item(*db, test::Body, s, i, u"PESSOA RESTAURADA NUMERO %1"_s.arg(i), u"2011-01-01"_s);
        }
        t.commit();
    }

    // A layout file of one retirement worksheet with `items` items.
    static LayoutFile layout(int items)
    {
        QStringList lines{test::benefitHeader(u'1', u"2019"_s)};
        for (int i = 1; i <= items; ++i) {
            lines << test::layoutLine(u"12"_s, {{3, u"PESSOA IMPORTADA NUMERO %1"_s.arg(i)}, {63, test::Pis1},
                                                {74, u"10/10/2010"_s}});
        }
        return LayoutFile::fromBytes(test::layoutBytes(lines));
    }

    // The working file as each command finds it.
    void prepare(const QString &command)
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        if (command == u"upgrade") {
            // Body codes of an older version.
            auto db = Database::open(working());
            toolfix::body(*db, u"1"_s, u"PREFEITURA"_s);
            toolfix::sheet(*db, u"1"_s, 1, u"1"_s, u"2015"_s);
            toolfix::item(*db, u"1"_s, 1, 1);
            state().TemDemissao = true;
            state().TemDepartamento = true;
        } else if (command == u"schema conversion") {
            // Names declared with the program's own collation, as an earlier build did.
            QFile::remove(working());
            auto db = Database::open(working(), Database::OpenMode::Create);
            createSchema(*db);
            db->executeScript(u"DROP INDEX IxOrgaoNome; ALTER TABLE Orgao RENAME TO OrgaoVelho;"
                              u"CREATE TABLE Orgao (CodigoOrgao TEXT NOT NULL PRIMARY KEY, NomeOrgao TEXT COLLATE PTBR);"
                              u"DROP TABLE OrgaoVelho; CREATE INDEX IxOrgaoNome ON Orgao (NomeOrgao);");
            toolfix::body(*db, test::Body, u"PREFEITURA"_s);
            db.reset();
            openWorkingDatabase();
        } else {
            m_folder->openState();
            toolfix::body(state().db(), test::Body, u"PREFEITURA"_s);
            if (command == u"restore")
                writeSource(1, 3);
        }
    }

    // How many turns of waiting for another program's lock `work` made.
    static int lockWaitTurns(const std::function<void()> &work)
    {
        int turns = 0;
        Database::setLockWaitHandler([&turns] { ++turns; });
        const auto counted = qScopeGuard([] { Database::setLockWaitHandler({}); });
        work();
        return turns;
    }

    // Runs the command; false when another program's lock refused it, with the lock message.
    bool run(const QString &command)
    {
        if (command == u"backup") {
            try {
                writeBackup();
            } catch (const DbError &e) {
                if (e.code() != err::Locked || e.description() != lockCause(working()))
                    QTest::qFail(qPrintable(e.description()), __FILE__, __LINE__);
                return false;
            }
            return true;
        }
        if (command == u"restore") {
            const MergeResult r = p1000_Restaurar(source(), {});
            if (r.outcome == MergeOutcome::Completed)
                return true;
            if (!r.message.text.contains(lockCause(working())))
                QTest::qFail(qPrintable(r.message.text), __FILE__, __LINE__);
            return false;
        }
        // The message the start-up shows before it ends, when it is refused.
        m_services.messages.expect(u"Erro: 3260-"_s + lockCause(working()));
        const bool done = command == u"upgrade" ? CompatibilizaBanco(working())
                                                 : checkWorkingDatabase() == CheckOutcome::Upgraded;
        if (m_services.messages.pending.isEmpty() == done)
            QTest::qFail("the upgrade was refused without the lock message", __FILE__, __LINE__);
        m_services.messages.reset();
        return done;
    }

    void finish()
    {
        Finalizar();
        m_folder.reset();
        test::verifyFinished(m_services);
    }
};

}  // namespace lockfix
