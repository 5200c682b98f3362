/*
 * Declares the body dialog's widgets and handlers. The frame, the list, the data panel with its
 * one name field and six push buttons are held as pointers. m_modo is typed int, holds a Modo
 * value, and starts at Ocioso.
 */
#pragma once

#include "common/ui/formkit.h"

class QGroupBox;
class QListWidget;
class QPushButton;

namespace velkor {

// "Órgão/Entidade": registers, renames and deletes bodies.
class FrmOrgaoNovo final : public VDialog {
    Q_OBJECT
public:
    explicit FrmOrgaoNovo(QWidget *parent = nullptr);

private:
    // Ocioso is set apart at 99, away from the three operation values 0 to 2.
    enum Modo : int { Incluir = 0, Alterar = 1, Excluir = 2, Ocioso = 99 };
    void MontaListaDeOrgaos();
    void TrataBotoes();
    void linhaClicada();
    void cmdIncluir();
    void cmdAlterar();
    void cmdExcluir();
    void cmdCancelar();
    void cmdOK();
    void okIncluir(const QString &nome);
    void okAlterar(const QString &nome);
    void okExcluir();
    void selecionaPorNome(const QString &nome);
    void tornaSelecionado();

    QGroupBox *m_frame;
    QListWidget *m_lista;
    QWidget *m_pnlDados;
    FieldEdit *m_nome;
    QPushButton *m_incluir, *m_alterar, *m_excluir, *m_sair, *m_ok, *m_cancelar;
    int m_modo = Ocioso;
};

}  // namespace velkor
