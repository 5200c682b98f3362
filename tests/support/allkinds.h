#pragma once

// What the suites of behaviours every worksheet kind shares have in common: the texts they
// expect, stored items with a distinct value in every column, and an item window per test.

#include "itemdriver.h"
#include "kindtable.h"
#include "triofixture.h"

#include "worksheets/itemwindow.h"

#include <QLabel>

namespace allkinds {

using namespace trio;
using namespace Qt::StringLiterals;
using test::addKindColumn;
using test::kindOf;
using test::kindRow;
using test::PisA;
using test::PisB;
using test::PisC;
using test::PisD;
using test::StoredItem;

inline const QString DeleteQuestion = u"Essa planilha será excluída. Confirma ?"_s;
inline const QString DeleteItemQuestion = u"Confirma a exclusão?"_s;
inline const QString DuplicateOnChange = u"Pis/Pasep já cadastrado. Confirma a alteração mesmo assim ?"_s;
inline const QString NoItemQuestion =
    u"Não existe Nome lançado para esse Exercício. Essa Planilha será excluída de seu cadastro."_s;
// The start of what a read or a deletion refused by another program's lock says.
inline const QString Locked = QString::number(err::Locked) + u" - "_s;
// How the cause of a refused read is told, in its message and in the window.
inline const QString LockedCause = u"está bloqueado por outro programa"_s;

// What a window says, in the place given, it could not read and why; empty while it says
// nothing there. A screen reader is told the same of that place.
inline QString notReadOver(const QWidget *window, const QWidget *place)
{
    const auto *note = window->findChild<QLabel *>(u"LblNaoLido"_s);
    if (!note || !note->isVisible() || note->parentWidget() != place->parentWidget()
        || note->geometry() != place->geometry() || place->accessibleDescription() != note->text())
        return QString();
    return note->text();
}

// Another program's connection to the working file; the program's own waits for a lock a
// moment only, so that each refused read costs little.
inline std::unique_ptr<Database> otherProgram()
{
    state().db().executeScript(u"PRAGMA busy_timeout = 50;");
    return Database::open(ProgramFolder::path(u"rur.mdb"_s));
}

inline const WorksheetKind &listOf(const QString &code)
{
    return withoutItems(*kindOf(code).list);
}

// A kind of the same body that the command must leave alone.
inline QString otherKind(const QString &code)
{
    return code == u"1" ? u"0"_s : u"1"_s;
}

// The exercises of the list's rows, as the user reads them.
inline QStringList exercises(const QTreeWidget *rows)
{
    QStringList texts = columnTexts(rows, 0);
    for (QString &t : texts)
        t = t.trimmed();
    return texts;
}

// An order number as the item list shows it: right-aligned in six places.
inline QString orderText(qint64 order)
{
    return u"%1"_s.arg(order, 6);
}

inline QStringList orderTexts(const QList<qint64> &orders)
{
    QStringList texts;
    for (qint64 o : orders)
        texts << orderText(o);
    return texts;
}

// Types into the fields of an item window: each entry "field=text", the field
// "MskDataApostila" an amendment date added to the item's list.
inline void enter(QWidget *window, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString name = entry.section(u'=', 0, 0);
        const QString text = entry.section(u'=', 1);
        if (name == u"MskDataApostila")
            test::addAmendmentDate(window, text);
        else if (auto *date = qobject_cast<DateEdit *>(test::child(window, name)))
            date->setMaskText(text);
        else
            test::child<QLineEdit>(window, name)->setText(text);
    }
}

// Whether the kind's items carry amendment dates: the retirement, reform and complementation
// kinds.
inline bool withAmendmentDates(const QString &code)
{
    return QStringView(u"01245").contains(code);
}

// The field a new item starts in.
inline QString firstField(const QString &code)
{
    return code == u"7" ? u"TxtClassificacao"_s : u"TxtNome"_s;
}

// Where the item list shows the order number (-1: nowhere) and the name.
struct ItemColumns {
    int order;
    int name;
};
inline ItemColumns itemColumns(const QString &code)
{
    return code == u"6" ? ItemColumns{-1, 0} : ItemColumns{0, 1};
}

