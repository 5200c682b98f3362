#include "failuretext.h"

#include "programfolder.h"
#include "state.h"

#include <QDir>

namespace velkor {

namespace {

QString machineCause(const DbError &error, const QString &file)
{
    const QString f = u'"' + QDir::toNativeSeparators(file) + u'"';
    switch (error.code()) {
    case err::DiskFull:
        return QStringLiteral("Não há espaço no disco para gravar o arquivo ") + f
               + QStringLiteral(": libere espaço no disco e tente novamente.");
    case err::Locked:
        return QStringLiteral("O arquivo ") + f
               + QStringLiteral(" está bloqueado por outro programa: feche esse programa e tente novamente.");
    case err::WrongPassword: return QStringLiteral("Senha inválida para o arquivo ") + f + u'.';
    case err::ReadOnly: return QStringLiteral("O arquivo ") + f + QStringLiteral(" não pode ser alterado (somente leitura).");
    case err::DiskError: return QStringLiteral("Erro de leitura ou gravação no disco no arquivo ") + f + u'.';
    case err::Corrupt: return QStringLiteral("O arquivo ") + f + QStringLiteral(" está danificado.");
    case err::NotADatabase: return QStringLiteral("O arquivo ") + f + QStringLiteral(" não é um banco de dados do Velkor.");
    case err::FileNotFound:
    case err::DbFileNotFound: return QStringLiteral("Arquivo não encontrado: ") + f + u'.';
    default: return QString();
    }
}

}  // namespace

QString failureCause(const DbError &error, const QString &file)
{
    QString text = causeOf(error, file);
    if (text.isEmpty())
        text = error.code() == err::DuplicateKey
                   ? QStringLiteral("O banco de dados recusou um registro: ") + error.description()
                   : error.description();
    return QString::number(error.code()) + QStringLiteral(" - ") + text;
}

QString workingFailureCause(const DbError &error)
{
    return failureCause(error, ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)));
}

QString reopenedNote()
{
    return QStringLiteral("O banco de dados foi fechado e aberto de novo; nada desta operação foi gravado.");
}

QString causeOf(const DbError &error, const QString &file)
{
    const QString cause = machineCause(error, file);
    if (cause.isEmpty() || !error.connectionReopened())
        return cause;
    return cause + u' ' + reopenedNote();
}

}  // namespace velkor
