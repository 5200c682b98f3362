/*
 * Puts the program's field checks on form controls: the text and date checks read a box's text,
 * and a refused date shows a critical message over the box's window, hands the focus back to the
 * box and returns "1", while an accepted one returns an empty string. It also sets the tool tips
 * of item windows' controls, found by their object names.
 */
#include "fieldchecks.h"

#include "common/checks.h"
#include "common/dates.h"
#include "common/services.h"
#include "formkit.h"

#include <QLineEdit>

namespace velkor {

bool ConsistePisPasep(const QLineEdit *caixa)
{
    return ConsistePisPasepTexto(caixa->text());
}

// The focus goes back to the refused box so that the user corrects the date where it was typed.
static QString refuse(DateEdit *caixa, const QString &mensagem)
{
    showMessage(mensagem, QStringLiteral("Atenção"), Icon::Critical, Buttons::Ok, 0, caixa->window());
    caixa->setFocus();
    return QStringLiteral("1");
}

QString ValidacaoData(DateEdit *caixa, const QString &mensagem)
{
    if (!isDateReadBack(caixa->maskText().trimmed()))
        return refuse(caixa, mensagem);
    return QString();
}

QString ValidacaoData2(DateEdit *caixa, const QString &mensagem)
{
    // A text that does not parse is refused just like a date out of range, so this check refuses
    // bad text on its own too.
    const auto d = parseDate(caixa->maskText().trimmed());
    if (!d || !isDateInRange(*d))
        return refuse(caixa, mensagem);
    return QString();
}

void CarregaToolTip(QWidget *formulario)
{
    static const std::pair<const char16_t *, const char16_t *> tips[] = {
        {u"TxtNome", u"Ao informar 'Nome do Servidor/Funcionário' evitar abreviaturas."},
        {u"TxtDocumento", u"Informe o código do Pis/Pasep"},
        {u"MskDataAto", u"Informe o ano da Data do Ato com quatro dígitos"},
        {u"LstApostilas", u"Para excluir Data de Apostila Retificatória:  De um duplo clique na data desejada  ou  clique no botão  ' >> Excluir '"},
        {u"MskDataApostila", u"Informe o ano da Data de Apostila Retificatória com quatro dígitos"},
        {u"TxtFundamento", u"Artigo da Constituição (Aposentadoria a pedido, Compulsória ou por Invalidez)"},
        {u"TxtProcesso", u"Informe o nº do processo da origem."},
        {u"TxtNumeroRegistro", u"Se o Ato inicial já foi julgado preencher apenas o número do registro, se souber."},
        {u"TxtAnoRegistro", u"Se o Ato inicial já foi julgado preencher apenas o número do registro, se souber."},
        {u"CmdIncluirApostila", u"Incluir Data da Apostila Retificatória informada acima."},
        {u"CmdExcluirApostila", u"Excluir Data da Apostila Retificatória selecionada ao lado."},
    };
    // The first control not found shows one message and stops the loop: the tips before it stay
    // set, and those after it are never set.
    for (const auto &[name, tip] : tips) {
        QWidget *w = formulario->findChild<QWidget *>(QString::fromUtf16(name));
        if (!w) {
            showMessage(QStringLiteral("Falha ao carregar ToolTip"), QString(), Icon::Critical, Buttons::Ok, 0,
                        formulario);
            return;
        }
        w->setToolTip(QString::fromUtf16(tip));
    }
}

}  // namespace velkor
