#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace velkor {

// The splash window: shown for 3,500 ms from its activation, then it hands over to the main window.
class frmApresentacao final : public QWidget {
    Q_OBJECT
public:
    explicit frmApresentacao(std::function<void()> showMainWindow, QWidget *parent = nullptr);
    QTimer *timer() const { return m_timer; }

public slots:
    void Timer1_Timer();

protected:
    bool event(QEvent *e) override;

private:
    std::function<void()> m_showMain;
    QTimer *m_timer;
    bool m_done = false;
    bool m_activated = false;
};

// The splash's banner picture, drawn by the program.
QPixmap bannerPicture(QSize size);

}  // namespace velkor
