#pragma once

class QLineEdit;
class QString;
class QWidget;

namespace velkor {

class DateEdit;

// The PIS/PASEP check on a box's text, with the system's messages.
bool ConsistePisPasep(const QLineEdit *caixa);

// The form check of a masked date: a real day reading back unchanged. Shows the message
// (critical, "Atenção"), gives the box the focus and returns "1" when refused, else "".
QString ValidacaoData(DateEdit *caixa, const QString &mensagem);
// The range check, 01/01/1950 to 31/12/2099; called only after ValidacaoData accepted the text.
QString ValidacaoData2(DateEdit *caixa, const QString &mensagem);

// Tool tips of the entry controls of the item windows with amendment dates.
void CarregaToolTip(QWidget *formulario);

}  // namespace velkor
