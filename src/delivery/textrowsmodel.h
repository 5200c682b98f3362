#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class QTreeView;
class QWidget;

namespace velkor {

// Rows of texts under column heads, for the report-view lists of the search and the duplicate
// report: the rows are set at once, never edited in place.
class TextRowsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Head {
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft;
    };
    explicit TextRowsModel(QList<Head> heads, QObject *parent = nullptr);

    void setRows(std::vector<QStringList> rows);
    void clear() { setRows({}); }
    const QStringList &row(int r) const { return m_rows[size_t(r)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Head> m_heads;
    std::vector<QStringList> m_rows;
};

// A list in report view over a model: whole rows, nothing edited in place, heads aligned as the
// model says, columns at their widths in twips.
QTreeView *makeReportList(QWidget *parent, const QString &name, QAbstractItemModel *model,
                          const QList<int> &widths);

}  // namespace velkor
