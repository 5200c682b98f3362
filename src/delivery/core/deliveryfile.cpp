#include "deliveryfile.h"

#include "common/database.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/schema.h"
#include "common/state.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>



namespace velkor::delivery {
namespace {

bool &acceptedFlag()
{
    static bool accepted = false;
    return accepted;
}

// The work copy's name on the working database's connection, which reads the rows from its own
// pages (often still in its cache) and writes them into the copy.
const QString Target = QStringLiteral("entrega");

// The steps of the writing, in the order they run.
enum Step { CopyTemplate, Sheets, Items, Dates, Indexes, Commit, Check, Move };
constexpr int StepCount = Move + 1;

QString stepName(Step step)
{
    switch (step) {
    case CopyTemplate:
        return QStringLiteral("Copiando o modelo do banco de dados…");
    case Sheets:
        return QStringLiteral("Gravando as planilhas…");
    case Items:
        return QStringLiteral("Gravando os itens…");
    case Dates:
        return QStringLiteral("Gravando as datas das apostilas…");
    case Indexes:
        return QStringLiteral("Criando os índices…");
    case Commit:
        return QStringLiteral("Gravando ") + QString::fromUtf16(DeliveryWorkName) + QStringLiteral("…");
    case Check:
        return QStringLiteral("Conferindo o arquivo…");
    case Move:
        return QStringLiteral("Gravando ") + QString::fromUtf16(DeliveryFileName) + QStringLiteral("…");
    }
    return {};
}

void tell(const DeliveryHooks &hooks, Step step)
{
    if (hooks.step)
        hooks.step(step, StepCount, stepName(step));
}

// The select list that copies a table's rows (alias `from`) as the court receives them: Null
// texts become empty texts, Semestre is never delivered, numbers and dates go as stored.
QStringList deliveredColumns(const TableDef &table, const QString &from)
{
    QStringList list;
    for (int i = 0; i < table.columnCount(); ++i) {
        const QString name = table.columnName(i);
        const QString column = from + QLatin1Char('.') + name;
        if (name == u"Semestre")
            list << QStringLiteral("NULL");
        else if (table.columns.at(size_t(i)).type == ColumnType::Text)
            list << QStringLiteral("ifnull(") + column + QStringLiteral(", '')");
        else
            list << column;
    }
    return list;
}

// Copies the delivered worksheets' rows of a table from the working database into the work
// copy in one statement. The ticked worksheets drive the join (CROSS JOIN keeps them
// outermost), so rows come worksheet by worksheet in the list's order, each worksheet's in
// `order`, with no sort of the whole. A worksheet no longer in the working database brings
// nothing. The body is parameter 1; the worksheet is `p`, the copied row `r`.
QString copyStatement(const TableDef &table, const QStringList &columns, const QString &order)
{
    const QString name = QString::fromUtf16(table.name);
    const bool sheets = &table == &tablePlanilhas();
    QString sql = QStringLiteral("INSERT INTO ") + Target + QLatin1Char('.') + name + QStringLiteral(" SELECT ")
                  + columns.join(QStringLiteral(", "))
                  + QStringLiteral(" FROM temp.Entregues e CROSS JOIN main.Planilhas p");
    if (!sheets)
        sql += QStringLiteral(" CROSS JOIN main.") + name + QStringLiteral(" r");
    sql += QStringLiteral(" WHERE p.CodigoOrgao = ?1 AND p.CodigoPlanilha = e.CodigoPlanilha");
    if (!sheets)
        sql += QStringLiteral(" AND r.CodigoOrgao = p.CodigoOrgao AND r.CodigoPlanilha = p.CodigoPlanilha");
    return sql + QStringLiteral(" ORDER BY e.Ordem") + (order.isEmpty() ? QString() : QStringLiteral(", ") + order);
}

// A declaration's placeholder goes with its key alone: its other columns take what the
// template's table gives a row that names only the key. The declaration text is parameter 2.
QStringList withPlaceholders(Database &db, const TableDef &items, QStringList columns)
{
    QHash<QString, QString> defaults;
    for (const Record r : db.query(QString(QStringLiteral("PRAGMA ") + Target + QStringLiteral(".table_info(")
                                           + QString::fromUtf16(items.name) + QLatin1Char(')'))))
        defaults.insert(r.text(u"name").toLower(), r.isNull(u"dflt_value") ? QStringLiteral("NULL") : r.text(u"dflt_value"));
    constexpr int KeyColumns = 3;
    for (int i = KeyColumns; i < columns.size(); ++i)
        columns[i] = QStringLiteral("CASE WHEN p.CargoFuncao = ?2 THEN ")
                     + defaults.value(items.columnName(i).toLower(), QStringLiteral("NULL")) + QStringLiteral(" ELSE ")
                     + columns[i] + QStringLiteral(" END");
    return columns;
}

void fill(Database &db, const DeliverySelection &selection, const DeliveryHooks &hooks)
{
    Transaction t(db);
    // The template's indexes are built again once the rows are in: one sort each instead of
    // an insert at a random place per row. Their definitions stay as the template has them
    // (the engine keeps an index's text without the schema it was made in).
    QStringList indexes;
    static const QRegularExpression create(QStringLiteral("^CREATE (UNIQUE )?INDEX "));
    for (const Record r : db.query(QString(QStringLiteral("SELECT name, sql FROM ") + Target
                                           + QStringLiteral(".sqlite_master WHERE type = 'index' AND sql IS NOT NULL")))) {
        indexes << r.text(u"sql").replace(create, QStringLiteral("CREATE \\1INDEX ") + Target + QLatin1Char('.'));
        db.executeScript(QString(QStringLiteral("DROP INDEX ") + Target + QStringLiteral(".\"") + r.text(u"name")
                                 + QLatin1Char('"')));
    }
    db.execute(QString(QStringLiteral("INSERT INTO ") + Target + QStringLiteral(".Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)")),
               {selection.body, selection.bodyName});

    // The ticked worksheets in the list's order; each table is then copied in one statement.
    db.executeScript(u"DROP TABLE IF EXISTS temp.Entregues;"
                     u"CREATE TEMP TABLE Entregues (Ordem INTEGER PRIMARY KEY, CodigoPlanilha INTEGER NOT NULL);");
    {
        Statement pick = db.prepare(u"INSERT INTO temp.Entregues (CodigoPlanilha) VALUES (?)");
        for (qint32 code : selection.worksheets)
            pick.execute({code});
    }
    const QVariantList body{selection.body};
    tell(hooks, Sheets);
    db.execute(copyStatement(tablePlanilhas(), deliveredColumns(tablePlanilhas(), QStringLiteral("p")), {}), body);
    tell(hooks, Items);
    db.execute(copyStatement(tableItens(),
                             withPlaceholders(db, tableItens(), deliveredColumns(tableItens(), QStringLiteral("r"))),
                             QStringLiteral("r.CodigoItem")),
               {selection.body, QString::fromUtf16(DeclaracaoSemBaixa)});
    tell(hooks, Dates);
    db.execute(copyStatement(tableApostilas(), deliveredColumns(tableApostilas(), QStringLiteral("r")),
                             QStringLiteral("r.rowid")),
               body);
    db.executeScript(u"DROP TABLE temp.Entregues");

    tell(hooks, Indexes);
    for (const QString &sql : std::as_const(indexes))
        db.executeScript(sql);
    // The copy's pages have waited in memory; the commit writes each once.
    tell(hooks, Commit);
    t.commit();
}

}  // namespace

bool duplicatesAccepted()
{
    return acceptedFlag();
}

void setDuplicatesAccepted(bool accepted)
{
    acceptedFlag() = accepted;
}

bool hasDuplicateDocuments(Database &working, const QString &body, const QList<qint32> &worksheets)
{
    // One set query per chunk of worksheets, within the engine's limit on parameters.
    constexpr int Chunk = 500;
    for (int from = 0; from < worksheets.size(); from += Chunk) {
        const QList<qint32> part = worksheets.mid(from, Chunk);
        QVariantList params{body, QString::fromUtf16(DeclaracaoSemBaixa)};
        for (qint32 code : part)
            params << code;
        const QString sql =
            QStringLiteral("SELECT 1 FROM Itens i JOIN Planilhas p ON p.CodigoOrgao = i.CodigoOrgao "
                           "AND p.CodigoPlanilha = i.CodigoPlanilha "
                           "WHERE i.CodigoOrgao = ? AND ifnull(p.CargoFuncao, '') <> ? AND i.CodigoPlanilha IN (")
            + parameterMarks(part.size())
            + QStringLiteral(") AND trim(ifnull(i.NumeroDocumento, '')) <> '' "
                             "AND EXISTS (SELECT 1 FROM Itens o WHERE o.NumeroDocumento = i.NumeroDocumento "
                             "AND (o.CodigoOrgao <> i.CodigoOrgao OR o.CodigoPlanilha <> i.CodigoPlanilha "
                             "OR o.CodigoItem <> i.CodigoItem)) LIMIT 1");
        if (!working.query(sql, params).isEmpty())
            return true;
    }
    return false;
}

void writeDeliveryFile(Database &working, const DeliverySelection &selection, const DeliveryHooks &hooks)
{
    requireBody(selection.body);
    const QString templ = ProgramFolder::path(QString::fromUtf16(TemplateName));
    const QString work = ProgramFolder::path(QString::fromUtf16(DeliveryWorkName));
    const QString target = ProgramFolder::path(QString::fromUtf16(DeliveryFileName));
    // One connection reads the working database and writes the work copy: each step names its
    // own file. The copy's pages are the template's until the rows go in; what the writing
    // cannot put on the disk is the delivery file's; what is read is the working database's.
    const StepFiles fromTemplate{templ, target};
    const StepFiles filling{working.path(), target, working.path()};
    tell(hooks, CopyTemplate);
    int number = 0;
    const QString copyError = copyFileSafely(templ, work, -1, &number);
    if (!copyError.isEmpty())
        throw namedFailure(copyFailure(copyError, number), fromTemplate);
    if (hooks.tick) {
        working.setProgressHandler([&hooks] {
            hooks.tick();
            return true;
        });
    }
    const auto quiet = qScopeGuard([&working] { working.setProgressHandler({}); });
    bool attached = false;
    try {
        inStep(fromTemplate, [&] {
            working.attach(work, Target);
            attached = true;
            // The copy's pages stay in memory until the commit writes each once; its journal too:
            // the copy takes the delivery file's name only once it is whole and checked.
            working.executeScript(QString(QStringLiteral("PRAGMA ") + Target + QStringLiteral(".cache_size = -65536;")));
            working.query(QString(QStringLiteral("PRAGMA ") + Target + QStringLiteral(".journal_mode = MEMORY")));
            // A template damaged where the attach did not read is found before any row goes in,
            // so that a damaged page met later is the working database's. A page the engine
            // cannot read at all fails the check as damage.
            const QString found = working.integrityCheck(Target);
            if (found != QLatin1String("ok"))
                throw DbError(err::Corrupt, QStringLiteral("O modelo do banco de dados está danificado: ") + found);
        });
        inStep(filling, [&] { fill(working, selection, hooks); });
        // Every page and b-tree of the new file is read before it takes the delivery file's name;
        // the engine built its indexes a moment ago, so they are not cross-checked row by row.
        tell(hooks, Check);
        inStep({work, target}, [&] {
            const QString check = working.quickCheck(Target);
            if (check != QLatin1String("ok"))
                throw DbError(err::Corrupt, QStringLiteral("O arquivo de entrega ficou danificado: ") + check);
        });
        working.detach(Target);
        attached = false;
        tell(hooks, Move);
        const QString moveError = replaceFile(work, target);
        if (!moveError.isEmpty())
            throw DbError(err::PathAccess, moveError);
    } catch (...) {
        // Whatever ended the writing (the engine may have ended the transaction with it), the
        // work copy is let go and dropped; nothing more is written to it.
        if (attached) {
            try { working.detach(Target); } catch (...) {}
        }
        QFile::remove(work);
        throw;
    }
}

}  // namespace velkor::delivery
