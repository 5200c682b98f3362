/*
 * Writes a fresh database of generated bodies, worksheets, items and amendments for benchmarks,
 * and prepares a program folder beside it. All values come from one seeded std::mt19937 inside
 * Writer, and every draw happens in a fixed order, so the same shape and seed always give the same
 * data. Writer prepares its three insert statements once and counts what it writes in its public
 * written field. generateLargeDatabase fills body 1 with the large share inside one transaction
 * and returns those counts together with the file's path and body 1's code and name.
 */
#include "largedb.h"

#include "common/database.h"
#include "common/schema.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <random>

namespace velkor::bench {

namespace {

const char16_t *const Kinds[] = {u"1", u"0", u"4"};  // the retirement kinds
const char *const Given[] = {"ANA", "JOSE", "MARIA", "JOAO", "FRANCISCA", "ANTONIO", "ADRIANA", "CARLOS",
                             "JULIANA", "PAULO", "MARCIA", "LUIZ", "FERNANDA", "PEDRO", "ALINE", "RAIMUNDO"};
const char *const Family[] = {"SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES",
                              "PEREIRA", "LIMA", "GOMES", "COSTA", "RIBEIRO", "MARTINS", "CARVALHO",
                              "ALBUQUERQUE", "NASCIMENTO", "VASCONCELOS", "CAVALCANTI"};
const char *const Bases[] = {"ART. 40, III, A, CF", "ART. 40, § 1º, I, DA CONSTITUIÇÃO FEDERAL E LEI 1.234/2001",
                             "EC 41/2003, ART. 6º", "ART. 3º DA EC 47/2005 C/C LEI COMPLEMENTAR 88/2010",
                             "LC 152/2015"};

class Writer {
public:
    Writer(Database &db, unsigned seed, bool ownKeys)
        : m_db(db), m_rng(seed), m_ownKeys(ownKeys),
          m_worksheet(db.prepare(u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, "
                                 u"Semestre, CargoFuncao, NumeroConcursoSelecao, DataHomologacao, NumeroVagas, "
                                 u"DataInicioValidade, DataFinalValidade, LeiAutorizadora, DiasPrazoMaximo, "
                                 u"Elaborador, Responsavel, Demissao, Departamento, ProcessoInterno) "
                                 u"VALUES (?, ?, ?, ?, NULL, '', '', NULL, '', NULL, NULL, '', '', ?, ?, '', ?, ?)")),
          m_item(db.prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, "
                            u"NumeroDocumento, DataUm, DataDois, FundamentoLegal, Processo, NumeroRegistro, "
                            u"AnoRegistro, Observacao, Beneficiario, OutrosBeneficiarios, DataDemissao) "
                            u"VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, '', '', NULL)")),
          m_amendment(db.prepare(u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, "
                                 u"DataApostilamento) VALUES (?, ?, ?, ?)"))
    {
    }

    // Draws a value in [0, n); n must be positive.
    int pick(int n) { return int(m_rng() % unsigned(n)); }

    QString name()
    {
        // Mostly ordinary names, now and then one that fills the field's 60 characters.
        QString n = QLatin1String(Given[pick(16)]);
        // One name in eight gets 1 to 6 family names, the rest 1 to 3, so some run past 60
        // characters.
        const int parts = 1 + pick(pick(8) == 0 ? 6 : 3);
        for (int i = 0; i < parts; ++i)
            n += u' ' + QLatin1String(Family[pick(18)]);
        // trimmed() drops the trailing space left when the cut at 60 lands just after a word.
        return n.left(60).trimmed();
    }

