/*
 * Describes the worksheet lists of reforma ("2") and complementação ("5"). reformKind fills in the
 * settings both share; each accessor copies it, adds its own code, titles and window names, and
 * keeps the result in a function-local static. Each kind's openItems reaches its item window
 * through reformItemKind. registerReformWindows gives the main window one opener per list, each
 * capturing a pointer to one of those statics.
 */
#include "reformkinds.h"

#include "shell/windowregistry.h"
#include "worksheets/itemkind.h"

namespace velkor {

namespace {

// Shared base only: the callers still set the code, window names and texts.
WorksheetKind reformKind()
{
    WorksheetKind k;
    k.columns = standardListColumns(1100, 2000, 2000, 2000, 2000);
    k.hintClearedOverPanel = true;
    k.listTabOrder = {QStringLiteral("CmdAlterar"),   QStringLiteral("CmdIncluir"), QStringLiteral("CmdLancamentos"),
                      QStringLiteral("CmdExcluir"),   QStringLiteral("CmdImprimir"), QStringLiteral("CmdSair"),
                      QStringLiteral("LvwPlanilhas")};
    k.refillAfterDeleteFailure = true;
    k.headerFields = plainHeaderFields();
    k.headerChecks = standardHeaderChecks();
    return k;
}

}  // namespace

const WorksheetKind &reformaKind()
{
    static const WorksheetKind k = [] {
        WorksheetKind d = reformKind();
        d.code = QStringLiteral("2");
        d.listWindow = QStringLiteral("FrmConsReforma");
        d.listTitle = QStringLiteral("Relação de Planilhas - Reforma/Transferência Para a Reserva");
        d.frameCaption = QStringLiteral(" Planilha de REFORMA/TRANSFERÊNCIA PARA A RESERVA ");
        d.openCaption = QStringLiteral("F5-A&brir Planilha");
        d.leaveHint = QStringLiteral("Sair do módulo de REFORMA/TRANSFERÊNCIA e voltar ao menu principal.");
        d.deleteFailure = QStringLiteral("Falha no módulo de Exclusão da Reforma - ");
        // The template the start-up makes sure of.
        d.reportTemplate = QStringLiteral("vkrrefor.rpt");
        d.headerWindow = QStringLiteral("FrmPlaRef");
        d.headerFrameCaption = QStringLiteral("Reforma");
        d.itemWindow = QStringLiteral("FrmReforma");
        // reformItemKind returns a pointer for '2' and for '5', so the dereferences here and in
        // complementacaoKind are not given nullptr.
        d.openItems = [](QWidget *parent) { return runItemWindow(*reformItemKind(u'2'), parent); };
        return d;
    }();
    return k;
}

const WorksheetKind &complementacaoKind()
{
    static const WorksheetKind k = [] {
        WorksheetKind d = reformKind();
        // No openCaption is set here, so complementação keeps whatever WorksheetKind starts with.
        d.code = QStringLiteral("5");
        d.listWindow = QStringLiteral("FrmConsComplementacao");
        d.listTitle = QStringLiteral("Relação de Planilhas - Complementação de Aposentadoria/Pensão");
        d.frameCaption = QStringLiteral(" Planilha de COMPLEMENTAÇÃO DE APOSENTADORIA/PENSÃO ");
        d.leaveHint = QStringLiteral("Sair do módulo de COMPLEMENTAÇÃO e voltar ao menu principal.");
        d.deleteFailure = QStringLiteral("Falha no módulo de Exclusão da Complementação - ");
        d.reportTemplate = QStringLiteral("daziriri.rpt");
        d.headerWindow = QStringLiteral("FrmPlaCom");
        d.headerFrameCaption = QStringLiteral("Complementação");
        d.itemWindow = QStringLiteral("FrmComplementacao");
        d.openItems = [](QWidget *parent) { return runItemWindow(*reformItemKind(u'5'), parent); };
        return d;
    }();
    return k;
}

void registerReformWindows()
{
    // The captured pointers refer to the two function-local statics, which outlive every call made
    // through the registered openers.
    for (const WorksheetKind *kind : {&reformaKind(), &complementacaoKind()})
        registerWindow(kind->listWindow, [kind](QWidget *mainWindow) { openWorksheetList(*kind, mainWindow); });
}

}  // namespace velkor
