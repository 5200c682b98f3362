#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace velkor {

// The main window: menus, toolbar and status bar; every other window opens from here.
class MDIPrincipal final : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIPrincipal(QWidget *parent = nullptr);
    ~MDIPrincipal() override;
    static MDIPrincipal *instance();

    // A menu entry by its name (menus by their menu action), a toolbar button by its key.
    QAction *entry(const QString &name) const;
    QAction *button(const QString &key) const;

    QString statusText() const;
    void setStatusText(const QString &text);
    bool ordemAlfabetica() const;
    void setOrdemAlfabetica(bool on);
    bool pensaoBeneficiarios() const;

    // Runs the activation: the first asks for a body; every one applies the enabling rules.
    void MDIForm_Activate();
    void PreparaMDI();
    // Runs the command of a menu entry, as its menu item or toolbar button would.
    void runCommand(const QString &entryName);
    void setDatabaseAvailable(bool on) { m_hasDatabase = on; }

protected:
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;

private:
    void buildMenus();
    void buildToolbar();
    void toolbarClicked(const QString &key);
    void setEnabled(const QString &entryName, bool on);
    // The state of no body selected: the commands that need one off, the status bar empty.
    void withoutBody();
    void applyRegistry();

    QToolBar *m_toolbar = nullptr;
    QLabel *m_status = nullptr;
    QHash<QString, QAction *> m_entries;
    QHash<QString, QAction *> m_buttons;
    bool m_activating = false;
    int m_commandDepth = 0;
    bool m_hasDatabase = true;
    bool m_withoutDatabase = false;  // the commands are disabled for want of a working database
    bool m_quitting = false;
    bool m_askBodyAgain = false;  // a first activation failed before a body was asked for or chosen
};

}  // namespace velkor