// A stored item the window takes as it stands: where the kind has amendment dates, with one and
// a registration (amendment dates without a registration draw a reminder to give one), else
// with an act date.
inline void addValidItem(const QString &kind, const QString &body, qint32 code, qint64 order, const QString &name,
                  const QString &pis, const QString &amendment)
{
    if (!withAmendmentDates(kind)) {
        test::addItem(body, 1, code, order, name, pis, u"10/05/2010"_s);
        return;
    }
    test::addItem(body, 1, code, order, name, pis, {}, {amendment});
    state().db().execute(u"UPDATE Itens SET NumeroRegistro = '00012', AnoRegistro = '2010' "
                         u"WHERE CodigoOrgao = ? AND CodigoPlanilha = 1 AND CodigoItem = ?",
                         {body, code});
}

// Three items P1, P2 and P3 of worksheet 1 that the window takes as they stand, with a distinct
// value in every column an item window shows.
inline void addThreeItems(const QString &kind)
{
    const QString pis[] = {PisA, PisB, PisC};
    for (qint32 code : {1, 2, 3}) {
        addValidItem(kind, Body, code, code, u"P%1"_s.arg(code), pis[code - 1], u"0%1/02/2011"_s.arg(code));
        state().db().execute(u"UPDATE Itens SET FundamentoLegal = ?, Processo = ?, Observacao = ?, Beneficiario = ?, "
                             u"NumeroRegistro = ? WHERE CodigoOrgao = ? AND CodigoPlanilha = 1 AND CodigoItem = ?",
                             {u"FUNDAMENTO %1"_s.arg(code), u"PROCESSO %1"_s.arg(code), u"OBSERVACAO %1"_s.arg(code),
                              u"BENEFICIARIO %1"_s.arg(code), u"0001%1"_s.arg(code), Body, code});
    }
}

// Every column of worksheet 1's items and their amendment dates, an entry "code column=value"
// each, so that a value that went to the wrong item shows where.
inline QStringList itemsAsStored()
{
    Database &db = state().db();
    QStringList entries;
    const ResultSet items =
        db.query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = 1 ORDER BY CodigoItem", {Body});
    for (const Record r : items) {
        const QString code = r.text(u"CodigoItem");
        for (const QString &column : items.columns())
            entries << code + u' ' + column + u'=' + (r.isNull(column) ? u"NULL"_s : r.text(column));
        QStringList dates;
        for (const Record d : db.query(u"SELECT DataApostilamento FROM Apostilas WHERE CodigoOrgao = ? AND "
                                       u"CodigoPlanilha = 1 AND CodigoItem = ? ORDER BY DataApostilamento",
                                       {Body, r.value(u"CodigoItem")}))
            dates << d.text(u"DataApostilamento");
        entries << code + u" Apostilas=" + dates.join(u',');
    }
    return entries;
}

// The entries of itemsAsStored with the item's columns given new values.
inline QStringList withValues(QStringList entries, qint32 code, const QList<std::pair<QString, QString>> &values)
{
    for (const auto &[column, value] : values) {
        const QString key = QString::number(code) + u' ' + column + u'=';
        for (QString &e : entries) {
            if (e.startsWith(key))
                e = key + value;
        }
    }
    return entries;
}

// A suite of behaviours every kind shares: one function per behaviour, a row per kind, each in
// a fresh program folder with at most one item window open.
class KindsSuite : public Suite {
    Q_OBJECT
protected:
    std::unique_ptr<ItemWindow> m_items;

    QTreeView *itemList() const { return test::child<QTreeView>(m_items.get(), "LvwItens"); }
    QList<StoredItem> stored() const { return test::storedItems(Body, 1); }
    // The last message shown; an empty one when none was, so that a test goes on to fail.
    Message lastMessage() const
    {
        return m_services.messages.shown.isEmpty() ? Message{} : m_services.messages.shown.last();
    }
    void openItems(const QString &code)
    {
        test::openItemWindow(m_items, *kindOf(code).items, u"L"_s, 1);
    }

protected slots:
    void cleanup();
};

}  // namespace allkinds
