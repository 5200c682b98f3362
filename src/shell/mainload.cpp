#include "mainload.h"

#include "common/database.h"
#include "common/dbcheck.h"
#include "common/programfolder.h"
#include "common/safefile.h"
#include "common/schema.h"
#include "common/services.h"
#include "common/state.h"
#include "common/version.h"

#include <QWidget>

namespace velkor {
namespace {

const char16_t *const RequiredFiles[] = {
    u"Duv5.0.mdb", u"vkrapose.rpt", u"daziriri.rpt", u"vkrconcu.rpt", u"vkrconcubaixa.rpt", u"vkrpbene.rpt",
    u"vkrpensa.rpt", u"vkrposcom.rpt", u"vkrrefor.rpt", u"vkrtempo.rpt", u"vkrtempobaixa.rpt",
};

LoadResult handleFailure(int code)
{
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
    default:
        showMessage(QStringLiteral("Falha no Sistema - ") + QString::number(code));
        return LoadResult::Stopped;
    }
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

LoadResult MDIForm_Load(QWidget *mainWindow)
{
    Module1 &s = state();
    try {
        mainWindow->setWindowTitle(mainCaption());
        bool missing = false;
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
        const QString working = QString::fromUtf16(WorkingDatabaseName);
        if (!ProgramFolder::exists(working)) {
            const QString e = copyFileSafely(ProgramFolder::path(QString::fromUtf16(TemplateName)),
                                             ProgramFolder::path(QStringLiteral("Rur.mdb")));
            if (!e.isEmpty())
                throw DbError(err::PathAccess, e);
        }
        openWorkingDatabase();
        switch (checkWorkingDatabase()) {
        case CheckOutcome::Refused:
        case CheckOutcome::Failed:
            return LoadResult::EndProgram;
        case CheckOutcome::Current:
        case CheckOutcome::Upgraded:
            break;
        }
        openWorkingDatabase();
        try {
            createMissingIndexes(*s.BancoDados);
        } catch (const DbError &) {
            // A file that cannot take them (read-only) still works, only slower.
        }
        return LoadResult::Completed;
    } catch (const DbError &e) {
        if (s.BancoDados)
            s.BancoDados->close();
        return handleFailure(e.code());
    }
}

}  // namespace velkor
