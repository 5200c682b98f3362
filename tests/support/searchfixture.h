#pragma once

// Two bodies with worksheets of several kinds and exercises, one PIS/PASEP number in both, an
// empty-termination declaration with its placeholder and a post recorded on two worksheets.

#include "common/database.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/state.h"
#include "common/ui/busyprogress.h"
#include "delivery/core/lineprint.h"
#include "fixtures.h"
#include "rows.h"
#include "windows.h"

#include <QApplication>
#include <QDir>
#include <QString>
#include <QtTest>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace searchfix {

using namespace velkor;

inline const QString BodyA = QStringLiteral("0000000001");
inline const QString BodyB = QStringLiteral("0000000002");
inline const QString X = QStringLiteral("12345678901");

inline void body(const QString &code, const QString &name)
{
    test::addBody(code, name);
}

struct Sheet {
    QString body;
    qint32 code;
    QString kind;
    QVariant exercise;
    QVariant post = QString();
    QVariant number = QString();
    QVariant start = {};
    QVariant end = {};
    QVariant process = {};
    QVariant department = {};
};

inline void sheet(const Sheet &s)
{
    test::insertRow("Planilhas",
                    {{"CodigoOrgao", s.body}, {"CodigoPlanilha", s.code}, {"ModeloPlanilha", s.kind},
                     {"Exercicio", s.exercise}, {"CargoFuncao", s.post}, {"NumeroConcursoSelecao", s.number},
                     {"DataInicioValidade", s.start}, {"DataFinalValidade", s.end}, {"ProcessoInterno", s.process},
                     {"Departamento", s.department},
                     {"Demissao", s.post.toString() == QStringView(DeclaracaoSemBaixa) ? QVariant(QStringLiteral("SIM"))
                                                                                      : QVariant()}});
}

inline void item(const QString &bodyCode, qint32 sheetCode, qint32 code, const QVariant &name, const QVariant &number)
{
    test::insertRow("Itens", {{"CodigoOrgao", bodyCode}, {"CodigoPlanilha", sheetCode}, {"CodigoItem", code},
                              {"OrdemClassificacao", code}, {"Nome", name}, {"NumeroDocumento", number}});
}

// A: "7"/2024 post PROFESSOR with two items, a "9"/2024 declaration with its placeholder,
// "1"/2023 with an item of number X. B: "3"/2024 with an item of number X, "7"/2023 post
// PROFESSOR without items.
inline void fill()
{
    body(BodyA, QStringLiteral("PREFEITURA DE ALVORADA"));
    body(BodyB, QStringLiteral("CAMARA DE BURITI"));
    sheet({BodyA, 1, QStringLiteral("7"), QStringLiteral("2024"), QStringLiteral("PROFESSOR"),
           QStringLiteral("CONCURSO 001/2024"), QStringLiteral("2024-03-01"), QVariant(), QStringLiteral("PI-7"),
           QStringLiteral("EDUCACAO")});
    item(BodyA, 1, 1, QStringLiteral("ANA LIMA"), QStringLiteral("10000000001"));
    item(BodyA, 1, 2, QStringLiteral("BRUNO ALVES"), QStringLiteral("10000000002"));
    sheet({BodyA, 2, QStringLiteral("9"), QStringLiteral("2024"), QString::fromUtf16(DeclaracaoSemBaixa)});
    item(BodyA, 2, 1, QString(), QString());
    sheet({BodyA, 3, QStringLiteral("1"), QStringLiteral("2023")});
    item(BodyA, 3, 1, QStringLiteral("CARLOS DIAS"), X);
    sheet({BodyB, 1, QStringLiteral("3"), QStringLiteral("2024")});
    item(BodyB, 1, 1, QStringLiteral("DIANA REIS"), X);
    sheet({BodyB, 2, QStringLiteral("7"), QStringLiteral("2023"), QStringLiteral("PROFESSOR")});
}

// A program folder whose working database holds the rows above.
struct Fixture {
    test::TempProgramFolder folder{false, true};
    Fixture()
    {
        folder.openState();
        fill();
    }
    // No printer a test installed outlives it, even when the test failed before its own reset.
    ~Fixture() { setPageSinkFactory({}); }
};

