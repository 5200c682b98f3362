/*
 * Holds the rows of a termination list for the window's tree view, one Row per termination:
 * fourteen display texts in Column order plus the worksheet and item codes. fill builds the rows
 * from a query result, and append, setCells and setChanged keep them in step with saves without
 * another read. Sorting and row removal come from SortedRowsModel through sortText and reorder.
 * The CP and CI texts always mirror the codes, whatever cells a caller passes.
 */
#include "terminationmodel.h"

#include "common/dates.h"
#include "worksheets/core/terminationstore.h"

namespace velkor {

TerminationModel::TerminationModel(QStringList captions, QObject *parent)
    : SortedRowsModel(parent), m_captions(std::move(captions))
{
}

void TerminationModel::fill(const ResultSet &rows)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(size_t(rows.size()));
    // Column positions are looked up by name once, not per row, so the query's column order does
    // not matter.
    const int nome = rows.columnIndex(u"Nome"), um = rows.columnIndex(u"DataUm"),
              demissao = rows.columnIndex(u"DataDemissao"), documento = rows.columnIndex(u"NumeroDocumento"),
              observacao = rows.columnIndex(u"Observacao"), planilha = rows.columnIndex(u"CodigoPlanilha"),
              item = rows.columnIndex(u"CodigoItem"), exercicio = rows.columnIndex(u"Exercicio"),
              numero = rows.columnIndex(u"NumeroConcursoSelecao"), cargo = rows.columnIndex(u"CargoFuncao"),
              elaborador = rows.columnIndex(u"Elaborador"), responsavel = rows.columnIndex(u"Responsavel"),
              departamento = rows.columnIndex(u"Departamento"), processo = rows.columnIndex(u"ProcessoInterno");
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList &v = rows.rowValues(i);
        Row r;
        // The codes are read as 64-bit values and narrowed to qint32. The CP and CI cells are
        // written from these narrowed codes, so the texts and codes agree.
        r.worksheet = qint32(v[planilha].toLongLong());
        r.item = qint32(v[item].toLongLong());
        // This order must match the Column enum. The two dates go through displayDate, and every
        // other value is shown as its text.
        r.cells = {v[nome].toString(),       v[documento].toString(),   displayDate(v[um]),
                   v[exercicio].toString(),  v[numero].toString(),      v[cargo].toString(),
                   displayDate(v[demissao]), v[observacao].toString(),  v[elaborador].toString(),
                   v[responsavel].toString(), QString::number(r.worksheet), QString::number(r.item),
                   v[departamento].toString(), v[processo].toString()};
        m_rows.push_back(std::move(r));
    }
    endResetModel();
}

int TerminationModel::append(const Cells &cells, qint32 worksheet, qint32 item)
{
    const int at = rowCount();
    beginInsertRows({}, at, at);
    Row r{cells, worksheet, item};
    // Any CP and CI texts in cells are overwritten from the codes, so a caller can leave them
    // empty, as cellsOf does.
    r.cells[CP] = QString::number(worksheet);
    r.cells[CI] = QString::number(item);
    m_rows.push_back(std::move(r));
    endInsertRows();
    return at;
}

void TerminationModel::setCells(int row, const Cells &cells)
{
    Row &r = m_rows[size_t(row)];
    // The code texts are saved before the overwrite and put back, so cells passed without codes do
    // not blank them.
    const QString cp = r.cells[CP], ci = r.cells[CI];
    r.cells = cells;
    r.cells[CP] = cp;
    r.cells[CI] = ci;
    // One signal covers the whole row, from column 0 to the last.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TerminationModel::setChanged(qint32 worksheet, qint32 item, const Cells &cells)
{
    // These seven columns belong to the worksheet rather than the person, so every termination on
    // the same worksheet shows the same values in them.
    static constexpr Column SheetColumns[] = {Exercicio, Numero, Cargo, Elaborador,
                                              Responsavel, Departamento, ProcessoInterno};
    for (int row = 0; row < rowCount(); ++row) {
        const Row &r = m_rows[size_t(row)];
        if (r.worksheet != worksheet)
            continue;
        Cells changed = cells;
        // Other terminations of the worksheet keep their own cells and take only the seven
        // worksheet columns. For example, if items 1 and 2 share worksheet 5 and item 1 is saved
        // with post X, item 2's row shows post X but keeps its name and dates.
        if (r.item != item) {
            changed = r.cells;
            for (const Column c : SheetColumns)
                changed[c] = cells[c];
        }
        setCells(row, changed);
    }
}

int TerminationModel::rowOf(qint32 worksheet, qint32 item) const
{
    // This is a linear search; a row matches only when both codes are equal.
    for (int row = 0; row < rowCount(); ++row) {
        if (m_rows[size_t(row)].worksheet == worksheet && m_rows[size_t(row)].item == item)
            return row;
    }
    return -1;
}

int TerminationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TerminationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TerminationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &r = m_rows[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return r.cells[size_t(index.column())];
    if (role == KeyRole)
        return terminations::terminationKey(r.item, r.worksheet);
    return {};
}

QVariant TerminationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TerminationModel::reorder(const std::vector<int> &byOld)
{
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    // Rows are moved out of m_rows, which is replaced right after; positions missing from byOld
    // are dropped.
    for (const int old : byOld)
        sorted.push_back(std::move(m_rows[size_t(old)]));
    m_rows = std::move(sorted);
}

}  // namespace velkor
