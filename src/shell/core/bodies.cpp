#include "bodies.h"

#include "common/checks.h"
#include "common/database.h"

namespace velkor {

QString linhaOrgao(const QString &nome, const QString &codigo)
{
    QString row(109, u' ');
    // Each value overwrites at most as many characters as it has, never lengthening the row.
    auto put = [&row](qsizetype at, const QString &v) {
        for (qsizetype i = 0; i < v.size() && at + i < row.size(); ++i)
            row[at + i] = v.at(i);
    };
    put(0, nome);
    put(99, codigo);
    return row;
}

QString nomeDaLinha(const QString &linha)
{
    // The name stands before the code's column. One longer than its 60 columns (another program
    // wrote it) is cut there, its accents composed first and never a letter from its accent.
    QString nome = linha.left(99);
    while (nome.endsWith(u' '))
        nome.chop(1);
    if (nome.size() > 60) {
        nome = nome.normalized(QString::NormalizationForm_C);
        cutWhole(nome, 60);
    }
    return nome.trimmed();
}

QString codigoDaLinha(const QString &linha)
{
    return linha.mid(99).trimmed();
}

QString proximoCodigoOrgao(Database &db)
{
    const QVariant max = db.query(u"SELECT MAX(CAST(CodigoOrgao AS INTEGER)) AS ProxCdOrg FROM Orgao")
                             .first().value(u"ProxCdOrg");
    const qlonglong next = max.isNull() ? 1 : max.toLongLong() + 1;
    return QStringLiteral("%1").arg(next, 10, 10, QLatin1Char('0'));
}

QString nameAsRead(const QString &name)
{
    // Blanks first, so that a tab stays a gap between words; then what shows nothing goes, before
    // the accents are composed: a soft hyphen between a letter and its accent keeps them apart.
    QString shown;
    shown.reserve(name.size());
    qsizetype length = 1;
    for (qsizetype i = 0; i < name.size(); i += length) {
        const char32_t c = characterAt(name, i, &length);
        if (QChar::isSpace(c))
            shown += u' ';
        else if (!isInvisibleCharacter(c))
            shown += QStringView(name).mid(i, length);
    }
    return shown.normalized(QString::NormalizationForm_C).simplified();
}

QString nameKey(const QString &name)
{
    return nameAsRead(name).toCaseFolded();
}

bool nomeOrgaoCadastrado(Database &db, const QString &nome, const QString &exceptCode)
{
    // The engine's own comparisons fold ASCII letters only: the few names are compared here.
    const QString key = nameKey(nome);
    for (const Record r : db.query(u"SELECT NomeOrgao FROM Orgao WHERE CodigoOrgao <> ?", {exceptCode})) {
        if (nameKey(r.text(u"NomeOrgao")) == key)
            return true;
    }
    return false;
}

void excluirOrgao(Database &db, const QString &codigo)
{
    // A body can hold hundreds of thousands of rows: a reader refuses it at once.
    Transaction t(db, Transaction::Lock::Exclusive);
    db.execute(u"DELETE FROM Apostilas WHERE CodigoOrgao = ?", {codigo});
    db.execute(u"DELETE FROM Itens WHERE CodigoOrgao = ?", {codigo});
    db.execute(u"DELETE FROM Planilhas WHERE CodigoOrgao = ?", {codigo});
    db.execute(u"DELETE FROM Orgao WHERE CodigoOrgao = ?", {codigo});
    t.commit();
}

}  // namespace velkor
