/*
 * Describes the two pension worksheet kinds, Pensão and Pensão Emenda 70, and registers their list
 * windows with the main window. Both start from pensionKind's shared list columns, header fields,
 * checks and duplicate messages, then set their own code, window names, captions, report template
 * and item-window opener. Each is a function-local static built on first use, so the pointers
 * handed to registerWindow stay valid.
 */
#include "pensionkinds.h"

#include "shell/mainaccess.h"
#include "shell/windowregistry.h"
#include "worksheets/itemkind.h"

namespace velkor {

namespace {

WorksheetKind pensionKind()
{
    WorksheetKind k;
    k.listTitle = QStringLiteral("Relação de Planilhas - Pensão");
    k.columns = standardListColumns(1000, 2500, 2500, 2500, 2000);
    k.previewTitle = QStringLiteral("Velkor - Sistema de Orvandel");
    k.headerFields = plainHeaderFields();
    k.headerChecks = standardHeaderChecks();
    // The message for a new worksheet has two spaces before Exercício, and the one for a change
    // has one; each text is shown exactly as written.
    k.duplicateMessage = QStringLiteral("Planilha já cadastrada para o mesmo  Exercício, Verifique.");
    k.duplicateMessageOnChange = QStringLiteral("Planilha já cadastrada para o mesmo Exercício, Verifique.");
    return k;
}

}  // namespace

const WorksheetKind &pensaoKind()
{
    static const WorksheetKind k = [] {
        WorksheetKind d = pensionKind();
        d.code = QStringLiteral("3");
        d.listWindow = QStringLiteral("FrmConsPensao");
        d.frameCaption = QStringLiteral("Planilha de PENSÃO");
        d.leaveHint = QStringLiteral("Sair do módulo de PENSÃO e voltar ao menu principal.");
        d.deleteFailure = QStringLiteral("Falha no módulo de Exclusão da Pensão - ");
        d.reportTemplate = QStringLiteral("vkrpbene.rpt");
        // Picked at print time: when the main window's flag is set it is vkrpensa.rpt, otherwise
        // the same file as reportTemplate.
        d.chooseTemplate = [] {
            return mainwindow::pensaoBeneficiarios() ? QStringLiteral("vkrpensa.rpt") : QStringLiteral("vkrpbene.rpt");
        };
        d.headerWindow = QStringLiteral("FrmPlaPen");
        d.headerFrameCaption = QStringLiteral("Pensão");
        d.itemWindow = QStringLiteral("FrmPensao");
        // The item kind is looked up on each open; code '3' always finds one.
        d.openItems = [](QWidget *parent) { return runItemWindow(*pensionItemKind(u'3'), parent); };
        return d;
    }();
    return k;
}

const WorksheetKind &emenda70PensaoKind()
{
    static const WorksheetKind k = [] {
        WorksheetKind d = pensionKind();
        d.code = QStringLiteral(".");
        d.listWindow = QStringLiteral("FrmConsEmenda70Pensao");
        d.frameCaption = QStringLiteral("Planilha de PENSÃO EMENDA 70");
        d.leaveHint = QStringLiteral("Sair do módulo de PENSÃO EMENDA 70 e voltar ao menu principal.");
        d.deleteFailure = QStringLiteral("Falha no módulo de Exclusão da Pensão Emenda 70 - ");
        d.reportTemplate = QStringLiteral("vkremenda70pensao.rpt");
        // This kind has no chooseTemplate, so it always prints with this one file, which start-up
        // does not check for.
        d.reportTemplateOptional = true;
        d.headerWindow = QStringLiteral("FrmPlaEmePen");
        d.headerFrameCaption = QStringLiteral("Pensão Emenda 70");
        d.itemWindow = QStringLiteral("FrmEmenda70Pensao");
        d.openItems = [](QWidget *parent) { return runItemWindow(*pensionItemKind(u'.'), parent); };
        return d;
    }();
    return k;
}

void registerPensionWindows()
{
    // Does the same as registerWorksheetLists, written out for these two kinds.
    for (const WorksheetKind *kind : {&pensaoKind(), &emenda70PensaoKind()})
        registerWindow(kind->listWindow, [kind](QWidget *mainWindow) { openWorksheetList(*kind, mainWindow); });
}

}  // namespace velkor