// Another program holding the working file (`BEGIN EXCLUSIVE`) until release() or its end; the
// program's reads refused meanwhile wait for it a moment only.
class HeldWorkingFile {
public:
    HeldWorkingFile()
    {
        state().db().executeScript(u"PRAGMA busy_timeout = 50;");
        m_other = Database::open(path());
        m_other->executeScript(u"BEGIN EXCLUSIVE;");
    }
    void release() { m_other.reset(); }
    static QString path() { return ProgramFolder::path(QStringLiteral("rur.mdb")); }
    // How the program names the lock.
    static QString cause()
    {
        return QStringLiteral("O arquivo \"") + QDir::toNativeSeparators(path())
               + QStringLiteral("\" está bloqueado por outro programa: feche esse programa e tente novamente.");
    }

private:
    std::unique_ptr<Database> m_other;
};

template <typename T>
T *control(QWidget *w, const char *name)
{
    return test::child<T>(w, name);
}

// Printouts recorded instead of printed, for the life of the object.
struct RecordedPrints {
    std::shared_ptr<QList<PrintedDocument>> documents = std::make_shared<QList<PrintedDocument>>();
    explicit RecordedPrints(int linesPerPage = 60, int failAtLine = -1)
    {
        setPageSinkFactory([docs = documents, linesPerPage, failAtLine] {
            return std::make_unique<RecordingSink>(docs, linesPerPage, failAtLine);
        });
    }
    ~RecordedPrints() { setPageSinkFactory({}); }
};

// A printer that takes half a second over one line (counted from 0 over the document; -1: none)
// and may fail at another, and what the screen showed at each line it printed: the maximum of
// the long command's window, -1 while none was up.
class PacedSink final : public PageSink {
public:
    PacedSink(std::shared_ptr<QList<PrintedDocument>> documents, std::shared_ptr<QList<int>> shown, int slowLine,
              int failAtLine)
        : m_inner(std::move(documents), 60, failAtLine), m_shown(std::move(shown)), m_slowLine(slowLine)
    {
    }
    void begin(const PageSetup &setup) override { m_inner.begin(setup); }
    int linesPerPage() const override { return m_inner.linesPerPage(); }
    void printLine(const QString &text, bool bold) override
    {
        const BusyProgress *busy = BusyProgress::current();
        *m_shown << (busy && busy->isVisible() ? busy->maximum() : -1);
        if (m_line++ == m_slowLine)
            QThread::msleep(500);
        m_inner.printLine(text, bold);
    }
    void newPage() override { m_inner.newPage(); }
    void end() override { m_inner.end(); }
    void abort() override { m_inner.abort(); }

private:
    RecordingSink m_inner;
    std::shared_ptr<QList<int>> m_shown;
    int m_slowLine;
    int m_line = 0;
};

struct PacedPrints {
    std::shared_ptr<QList<PrintedDocument>> documents = std::make_shared<QList<PrintedDocument>>();
    std::shared_ptr<QList<int>> shown = std::make_shared<QList<int>>();
    explicit PacedPrints(int slowLine, int failAtLine = -1)
    {
        setPageSinkFactory([docs = documents, seen = shown, slowLine, failAtLine] {
            return std::make_unique<PacedSink>(docs, seen, slowLine, failAtLine);
        });
    }
    ~PacedPrints() { setPageSinkFactory({}); }
};

// The rows of a printout slow at slowLine (-1: quick) and failing at failAtLine (-1: never).
inline void pacedPrintoutRows()
{
    QTest::addColumn<int>("slowLine");
    QTest::addColumn<int>("failAtLine");
    QTest::newRow("quick printer") << -1 << -1;
    QTest::newRow("slow printer") << 20 << -1;
    QTest::newRow("slow printer failing later") << 20 << 30;
}

// What the screen showed at each line of a paced printout of `rows` rows: no window up to the
// slow line, then the long command's window counting to `rows` until the end; none afterwards.
inline void verifyPacedProgress(const PacedPrints &prints, int slowLine, int failAtLine, int rows)
{
    const QList<int> &shown = *prints.shown;
    const qsizetype from = slowLine < 0 ? shown.size() : slowLine + 1;
    QVERIFY(from <= shown.size());
    QCOMPARE(shown.mid(0, from), QList<int>(from, -1));
    QCOMPARE(shown.mid(from), QList<int>(shown.size() - from, rows));
    QCOMPARE(prints.documents->first().aborted, failAtLine >= 0);
    QCOMPARE(BusyProgress::current(), nullptr);
    QVERIFY(!QApplication::overrideCursor());
}

inline QStringList texts(const QList<PrintedLine> &lines)
{
    QStringList t;
    for (const PrintedLine &l : lines)
        t << l.text;
    return t;
}

}  // namespace searchfix
