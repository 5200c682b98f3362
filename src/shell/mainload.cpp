/*
 * Runs the main window's load in a fixed order. It checks that the required files exist and that
 * the folder and any working file are writable. When the working file is absent it creates it from
 * the template, then opens it, runs the start-up check and upgrade, reopens it and adds missing
 * indexes. Every DbError lands in one catch, which closes the database and turns the error code
 * into a message and a LoadResult through handleFailure.
 */
#include "mainload.h"

#include "common/database.h"
#include "common/dbcheck.h"
#include "common/failuretext.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/schema.h"
#include "common/services.h"
#include "common/state.h"
#include "common/version.h"

#include <QDir>
#include <QFile>
#include <QWidget>

namespace velkor {
namespace {

// One missing name stops the start with the same single message, whichever file it is.
const char16_t *const RequiredFiles[] = {
    u"Duv5.0.mdb", u"vkrapose.rpt", u"daziriri.rpt", u"vkrconcu.rpt", u"vkrconcubaixa.rpt", u"vkrpbene.rpt",
    u"vkrpensa.rpt", u"vkrposcom.rpt", u"vkrrefor.rpt", u"vkrtempo.rpt", u"vkrtempobaixa.rpt",
};

// Only DbFileNotFound and unlisted codes give Stopped, and Corrupt gives Damaged; the rest end the
// program. An unlisted code shows its number, or the cause against the file its step recorded.
LoadResult handleFailure(const DbError &e)
{
    const int code = e.code();
    switch (code) {
    case err::FileNotFound:
        showMessage(localIndevido(), QString(), Icon::Critical);
        return LoadResult::EndProgram;
    case err::DbFileNotFound:
        showMessage(QStringLiteral("Banco de dados não encontrado, Favor restaurar Cópia de Segurança."),
                    QStringLiteral("RUR - Atenção"), Icon::Critical);
        return LoadResult::Stopped;
    case err::WrongPassword:
        showMessage(QStringLiteral("Senha não confere."), QStringLiteral("RUR - Atenção"), Icon::Critical);
        return LoadResult::EndProgram;
    case err::PathAccess:
        showMessage(QStringLiteral("O Velkor precisou realizar configurações iniciais e será fechado. Favor executar "
                                   "novamente o sistema."));
        return LoadResult::EndProgram;
    case err::Corrupt:
        // The damaged file stays closed and nothing else is offered: a backup restored puts a
        // sound working file in its place.
        state().BancoDanificado = true;
        // The cause is taken against the working database's path, so the message names that file.
        showMessage(QStringLiteral("Falha no Sistema - ")
                    + failureCause(e, ProgramFolder::path(QString::fromUtf16(WorkingDatabaseName)))
                    + QStringLiteral("\nPor favor, providencie outra cópia do banco de dados: restaure uma cópia de "
                                     "segurança pelo menu Ferramentas, opção \"Restaurar cópia de segurança\" (Ctrl+R). "
                                     "Até lá, os demais comandos ficam indisponíveis."));
        return LoadResult::Damaged;
    default:
        // A failure that a step has put on its file names it.
        showMessage(QStringLiteral("Falha no Sistema - ")
                    + (e.file().isEmpty() ? QString::number(code) : failureCause(e, e.file())));
        return LoadResult::Stopped;
    }
}

// The working database starts as a copy of the template, checked before it takes the working
// name: a damaged template must not become a working file that blocks every later start.
bool createWorkingDatabase()
{
    const QString templ = ProgramFolder::path(QString::fromUtf16(TemplateName));
    const QString target = ProgramFolder::path(QStringLiteral("Rur.mdb"));
    // The copy goes to a ".novo" name beside the target, so a cut-off copy never leaves a
    // half-written Rur.mdb.
    const QString fresh = target + QStringLiteral(".novo");
    // An empty text means success; any other text becomes PathAccess, which ends the program
    // asking for a new run.
    const QString e = copyFileSafely(templ, fresh);
    if (!e.isEmpty())
        throw DbError(err::PathAccess, e);
    // A damaged copy is removed and false returned instead of a throw, since the message is
    // already shown; the caller then ends the program.
    if (!checkDatabaseFile(fresh).isEmpty()) {
        QFile::remove(fresh);
        showMessage(QStringLiteral("O modelo de banco de dados \"") + templ
                        + QStringLiteral("\" está danificado e não pode ser usado. Reinstale o Velkor. O sistema será "
                                         "finalizado."),
                    QString(), Icon::Critical);
        return false;
    }
    // The checked copy takes the working name only now; a failed move is a PathAccess failure like
    // the copy's.
    const QString moved = replaceFile(fresh, target);
    if (!moved.isEmpty())
        throw DbError(err::PathAccess, moved);
    return true;
}

}  // namespace

QString localIndevido()
{
    return QStringLiteral("O Velkor pode estar sendo executado em um local indevido. Favor executá-lo a partir da "
                          "pasta onde o aplicativo foi instalado (geralmente 'C:\\arquivos de programas\\Velkor').");
}

QString mainCaption()
{
    return QStringLiteral("Velkor-Sistema de Orvandel - Versão ") + shortVersion();
}

LoadResult MDIForm_Load(QWidget *mainWindow, const LoadHooks &hooks)
{
    Module1 &s = state();
    try {
        // The caption is set first, so it shows even when the load stops later.
        mainWindow->setWindowTitle(mainCaption());
        bool missing = false;
        // Every name is checked; the result is the same whichever one is missing.
        for (const char16_t *name : RequiredFiles) {
            if (!ProgramFolder::exists(QString::fromUtf16(name)))
                missing = true;
        }
        if (missing) {
            showMessage(QStringLiteral("Arquivos necessários estão faltando ou o aplicativo 'Velkor.EXE' não está na "
                                       "pasta em que foi instalado. Verifique o atalho ou reinstale o Velkor. O "
                                       "sistema será finalizado"),
                        QString(), Icon::Critical);
            return LoadResult::EndProgram;
        }
        // Nothing is typed into a file that cannot be saved: a read-only folder or working file
        // ends the program before any window opens.
        if (!isWritableFile(ProgramFolder::root())) {
            showMessage(QStringLiteral("A pasta do programa \"") + QDir::toNativeSeparators(ProgramFolder::root())
                            + QStringLiteral("\" não permite gravação. O Velkor precisa gravar nessa pasta: libere a "
                                             "gravação e execute novamente o sistema. O sistema será finalizado."),
                        QString(), Icon::Critical);
            return LoadResult::EndProgram;
        }
        const QString working = QString::fromUtf16(WorkingDatabaseName);
        // Writability is checked only for an existing file; an absent one is created below from
        // the template.
        if (ProgramFolder::exists(working) && !isWritableFile(ProgramFolder::path(working))) {
            showMessage(QStringLiteral("O arquivo \"") + ProgramFolder::path(working)
                            + QStringLiteral("\" está protegido contra gravação. O Velkor precisa gravar nesse "
                                             "arquivo: retire a proteção e execute novamente o sistema. O sistema "
                                             "será finalizado."),
                        QString(), Icon::Critical);
            return LoadResult::EndProgram;
        }
        // The short-circuit makes createWorkingDatabase run only when the file is absent.
        if (!ProgramFolder::exists(working) && !createWorkingDatabase())
            return LoadResult::EndProgram;
        // Another program's lock on the file is told naming it, as the check's own reads do.
        const StepFiles workingFile(ProgramFolder::path(working), ProgramFolder::path(working));
        // Errors thrown inside the step carry the working file, so handleFailure's default branch
        // names it.
        inStep(workingFile, [] { openWorkingDatabase(); });
        // The hook runs with the file open but not yet read; it is empty by default.
        if (hooks.opened)
            hooks.opened();
        // Refused and Failed end the program with no further message here; Current and Upgraded go
        // on to the reopen.
        switch (checkWorkingDatabase()) {
        case CheckOutcome::Refused:
        case CheckOutcome::Failed:
            return LoadResult::EndProgram;
        case CheckOutcome::Current:
        case CheckOutcome::Upgraded:
            break;
        }
        // The second open comes after the check and any upgrade; its errors are tied to the
        // working file like the first.
        inStep(workingFile, [] { openWorkingDatabase(); });
        try {
            // A failure here is caught locally, so it never reaches the outer catch that closes
            // the database.
            createMissingIndexes(*s.BancoDados);
        } catch (const DbError &) {
            // A file that cannot take them (read-only) still works, only slower.
        }
        return LoadResult::Completed;
    } catch (const DbError &e) {
        // The failure may come before the first open, when there is no database to close.
        if (s.BancoDados)
            s.BancoDados->close();
        return handleFailure(e);
    }
}

}  // namespace velkor
