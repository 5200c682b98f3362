#pragma once

// Reading and driving the rows of a report-view list, whether it holds items or a model.

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTreeView>
#include <QtTest>

namespace velkor::test {

inline int rowCount(const QAbstractItemView *list)
{
    return list->model()->rowCount();
}

inline QString cellText(const QAbstractItemView *list, int row, int column)
{
    return list->model()->index(row, column).data().toString();
}

inline QStringList columnTexts(const QAbstractItemView *list, int column)
{
    QStringList texts;
    for (int r = 0; r < rowCount(list); ++r)
        texts << cellText(list, r, column);
    return texts;
}

// Every column at least as wide as designed (a list gives its spare room to its text columns).
// No column narrower than laid out, unless what it shows (texts and heading) still fits it.
inline bool columnsAtLeast(const QTreeView *list, const QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i) {
        const int shown = std::max(static_cast<const QAbstractItemView *>(list)->sizeHintForColumn(i),
                                   list->header()->sectionSizeHint(i));
        if (list->columnWidth(i) < widths[i] && list->columnWidth(i) < shown)
            return false;
    }
    return true;
}

inline int currentRow(const QAbstractItemView *list)
{
    const QModelIndex i = list->currentIndex();
    return i.isValid() ? i.row() : -1;
}

inline int selectedRowCount(const QAbstractItemView *list)
{
    return int(list->selectionModel()->selectedRows().size());
}

// Makes a row current without selecting it, as Ctrl and the arrow keys do.
inline void setCurrentRow(QAbstractItemView *list, int row)
{
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

// Makes a row current and the only selected one.
inline void selectRow(QAbstractItemView *list, int row)
{
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

inline void clickRow(QAbstractItemView *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

}  // namespace velkor::test
