#include "restoremerge.h"

#include "common/database.h"
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/services.h"
#include "common/state.h"
#include "tools/core/maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>
#include <sys/stat.h>

namespace velkor {
namespace {

const QString BodyFailure = QStringLiteral("Falha incluir Órgão/Entidade na Restauração.");
const QString DeleteFailure = QStringLiteral("Falha ao deletar Planilha na Restauração.");
const QString CopyFailure = QStringLiteral("Falha ao incluir Planilha na Restauração.");

QString folderTitle()
{
    return QDir::toNativeSeparators(ProgramFolder::root());
}

// The kind's numeric value; "." and anything not numeric count as 0.
int kindValue(const QVariant &modelo)
{
    bool ok = false;
    const int v = modelo.toString().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Key columns compare with Null taken as the empty text, so that restoring a file twice
// replaces its worksheets instead of adding them again.
QString keyText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A column an older source lacks reads as Null.
QVariant col(const Record &row, QStringView name)
{
    try {
        return row[name];
    } catch (const DbError &e) {
        if (e.code() == err::ItemNotFound)
            return {};
        throw;
    }
}

std::optional<QString> paddedCode(const QVariant &code)
{
    try {
        return padCode(code);
    } catch (const DbError &) {
        return std::nullopt;
    }
}

class Merger {
public:
    Merger(Database &dst, Database &src, SourceShape shape)
        : m_dst(dst), m_src(src), m_shape(shape),
          m_findBody(dst.prepare(u"SELECT CodigoOrgao FROM Orgao WHERE CodigoOrgao = ? OR NomeOrgao = ? "
                                 u"ORDER BY (CodigoOrgao = ? AND NomeOrgao = ?) DESC, (NomeOrgao = ?) DESC, "
                                 u"CodigoOrgao LIMIT 1")),
          m_maxBody(dst.prepare(u"SELECT MAX(CAST(CodigoOrgao AS INTEGER)) AS ProxCdOrg FROM Orgao")),
          m_insBody(dst.prepare(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)")),
          m_matchRetirement(dst.prepare(
              u"SELECT CodigoPlanilha FROM Planilhas WHERE CodigoOrgao = ? AND IFNULL(Exercicio, '') = ? "
              u"AND IFNULL(ModeloPlanilha, '') = ? ORDER BY CodigoPlanilha LIMIT 1")),
          m_matchTermination(dst.prepare(
              u"SELECT CodigoPlanilha FROM Planilhas WHERE CodigoOrgao = ? AND IFNULL(Exercicio, '') = ? "
              u"AND IFNULL(ModeloPlanilha, '') = ? AND IFNULL(CargoFuncao, '') = ? ORDER BY CodigoPlanilha LIMIT 1")),
          m_matchAdmission(dst.prepare(
              u"SELECT CodigoPlanilha FROM Planilhas WHERE CodigoOrgao = ? AND IFNULL(Exercicio, '') = ? "
              u"AND IFNULL(ModeloPlanilha, '') = ? AND IFNULL(CargoFuncao, '') = ? "
              u"AND IFNULL(NumeroConcursoSelecao, '') = ? ORDER BY CodigoPlanilha LIMIT 1")),
          m_delApostilas(dst.prepare(u"DELETE FROM Apostilas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")),
          m_delItens(dst.prepare(u"DELETE FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")),
          m_delPlanilha(dst.prepare(u"DELETE FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?")),
          m_maxSheet(dst.prepare(u"SELECT MAX(CodigoPlanilha) AS NumPlanilha FROM Planilhas WHERE CodigoOrgao = ?")),
          m_insSheet(dst.prepare(
              u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, Semestre, CargoFuncao, "
              u"NumeroConcursoSelecao, DataHomologacao, NumeroVagas, DataInicioValidade, DataFinalValidade, "
              u"LeiAutorizadora, DiasPrazoMaximo, Elaborador, Responsavel, Demissao, Departamento, ProcessoInterno) "
              u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          m_insItem(dst.prepare(
              u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, NumeroDocumento, "
              u"DataUm, DataDois, FundamentoLegal, Processo, NumeroRegistro, AnoRegistro, Observacao, Beneficiario, "
              u"OutrosBeneficiarios, DataDemissao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          m_insApostila(dst.prepare(u"INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, "
                                    u"DataApostilamento) VALUES (?, ?, ?, ?)")),
          m_selItens(src.prepare(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem")),
          m_selApostilas(src.prepare(u"SELECT CodigoItem, DataApostilamento FROM Apostilas "
                                     u"WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem, rowid"))
    {
    }

    // Returns false when some body or worksheet failed; throws DbError when the merge must stop.
    bool run(const MergeProgress &progress)
    {
        const ResultSet sheets = m_src.query(
            u"SELECT P.*, O.NomeOrgao FROM Planilhas P INNER JOIN Orgao O ON O.CodigoOrgao = P.CodigoOrgao "
            u"ORDER BY P.CodigoOrgao, P.CodigoPlanilha");
        bool clean = true;
        std::optional<QString> lastBody;
        bool bodyReady = false;
        for (int i = 0; i < sheets.size(); ++i) {
            const Record row = sheets[i];
            const QVariant code = row[u"CodigoOrgao"];
            const QString bodyKey = paddedCode(code).value_or(code.toString().trimmed());
            if (bodyKey != lastBody) {
                lastBody = bodyKey;
                bodyReady = p1100_incluiOrgao(row);
                clean = clean && bodyReady;
            }
            // A body that could not be found or added takes none of its worksheets.
            if (bodyReady)
                clean = mergeSheet(row) && clean;
            if (progress)
                progress(i + 1, sheets.size());
        }
        return clean;
    }

private:
    bool p1100_incluiOrgao(const Record &row)
    {
        try {
            const QString code = padCode(row[u"CodigoOrgao"]);
            const QString name = row.text(u"NomeOrgao").trimmed();
            const ResultSet found = m_findBody.query({code, name, code, name, name});
            if (!found.isEmpty()) {
                m_destino = padCode(found.first()[u"CodigoOrgao"]);
                return true;
            }
            const QVariant max = m_maxBody.query().first()[u"ProxCdOrg"];
            const QString novo = max.isNull() ? QStringLiteral("0000000001") : padCode(max.toLongLong() + 1);
            m_insBody.execute({novo, row[u"NomeOrgao"]});
            m_destino = novo;
            return true;
        } catch (const DbError &) {
            showMessage(BodyFailure);
            return false;
        }
    }

    bool mergeSheet(const Record &row)
    {
        // Deletion and copy stand or fall together: a failed copy leaves the match whole.
        Transaction sheet(m_dst);
        m_deleteOk = true;
        if (const auto match = findMatch(row))
            p1200_deletarPlanilha(*match);
        if (!p1300_incluirPlanilha(row))
            return false;
        sheet.commit();
        return m_deleteOk;
    }

    std::optional<qint64> findMatch(const Record &row)
    {
        const QVariant kind = col(row, u"ModeloPlanilha");
        QVariantList key{m_destino, keyText(col(row, u"Exercicio")), keyText(kind)};
        Statement *lookup = &m_matchRetirement;
        const int value = kindValue(kind);
        if (value >= 6 && value <= 9) {
            key << keyText(col(row, u"CargoFuncao"));
            lookup = &m_matchTermination;
            if (value <= 7) {
                key << keyText(col(row, u"NumeroConcursoSelecao"));
                lookup = &m_matchAdmission;
            }
        }
        const ResultSet r = lookup->query(key);
        if (r.isEmpty())
            return std::nullopt;
        return r.first().number(u"CodigoPlanilha");
    }

    void p1200_deletarPlanilha(qint64 codigoPlanilha)
    {
        try {
            Transaction t(m_dst);
            const QVariantList key{m_destino, codigoPlanilha};
            m_delApostilas.execute(key);
            m_delItens.execute(key);
            m_delPlanilha.execute(key);
            t.commit();
        } catch (const DbError &) {
            // The match stays whole and the copy is added beside it.
            m_deleteOk = false;
            showMessage(DeleteFailure, folderTitle(), Icon::Critical);
        }
    }

    bool p1300_incluirPlanilha(const Record &row)
    {
        Module1 &s = state();
        try {
            const QVariant max = m_maxSheet.query({m_destino}).first()[u"NumPlanilha"];
            const qint32 code = max.isNull() ? 1 : qint32(max.toLongLong() + 1);
            s.CodigoPlanilhaAtual = code;
            const QVariant null;
            const bool demissao = m_shape.temDemissao;
            const bool departamento = m_shape.temDepartamento;
            auto p = [&row](QStringView name) { return col(row, name); };
            m_insSheet.execute({m_destino, code, p(u"ModeloPlanilha"), p(u"Exercicio"), p(u"Semestre"),
                                p(u"CargoFuncao"), p(u"NumeroConcursoSelecao"), dateValue(p(u"DataHomologacao")),
                                p(u"NumeroVagas"), dateValue(p(u"DataInicioValidade")),
                                dateValue(p(u"DataFinalValidade")), p(u"LeiAutorizadora"), p(u"DiasPrazoMaximo"),
                                p(u"Elaborador"), p(u"Responsavel"), demissao ? p(u"Demissao") : null,
                                departamento ? p(u"Departamento") : null,
                                departamento ? p(u"ProcessoInterno") : null});
            const QVariantList source{row[u"CodigoOrgao"], row[u"CodigoPlanilha"]};
            // The worksheet's amendment dates in one read, handed to their items below.
            QHash<qint64, QVariantList> datesOf;
            for (const Record a : m_selApostilas.query(source))
                datesOf[a.number(u"CodigoItem")] << a[u"DataApostilamento"];
            const ResultSet items = m_selItens.query(source);
            for (const Record i : items) {
                auto v = [&i](QStringView name) { return col(i, name); };
                m_insItem.execute({m_destino, code, i[u"CodigoItem"], v(u"OrdemClassificacao"), v(u"Nome"),
                                   v(u"NumeroDocumento"), dateValue(v(u"DataUm")), dateValue(v(u"DataDois")),
                                   v(u"FundamentoLegal"), v(u"Processo"), v(u"NumeroRegistro"), v(u"AnoRegistro"),
                                   v(u"Observacao"), v(u"Beneficiario"), v(u"OutrosBeneficiarios"),
                                   demissao ? dateValue(v(u"DataDemissao")) : null});
                for (const QVariant &date : std::as_const(datesOf[i.number(u"CodigoItem")]))
                    m_insApostila.execute({m_destino, code, i[u"CodigoItem"], dateValue(date)});
            }
            return true;
        } catch (const DbError &) {
            showMessage(CopyFailure, folderTitle(), Icon::Critical);
            return false;
        }
    }

    Database &m_dst;
    Database &m_src;
    SourceShape m_shape;
    QString m_destino;
    bool m_deleteOk = true;
    Statement m_findBody, m_maxBody, m_insBody;
    Statement m_matchRetirement, m_matchTermination, m_matchAdmission;
    Statement m_delApostilas, m_delItens, m_delPlanilha;
    Statement m_maxSheet, m_insSheet, m_insItem, m_insApostila;
    Statement m_selItens, m_selApostilas;
};

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool isFileInUse(const QString &chosen)
{
    const QFileInfo info(chosen);
    const QString folder = QFileInfo(ProgramFolder::root()).canonicalFilePath();
    const bool inFolder = !folder.isEmpty() && QFileInfo(info.absolutePath()).canonicalFilePath() == folder;
    for (const char16_t *name : {WorkingDatabaseName, RestoreCopyName, ProbeCopyName, CompactedName,
                                 UpgradeTargetName, OriginalCopyName, UpgradeSourceName}) {
        const QString n = QString::fromUtf16(name);
        if (inFolder && info.fileName().compare(n, Qt::CaseInsensitive) == 0)
            return true;
        // Links, other spellings of the path, and hard links to it lead to the same file.
        if (sameFile(chosen, ProgramFolder::path(n)))
            return true;
    }
    return false;
}

MergeOutcome p1000_Restaurar(const QString &arquivo, SourceShape shape, const MergeProgress &progress)
{
    Module1 &s = state();
    const QString copy = ProgramFolder::path(QString::fromUtf16(RestoreCopyName));
    auto dropWorkCopy = [&] {
        if (s.BancoCopia)
            s.BancoCopia->close();
        s.BancoCopia.reset();
        QFile::remove(copy);
    };
    bool clean = true;
    try {
        if (!QFileInfo(arquivo).isFile())
            throw DbError(err::FileNotFound, QStringLiteral("Arquivo não encontrado: ") + arquivo);
        const QString e = copyFileSafely(arquivo, copy);
        if (!e.isEmpty())
            throw DbError(err::PathAccess, e);
        s.BancoDados.reset();
        s.BancoDados = Database::open(ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)));
        s.BancoCopia = Database::open(copy);
        // The work copy is ours: older files get the indexes that keep the per-worksheet reads cheap.
        if (s.BancoCopia->query(u"PRAGMA index_list(Itens)").isEmpty())
            s.BancoCopia->executeScript(u"CREATE INDEX IxItensPlanilha ON Itens (CodigoOrgao, CodigoPlanilha, CodigoItem);");
        if (s.BancoCopia->query(u"PRAGMA index_list(Apostilas)").isEmpty())
            s.BancoCopia->executeScript(u"CREATE INDEX IxApostilasItem ON Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem);");
        bool placeholders = false;
        {
            Transaction all(*s.BancoDados);
            Merger merger(*s.BancoDados, *s.BancoCopia, shape);
            clean = merger.run(progress);
            placeholders = VerificaRegistroDeBaixa(*s.BancoDados);
            if (placeholders)
                all.commit();
        }
        dropWorkCopy();
        if (!placeholders) {
            Finalizar();
            return MergeOutcome::Ended;
        }
        compactWorkingDatabase();
    } catch (const DbError &e) {
        dropWorkCopy();
        Finalizar();
        QFile::remove(ProgramFolder::path(QString::fromUtf16(CompactedName)));
        showMessage(QStringLiteral("Erro: ") + QString::number(e.code()) + u'-' + e.description());
        return MergeOutcome::Stopped;
    }
    return clean ? MergeOutcome::Completed : MergeOutcome::WithFailures;
}

}  // namespace velkor
