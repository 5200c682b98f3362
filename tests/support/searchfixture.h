#pragma once

// Two bodies with worksheets of several kinds and exercises, one PIS/PASEP number in both, an
// empty-termination declaration with its placeholder and a post recorded on two worksheets.

#include "common/database.h"
#include "common/schema.h"
#include "common/state.h"
#include "delivery/core/lineprint.h"
#include "fixtures.h"
#include "rows.h"
#include "windows.h"

#include <QString>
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

inline QStringList texts(const QList<PrintedLine> &lines)
{
    QStringList t;
    for (const PrintedLine &l : lines)
        t << l.text;
    return t;
}

}  // namespace searchfix
