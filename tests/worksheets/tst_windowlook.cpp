// What a user sees in the worksheet windows of every kind: stored texts from their start, the
// browsing and editing looks, lists without empty room while texts are cut, labels apart from
// their boxes, boxes in Tab order, the focus frame from the start.
#include "kindtable.h"
#include "screenreader.h"
#include "listrows.h"
#include "triofixture.h"
#include "terminationfixture.h"

#include "common/schema.h"
#include "common/ui/formkit.h"
#include "worksheets/itemwindow.h"
#include "worksheets/termination/frmSelExercicio.h"
#include "worksheets/termination/terminationkind.h"
#include "worksheets/termination/terminationwindow.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyleOptionButton>
#include <QTreeView>
#include <QWindow>

using namespace velkor;
using namespace trio;
using namespace Qt::StringLiterals;
using velkor::test::addKindRows;
using velkor::test::kindOf;

namespace {

// 60 characters, accented, as a stored name, post or department may be.
const QString Long = QStringLiteral("MARIA APARECIDA DE ASSUNÇÃO GONÇALVES DOS SANTOS FERREIRA LI");
const QColor Orange(255, 224, 192);
constexpr qint32 Sheet = 1;

// A value for every column of a table: the long text in text columns, a date, a small number.
QVariantList fullRow(const TableDef &table, const QVariantList &keys)
{
    QVariantList values = keys;
    for (int i = int(keys.size()); i < table.columnCount(); ++i) {
        switch (table.columns[size_t(i)].type) {
        case ColumnType::Text: values << Long; break;
        case ColumnType::Date: values << QStringLiteral("2011-05-10"); break;
        case ColumnType::Number: values << 7; break;
        }
    }
    return values;
}

void insertFull(const TableDef &table, const QVariantList &keys)
{
    QString sql = QStringLiteral("INSERT INTO ") + QString::fromUtf16(table.name) + QStringLiteral(" VALUES (?");
    for (int i = 1; i < table.columnCount(); ++i)
        sql += QStringLiteral(", ?");
    sql += u')';
    state().db().execute(sql, fullRow(table, keys));
}

// A worksheet of the kind and 30 items whose every text column holds the long text.
void addFullWorksheet(const QString &kind)
{
    insertFull(tablePlanilhas(), {Body, Sheet, kind, QStringLiteral("2011")});
    for (int item = 1; item <= 30; ++item)
        insertFull(tableItens(), {Body, Sheet, item});
}

// Whether a box shows its text from the first character: the caret at 0 and, once painted, at
// the box's left edge (not scrolled away).
QString startHidden(QLineEdit *box)
{
    box->grab();
    if (box->cursorPosition() != 0)
        return box->objectName() + QStringLiteral(": caret at ") + QString::number(box->cursorPosition());
    const int caret = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    if (caret > box->contentsRect().left() + 8)
        return box->objectName() + QStringLiteral(": scrolled to ") + QString::number(caret);
    return {};
}

std::unique_ptr<ItemWindow> openItems(const ItemKind &kind)
{
    state().Operacao = QStringLiteral("L");
    state().CodigoPlanilhaAtual = Sheet;
    auto w = std::make_unique<ItemWindow>(kind);
    w->show();
    w->activateWindow();
    return w;
}

// Every kind with an item window, and the two termination kinds.
void addRowsWindowRows()
{
    addKindRows();
    QTest::newRow("baixa concurso") << QStringLiteral("9");
    QTest::newRow("baixa tempo") << QStringLiteral("8");
}

// The kind's item window over a worksheet of long texts, or for a termination kind its window
// over one termination; shown.
std::unique_ptr<VDialog> openRowsWindow(const QString &kind)
{
    if (kind == u"9" || kind == u"8") {
        tfix::addSheet(Body, Sheet, kind, QStringLiteral("2011"), QStringLiteral("PROFESSOR"));
        tfix::addTermination(Body, Sheet, 1, QStringLiteral("ANA"), tfix::PisA, QStringLiteral("01/03/2011"));
        auto window = std::make_unique<TerminationWindow>(*terminationKind(kind));
        window->show();
        return window;
    }
    addFullWorksheet(kind);
    return openItems(*kindOf(kind).items);
}

QWidget *panelOf(QWidget *window)
{
    return window->findChild<QWidget *>(QStringLiteral("PnlItens"));
}

// The boxes and lists of a panel: their "browsing" property, and whether they look it.
void verifyLook(QWidget *panel, bool browsing, const QColor &editing)
{
    const QColor grey = panel->palette().color(QPalette::Active, QPalette::Window);
    QList<QWidget *> fields;
    for (QLineEdit *e : panel->findChildren<QLineEdit *>())
        fields << e;
    for (QListWidget *l : panel->findChildren<QListWidget *>())
        fields << l;
    QVERIFY(!fields.isEmpty());
    for (QWidget *f : std::as_const(fields)) {
        QVERIFY2(f->property("browsing").toBool() == browsing, qPrintable(f->objectName()));
        const QColor base = f->palette().color(f->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base);
        QVERIFY2(base == (browsing ? grey : editing), qPrintable(f->objectName() + u' ' + base.name()));
        if (browsing)
            QCOMPARE(f->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));
    }
}

