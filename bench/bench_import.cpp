// Importing 100,000-line layout files: kind 6 (100 worksheets of 999 items) and kind 1 (one
// worksheet, each item followed by an amendment line). The import pass is timed beside inserting
// the same rows through one prepared statement per table in one transaction; the verification
// time is reported too.
#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

using namespace velkor;

namespace {

const QString Body = QStringLiteral("0000000001");

QString put(QString line, int pos, const QString &text)
{
    if (line.size() < pos - 1)
        line += QString(pos - 1 - line.size(), u' ');
    return line.left(pos - 1) + text + line.mid(pos - 1 + text.size());
}

// A valid PIS/PASEP number for n.
QString pis(int n)
{
    QString t = QStringLiteral("1%1").arg(n, 9, 10, QLatin1Char('0'));
    static constexpr int weights[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += (t[i].unicode() - u'0') * weights[i];
    int digit = 11 - sum % 11;
    return t + QString::number(digit > 9 ? 0 : digit);
}

QString name(int n)
{
    return QStringLiteral("SERVIDOR NUMERO %1 DA SILVA SAURO").arg(n);
}

// The rows a file stands for, ready to bind: the raw baseline inserts these.
struct Rows {
    std::vector<QVariantList> sheets;
    std::vector<QVariantList> items;
    std::vector<QVariantList> amendments;
};

QStringList kind6File(Rows &rows)
{
    QStringList lines;
    int n = 0;
    for (int s = 1; s <= 100; ++s) {
        const QString post = QStringLiteral("AGENTE %1").arg(s);
        QString h = put(QStringLiteral("61"), 3, QStringLiteral("2012"));
        h = put(put(put(put(put(put(h, 7, post), 47, QStringLiteral("SEL 01")), 67, QStringLiteral("LEI 100")), 97,
                        QStringLiteral("0365")), 101, QStringLiteral("ANA")), 141, QStringLiteral("JOSE"));
        lines << h;
        rows.sheets.push_back({Body, s, QStringLiteral("6"), QStringLiteral(""), QStringLiteral("2012"), post,
                               QStringLiteral("SEL 01"), QVariant(), QStringLiteral(""), QVariant(), QVariant(),
                               QStringLiteral("LEI 100"), QStringLiteral("0365"), QStringLiteral("ANA"),
                               QStringLiteral("JOSE")});
        for (int i = 1; i <= 999; ++i, ++n) {
            QString l = put(put(put(put(put(QStringLiteral("62"), 3, name(n)), 63, pis(n)), 74,
                                    QStringLiteral("01/02/2012")), 84, QStringLiteral("31/12/2012")), 94,
                            QStringLiteral("CONTRATO EMERGENCIAL"));
            lines << l;
            rows.items.push_back({Body, s, i, i, name(n), pis(n), QStringLiteral("2012-02-01"), QStringLiteral("2012-12-31"),
                                  QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                                  QStringLiteral("CONTRATO EMERGENCIAL"), QStringLiteral(""), QStringLiteral("")});
        }
    }
    return lines;
}

QStringList kind1File(Rows &rows)
{
    QStringList lines{put(put(put(QStringLiteral("11"), 3, QStringLiteral("2012")), 7, QStringLiteral("ANA")), 47,
                          QStringLiteral("JOSE"))};
    rows.sheets.push_back({Body, 1, QStringLiteral("1"), QStringLiteral(""), QStringLiteral("2012"), QStringLiteral(""),
                           QStringLiteral(""), QVariant(), QStringLiteral(""), QVariant(), QVariant(), QStringLiteral(""),
                           QStringLiteral(""), QStringLiteral("ANA"), QStringLiteral("JOSE")});
    for (int i = 1; lines.size() < 100000; ++i) {
        lines << put(put(put(put(put(put(QStringLiteral("12"), 3, name(i)), 63, pis(i)), 74, QStringLiteral("10/10/2010")),
                             84, QStringLiteral("ART 40 III A")), 144, QStringLiteral("PROC 123/2010")), 183,
                     QStringLiteral("APOSENTADORIA VOLUNTARIA"));
        lines << put(QStringLiteral("13"), 3, QStringLiteral("01/01/2011"));
        rows.items.push_back({Body, 1, i, i, name(i), pis(i), QStringLiteral("2010-10-10"), QVariant(),
                              QStringLiteral("ART 40 III A"), QStringLiteral("PROC 123/2010"), QStringLiteral(""),
                              QStringLiteral(""), QStringLiteral("APOSENTADORIA VOLUNTARIA"), QStringLiteral(""),
                              QStringLiteral("")});
        rows.amendments.push_back({Body, 1, i, QStringLiteral("2011-01-01")});
    }
    return lines;
}

LayoutFile asFile(const QStringList &lines)
{
    QStringEncoder encode("windows-1252");
    return LayoutFile::fromBytes(encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// A fresh working database with the body and nothing else.
std::unique_ptr<Database> freshDatabase(const QString &folder)
{
    const QString working = QDir(folder).filePath(QStringLiteral("rur.mdb"));
    QFile::remove(working);
    if (!QFile::copy(QDir(folder).filePath(QStringLiteral("Duv5.0.mdb")), working))
        qFatal("cannot copy the template");
    QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner);
    auto db = Database::open(working);
    db->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, 'PREFEITURA')", {Body});
    return db;
}

// Best of three runs of work on a fresh database, timing work alone.
double timed(const QString &folder, const std::function<void(Database &)> &work)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < 3; ++run) {
        auto db = freshDatabase(folder);
        QElapsedTimer t;
        t.start();
        work(*db);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

void rawInsert(Database &db, const Rows &rows)
{
    Transaction tx(db);
    Statement sheet = db.prepare(
        u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Semestre, Exercicio, CargoFuncao, "
        u"NumeroConcursoSelecao, DataHomologacao, NumeroVagas, DataInicioValidade, DataFinalValidade, LeiAutorizadora, "
        u"DiasPrazoMaximo, Elaborador, Responsavel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement item = db.prepare(
        u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, NumeroDocumento, "
        u"DataUm, DataDois, FundamentoLegal, Processo, NumeroRegistro, AnoRegistro, Observacao, Beneficiario, "
        u"OutrosBeneficiarios) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement amendment = db.prepare(
        u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) VALUES (?, ?, ?, ?)");
    for (const QVariantList &r : rows.sheets)
        sheet.execute(r);
    for (const QVariantList &r : rows.items)
        item.execute(r);
    for (const QVariantList &r : rows.amendments)
        amendment.execute(r);
    tx.commit();
}

void measure(const QString &folder, const QString &label, const QStringList &lines, const Rows &rows)
{
    const LayoutFile file = asFile(lines);
    VerifyOutcome outcome;
    const double verify = bench::bestSeconds([&] {
        LayoutVerifier v;
        outcome = v.verify(file);
    });
    if (outcome.result != VerifyOutcome::Result::Verified)
        qFatal("%s: %s", qPrintable(label), qPrintable(outcome.messages.value(0).text));
    std::printf("%-60s %10.4f s  (%d lines)\n", qPrintable(label + QStringLiteral(": verification")), verify,
                file.lineCount());
    const double raw = timed(folder, [&](Database &db) { rawInsert(db, rows); });
    const double pass = timed(folder, [&](Database &db) {
        const ImportOutcome o = LayoutImporter(db, Body).run(file);
        if (!o.ok)
            qFatal("%s", qPrintable(o.message));
    });
    bench::printRatio(label + QStringLiteral(": import pass"), pass, raw);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    {
        Rows rows;
        const QStringList lines = kind6File(rows);
        measure(folder, QStringLiteral("kind 6, 100 x 999 items"), lines, rows);
    }
    {
        Rows rows;
        const QStringList lines = kind1File(rows);
        measure(folder, QStringLiteral("kind 1, items with amendment lines"), lines, rows);
    }
    return 0;
}
