#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;
class QSpinBox;

namespace velkor {

class ReportDocument;

// The preview window of a report: one page at a time, painted when it is shown, so a
// worksheet of thousands of rows opens at once. Pages are turned with the toolbar, the page
// number or Page Up/Page Down/Home/End; the print button sends every page to a printer the user
// picks.
class ReportPreview final : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const ReportDocument &doc, QWidget *parent);
    ~ReportPreview() override;

    int pageCount() const;
    int currentPage() const { return m_page; }  // counted from 0
    void showPage(int page);
    void setZoom(qreal zoom);                   // 1: the page at its printed size
    qreal zoom() const { return m_zoom; }
    // How many pages have been painted on screen so far.
    int pagesPainted() const { return m_painted; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class PageView;
    void print();
    void fitWidth();

    const ReportDocument &m_doc;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_ofPages = nullptr;
    int m_page = 0;
    qreal m_zoom = 1;
    int m_painted = 0;
    bool m_fitted = false;
};

}  // namespace velkor
