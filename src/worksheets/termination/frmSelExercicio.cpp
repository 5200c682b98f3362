/*
 * A modal dialog that lists the given exercises in sorted order, each with an unticked tick box.
 * choose runs it and returns the ticked texts only when Imprimir closed it. CmdImprimir_Click
 * collects the ticked rows into m_marked and accepts, and it refuses an empty choice with a
 * message while the dialog stays open. Voltar and Esc reject, so choose returns nothing.
 */
#include "frmSelExercicio.h"

#include "common/services.h"
#include "common/ui/commandgate.h"

#include <QListWidget>
#include <QPushButton>

namespace velkor {

frmSelExercicio::frmSelExercicio(const QStringList &exercises, QWidget *parent) : VDialog(parent)
{
    setObjectName(QStringLiteral("frmSelExercicio"));
    setWindowTitle(QStringLiteral("Selecione o(s) Exercício(s):"));
    setFixedSize(tw(3900), tw(3240));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setFont(QFont(QStringLiteral("Arial"), 12));
    setTwipsGeometry(m_list, 120, 120, 2160, 3000);
    // The list shows a sorted copy, so the marked exercises come back in this sorted order and not
    // in the caller's order.
    QStringList sorted = exercises;
    sorted.sort();
    for (const QString &e : sorted) {
        auto *item = new QListWidgetItem(e, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The first row is made current only when there is a row. An empty list shows nothing current
    // and can only be left with Voltar, because Imprimir refuses with nothing ticked.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // A screen reader's choice of a row ticks it, as a click on its tick box.
    serveScreenReaders(m_list, RowChoice::Ticks);

    m_imprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    m_imprimir->setObjectName(QStringLiteral("CmdImprimir"));
    setTwipsGeometry(m_imprimir, 2400, 120, 1380, 420);
    m_voltar = new QPushButton(QStringLiteral("&Voltar"), this);
    m_voltar->setObjectName(QStringLiteral("cmdVoltar"));
    setTwipsGeometry(m_voltar, 2400, 660, 1380, 420);
    clearAutoDefaults(this);
    // Enter presses Imprimir. clearAutoDefaults runs first so that Imprimir is the only default
    // button.
    m_imprimir->setDefault(true);
    setEscapeButton(m_voltar);
    setTabOrder(m_list, m_imprimir);
    setTabOrder(m_imprimir, m_voltar);

    connectCommand(m_imprimir, this, [this] { CmdImprimir_Click(); });
    connectCommand(m_voltar, this, [this] { reject(); });
    m_list->setFocus();
}

std::optional<QStringList> frmSelExercicio::choose()
{
    // m_marked is only filled just before accept, so any other ending returns nullopt.
    if (runModal() != QDialog::Accepted)
        return std::nullopt;
    return m_marked;
}

void frmSelExercicio::CmdImprimir_Click()
{
    QStringList marked;
    // The tick state is read, not the selection, so a highlighted but unticked row is not printed.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            marked << m_list->item(i)->text();
    }
    if (marked.isEmpty()) {
        showMessage(QStringLiteral("Favor selecionar pelo menos um Exercício."), {}, Icon::Information, Buttons::Ok, 0,
                    this);
        return;
    }
    m_marked = marked;
    accept();
}

}  // namespace velkor
