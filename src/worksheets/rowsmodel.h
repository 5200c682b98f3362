#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace velkor {

// A table of text rows for the lists of the worksheet windows: a click on a column head sorts
// by that column's texts as a Portuguese reader orders them, equal texts keeping their order,
// and the current and selected rows follow their rows. Subclasses keep the rows.
class SortedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void sort(int column, Qt::SortOrder order) final;
    // Takes out the rows for which gone is true; the others keep their order.
    void removeRowsWhere(const std::function<bool(int row)> &gone);

protected:
    virtual QString sortText(int row, int column) const = 0;
    // Puts the rows in a new order: the new row i is the old row byOld[i].
    virtual void reorder(const std::vector<int> &byOld) = 0;
};

// The rows of an item window's list: the texts of its columns and the item code of each row,
// kept flat (one string per cell) so that a worksheet of 10,000 persons costs little.
class ItemRowsModel final : public SortedRowsModel {
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole;  // "X" followed by the item code

    struct Head {
        QString caption;
        bool rightAligned = false;
    };
    explicit ItemRowsModel(QList<Head> heads, QObject *parent = nullptr);

    // Replaces every row: codes[i] with texts[i * columns ... (i + 1) * columns - 1].
    void setRows(std::vector<qint32> codes, std::vector<QString> texts);
    // Adds a row at the end; returns its position.
    int append(qint32 code, const QStringList &texts);
    void setText(int row, int column, const QString &text);
    qint32 code(int row) const { return m_codes[size_t(row)]; }
    QString text(int row, int column) const { return m_texts[cell(row, column)]; }
    // The row of an item code; -1 when none.
    int rowOf(qint32 code) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    QString sortText(int row, int column) const override { return text(row, column); }
    void reorder(const std::vector<int> &byOld) override;

private:
    size_t cell(int row, int column) const { return size_t(row) * size_t(m_heads.size()) + size_t(column); }
    QList<Head> m_heads;
    std::vector<qint32> m_codes;
    std::vector<QString> m_texts;
};

}  // namespace velkor
