/*
 * A flat, read-only table model of string rows under fixed heads, and a helper that builds the
 * report-view list that shows it. Rows are replaced all at once through setRows, which resets the
 * model so that attached views redraw.
 */
#include "textrowsmodel.h"

#include "common/ui/formkit.h"

#include <QHeaderView>
#include <QTreeView>

namespace velkor {

TextRowsModel::TextRowsModel(QList<Head> heads, QObject *parent) : QAbstractTableModel(parent), m_heads(std::move(heads))
{
}

void TextRowsModel::setRows(std::vector<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TextRowsModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: a valid parent counts as having none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_heads.size());
}

QVariant TextRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const QStringList &r = m_rows[size_t(index.row())];
    // A row shorter than the heads shows blanks in its missing columns.
    return index.column() < r.size() ? r.at(index.column()) : QString();
}

QVariant TextRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_heads.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_heads.at(section).text;
    // Heads keep their own horizontal alignment and are always centred vertically.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_heads.at(section).alignment | Qt::AlignVCenter);
    return {};
}

QTreeView *makeReportList(QWidget *parent, const QString &name, QAbstractItemModel *model, const QList<int> &widths)
{
    auto *list = new QTreeView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    // The last column keeps its twip width instead of filling the view. Columns beyond the widths
    // list keep the default width.
    list->header()->setStretchLastSection(false);
    for (int c = 0; c < widths.size(); ++c)
        list->setColumnWidth(c, tw(widths.at(c)));
    serveScreenReaders(list);
    return list;
}

}  // namespace velkor
