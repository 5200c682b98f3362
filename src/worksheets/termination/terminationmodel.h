#pragma once

#include "common/database.h"
#include "worksheets/rowsmodel.h"

#include <QStringList>

#include <array>
#include <vector>

namespace velkor {

// The rows of a termination list: fourteen text columns per termination, with the codes of
// its worksheet and item kept beside them.
class TerminationModel final : public SortedRowsModel {
    Q_OBJECT
public:
    enum Column {
        Nome,
        Documento,
        Inicio,          // DataUm
        Exercicio,
        Numero,          // NumeroConcursoSelecao
        Cargo,           // CargoFuncao
        Baixa,           // DataDemissao
        Observacao,
        Elaborador,
        Responsavel,
        CP,
        CI,
        Departamento,
        ProcessoInterno,
        ColumnCount
    };
    static constexpr int KeyRole = Qt::UserRole;  // ChaveBaixa

    using Cells = std::array<QString, ColumnCount>;
    struct Row {
        Cells cells;
        qint32 worksheet = 0;
        qint32 item = 0;
    };

    explicit TerminationModel(QStringList captions, QObject *parent = nullptr);

    // Replaces every row by the rows of the termination query.
    void fill(const ResultSet &rows);
    // Adds a row at the end; returns its position.
    int append(const Cells &cells, qint32 worksheet, qint32 item);
    // Rewrites a row's texts; its codes (and the CP and CI texts) stay.
    void setCells(int row, const Cells &cells);
    // A saved change: the termination's row takes cells, and every other row of its worksheet
    // the worksheet's columns of them, as the change rewrote the worksheet they share.
    void setChanged(qint32 worksheet, qint32 item, const Cells &cells);
    const Row &rowAt(int row) const { return m_rows[size_t(row)]; }
    // The row of a termination; -1 when none.
    int rowOf(qint32 worksheet, qint32 item) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    QString sortText(int row, int column) const override { return m_rows[size_t(row)].cells[size_t(column)]; }
    void reorder(const std::vector<int> &byOld) override;

private:
    QStringList m_captions;
    std::vector<Row> m_rows;
};

}  // namespace velkor
