/*
 * A sortable two-dimensional text table for Qt item views, kept by two subclasses.
 * SortedRowsModel::sort reads one key text per row from sortText, finds the new order, hands it to
 * the subclass's reorder and moves the views' persistent indexes after the rows. removeRowsWhere
 * uses the same reorder with a shorter order list to drop rows. ItemRowsModel stores one item code
 * per row plus a flat row-major vector of cell texts, one per column head.
 */
#include "rowsmodel.h"

#include "common/collation.h"
#include "worksheets/core/itemstore.h"

#include <algorithm>
#include <numeric>

namespace velkor {

// A column outside the table returns before any layout signal, so views see no change at all.
void SortedRowsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    // The layout signal must come before the rows move, so views can record their persistent
    // indexes against the old order.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const int rows = rowCount();
    // All key texts are read before sorting, so sortText runs once per row and not once per
    // comparison.
    std::vector<QString> keys;
    keys.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        keys.push_back(sortText(r, column));
    std::vector<int> byOld(static_cast<size_t>(rows));
    std::iota(byOld.begin(), byOld.end(), 0);
    // stable_sort keeps equal texts in their current order, and descending order only flips the
    // comparison. For example, keys b, a, b in ascending order give byOld 1, 0, 2.
    std::stable_sort(byOld.begin(), byOld.end(), [&](int a, int b) {
        const int c = comparePtBr(keys[size_t(a)], keys[size_t(b)]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    // newPlace is the inverse of byOld: the old row r now sits at newPlace[r]. With byOld 1, 0, 2
    // this gives newPlace 1, 0, 2, so a persistent index on old row 0 moves to row 1.
    std::vector<int> newPlace(static_cast<size_t>(rows));
    for (size_t i = 0; i < byOld.size(); ++i)
        newPlace[size_t(byOld[i])] = int(i);
    reorder(byOld);
    // The persistent indexes still name the old rows here, and index() already builds positions in
    // the new order. Each index therefore moves to newPlace of its old row and keeps its column.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(newPlace[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// gone is asked once per row, in row order. When it drops nothing, the method returns without a
// reset.
void SortedRowsModel::removeRowsWhere(const std::function<bool(int row)> &gone)
{
    std::vector<int> kept;
    for (int r = 0; r < rowCount(); ++r) {
        if (!gone(r))
            kept.push_back(r);
    }
    // A reset is used instead of row-removal signals, so persistent indexes and selections on the
    // model are dropped. For example, with four rows where only row 1 is gone, kept is 0, 2, 3.
    if (int(kept.size()) == rowCount())
        return;
    beginResetModel();
    // kept lists fewer positions than there are rows, so reorder keeps only those rows, in their
    // old order.
    reorder(kept);
    endResetModel();
}

ItemRowsModel::ItemRowsModel(QList<Head> heads, QObject *parent) : SortedRowsModel(parent), m_heads(std::move(heads))
{
}

void ItemRowsModel::setRows(std::vector<qint32> codes, std::vector<QString> texts)
{
    beginResetModel();
    m_codes = std::move(codes);
    m_texts = std::move(texts);
    // The texts are padded with empty strings, or cut, to exactly codes × columns. For example, 2
    // codes and 3 heads leave 6 texts, whatever length was passed.
    m_texts.resize(m_codes.size() * size_t(m_heads.size()));
    endResetModel();
}

int ItemRowsModel::append(qint32 code, const QStringList &texts)
{
    const int at = rowCount();
    beginInsertRows({}, at, at);
    m_codes.push_back(code);
    // One text is pushed for every head. A missing entry in texts becomes an empty string and
    // extra entries are ignored, so the flat vector stays rectangular.
    for (int c = 0; c < int(m_heads.size()); ++c)
        m_texts.push_back(texts.value(c));
    endInsertRows();
    return at;
}

void ItemRowsModel::setText(int row, int column, const QString &text)
{
    m_texts[cell(row, column)] = text;
    emit dataChanged(index(row, column), index(row, column));
}

int ItemRowsModel::rowOf(qint32 code) const
{
    // This is a linear search, and the first row holding the code wins.
    const auto it = std::find(m_codes.begin(), m_codes.end(), code);
    return it == m_codes.end() ? -1 : int(it - m_codes.begin());
}

int ItemRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_codes.size());
}

int ItemRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_heads.size());
}

QVariant ItemRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Alignment comes only from the column's head. Left-aligned columns return no value, so
        // the view uses its default.
        if (m_heads[index.column()].rightAligned)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case KeyRole:
        return items::itemKey(code(index.row()));
    default:
        return {};
    }
}

QVariant ItemRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_heads.size())
        return m_heads[section].caption;
    return SortedRowsModel::headerData(section, orientation, role);
}

void ItemRowsModel::reorder(const std::vector<int> &byOld)
{
    // Cells are stored row after row, so old row r starts at r × width. Texts are moved out of the
    // old vector, which is replaced right after.
    const size_t width = size_t(m_heads.size());
    std::vector<qint32> codes;
    std::vector<QString> texts;
    codes.reserve(m_codes.size());
    texts.reserve(m_texts.size());
    for (const int old : byOld) {
        codes.push_back(m_codes[size_t(old)]);
        for (size_t c = 0; c < width; ++c)
            texts.push_back(std::move(m_texts[size_t(old) * width + c]));
    }
    m_codes = std::move(codes);
    m_texts = std::move(texts);
}

}  // namespace velkor
