#include "dbcheck.h"

#include "database.h"
#include "dates.h"
#include "dbcopy.h"
#include "failuretext.h"
#include "programfolder.h"
#include "safefile.h"
#include "schema.h"
#include "services.h"
#include "state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace velkor {
namespace {

const QString MessageA = QStringLiteral(
    "O banco de dados está corrompido ou desatualizado, será efetuado uma tentativa para recuperá-lo. "
    "Se essa mensagem for exibida novamente, favor efetuar os procedimentos de segurança dos dados e "
    "reinstalar o sistema.");

QString work(const char16_t *name)
{
    return ProgramFolder::path(QString::fromUtf16(name));
}

void copyOrThrow(const QString &src, const QString &dst)
{
    if (!QFileInfo(src).isFile())
        throw DbError(err::FileNotFound, QStringLiteral("Arquivo não encontrado: ") + src);
    const QString e = copyFileSafely(src, dst);
    if (!e.isEmpty())
        throw DbError(err::PathAccess, e);
}

}  // namespace

// Ten-digit body code from an older, possibly shorter one.
QString padCode(const QVariant &code)
{
    bool ok = false;
    const qlonglong n = code.toString().trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        throw DbError(13, QStringLiteral("Tipo incompatível no código do órgão: ") + code.toString());
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

// Older files may hold dates as text "dd/mm/yyyy"; the current shape stores ISO text.
QVariant dateValue(const QVariant &v)
{
    if (v.isNull())
        return v;
    const QString t = v.toString().trimmed();
    if (const auto d = parseDate(t))
        return d->toString(Qt::ISODate);
    return v;
}

bool hasProgramTables(Database &db, const QString &schema)
{
    int tables = 0;
    const ResultSet found = db.query(QString(QStringLiteral("SELECT name, type FROM ") + schema
                                             + QStringLiteral(".sqlite_master WHERE type IN ('table', 'view')")));
    for (const Record r : found) {
        for (const TableDef *t : allTables()) {
            if (r.text(u"name").compare(QString::fromUtf16(t->name), Qt::CaseInsensitive) != 0)
                continue;
            if (r.text(u"type") != QLatin1String("table"))
                return false;
            ++tables;
        }
    }
    return tables == int(allTables().size());
}

namespace {

// Whether a table holds a row, read from the table itself: asked plainly, the planner answers
// from the narrowest index, and an index that lost its entries would pass for an empty table.
// Every index on all of the table's rows must give the same answer: one that does not is damage.
// `between` runs before each read.
bool holdsRows(Database &db, const QString &table, const std::function<void()> &between)
{
    between();
    const bool rows = !db.query(QString(u"SELECT 1 FROM " + table + u" NOT INDEXED LIMIT 1")).isEmpty();
    const ResultSet indexes = db.query(QString(u"PRAGMA index_list(" + table + u')'));
    for (const Record ix : indexes) {
        if (ix.number(u"partial") != 0)
            continue;
        const QString name = ix.text(u"name");
        const QString quoted = u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
        between();
        if (db.query(QString(u"SELECT 1 FROM " + table + u" INDEXED BY " + quoted + u" LIMIT 1")).isEmpty() == rows)
            throw DbError(err::Corrupt, QStringLiteral("O índice ") + name + QStringLiteral(" não corresponde à tabela ")
                                            + table + u'.');
    }
    return rows;
}

// Whether Planilhas has the column: only the engine's "no such column" says it has not.
bool hasSheetColumn(Database &db, const QString &column)
{
    try {
        db.query(QString(u"SELECT " + column + u" FROM Planilhas LIMIT 1"));
        return true;
    } catch (const DbError &e) {
        if (e.code() == err::UnknownColumn)
            return false;
        throw;
    }
}

// A failure of the probe, told as concerning the probed file whatever its cause.
DbError probeFailure(const DbError &e, const QString &arquivo)
{
    const DbError named = namedFailure(e, {arquivo, arquivo, arquivo});
    if (!named.file().isEmpty())
        return named;
    DbError told(e.code(), QStringLiteral("O arquivo \"") + QDir::toNativeSeparators(arquivo)
                               + QStringLiteral("\" não pôde ser verificado: ") + e.description());
    told.setEngineCode(e.engineCode());
    told.setFile(arquivo);
    return told;
}

}  // namespace

void requireFile(const QString &arquivo)
{
    if (const QString odd = notAFile(arquivo); !odd.isEmpty())
        throw DbError(err::PathAccess, odd);
    if (!QFileInfo(arquivo).isFile())
        throw DbError(err::FileNotFound, QStringLiteral("Arquivo não encontrado: ") + arquivo);
}

ProbeFindings probeDatabase(const QString &arquivo, const ProbeHooks &hooks)
{
    // Each read is short, but a slow disk makes many of them long: the window is kept painted
    // between them too. A stop the tick asks for stops the next statement.
    auto tick = [&hooks] {
        if (hooks.tick)
            hooks.tick();
    };
    auto step = [&hooks, &tick](ProbeStep s) {
        tick();
        if (hooks.before)
            hooks.before(s);
    };
    ProbeFindings found;
    step(ProbeStep::Open);
    auto db = Database::open(arquivo, Database::OpenMode::ReadOnly);
    // Each probe reads a row or two; a statement that runs on is not reading a table.
    int budget = 1000;
    db->setProgressHandler([&budget, &hooks] { return --budget > 0 && (!hooks.tick || hooks.tick()); }, 1000);
    // Views, or tables missing, make a file that only looks like ours.
    step(ProbeStep::Tables);
    if (!hasProgramTables(*db))
        throw DbError(err::UnknownTable, QStringLiteral("As tabelas Orgao, Planilhas, Itens e Apostilas não estão todas no "
                                                        "arquivo."));
    step(ProbeStep::Itens);
    found.itensComDados = holdsRows(*db, QStringLiteral("Itens"), tick);
    step(ProbeStep::Planilhas);
    found.planilhasComDados = holdsRows(*db, QStringLiteral("Planilhas"), tick);
    step(ProbeStep::Demissao);
    found.temDemissao = hasSheetColumn(*db, QStringLiteral("Demissao"));
    step(ProbeStep::Departamento);
    found.temDepartamento = hasSheetColumn(*db, QStringLiteral("Departamento"));
    return found;
}

void VerificaBanco(const QString &modo, const QString &arquivo, const ProbeHooks &hooks)
{
    Module1 &s = state();
    s.TabelasComDados = 0;
    s.ItensComDados = false;
    s.PlanilhasComDados = false;
    s.TemDemissao = false;
    s.TemDepartamento = false;
    const bool restore = modo == QLatin1String("Rest");
    // The working file is probed in place through a read-only connection of its own, which cannot
    // change it, and the working database stays as it was. A file chosen for a restore may be
    // another program's, in WAL mode or beside a hot journal, on a medium that takes no writing:
    // the engine would open its companions beside it. It is probed in a copy that holds what
    // every reader of it sees.
    const QString probeCopy = work(ProbeCopyName);
    removeDatabaseCopy(probeCopy);
    const auto removeCopy = qScopeGuard([&probeCopy] { removeDatabaseCopy(probeCopy); });
    // A file that is not there, or a folder or device in its place, is the caller's failure.
    requireFile(arquivo);
    ProbeFindings found;
    try {
        if (restore)
            copyDatabaseAsSeen(arquivo, probeCopy);
        found = probeDatabase(restore ? probeCopy : arquivo, hooks);
    } catch (const DbError &e) {
        if (restore && (e.code() == err::NotADatabase || e.code() == err::UnknownTable || e.code() == err::Interrupted)) {
            s.TabelasComDados = 9;
            showMessage(QStringLiteral("Arquivo não é do tipo esperado, favor verificar."), QString(), Icon::Information);
            return;
        }
        // What could not be read says nothing of what the file holds: a damaged file is told as
        // damaged, not taken for one with fewer rows, and one that could not be read (another
        // program's lock, a read error) is not taken for one of an older shape.
        throw probeFailure(e, arquivo);
    }
    s.ItensComDados = found.itensComDados;
    s.PlanilhasComDados = found.planilhasComDados;
    s.TabelasComDados = int(found.itensComDados) + int(found.planilhasComDados);
    // As the system has always told them, a file without Demissao counts as one without
    // Departamento too.
    s.TemDemissao = found.temDemissao;
    s.TemDepartamento = found.temDemissao && found.temDepartamento;
    if (!s.TemDemissao || !s.TemDepartamento)
        showMessage(olderShapeMessage(), nullptr);
}

Message olderShapeMessage()
{
    Message m;
    m.text = MessageA;
    m.icon = Icon::Information;
    return m;
}

Message incompleteFileMessage()
{
    Message m;
    m.text = QStringLiteral("O Banco de dados não está completo. Por favor, providencie outra cópia do banco de dados. "
                            "O Velkor será finalizado.");
    m.icon = Icon::Critical;
    return m;
}

QString checkDatabaseFile(const QString &path)
{
    try {
        auto db = Database::open(path);
        const QString check = db->integrityCheck();
        if (check != QLatin1String("ok"))
            return check;
        for (const TableDef *t : allTables()) {
            if (!db->hasTable(QString::fromUtf16(t->name)))
                return QStringLiteral("falta a tabela ") + QString::fromUtf16(t->name);
        }
        return QString();
    } catch (const DbError &e) {
        return QString::number(e.code()) + QStringLiteral(" - ") + e.description();
    }
}

namespace {

// Files of an earlier build declared names with the program's own collation, which no other
// SQLite tool knows.
bool hasCustomSchema(Database &db)
{
    return !db.query(u"SELECT 1 FROM sqlite_master WHERE sql LIKE '%COLLATE PTBR%' LIMIT 1").isEmpty();
}

// Rebuilds such a file in the current schema, every row and column kept, through the same
// checked copy and atomic rename as the upgrade, and under the same hold of the file. On failure
// the file is left as it was.
bool convertCustomSchema(const QString &arquivo)
{
    Module1 &s = state();
    const QString target = work(UpgradeTargetName);
    const QString compacted = work(CompactedName);
    try {
        // The rows are read through the connection that keeps other programs off the file.
        auto hold = Database::openHeld(arquivo);
        copyOrThrow(ProgramFolder::path(QString::fromUtf16(TemplateName)), target);
        const QString alias = QStringLiteral("velkor_new");
        hold->attach(target, alias);
        {
            Transaction t(*hold);
            for (const TableDef *table : allTables()) {
                QStringList names;
                for (int i = 0; i < table->columnCount(); ++i)
                    names << table->columnName(i);
                const QString list = names.join(QStringLiteral(", "));
                const QString name = QString::fromUtf16(table->name);
                hold->execute(QString(u"INSERT INTO " + alias + u'.' + name + u" (" + list + u") SELECT " + list
                                      + u" FROM main." + name));
            }
            t.commit();
        }
        hold->detach(alias);
        s.BancoDestino = Database::open(target);
        s.BancoDestino->exportTo(compacted);
        s.BancoDestino.reset();
        const QString e = replaceFile(compacted, arquivo);
        if (!e.isEmpty())
            throw DbError(err::PathAccess, e);
    } catch (const DbError &e) {
        s.BancoDestino.reset();
        QFile::remove(compacted);
        QFile::remove(target);
        showMessage(QStringLiteral("Erro: ") + QString::number(e.code()) + u'-' + e.description());
        return false;
    }
    QFile::remove(target);
    return true;
}

}  // namespace

CheckOutcome checkWorkingDatabase(const ProbeHooks &probeHooks)
{
    Module1 &s = state();
    const QString working = ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName));
    // Another program's lock met by these reads is told naming the file, as the probe's are.
    const StepFiles workingFile(working, working);
    const ResultSet bodies = inStep(workingFile, [&s] { return s.db().query(u"SELECT CodigoOrgao FROM Orgao LIMIT 1"); });
    const bool customSchema = inStep(workingFile, [&s] { return hasCustomSchema(s.db()); });
    s.BancoDados->close();
    if (bodies.isEmpty())
        return customSchema ? (convertCustomSchema(working) ? CheckOutcome::Upgraded : CheckOutcome::Failed)
                            : CheckOutcome::Current;

    const bool shortCode = bodies.first().text(u"CodigoOrgao").trimmed().size() < 10;
    if (shortCode) {
        showMessage(MessageA + QStringLiteral(" Esse processamento pode demorar alguns minutos."), QString(),
                    Icon::Information);
    }
    VerificaBanco(QStringLiteral("MDI"), working, probeHooks);
    // Worksheets without items are files the program makes itself (an item window left before
    // its first save, imported declarations): only items without any worksheet are refused.
    if (s.ItensComDados && !s.PlanilhasComDados) {
        showMessage(incompleteFileMessage(), nullptr);
        return CheckOutcome::Refused;
    }
    if (!shortCode && s.TemDemissao && s.TemDepartamento) {
        if (customSchema)
            return convertCustomSchema(working) ? CheckOutcome::Upgraded : CheckOutcome::Failed;
        return CheckOutcome::Current;
    }
    return CompatibilizaBanco(working) ? CheckOutcome::Upgraded : CheckOutcome::Failed;
}

