/*
 * Turns database failures into the Portuguese sentences the windows show, and ties each failure to
 * the file it concerns. machineCause picks a sentence by error code for one path. causeOf prefers
 * the file already recorded on the error and adds the reopened note, and failureCause puts the
 * numeric code in front. fileAtFault chooses among a step's read, written and held files by the
 * kind of failure. namedFailure builds a new error carrying that file, so outer steps leave it as
 * it is, and a damaged working file switches the program into its damaged state.
 */
#include "failuretext.h"

#include "programfolder.h"
#include "state.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace velkor {

namespace {

QString quotedPath(const QString &path)
{
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

QString workingPath()
{
    return ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName));
}

// The engine keeps the changes under way in a file beside the database; something else of that
// name makes every read and write of the database fail as a disk error.
QString journalInTheWay(const QString &file)
{
    if (file.isEmpty())
        return QString();
    const QString in = ProgramFolder::obstacle(file + QStringLiteral("-journal"),
                                               QStringLiteral("o Velkor precisa gravar um arquivo de trabalho"));
    return in.isEmpty() ? in : in + u'.';
}

QString machineCause(const DbError &error, const QString &file)
{
    const QString f = quotedPath(file);
    // A path that does not exist is not a folder, so it takes the file wording.
    const bool folder = QFileInfo(file).isDir();
    switch (error.code()) {
    case err::DiskFull:
        return (folder ? QStringLiteral("Não há espaço no disco para gravar na pasta ")
                       : QStringLiteral("Não há espaço no disco para gravar o arquivo "))
               + f + QStringLiteral(": libere espaço no disco e tente novamente.");
    case err::Locked:
        return QStringLiteral("O arquivo ") + f
               + QStringLiteral(" está bloqueado por outro programa: feche esse programa e tente novamente.");
    case err::WrongPassword: return QStringLiteral("Senha inválida para o arquivo ") + f + u'.';
    case err::ReadOnly:
        return folder ? QStringLiteral("A pasta ") + f + QStringLiteral(" não permite gravação (somente leitura).")
                      : QStringLiteral("O arquivo ") + f + QStringLiteral(" não pode ser alterado (somente leitura).");
    case err::DiskError:
        // A journal obstacle explains the disk error better than the generic read/write sentence,
        // so it is told instead.
        if (const QString journal = journalInTheWay(file); !journal.isEmpty())
            return journal;
        return (folder ? QStringLiteral("Erro de leitura ou gravação no disco na pasta ")
                       : QStringLiteral("Erro de leitura ou gravação no disco no arquivo "))
               + f + u'.';
    case err::Corrupt: return QStringLiteral("O arquivo ") + f + QStringLiteral(" está danificado.");
    case err::NotADatabase: return QStringLiteral("O arquivo ") + f + QStringLiteral(" não é um banco de dados do Velkor.");
    case err::FileNotFound:
    case err::DbFileNotFound: return QStringLiteral("Arquivo não encontrado: ") + f + u'.';
    // Codes that are not the machine's or a file's give empty, so failureCause falls back to the
    // error's own description.
    default: return QString();
    }
}

}  // namespace

QString failureCause(const DbError &error, const QString &file)
{
    // For example, a DuplicateKey error described as X becomes "<code> - O banco de dados recusou
    // um registro: X".
    QString text = causeOf(error, file);
    if (text.isEmpty())
        text = error.code() == err::DuplicateKey
                   ? QStringLiteral("O banco de dados recusou um registro: ") + error.description()
                   : error.description();
    return QString::number(error.code()) + QStringLiteral(" - ") + text;
}

QString workingFailureCause(const DbError &error)
{
    return failureCause(error, workingPath());
}

QString damagedFileAdvice()
{
    return QStringLiteral("Por favor, providencie outra cópia do banco de dados: restaure uma cópia de segurança pelo "
                          "menu Ferramentas, opção \"Restaurar cópia de segurança\" (Ctrl+R). Até lá, os demais "
                          "comandos ficam indisponíveis.");
}

QString reopenedNote()
{
    return QStringLiteral("O banco de dados foi fechado e aberto de novo; nada desta operação foi gravado.");
}

QString causeOf(const DbError &error, const QString &file)
{
    // The file recorded on the error by namedFailure wins over the caller's file, so every message
    // names the same one.
    const QString cause = machineCause(error, error.file().isEmpty() ? file : error.file());
    // The reopened note is added only to a machine cause; an empty cause stays empty.
    if (cause.isEmpty() || !error.connectionReopened())
        return cause;
    return cause + u' ' + reopenedNote();
}

QString fileAtFault(const DbError &error, const StepFiles &files)
{
    // An empty held file stands for the working database, the file another program would lock.
    const QString locked = files.locked.isEmpty() ? workingPath() : files.locked;
    auto either = [](const QString &first, const QString &second) { return first.isEmpty() ? second : first; };
    switch (error.code()) {
    case err::DiskFull:
    case err::ReadOnly:
        return either(files.writes, files.reads);
    case err::DiskError:
        // Whichever file it was, a journal in the way is the cause.
        for (const QString &f : {files.reads, files.writes, locked}) {
            if (!journalInTheWay(f).isEmpty())
                return f;
        }
        // either falls back to the other file when the preferred side of the step is empty.
        return failedReading(error) ? either(files.reads, files.writes) : either(files.writes, files.reads);
    case err::Corrupt:
    case err::NotADatabase:
    case err::WrongPassword:
    case err::FileNotFound:
    case err::DbFileNotFound:
        return either(files.reads, files.writes);
    case err::Locked:
        return locked;
    default:
        return QString();
    }
}

namespace {

// A failure that finds the working file damaged puts the program in the damaged state, whatever
// step met it.
DbError noteDamage(DbError error)
{
    // Only damage found in the working file changes the program's state; other files do not.
    if ((error.code() == err::Corrupt || error.code() == err::NotADatabase) && isWorkingFile(error.file()))
        workingFileFoundDamaged();
    return error;
}

}  // namespace

DbError namedFailure(const DbError &error, const StepFiles &files)
{
    // An error that already carries a file was named by an inner step; it is kept as is, though
    // still checked for damage.
    if (!error.file().isEmpty())
        return noteDamage(error);
    const QString file = fileAtFault(error, files);
    // With no file at fault the error goes back unchanged, and it skips the damage check.
    if (file.isEmpty())
        return error;
    const QString cause = causeOf(error, file);
    // The new error keeps the code, engine code and reopened flag, and its description becomes the
    // cause when there is one.
    DbError named(error.code(), cause.isEmpty() ? error.description() : cause);
    if (error.connectionReopened())
        named.markReopened();
    named.setEngineCode(error.engineCode());
    named.setFile(file);
    return noteDamage(named);
}

DbError copyFailure(const QString &message, int systemError)
{
    // ENOSPC and EDQUOT (no space, quota exceeded) become DiskFull; every other number, 0
    // included, becomes PathAccess.
    return DbError(systemError == ENOSPC || systemError == EDQUOT ? err::DiskFull : err::PathAccess, message);
}

QString notAFile(const QString &path)
{
    const QFileInfo info(path);
    // An empty path result covers both an ordinary file and nothing at the path.
    if (!info.exists() || info.isFile())
        return QString();
    return QStringLiteral("O caminho escolhido ") + quotedPath(path)
           + (info.isDir() ? QStringLiteral(" é uma pasta, não um arquivo.")
                           : QStringLiteral(" é um arquivo especial do sistema, não um arquivo comum."));
}

}  // namespace velkor