// Columns left empty while some text does not fit: the fault the lists must not have.
QString emptyRoomWhileCut(QTreeView *list)
{
    int used = 0;
    QStringList cut;
    for (int c = 0; c < list->model()->columnCount(); ++c) {
        if (list->isColumnHidden(c))
            continue;
        used += list->columnWidth(c);
        if (static_cast<QAbstractItemView *>(list)->sizeHintForColumn(c) > list->columnWidth(c))
            cut << list->model()->headerData(c, Qt::Horizontal).toString();
    }
    const int empty = list->viewport()->width() - used;
    if (empty > 0 && !cut.isEmpty())
        return QStringLiteral("%1 px empty, cut: %2").arg(empty).arg(cut.join(u','));
    if (empty > 0)
        return QStringLiteral("%1 px empty").arg(empty);
    return {};
}

bool showsFocusFrame(QWidget *control)
{
    QStyleOption o;
    o.initFrom(control);
    return control->hasFocus() && (o.state & QStyle::State_HasFocus) && (o.state & QStyle::State_KeyboardFocusChange);
}

QRect inPanel(QWidget *w, QWidget *panel)
{
    return QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
}

}  // namespace

class TestWindowLook : public trio::Suite {
    Q_OBJECT
    std::unique_ptr<ItemWindow> m_items;

    // The kind's item window over a worksheet of long texts, shown and active; nullptr when it
    // never became active.
    ItemWindow *openFullItems(const QString &kind)
    {
        addFullWorksheet(kind);
        m_items = openItems(*kindOf(kind).items);
        return QTest::qWaitForWindowActive(m_items.get()) ? m_items.get() : nullptr;
    }

private slots:
    void init() { Suite::init(); }

    void cleanup()
    {
        m_items.reset();
        Suite::cleanup();
    }

    // A stored 60-character text shows its first character in the header after F3 and in the
    // item panel while browsing.
    void storedTextShowsItsStart_data() { addKindRows(); }
    void storedTextShowsItsStart()
    {
        QFETCH(QString, kind);
        const auto k = kindOf(kind);
        QVERIFY(openFullItems(kind));
        int checked = 0;
        for (QLineEdit *box : panelOf(m_items.get())->findChildren<QLineEdit *>()) {
            if (!box->isVisible() || box->text().size() < 20)
                continue;
            ++checked;
            const QString hidden = startHidden(box);
            QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
        }
        QVERIFY(checked >= 2);
        m_items.reset();

        WorksheetList list(*k.list);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        int headerBoxes = 0;
        whenModal(k.list->headerWindow, [&](QWidget *h) {
            for (QLineEdit *box : h->findChildren<QLineEdit *>()) {
                if (box->hasFocus() || box->text().size() < 20)
                    continue;
                ++headerBoxes;
                const QString hidden = startHidden(box);
                QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
            }
            find<QAbstractButton>(h, "CmdSair")->click();
        });
        QTest::keyClick(list.list(), Qt::Key_F3);
        QVERIFY(headerBoxes >= 3);
    }