namespace {

class UpgradeAborted {};  // the placeholder step failed and showed its own message

void copyAll(Database &src, Database &dst)
{
    // The columns an older file lacks come in empty; those it has, whatever else it lacks, are
    // copied: the shape is read from the copy itself.
    const bool demissao = src.hasColumn(QStringLiteral("Planilhas"), QStringLiteral("Demissao"));
    const bool departamento = src.hasColumn(QStringLiteral("Planilhas"), QStringLiteral("Departamento"));
    const bool processo = src.hasColumn(QStringLiteral("Planilhas"), QStringLiteral("ProcessoInterno"));
    const bool dataDemissao = src.hasColumn(QStringLiteral("Itens"), QStringLiteral("DataDemissao"));

    // The work copy may be changed freely: indexes make the per-worksheet reads cheap.
    src.executeScript(u"CREATE INDEX IF NOT EXISTS velkor_up_itens ON Itens (CodigoOrgao, CodigoPlanilha);"
                      u"CREATE INDEX IF NOT EXISTS velkor_up_apost ON Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem);"
                      u"CREATE INDEX IF NOT EXISTS velkor_up_plan ON Planilhas (CodigoOrgao);");

    Statement insOrgao = dst.prepare(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)");
    Statement insPlan = dst.prepare(
        u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
        u"NumeroConcursoSelecao, DataHomologacao, NumeroVagas, DataInicioValidade, DataFinalValidade, "
        u"LeiAutorizadora, DiasPrazoMaximo, Elaborador, Demissao, Departamento, ProcessoInterno, Responsavel) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement insItem = dst.prepare(
        u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, NumeroDocumento, "
        u"DataUm, DataDois, FundamentoLegal, Processo, NumeroRegistro, AnoRegistro, Observacao, DataDemissao) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Statement insApost = dst.prepare(
        u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) VALUES (?, ?, ?, ?)");
    Statement selPlan = src.prepare(u"SELECT DISTINCT * FROM Planilhas WHERE CodigoOrgao = ? ORDER BY CodigoPlanilha");
    Statement selItens = src.prepare(
        u"SELECT DISTINCT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem");
    Statement selApost = src.prepare(
        u"SELECT * FROM Apostilas WHERE CodigoOrgao = ? AND CodigoPlanilha = ? AND CodigoItem = ? ORDER BY CodigoItem");

    // Two old rows may fall on one key once codes are padded ("1" and "01"): the message names them.
    auto insertOrName = [](Statement &insert, const QVariantList &values, const QString &row) {
        try {
            insert.execute(values);
        } catch (const DbError &e) {
            if (e.code() != err::DuplicateKey)
                throw;
            throw DbError(e.code(), QStringLiteral("registro repetido na atualização: ") + row + QStringLiteral(" (")
                                        + e.description() + u')');
        }
    };
    const ResultSet bodies = src.query(u"SELECT DISTINCT CodigoOrgao, NomeOrgao FROM Orgao");
    for (const Record body : bodies) {
        const QVariant oldCode = body[u"CodigoOrgao"];
        insertOrName(insOrgao, {padCode(oldCode), body[u"NomeOrgao"]},
                     QStringLiteral("Órgão/Entidade de código \"") + oldCode.toString() + QStringLiteral("\" (")
                         + body.text(u"NomeOrgao") + u')');
        const ResultSet sheets = selPlan.query({oldCode});
        for (const Record p : sheets) {
            const QVariant null;
            const QString sheetRow = QStringLiteral("Planilha %1 do Órgão/Entidade de código \"%2\"")
                                         .arg(p.text(u"CodigoPlanilha"), p.text(u"CodigoOrgao"));
            insertOrName(insPlan, {padCode(p[u"CodigoOrgao"]), p[u"CodigoPlanilha"], p[u"ModeloPlanilha"],
                             p[u"Exercicio"].isNull() ? null : QVariant(p[u"Exercicio"].toString()),
                             p[u"CargoFuncao"], p[u"NumeroConcursoSelecao"], dateValue(p[u"DataHomologacao"]),
                             p[u"NumeroVagas"], dateValue(p[u"DataInicioValidade"]),
                             dateValue(p[u"DataFinalValidade"]), p[u"LeiAutorizadora"], p[u"DiasPrazoMaximo"],
                             p[u"Elaborador"], demissao ? p[u"Demissao"] : null,
                             departamento ? p[u"Departamento"] : null, processo ? p[u"ProcessoInterno"] : null,
                             p[u"Responsavel"]},
                         sheetRow);
            const ResultSet items = selItens.query({p.text(u"CodigoOrgao").trimmed(), p[u"CodigoPlanilha"]});
            for (const Record i : items) {
                insertOrName(insItem, {padCode(i[u"CodigoOrgao"]), i[u"CodigoPlanilha"], i[u"CodigoItem"],
                                 i[u"OrdemClassificacao"], i[u"Nome"], i[u"NumeroDocumento"],
                                 dateValue(i[u"DataUm"]), dateValue(i[u"DataDois"]), i[u"FundamentoLegal"],
                                 i[u"Processo"], i[u"NumeroRegistro"], i[u"AnoRegistro"], i[u"Observacao"],
                                 dataDemissao ? dateValue(i[u"DataDemissao"]) : null},
                             QStringLiteral("Item %1 da ").arg(i.text(u"CodigoItem")) + sheetRow);
                const ResultSet dates = selApost.query({i[u"CodigoOrgao"], i[u"CodigoPlanilha"], i[u"CodigoItem"]});
                for (const Record a : dates) {
                    insApost.execute({padCode(a[u"CodigoOrgao"]), a[u"CodigoPlanilha"], a[u"CodigoItem"],
                                      dateValue(a[u"DataApostilamento"])});
                }
            }
        }
    }
    if (!VerificaRegistroDeBaixa(dst))
        throw UpgradeAborted();
}

}  // namespace

