/*
 * Describes the four tables of every database file as function-local statics, built on first call,
 * whose column order and text sizes the rest of the program reads, and creates the matching SQLite
 * schema. indexOf finds a column by name without regard to case, and fittedText uses it to learn
 * how long a text may be before cutting it. createSchema runs the full script and then
 * createMissingIndexes, whose statements add only the indexes a file lacks. requireBody stops a
 * write that would file rows under an empty body code.
 */
#include "schema.h"

#include "checks.h"
#include "database.h"

namespace velkor {

// Scans in physical order and returns the first name that matches regardless of case, so
// "codigoorgao" gives 0 in every table; -1 when no column has the name.
int TableDef::indexOf(QStringView column) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (QStringView(columns[i].name).compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Built on the first call and kept for the whole run; the language makes that first initialization
// thread-safe.
const TableDef &tableOrgao()
{
    static const TableDef t{u"Orgao", {{u"CodigoOrgao", ColumnType::Text, 10}, {u"NomeOrgao", ColumnType::Text, 60}}};
    return t;
}

// Must list the columns in the order of CREATE TABLE Planilhas below, since positional inserts
// rely on it; number and date columns keep size 0.
const TableDef &tablePlanilhas()
{
    static const TableDef t{u"Planilhas",
                            {{u"CodigoOrgao", ColumnType::Text, 10},
                             {u"CodigoPlanilha", ColumnType::Number},
                             {u"ModeloPlanilha", ColumnType::Text, 1},
                             {u"Exercicio", ColumnType::Text, 4},
                             {u"Semestre", ColumnType::Text, 10},
                             {u"CargoFuncao", ColumnType::Text, 40},
                             {u"NumeroConcursoSelecao", ColumnType::Text, 20},
                             {u"DataHomologacao", ColumnType::Date},
                             {u"NumeroVagas", ColumnType::Text, 5},
                             {u"DataInicioValidade", ColumnType::Date},
                             {u"DataFinalValidade", ColumnType::Date},
                             {u"LeiAutorizadora", ColumnType::Text, 30},
                             {u"DiasPrazoMaximo", ColumnType::Text, 4},
                             {u"Elaborador", ColumnType::Text, 40},
                             {u"Responsavel", ColumnType::Text, 40},
                             {u"Demissao", ColumnType::Text, 3},
                             {u"Departamento", ColumnType::Text, 50},
                             {u"ProcessoInterno", ColumnType::Text, 50}}};
    return t;
}

// Same order as CREATE TABLE Itens below; OrdemClassificacao is a number, matching its INTEGER
// column.
const TableDef &tableItens()
{
    static const TableDef t{u"Itens",
                            {{u"CodigoOrgao", ColumnType::Text, 10},
                             {u"CodigoPlanilha", ColumnType::Number},
                             {u"CodigoItem", ColumnType::Number},
                             {u"OrdemClassificacao", ColumnType::Number},
                             {u"Nome", ColumnType::Text, 60},
                             {u"NumeroDocumento", ColumnType::Text, 25},
                             {u"DataUm", ColumnType::Date},
                             {u"DataDois", ColumnType::Date},
                             {u"FundamentoLegal", ColumnType::Text, 60},
                             {u"Processo", ColumnType::Text, 30},
                             {u"NumeroRegistro", ColumnType::Text, 5},
                             {u"AnoRegistro", ColumnType::Text, 4},
                             {u"Observacao", ColumnType::Text, 100},
                             {u"Beneficiario", ColumnType::Text, 60},
                             {u"OutrosBeneficiarios", ColumnType::Text, 1},
                             {u"DataDemissao", ColumnType::Date}}};
    return t;
}

// Four columns in the script's order; the script gives this table no primary key, so one item may
// have several rows.
const TableDef &tableApostilas()
{
    static const TableDef t{u"Apostilas",
                            {{u"CodigoOrgao", ColumnType::Text, 10},
                             {u"CodigoPlanilha", ColumnType::Number},
                             {u"CodigoItem", ColumnType::Number},
                             {u"DataApostilamento", ColumnType::Date}}};
    return t;
}

// Pointers to the statics above, valid for the whole run, in the order Orgao, Planilhas, Itens,
// Apostilas.
const std::vector<const TableDef *> &allTables()
{
    static const std::vector<const TableDef *> all{&tableOrgao(), &tablePlanilhas(), &tableItens(), &tableApostilas()};
    return all;
}

QString fittedText(const TableDef &table, QStringView column, const QString &text)
{
    const int at = table.indexOf(column);
    // An unknown column (at is -1) or a number or date column gives size 0, which the test below
    // treats as no limit, so the text comes back unchanged.
    const int size = at < 0 ? 0 : table.columns.at(size_t(at)).size;
    QString fitted = text;
    // Only a text longer than the size is composed. Example: size 4 and "Ação" written with
    // separate marks is 6 code units (A, c, cedilla, a, tilde, o); composed it is A, ç, ã, o, 4
    // units, so the cut keeps it whole.
    if (size > 0 && fitted.size() > size) {
        // Accents another program wrote as marks of their own would take the place of letters.
        fitted = fitted.normalized(QString::NormalizationForm_C);
        // Cuts the composed text, so the size counts its code units, not those of the form given.
        cutWhole(fitted, size);
    }
    return fitted;
}

// Each CREATE here has no IF NOT EXISTS, and SQLite refuses to create a table or index that
// already exists, so the script suits only an empty database.
void createSchema(Database &db)
{
    // Only SQLite's own types and collations: other tools (the court's among them) must read the
    // files. Portuguese order is applied where the program sorts. Dates are ISO text.
    db.executeScript(uR"(
CREATE TABLE Orgao (
  CodigoOrgao TEXT NOT NULL PRIMARY KEY,
  NomeOrgao TEXT
);
CREATE TABLE Planilhas (
  CodigoOrgao TEXT NOT NULL,
  CodigoPlanilha INTEGER NOT NULL,
  ModeloPlanilha TEXT,
  Exercicio TEXT,
  Semestre TEXT,
  CargoFuncao TEXT,
  NumeroConcursoSelecao TEXT,
  DataHomologacao TEXT,
  NumeroVagas TEXT,
  DataInicioValidade TEXT,
  DataFinalValidade TEXT,
  LeiAutorizadora TEXT,
  DiasPrazoMaximo TEXT,
  Elaborador TEXT,
  Responsavel TEXT,
  Demissao TEXT,
  Departamento TEXT,
  ProcessoInterno TEXT,
  PRIMARY KEY (CodigoOrgao, CodigoPlanilha)
);
CREATE TABLE Itens (
  CodigoOrgao TEXT NOT NULL,
  CodigoPlanilha INTEGER NOT NULL,
  CodigoItem INTEGER NOT NULL,
  OrdemClassificacao INTEGER DEFAULT 0,
  Nome TEXT,
  NumeroDocumento TEXT,
  DataUm TEXT,
  DataDois TEXT,
  FundamentoLegal TEXT,
  Processo TEXT,
  NumeroRegistro TEXT,
  AnoRegistro TEXT,
  Observacao TEXT,
  Beneficiario TEXT,
  OutrosBeneficiarios TEXT,
  DataDemissao TEXT,
  PRIMARY KEY (CodigoOrgao, CodigoPlanilha, CodigoItem)
);
CREATE TABLE Apostilas (
  CodigoOrgao TEXT NOT NULL,
  CodigoPlanilha INTEGER NOT NULL,
  CodigoItem INTEGER NOT NULL,
  DataApostilamento TEXT
);
CREATE INDEX IxOrgaoNome ON Orgao (NomeOrgao);
CREATE INDEX IxPlanilhasModelo ON Planilhas (CodigoOrgao, ModeloPlanilha, Exercicio);
CREATE INDEX IxPlanilhasCargo ON Planilhas (CargoFuncao);
CREATE INDEX IxItensDocumento ON Itens (NumeroDocumento);
CREATE INDEX IxItensNome ON Itens (Nome);
CREATE INDEX IxApostilasItem ON Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem);
CREATE INDEX IxItensOrdem ON Itens (CodigoOrgao, CodigoPlanilha, OrdemClassificacao);
)");
    // Run after the script so that a new file gets the same extra indexes as a file brought up to
    // date at start-up.
    createMissingIndexes(db);
}

// Can run any number of times on a file that has Planilhas: each statement creates its index only
// when it is absent.
void createMissingIndexes(Database &db)
{
    // The search over all bodies looks worksheets up by exercise and by kind alone.
    db.executeScript(u"CREATE INDEX IF NOT EXISTS IxPlanilhasExercicio ON Planilhas (Exercicio);"
                     u"CREATE INDEX IF NOT EXISTS IxPlanilhasTipo ON Planilhas (ModeloPlanilha);");
}

void requireBody(const QString &body)
{
    // Trimmed first, so a code of only spaces counts as empty and throws too.
    if (body.trimmed().isEmpty())
        throw DbError(err::EmptyKey, QStringLiteral("Nenhum Órgão/Entidade está selecionado: nada foi gravado. Selecione "
                                                    "um Órgão/Entidade e tente novamente."));
}

}  // namespace velkor