    // While browsing the fields look read-only, the termination windows' look; while editing
    // they look editable. Checked by the property the look follows and by the palette.
    void browsingAndEditingLook_data() { addRowsWindowRows(); }
    void browsingAndEditingLook()
    {
        QFETCH(QString, kind);
        std::unique_ptr<VDialog> window = openRowsWindow(kind);
        const bool termination = kind == u"9" || kind == u"8";
        const QColor editing = termination ? QApplication::palette(window->findChild<QLineEdit *>()).color(QPalette::Active, QPalette::Base)
                                           : Orange;
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget *panel = panelOf(window.get());
        verifyLook(panel, true, editing);
        QTest::keyClick(window.get(), Qt::Key_F2);
        QTRY_VERIFY(panel->isEnabled());
        verifyLook(panel, false, editing);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!panel->isEnabled());
        verifyLook(panel, true, editing);
    }

    // Item and termination windows have no caption of their own: their title bar shows none,
    // not the program's name that the platform puts in an empty title.
    void windowsWithoutCaptionShowNoTitle_data() { addRowsWindowRows(); }
    void windowsWithoutCaptionShowNoTitle()
    {
        QFETCH(QString, kind);
        std::unique_ptr<VDialog> window = openRowsWindow(kind);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->windowTitle().isEmpty());
        const QString shown = window->windowHandle()->title();
        QVERIFY2(!shown.isEmpty() && shown.trimmed().isEmpty(), qPrintable(shown));
    }

    // A list whose columns are narrower than the list gives the rest to its text columns: no
    // room stays empty while a text is cut, no column gets narrower than laid out unless what it
    // shows still fits, no heading is cut. Each list at its window's width, and at a wider one.
    void listsLeaveNoRoomWhileTextsAreCut_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("wider");
        for (const char *k : {"1", "7", "6", "3", "2", "5"}) {
            for (int wider : {0, 240}) {
                QTest::addRow("list %s +%d", k, wider) << QStringLiteral("list") << QString::fromLatin1(k) << wider;
                QTest::addRow("items %s +%d", k, wider) << QStringLiteral("items") << QString::fromLatin1(k) << wider;
            }
        }
        QTest::newRow("baixas 9") << QStringLiteral("baixas") << QStringLiteral("9") << 0;
        QTest::newRow("baixas 8") << QStringLiteral("baixas") << QStringLiteral("8") << 0;
    }
    void listsLeaveNoRoomWhileTextsAreCut()
    {
        QFETCH(QString, window);
        QFETCH(QString, kind);
        QFETCH(int, wider);
        std::unique_ptr<QWidget> w;
        QTreeView *list = nullptr;
        if (window == u"baixas") {
            tfix::addSheet(Body, Sheet, kind, QStringLiteral("2011"), Long);
            tfix::addTermination(Body, Sheet, 1, Long, tfix::PisA, QStringLiteral("01/03/2011"));
            w = std::make_unique<TerminationWindow>(*terminationKind(kind));
        } else {
            addFullWorksheet(kind);
            if (window == u"list")
                w = std::make_unique<WorksheetList>(*kindOf(kind).list);
            else
                w = openItems(*kindOf(kind).items);
        }
        list = w->findChild<QTreeView *>();
        QVERIFY(list);
        QList<int> laidOut;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            laidOut << list->columnWidth(c);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        if (wider > 0)
            list->resize(list->width() + wider, list->height());
        QTRY_COMPARE(emptyRoomWhileCut(list), QString());
        QVERIFY(columnsAtLeast(list, laidOut));
        // Every heading whole.
        for (int c = 0; c < list->model()->columnCount(); ++c) {
            if (!list->isColumnHidden(c))
                QVERIFY2(list->columnWidth(c) >= list->header()->sectionSizeHint(c),
                         qPrintable(list->model()->headerData(c, Qt::Horizontal).toString()));
        }
        // The room goes to texts, never to the exercise, the order or the PIS/PASEP.
        for (int c = 0; c < list->model()->columnCount(); ++c) {
            const QString head = list->model()->headerData(c, Qt::Horizontal).toString();
            if (QStringList{u"Exercício"_s, u"Ordem"_s, u"Classificação"_s, u"Pis/Pasep"_s}.contains(head))
                QVERIFY2(list->columnWidth(c) == laidOut[c], qPrintable(head));
        }
    }

    // Labels stand apart from their boxes with room for their whole text, and touch nothing.
    void labelsKeepAGapFromTheirBoxes_data() { addKindRows(); }
    void labelsKeepAGapFromTheirBoxes()
    {
        QFETCH(QString, kind);
        ItemWindow *w = openFullItems(kind);
        QVERIFY(w);
        QWidget *panel = panelOf(w);
        int labelled = 0;
        for (QLabel *label : panel->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            QWidget *box = label->buddy();
            if (!box || !label->isVisible())
                continue;
            const QRect l = label->geometry();
            const QRect b = box->geometry();
            if (b.left() < l.right() || b.top() >= l.bottom() || l.top() >= b.bottom())
                continue;  // not beside its box
            ++labelled;
            const QString name = label->text();
            QVERIFY2(b.left() - l.right() - 1 >= 4, qPrintable(name));
            if (!label->wordWrap())
                QVERIFY2(l.width() >= label->sizeHint().width(), qPrintable(name));
            else
                QVERIFY2(label->heightForWidth(l.width()) <= l.height(), qPrintable(name));
            // Every caption in the window's type, none shrunk to fit.
            QVERIFY2(label->font().pointSizeF() == panel->font().pointSizeF(), qPrintable(name));
            for (QWidget *other : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (other != label && other->isVisible())
                    QVERIFY2(!other->geometry().intersects(l), qPrintable(name + u' ' + other->objectName()));
            }
        }
        QVERIFY(labelled >= 2);
        // The PIS/PASEP box shows an eleven-digit number whole.
        if (auto *pis = panel->findChild<QLineEdit *>(QStringLiteral("TxtDocumento"))) {
            pis->setText(QStringLiteral("19999999999"));
            pis->setCursorPosition(0);
            QCOMPARE(pis->cursorPositionAt(QPoint(pis->width() - 3, pis->height() / 2)), 11);
        }
        // No label, the red marks included, covers a box.
        for (QLabel *label : panel->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            for (QWidget *box : panel->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly)) {
                if (label->isVisible() && box->isVisible())
                    QVERIFY2(!box->geometry().intersects(label->geometry()),
                             qPrintable(label->objectName() + u' ' + label->text() + u' ' + box->objectName()));
            }
        }
    }

    // In the reform and complementation panels each box the Tab key visits next stands to the
    // right of the one before or below it: the focus never jumps back left and up.
    void reformBoxesStandInTabOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("reforma") << QStringLiteral("2");
        QTest::newRow("complementação") << QStringLiteral("5");
    }
    void reformBoxesStandInTabOrder()
    {
        QFETCH(QString, kind);
        ItemWindow *w = openFullItems(kind);
        QVERIFY(w);
        QWidget *panel = panelOf(w);
        QWidget *first = w->findChild<QWidget *>(QStringLiteral("TxtNome"));
        QStringList visited;
        QRect previous;
        for (QWidget *f = first; visited.size() < 20; f = f->nextInFocusChain()) {
            if (f == first && !visited.isEmpty())
                break;
            if (!qobject_cast<QLineEdit *>(f) || !panel->isAncestorOf(f) || !f->isVisible())
                continue;
            const QRect r = inPanel(f, panel);
            if (!visited.isEmpty())
                QVERIFY2(r.left() > previous.right() || r.top() > previous.bottom(),
                         qPrintable(visited.last() + QStringLiteral(" -> ") + f->objectName()));
            visited << f->objectName();
            previous = r;
        }
        QCOMPARE(visited.size(), 10);
    }

    // The control Enter acts on shows its focus frame as the window opens, before any Tab.
    void focusFrameFromTheStart()
    {
        QVERIFY(openFullItems(QStringLiteral("1")));
        QTRY_VERIFY(showsFocusFrame(m_items->findChild<QWidget *>(QStringLiteral("CmdIncluir"))));
        m_items.reset();

        TerminationWindow baixas(baixaConcursoKind());
        baixas.show();
        QVERIFY(QTest::qWaitForWindowActive(&baixas));
        QTRY_VERIFY(showsFocusFrame(baixas.findChild<QWidget *>(QStringLiteral("CmdIncluir"))));
    }

    // The termination list reads like every other list: same family, size and weight, its
    // head too (its frame's bold caption font stays on the caption).
    void terminationListReadsLikeTheOthers()
    {
        WorksheetList sheets(aposentadoriaKind());
        TerminationWindow baixas(baixaTempoKind());
        const QFont usual = sheets.list()->font();
        for (QWidget *w : {static_cast<QWidget *>(baixas.findChild<QTreeView *>(QStringLiteral("LvwItens"))),
                           static_cast<QWidget *>(baixas.findChild<QTreeView *>()->header())}) {
            const QFont f = w->font();
            QCOMPARE(f.family(), usual.family());
            QCOMPARE(f.pointSize(), usual.pointSize());
            QCOMPARE(f.weight(), QFont::Normal);
        }
    }

    // A screen reader reads each list by the caption of the frame it stands in, or by its
    // window's title where it stands in none.
    void listsAreNamedByTheirCaptions_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("list 1") << u"list"_s << u"1"_s << QStringList{u"LvwPlanilhas"_s}
                                << QStringList{u"Planilha de APOSENTADORIA"_s};
        QTest::newRow("list 7") << u"list"_s << u"7"_s << QStringList{u"LvwPlanilhas"_s}
                                << QStringList{u"Planilha de CONCURSO PÚBLICO/PROCESSO SELETIVO"_s};
        QTest::newRow("items 1") << u"items"_s << u"1"_s << QStringList{u"LvwItens"_s, u"LstApostilas"_s}
                                 << QStringList{u"Aposentadoria"_s, u"Datas das Apostilas Retificatórias"_s};
        QTest::newRow("items 6") << u"items"_s << u"6"_s << QStringList{u"LvwItens"_s}
                                 << QStringList{u"Tempo Determinado"_s};
        QTest::newRow("baixas 9") << u"baixas"_s << u"9"_s << QStringList{u"LvwItens"_s}
                                  << QStringList{u"Baixas (Demissão, Exoneração, Rescisão e Outros) - Concurso"_s};
        QTest::newRow("exercises") << u"exercises"_s << QString() << QStringList{u"List1"_s}
                                   << QStringList{u"Selecione o(s) Exercício(s):"_s};
    }
    void listsAreNamedByTheirCaptions()
    {
        QFETCH(QString, window);
        QFETCH(QString, kind);
        QFETCH(QStringList, lists);
        QFETCH(QStringList, names);
        test::ScreenReader reader;
        QVERIFY(reader.connected());
        std::unique_ptr<QWidget> w;
        if (window == u"list")
            w = std::make_unique<WorksheetList>(*kindOf(kind).list);
        else if (window == u"items")
            w = openItems(*kindOf(kind).items);
        else if (window == u"baixas")
            w = std::make_unique<TerminationWindow>(*terminationKind(kind));
        else
            w = std::make_unique<frmSelExercicio>(QStringList{u"2011"_s});
        QList<QDBusMessage> calls;
        for (const QString &name : lists)
            calls << test::ScreenReader::readName(test::child(w.get(), name));
        reader.send(calls);
        QTRY_VERIFY(reader.answered());
        QCOMPARE(reader.answers(), names);
    }

    // Disabled picture buttons fade, the dark pictures (F3, F4) as much as the coloured ones.
    void disabledPictureButtonsFade()
    {
        WorksheetList list(aposentadoriaKind());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (const char *name : {"CmdAlterar", "CmdExcluir", "CmdLancamentos", "CmdImprimir"}) {
            auto *b = find<QAbstractButton>(&list, name);
            QVERIFY(!b->isEnabled());
            auto opacity = [](const QImage &image) {
                qint64 sum = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        sum += qAlpha(image.pixel(x, y));
                return sum;
            };
            const qint64 normal = opacity(b->icon().pixmap(b->iconSize(), QIcon::Normal).toImage());
            const qint64 disabled = opacity(b->icon().pixmap(b->iconSize(), QIcon::Disabled).toImage());
            QVERIFY2(normal > 0 && disabled * 2 < normal, name);
        }
    }

    // A dialog is at least as wide as its title needs, its controls centred in the width added.
    void exerciseSelectionIsAsWideAsItsTitle()
    {
        WorksheetList owner(aposentadoriaKind());
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        frmSelExercicio dialog({QStringLiteral("2011"), QStringLiteral("2012")}, &owner);
        const int listLeft = dialog.findChild<QWidget *>(QStringLiteral("List1"))->x();
        const int narrow = dialog.width();
        QVERIFY(narrow < titleWidth(dialog.windowTitle()));
        test::inModal([&](QWidget *d) {
            QVERIFY(d->width() >= titleWidth(d->windowTitle()));
            const int added = d->width() - narrow;
            QCOMPARE(d->findChild<QWidget *>(QStringLiteral("List1"))->x(), listLeft + added / 2);
            QVERIFY(d->findChild<QWidget *>(QStringLiteral("CmdImprimir"))->geometry().right() < d->width());
            find<QAbstractButton>(d, "cmdVoltar")->click();
        });
        QVERIFY(!dialog.choose());
    }
};

QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
