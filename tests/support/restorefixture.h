#pragma once

// The restore's merge run on a fresh program folder, its working database open and a source file
// beside it; the files the merge suites start from, described as text.

#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/state.h"
#include "scripted.h"
#include "toolfixture.h"
#include "tools/core/restoremerge.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

namespace toolfix {

inline const QString &B1 = test::Body;
inline const QString Nothing = QStringLiteral("Nenhuma informação foi restaurada.");
inline const QString WrongKind = QStringLiteral("Arquivo não é do tipo esperado, favor verificar.");

// Every worksheet of every body as "code=name|kind|exercise|cargo|numero|tag|items", sorted.
inline QStringList everything(Database &db)
{
    QStringList out;
    for (const Record b : db.query(u"SELECT CodigoOrgao, NomeOrgao FROM Orgao")) {
        for (const QString &s : contents(db, b.text(u"CodigoOrgao")))
            out << b.text(u"CodigoOrgao") + u'=' + b.text(u"NomeOrgao") + u'|' + s;
    }
    out.sort();
    return out;
}

// The files the restore table starts from.
inline void build(Database &db, const QString &what)
{
    if (what == u"local") {
        body(db, B1, QStringLiteral("PREFEITURA"));
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("local"));
        item(db, B1, 1, 1);
    } else if (what == u"own backup") {
        // Four terminations: two posts, each under two examination numbers.
        body(db, B1, QStringLiteral("PREFEITURA"));
        int code = 0;
        for (const char *kindAndPost : {"9PROFESSOR", "8VIGIA"}) {
            for (const char *number : {"01", "02"}) {
                const QString k = QString::fromLatin1(kindAndPost);
                sheet(db, B1, ++code, k.left(1), QStringLiteral("2016"), k.mid(1), QString::fromLatin1(number),
                      QStringLiteral("bkp"));
                item(db, B1, code, 1);
            }
        }
    } else if (what == u"other body") {
        // A delivery file of another installation, whose first body also has the first code.
        body(db, B1, QStringLiteral("CAMARA"));
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2016"), {}, {}, QStringLiteral("camara"));
        item(db, B1, 1, 1);
    } else if (what == u"view") {
        body(db, B1, QStringLiteral("CAMARA"));
        sheet(db, B1, 1, QStringLiteral("1"), QStringLiteral("2016"));
        // A view that never yields a row: reading it would never end.
        db.executeScript(u"DROP TABLE Itens; CREATE VIEW Itens AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                         u"SELECT n + 1 FROM r) SELECT '0000000001' AS CodigoOrgao, 1 AS CodigoPlanilha, "
                         u"n AS CodigoItem FROM r WHERE n < 0;");
    } else if (what == u"text code") {
        build(db, QStringLiteral("other body"));
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES (?, 1, 'abc', 'X')", {B1});
    } else if (what == u"no such day") {
        build(db, QStringLiteral("other body"));
        db.execute(u"UPDATE Itens SET DataUm = '2010-02-30'");
    } else if (what == u"no such month") {
        build(db, QStringLiteral("other body"));
        db.execute(u"INSERT INTO Apostilas VALUES (?, 1, 1, '2010-13-05')", {B1});
    } else if (what == u"repeated body code") {
        // The join would bring the body's worksheets in once per name.
        build(db, QStringLiteral("other body"));
        body(db, QStringLiteral("1"), QStringLiteral("OUTRA CAMARA"));
    } else if (what == u"kind Z") {
        build(db, QStringLiteral("other body"));
        db.execute(u"UPDATE Planilhas SET ModeloPlanilha = 'Z'");
    } else if (what == u"exercise abcd") {
        build(db, QStringLiteral("other body"));
        db.execute(u"UPDATE Planilhas SET Exercicio = 'abcd'");
    } else if (what == u"blank name" || what == u"no name") {
        build(db, QStringLiteral("other body"));
        db.execute(u"UPDATE Orgao SET NomeOrgao = ?", {what == u"blank name" ? QVariant(QStringLiteral("   ")) : QVariant()});
    } else if (what == u"without rowid") {
        build(db, QStringLiteral("other body"));
        db.executeScript(u"DROP TABLE Apostilas; CREATE TABLE Apostilas (CodigoOrgao TEXT NOT NULL, CodigoPlanilha "
                         u"INTEGER NOT NULL, CodigoItem INTEGER NOT NULL, DataApostilamento TEXT, PRIMARY KEY "
                         u"(CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento)) WITHOUT ROWID;");
        db.execute(u"INSERT INTO Apostilas VALUES (?, 1, 1, '2011-01-01')", {B1});
    } else if (what == u"repeated item") {
        // Columns without types keep "02" apart from 2 under a unique index: the item is there
        // twice all the same.
        build(db, QStringLiteral("other body"));
        db.executeScript(u"CREATE TABLE Copia AS SELECT * FROM Itens; DROP TABLE Itens; "
                         u"CREATE TABLE Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                         u"NumeroDocumento, DataUm, DataDois, FundamentoLegal, Processo, NumeroRegistro, AnoRegistro, "
                         u"Observacao, Beneficiario, OutrosBeneficiarios, DataDemissao, "
                         u"UNIQUE (CodigoOrgao, CodigoPlanilha, CodigoItem)); "
                         u"INSERT INTO Itens SELECT * FROM Copia; DROP TABLE Copia;");
        item(db, B1, 1, 2);
        db.execute(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, Nome) VALUES (?, 1, '02', 'OUTRA')", {B1});
    }
}

// A suite of the merge derives from it (after QObject) and calls start() from init() and
// finish() from cleanup().
class RestoreFixture {
protected:
    test::ScriptedServices m_services;
    std::unique_ptr<test::TempProgramFolder> m_folder;

    void start()
    {
        m_folder = std::make_unique<test::TempProgramFolder>(false, true);
        m_folder->openState();
    }
    void finish()
    {
        m_folder.reset();
        test::verifyFinished(m_services);
    }
    QString source() const { return m_folder->path(QStringLiteral("rur_fonte.bkp")); }
    Database &target() { return state().db(); }
    // The merge shows no message itself: what it would tell is in its result.
    MergeResult merge(const MergeHooks &hooks = {})
    {
        return p1000_Restaurar(source(), hooks);
    }
    QStringList workFilesLeft() const
    {
        QStringList left;
        for (const QString &n : QDir(m_folder->root()).entryList(QDir::Files)) {
            for (const char16_t *w : {RestoreCopyName, CompactedName, ProbeCopyName}) {
                if (n.startsWith(QString::fromUtf16(w), Qt::CaseInsensitive))
                    left << n;
            }
        }
        return left;
    }
    QString native(const QString &name) const { return QDir::toNativeSeparators(m_folder->path(name)); }
};

}  // namespace toolfix