bool CompatibilizaBanco(const QString &arquivo)
{
    Module1 &s = state();
    const QString original = work(OriginalCopyName);
    const QString source = work(UpgradeSourceName);
    const QString target = work(UpgradeTargetName);
    const QString compacted = work(CompactedName);
    auto cleanup = [&] {
        s.BancoDados.reset();
        s.BancoDestino.reset();
        QFile::remove(compacted);
        QFile::remove(target);
        QFile::remove(source);
    };
    try {
        // Other programs are kept off the working file from its first copy until the upgraded
        // file has taken its name: a write in between would be lost with the old file. The
        // copies are read through the connection that holds it.
        auto hold = Database::openHeld(arquivo);
        hold->copyFileTo(original);
        hold->copyFileTo(source);
        copyOrThrow(ProgramFolder::path(QString::fromUtf16(TemplateName)), target);
        s.BancoDados = Database::open(source);
        s.BancoDestino = Database::open(target);
        {
            Transaction t(*s.BancoDestino);
            copyAll(*s.BancoDados, *s.BancoDestino);
            t.commit();
        }
        // Compaction writes a checked copy; only that copy replaces the working file.
        s.BancoDestino->exportTo(compacted);
        Finalizar();
        const QString e = replaceFile(compacted, arquivo);
        if (!e.isEmpty())
            throw DbError(err::PathAccess, e);
    } catch (const DbError &e) {
        cleanup();
        showMessage(QStringLiteral("Erro: ") + QString::number(e.code()) + u'-' + e.description());
        return false;
    } catch (const UpgradeAborted &) {
        cleanup();
        return false;
    }
    cleanup();
    QFile::remove(original);
    return true;
}

