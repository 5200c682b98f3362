#include "deliveryfile.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/schema.h"
#include "common/state.h"

#include <QDir>
#include <QFile>


namespace velkor::delivery {
namespace {

bool &acceptedFlag()
{
    static bool accepted = false;
    return accepted;
}

const QString Source = QStringLiteral("trabalho");

// The select list that copies a table's rows as the court receives them: Null texts become
// empty texts, Semestre is never delivered, numbers and dates go as stored.
QString deliveredColumns(const TableDef &table)
{
    QStringList list;
    for (int i = 0; i < table.columnCount(); ++i) {
        const QString name = table.columnName(i);
        if (name == u"Semestre")
            list << QStringLiteral("NULL");
        else if (table.columns.at(size_t(i)).type == ColumnType::Text)
            list << QStringLiteral("ifnull(") + name + QStringLiteral(", '')");
        else
            list << name;
    }
    return list.join(QStringLiteral(", "));
}

// Copies one worksheet's rows of a table from the working database into the delivery file.
// target names the columns written; empty: all of them, by position.
QString copyStatement(const TableDef &table, const QString &columns, const QString &order, const QString &target = {})
{
    const QString into = target.isEmpty() ? QString() : QStringLiteral(" (") + target + QStringLiteral(")");
    return QStringLiteral("INSERT INTO main.") + QString::fromUtf16(table.name) + into + QStringLiteral(" SELECT ") + columns
           + QStringLiteral(" FROM ") + Source + QLatin1Char('.') + QString::fromUtf16(table.name)
           + QStringLiteral(" WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY ") + order;
}

void fill(Database &out, const DeliverySelection &selection, const DeliveryProgress &progress)
{
    Transaction t(out);
    // The template's indexes are built again once the rows are in: one sort each instead of
    // an insert at a random place per row. Their definitions stay as the template has them.
    QStringList indexes;
    for (const Record r : out.query(u"SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND sql IS NOT NULL")) {
        indexes << r.text(u"sql");
        out.executeScript(QString(QStringLiteral("DROP INDEX main.\"") + r.text(u"name") + QStringLiteral("\"")));
    }
    out.execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)", {selection.body, selection.bodyName});

    Statement sheetOf = out.prepare(QString(QStringLiteral("SELECT CargoFuncao FROM ") + Source
                                            + QStringLiteral(".Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")));
    Statement countItems = out.prepare(QString(QStringLiteral("SELECT count(*) FROM ") + Source
                                               + QStringLiteral(".Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")));
    Statement copySheet = out.prepare(
        copyStatement(tablePlanilhas(), deliveredColumns(tablePlanilhas()), QStringLiteral("CodigoPlanilha")));
    Statement copyItems = out.prepare(copyStatement(tableItens(), deliveredColumns(tableItens()), QStringLiteral("CodigoItem")));
    // A declaration's placeholder goes with its key alone; the other columns take the table's defaults.
    const QString keyColumns = QStringLiteral("CodigoOrgao, CodigoPlanilha, CodigoItem");
    Statement copyPlaceholders =
        out.prepare(copyStatement(tableItens(), keyColumns, QStringLiteral("CodigoItem"), keyColumns));
    Statement copyDates =
        out.prepare(copyStatement(tableApostilas(), deliveredColumns(tableApostilas()), QStringLiteral("rowid")));

    qint64 total = 0;
    if (progress) {
        for (qint32 code : selection.worksheets)
            total += countItems.query({selection.body, code}).first().at(0).toLongLong();
        progress(0, total);
    }
    qint64 done = 0;
    const QString declaration = QString::fromUtf16(DeclaracaoSemBaixa);
    for (qint32 code : selection.worksheets) {
        const QVariantList key{selection.body, code};
        const ResultSet sheet = sheetOf.query(key);
        if (sheet.isEmpty())
            continue;
        copySheet.execute(key);
        const bool placeholder = sheet.first().at(0).toString() == declaration;
        done += (placeholder ? copyPlaceholders : copyItems).execute(key);
        copyDates.execute(key);
        if (progress)
            progress(done, total);
    }
    for (const QString &sql : std::as_const(indexes))
        out.executeScript(sql);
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
        QStringList marks;
        QVariantList params{body, QString::fromUtf16(DeclaracaoSemBaixa)};
        for (qint32 code : part) {
            marks << QStringLiteral("?");
            params << code;
        }
        const QString sql =
            QStringLiteral("SELECT 1 FROM Itens i JOIN Planilhas p ON p.CodigoOrgao = i.CodigoOrgao "
                           "AND p.CodigoPlanilha = i.CodigoPlanilha "
                           "WHERE i.CodigoOrgao = ? AND ifnull(p.CargoFuncao, '') <> ? AND i.CodigoPlanilha IN (")
            + marks.join(QStringLiteral(", "))
            + QStringLiteral(") AND trim(ifnull(i.NumeroDocumento, '')) <> '' "
                             "AND EXISTS (SELECT 1 FROM Itens o WHERE o.NumeroDocumento = i.NumeroDocumento "
                             "AND (o.CodigoOrgao <> i.CodigoOrgao OR o.CodigoPlanilha <> i.CodigoPlanilha "
                             "OR o.CodigoItem <> i.CodigoItem)) LIMIT 1");
        if (!working.query(sql, params).isEmpty())
            return true;
    }
    return false;
}

void writeDeliveryFile(Database &working, const DeliverySelection &selection, const DeliveryProgress &progress,
                       const std::function<void()> &keepPainted)
{
    const QString work = ProgramFolder::path(QString::fromUtf16(DeliveryWorkName));
    const QString target = ProgramFolder::path(QString::fromUtf16(DeliveryFileName));
    const QString copyError = copyFileSafely(ProgramFolder::path(QString::fromUtf16(TemplateName)), work);
    if (!copyError.isEmpty())
        throw DbError(err::PathAccess, copyError);
    std::unique_ptr<Database> &out = state().BancoEnvio;
    try {
        out = Database::open(work);
        if (keepPainted) {
            out->setProgressHandler([&keepPainted] {
                keepPainted();
                return true;
            });
        }
        out->attach(working.path(), Source);
        // A worksheet's items lie scattered over the working file; caches that hold a large
        // body's pages read, decrypt and encrypt each page once.
        out->executeScript(QString(QStringLiteral("PRAGMA main.cache_size = -65536; PRAGMA ") + Source
                                   + QStringLiteral(".cache_size = -65536;")));
        try {
            fill(*out, selection, progress);
        } catch (...) {
            // Whatever ended the filling (the engine may have ended the transaction with it),
            // the work copy is dropped below; nothing more is written to it.
            try { out->detach(Source); } catch (...) {}
            throw;
        }
        out->detach(Source);
        // Every page and b-tree of the new file is read back before it takes the delivery file's
        // name; the engine built its indexes a moment ago, so they are not cross-checked row by row.
        const QString check = out->query(u"PRAGMA quick_check").first().at(0).toString();
        if (check != QLatin1String("ok"))
            throw DbError(err::Corrupt, QStringLiteral("O arquivo de entrega ficou danificado: ") + check);
        out.reset();
        const QString moveError = replaceFile(work, target);
        if (!moveError.isEmpty())
            throw DbError(err::PathAccess, moveError);
    } catch (...) {
        out.reset();
        QFile::remove(work);
        throw;
    }
}

}  // namespace velkor::delivery
