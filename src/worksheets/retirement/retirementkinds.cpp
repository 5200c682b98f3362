/*
 * Describes the worksheet lists of the three retirement kinds. retirementKind sets what they
 * share; each accessor copies it, adds its code, window names, caption and report template, and
 * keeps the result in a function-local static. Each kind's openItems calls runItemWindow with that
 * kind's code, and runItemWindow looks up the item window built in itemwindows. Emenda 70 inherits
 * the plain retirement title, leave hint and delete message, while Comprev replaces the title,
 * widens two columns and uses plain header fields.
 */
#include "retirementkinds.h"

#include "itemwindows.h"

namespace velkor {

namespace {

WorksheetKind retirementKind()
{
    WorksheetKind k;
    // Emenda 70 keeps this title, since only Comprev replaces it.
    k.listTitle = QStringLiteral("Relação de Planilhas - Aposentadoria");
    k.columns = standardListColumns(1100, 2000, 2000, 2000, 2000);
    // The exercise shows as stored until the list is first filled again.
    k.padExerciseOnLoad = false;
    k.leaveHint = QStringLiteral("Sair do módulo de APOSENTADORIA e voltar ao menu principal.");
    k.deleteFailure = QStringLiteral("Falha no módulo de Exclusão da Aposentadoria - ");
    k.headerFields = standardHeaderFields();
    k.headerChecks = standardHeaderChecks();
    return k;
}

}  // namespace

const WorksheetKind &aposentadoriaKind()
{
    static const WorksheetKind k = [] {
        WorksheetKind d = retirementKind();
        d.code = QStringLiteral("1");
        d.listWindow = QStringLiteral("FrmConsAposentadoria");
        d.frameCaption = QStringLiteral(" Planilha de APOSENTADORIA ");
        d.reportTemplate = QStringLiteral("vkrapose.rpt");
        d.headerWindow = QStringLiteral("FrmPlaApo");
        d.headerFrameCaption = QStringLiteral("Aposentadoria");
        d.itemWindow = QStringLiteral("FrmAposentadoria");
        d.openItems = [](QWidget *parent) { return runItemWindow(u'1', parent); };
        return d;
    }();
    return k;
}

const WorksheetKind &emenda70Kind()
{
    static const WorksheetKind k = [] {
        WorksheetKind d = retirementKind();
        d.code = QStringLiteral("0");
        d.listWindow = QStringLiteral("FrmConsEmenda70");
        d.frameCaption = QStringLiteral(" Planilha de APOSENTADORIA EMENDA 70");
        d.reportTemplate = QStringLiteral("Vkremenda70.rpt");
        // Only this kind marks its report template as optional.
        d.reportTemplateOptional = true;
        d.headerWindow = QStringLiteral("FrmPlaEme");
        d.headerFrameCaption = QStringLiteral("Aposentadoria Emenda 70");
        d.itemWindow = QStringLiteral("FrmEmenda70");
        d.openItems = [](QWidget *parent) { return runItemWindow(u'0', parent); };
        return d;
    }();
    return k;
}

const WorksheetKind &aposComprevKind()
{
    static const WorksheetKind k = [] {
        WorksheetKind d = retirementKind();
        d.code = QStringLiteral("4");
        d.listWindow = QStringLiteral("frmConsAposComprev");
        d.listTitle = QStringLiteral("Relação de Planilhas - Aposentadoria/Comprev Estadual");
        d.frameCaption = QStringLiteral(" Planilha de APOSENTADORIA/COMPREV ESTADUAL ");
        // Comprev widens the second and third list columns from 2000 to 3000.
        d.columns = standardListColumns(1100, 3000, 3000, 2000, 2000);
        d.deleteFailure = QStringLiteral("Falha no módulo de Exclusão da Aposentadoria Comprev Estadual - ");
        d.reportTemplate = QStringLiteral("vkrposcom.rpt");
        d.printFailure = QStringLiteral("Problema(s) com a impressora.");
        d.headerWindow = QStringLiteral("frmPlaAposComprev");
        d.headerFrameCaption = QStringLiteral("Aposentadoria/Comprev Estadual");
        // Comprev swaps the standard header fields for the plain ones and narrows the first to
        // 900.
        d.headerFields = plainHeaderFields();
        d.headerFields.front().width = 900;
        d.itemWindow = QStringLiteral("frmAposComprev");
        d.openItems = [](QWidget *parent) { return runItemWindow(u'4', parent); };
        return d;
    }();
    return k;
}

}  // namespace velkor
