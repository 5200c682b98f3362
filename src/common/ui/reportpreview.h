#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace velkor {

class ReportDocument;

// The preview window of a report: one page at a time, painted when it is shown. It opens as
// soon as the first page is laid out; the rest of the pages are laid out behind it, a slice at
// a time between the user's events, and the page count fills in once it is known. Pages are
// turned with the toolbar, the page number or Page Up/Page Down/Home/End wherever the focus
// is; the print button sends every page to a printer the user picks.
class ReportPreview final : public QDialog {
    Q_OBJECT
public:
    ReportPreview(ReportDocument &doc, QWidget *parent);
    ~ReportPreview() override;

    int pageCount() const;                      // the pages laid out so far
    bool isComplete() const;                    // every page laid out and counted
    int currentPage() const { return m_page; }  // counted from 0
    void showPage(int page);

    // How the page is sized in the window: fitted to its width, whole, or a zoom of its own.
    enum class Fit { None, Width, WholePage };
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    void setZoom(qreal zoom);                   // 1: the page at its printed size
    qreal zoom() const { return m_zoom; }
    // How many pages have been painted on screen so far.
    int pagesPainted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class PageView;
    void print();
    void applyFit();
    bool pageKey(int key);
    void layOutBehind();
    void updateCount();
    void failed(const QString &text);

    ReportDocument &m_doc;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_ofPages = nullptr;
    QAction *m_first = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
    QTimer *m_behind = nullptr;
    int m_page = 0;
    qreal m_zoom = 1;
    int m_painted = 0;
    Fit m_fit = Fit::None;
    bool m_shown = false;
};

}  // namespace velkor