void giveDeclarationsTheirPlaceholder(Database &banco)
{
    Transaction t(banco);
    const ResultSet decls = banco.query(u"SELECT CodigoOrgao, CodigoPlanilha FROM Planilhas WHERE CargoFuncao = ?",
                                        {QString::fromUtf16(DeclaracaoSemBaixa)});
    Statement hasItem = banco.prepare(u"SELECT 1 FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? LIMIT 1");
    Statement nextItem = banco.prepare(
        u"SELECT MAX(CodigoItem) AS ProxCodigoItem FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?");
    Statement insert = banco.prepare(
        u"INSERT INTO Itens VALUES (?, ?, ?, 0, '', '', NULL, NULL, '', '', '', '', '', '', '', NULL)");
    for (const Record d : decls) {
        const QVariantList key{d[u"CodigoOrgao"], d[u"CodigoPlanilha"]};
        if (!hasItem.query(key).isEmpty())
            continue;
        const QVariant max = nextItem.query(key).first().value(u"ProxCodigoItem");
        const qint64 code = max.isNull() ? 1 : max.toLongLong() + 1;
        insert.execute({key.at(0), key.at(1), code});
    }
    t.commit();
}

Message placeholderFailure()
{
    Message m;
    m.text = QStringLiteral("Falha ao verificar registro de Baixa. O sistema será finalizado.");
    m.icon = Icon::Critical;
    return m;
}

bool VerificaRegistroDeBaixa(Database &banco)
{
    try {
        giveDeclarationsTheirPlaceholder(banco);
        return true;
    } catch (const DbError &) {
        const Message m = placeholderFailure();
        showMessage(m.text, m.title, m.icon);
        return false;
    }
}

}  // namespace velkor