    QString pis()
    {
        // Builds 11 digits: a leading 1 or 2, nine random digits, and a check digit from these
        // weights.
        static constexpr int weights[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        QString t = QString::number(1 + pick(2));
        int sum = (t[0].unicode() - u'0') * weights[0];
        for (int i = 1; i < 10; ++i) {
            const int d = pick(10);
            sum += d * weights[i];
            t += QChar(u'0' + d);
        }
        // When the remainder is 0 or 1, check would be 11 or 10, and both become 0. A remainder of
        // 4 gives 7.
        const int check = 11 - sum % 11;
        return t + QChar(u'0' + (check > 9 ? 0 : check));
    }

    void worksheet(const QString &body, int code, const QString &kind)
    {
        // With ownKeys each code gets its own year (code 1 → 1970); otherwise years cycle
        // 2000–2024 (code 27 → 2002).
        const int exercise = m_ownKeys ? 1969 + code : 2000 + code % 25;
        m_worksheet.execute({body, code, kind, QString::number(exercise), QStringLiteral("ELABORADOR DA PLANILHA"),
                             QStringLiteral("RESPONSÁVEL PELO ÓRGÃO"), QStringLiteral("RECURSOS HUMANOS"),
                             QStringLiteral("PI-%1").arg(code)});
        ++written.worksheets;
    }

    // An item as the retirement windows accept it: either the act's date, or the court's
    // registration with at least one amendment date; Emenda 70 always has an amendment.
    void item(const QString &body, int worksheet, const QString &kind, int code)
    {
        // One item in four is registered: DataUm stays NULL and it gets a registration number and
        // year, while the others get the act's date and empty strings there.
        const bool registered = pick(4) == 0;
        const QDate act = QDate(1995, 1, 1).addDays(pick(9000));
        int amendments = pick(4);
        // Registered items and kind "0" are raised to at least one amendment; the others may have
        // none.
        if ((registered || kind == u"0") && amendments == 0)
            amendments = 1;
        // A braced list evaluates its elements left to right, so the name, number and other draws
        // always take the generator in this order. OrdemClassificacao repeats the item code.
        m_item.execute({body, worksheet, code, code, name(), pis(),
                        registered ? QVariant() : QVariant(act.toString(Qt::ISODate)),
                        QString::fromUtf8(Bases[pick(5)]), QStringLiteral("%1/%2").arg(10000 + pick(90000)).arg(2000 + pick(25)),
                        registered ? QString::number(1 + pick(99999)) : QString(),
                        registered ? QString::number(1990 + pick(35)) : QString(),
                        pick(10) == 0 ? QStringLiteral("REVISÃO DE PROVENTOS") : QString()});
        // Amendments start from the act date even for registered items, and each falls 30–729 days
        // after the previous, so their dates strictly increase.
        QDate d = act;
        for (int i = 0; i < amendments; ++i) {
            d = d.addDays(30 + pick(700));
            m_amendment.execute({body, worksheet, code, d.toString(Qt::ISODate)});
            ++written.amendments;
        }
        ++written.items;
    }

    // Kinds take turns, except that the worksheets of known sizes are all Aposentadoria.
    void worksheetWithItems(const QString &body, int code, int items, bool aposentadoria = false)
    {
        // Outside the fixed-size worksheets the kind follows code % 3: code 4 → "0", 5 → "4", 6 →
        // "1".
        const QString kind = QString::fromUtf16(aposentadoria ? Kinds[0] : Kinds[code % 3]);
        worksheet(body, code, kind);
        for (int i = 1; i <= items; ++i)
            item(body, code, kind, i);
    }

    // Public so generateLargeDatabase can copy the totals out after writing.
    LargeDb written;

private:
    Database &m_db;
    std::mt19937 m_rng;
    bool m_ownKeys;
    Statement m_worksheet;
    Statement m_item;
    Statement m_amendment;
};

QString bodyCode(int n)
{
    // Zero-pads to ten characters, e.g. 7 → "0000000007".
    return QString::number(n).rightJustified(10, u'0');
}

}  // namespace

LargeDb generateLargeDatabase(const QString &path, const LargeDbShape &shape)
{
    // Removing any old file first makes the Create open start from an empty database.
    QFile::remove(path);
    auto db = Database::open(path, Database::OpenMode::Create);
    createSchema(*db);
    Writer w(*db, shape.seed, shape.ownKeys);
    {
        Transaction tx(*db);
        Statement body = db->prepare(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)");
        for (int b = 1; b <= shape.bodies; ++b)
            body.execute({bodyCode(b), QStringLiteral("PREFEITURA MUNICIPAL DE TESTE %1").arg(b)});

        // The large body: three worksheets of known sizes, the rest of the items spread evenly.
        const QString big = bodyCode(1);
        // The large body is always body 1, and its worksheets 1–3 have exact sizes from the shape.
        w.worksheetWithItems(big, 1, shape.bigWorksheetItems, true);
        w.worksheetWithItems(big, 2, shape.mediumWorksheetItems, true);
        w.worksheetWithItems(big, 3, shape.smallWorksheetItems, true);
        const int rest = std::max(0, shape.worksheets - 3);
        // What those three worksheets don't take is shared by the rest; a shape asking for fewer
        // items leaves the rest empty.
        const int restItems =
            std::max(0, shape.items - shape.bigWorksheetItems - shape.mediumWorksheetItems - shape.smallWorksheetItems);
        for (int i = 0; i < rest; ++i)
            w.worksheetWithItems(big, 4 + i, restItems / rest + (i < restItems % rest ? 1 : 0));

        // Every other body gets the same number of equally sized worksheets, with codes starting
        // again at 1.
        for (int b = 2; b <= shape.bodies; ++b) {
            for (int s = 1; s <= shape.otherBodyWorksheets; ++s)
                w.worksheetWithItems(bodyCode(b), s, shape.otherWorksheetItems);
        }
        tx.commit();
    }
    LargeDb result = w.written;
    result.path = path;
    result.body = bodyCode(1);
    // Must match the name inserted for body 1 above.
    result.bodyName = QStringLiteral("PREFEITURA MUNICIPAL DE TESTE 1");
    return result;
}

QString prepareProgramFolder(const QString &dir)
{
    QDir().mkpath(dir);
    const QDir bin(QStringLiteral(VELKOR_BIN_DIR));
    const QStringList names =
        QStringList{QStringLiteral("Duv5.0.mdb")} + bin.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.pdf")}, QDir::Files);
    for (const QString &n : names) {
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(QDir(dir).filePath(n));
        QFile::copy(bin.filePath(n), QDir(dir).filePath(n));
    }
    return dir;
}

}  // namespace velkor::bench
