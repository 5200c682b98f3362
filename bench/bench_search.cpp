// The search over every body and the duplicate PIS/PASEP report on a large working database:
// 1,000,000 items in 100 bodies (100 worksheets of 100 items each), 1,000 numbers carried by
// three items each. Each workload runs alternately with its baseline, the same rows written or
// read without the program (the statements stepped through the engine's C API with every value
// read), and the medians are printed.

#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "common/schema.h"
#include "common/services.h"
#include "common/state.h"
#include "delivery/FrmPendencias.h"
#include "delivery/FrmPesquisa.h"
#include "delivery/core/duplicates.h"
#include "delivery/core/lineprint.h"
#include "delivery/core/search.h"
#include "delivery/lineprinter.h"
#include "largeprogram.h"
#include "rawengine.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <tuple>

using namespace velkor;

namespace {

// 100 bodies of 100 worksheets of 100 items give 1,000,000 items; 1,000 groups of three give the
// 3,000 items whose numbers repeat.
constexpr int Bodies = 100;
constexpr int SheetsPerBody = 100;
constexpr int ItemsPerSheet = 100;
constexpr int DuplicateGroups = 1000;
constexpr int PerGroup = 3;

// Indexed by the worksheet number modulo 10 in generate, so each body's 100 worksheets cycle
// through the ten entries, ten worksheets for each.
const char *const Kinds[] = {"1", "7", "3", "6", "9", "2", "4", "5", "8", "0"};

// Item 7 gives "2" followed by 7 % 1000 padded to ten digits, "20000000007", and items 1007 and
// 2007 give the same. Item 5000 gives "10000005000". The leading 2 or 1 keeps the shared numbers
// apart from the unique ones, so no unique number can equal a shared one.
QString documentOf(int item)
{
    // The first 3,000 items share 1,000 numbers; every other item has its own.
    if (item < DuplicateGroups * PerGroup)
        return QStringLiteral("2%1").arg(item % DuplicateGroups, 10, 10, QLatin1Char('0'));
    return QStringLiteral("1%1").arg(item, 10, 10, QLatin1Char('0'));
}

// Starts from a copy of the prepared folder's empty template, made writable by its owner, and
// inserts every row in one transaction. The item counter n runs across all bodies from 0, so the
// 3,000 items with shared numbers all fall in body 1's first 30 worksheets.
void generate(const QString &path)
{
    std::printf("generating %s ...\n", qPrintable(path));
    std::fflush(stdout);
    QFile::remove(path);
    const QDir folder(bench::prepareProgramFolder(QFileInfo(path).absolutePath()));
    QFile::copy(folder.filePath(QStringLiteral("Duv5.0.mdb")), path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto db = Database::open(path);
    Transaction t(*db);
    Statement body = db->prepare(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, ?)");
    Statement sheet = db->prepare(
        u"INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Exercicio, CargoFuncao, "
        u"NumeroConcursoSelecao, DataInicioValidade, Elaborador, Responsavel, Departamento, ProcessoInterno) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, 'ANA', 'BIA', 'RH', 'PI')");
    Statement item = db->prepare(u"INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, "
                                 u"Nome, NumeroDocumento, FundamentoLegal) VALUES (?, ?, ?, ?, ?, ?, 'ART 40')");
    int n = 0;
    for (int b = 1; b <= Bodies; ++b) {
        // Body codes are zero-padded to ten digits: body 1 is "0000000001".
        const QString code = QStringLiteral("%1").arg(b, 10, 10, QLatin1Char('0'));
        body.execute({code, QStringLiteral("ORGAO %1").arg(b)});
        for (int s = 1; s <= SheetsPerBody; ++s) {
            const QString kind = QString::fromLatin1(Kinds[s % 10]);
            // Only these four kinds get a post and a selection number; the others leave both null.
            // The exercise is 1969 plus the worksheet number, so worksheet 50 of every body has
            // exercise 2019.
            const bool admission = kind == u"7" || kind == u"6" || kind == u"9" || kind == u"8";
            sheet.execute({code, s, kind, QString::number(1969 + s),
                           admission ? QStringLiteral("CARGO %1").arg(s % 37) : QString(),
                           admission ? QStringLiteral("CONCURSO %1/%2").arg(s).arg(1969 + s) : QString(),
                           kind == u"7" ? QVariant(QStringLiteral("2020-01-01")) : QVariant()});
            // The item code and its classification order are both the item's place in its
            // worksheet, from 1; n counts items across the whole file.
            for (int i = 1; i <= ItemsPerSheet; ++i, ++n)
                item.execute({code, s, i, i, QStringLiteral("PESSOA %1").arg(n), documentOf(n)});
        }
    }
    // Until this commit none of the million rows is written; a run stopped before it leaves the
    // copied template without them.
    t.commit();
}

// A line at character columns, written without the program's line layout: each value padded to
// its 1-based column, trailing blanks dropped.
QString placed(std::initializer_list<std::pair<int, QString>> values)
{
    // Each value is padded up to its column: {1,"A"},{5,"B"} pads 5-1-1 = 3 blanks and gives "A
    // B". When the line already reaches past a column, nothing is padded and the value follows at
    // once.
    QString line;
    for (const auto &[column, text] : values) {
        line += QString(std::max<qsizetype>(0, column - 1 - line.size()), QLatin1Char(' '));
        line += text;
    }
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

// The baseline of a line printout: the same lines written straight to a sink, `perPage` rows
// under each page's heading lines, a full page closed by a rule.
void printRaw(PageSink &sink, int pointSize, int rowCount, int perPage, int ruleWidth,
              const std::function<QStringList(int page)> &heading, const std::function<QString(int row)> &row)
{
    // Before every block of perPage rows the heading is written, and every page after the first is
    // preceded by the previous page's rule and a new page.
    PageSetup setup;
    setup.pointSize = pointSize;
    sink.begin(setup);
    const QString rule(ruleWidth, QLatin1Char('='));
    int page = 0;
    for (int i = 0; i < rowCount; ++i) {
        if (i % perPage == 0) {
            if (page > 0) {
                sink.printLine(rule, false);
                sink.newPage();
            }
            for (const QString &line : heading(++page))
                sink.printLine(line, false);
        }
        sink.printLine(row(i), false);
    }
    // Only a full page is closed by its rule.
    if (rowCount % perPage == 0)
        sink.printLine(rule, false);
    sink.end();
}

// Four lines: the top line with the date at column 120, a blank, the title centred near column 66
// with the two-digit page number, and a blank. A 14-character title starts at column 59; page 3
// shows "Página: 03".
QStringList pageHeading(const QString &title, int page, const QString &date)
{
    return {placed({{1, QStringLiteral("DI-DROVANI")}, {64, QStringLiteral("VORDA")}, {120, date}}), QString(),
            placed({{66 - int(title.size()) / 2, title}, {120, QStringLiteral("Página: %1").arg(page, 2, 10, QLatin1Char('0'))}}),
            QString()};
}

// Chooses an entry of one of the search window's lists as the user does.
void chooseEntry(QWidget &window, const char *list, const QString &text)
{
    // A missing list or entry ends the run with status 1. The signal is emitted by hand because
    // setCurrentIndex does not emit activated, which is what the window reacts to as a user's
    // choice.
    auto *box = window.findChild<QComboBox *>(QLatin1String(list));
    const int i = box ? box->findText(text, Qt::MatchExactly) : -1;
    if (i < 0) {
        std::printf("the search window offers no %s in %s\n", qPrintable(text), list);
        std::exit(1);
    }
    box->setCurrentIndex(i);
    emit box->activated(i);
}

int lineCount(const PrintedDocument &doc)
{
    int n = 0;
    for (const auto &page : doc.pages)
        n += int(page.size());
    return n;
}

// Both sides wrote as many pages and lines, and the same first row.
void checkSameLines(const QList<PrintedDocument> &docs, int firstRowLine)
{
    // The first recorded document is the program's and the second the baseline's, as
    // comparePrintouts records them. The first row's line must exist on page 0 of both, and only
    // that one line's text is compared beside the page and line counts.
    const PrintedDocument &program = docs.at(0);
    const PrintedDocument &baseline = docs.at(1);
    if (program.pages.size() != baseline.pages.size() || lineCount(program) != lineCount(baseline)
        || program.pages.at(0).at(firstRowLine).text != baseline.pages.at(0).at(firstRowLine).text) {
        std::printf("the baseline does not print what the program prints: %lld/%d pages and lines beside %lld/%d\n"
                    "  %s\n  %s\n",
                    qint64(program.pages.size()), lineCount(program), qint64(baseline.pages.size()), lineCount(baseline),
                    qPrintable(program.pages.at(0).at(firstRowLine).text),
                    qPrintable(baseline.pages.at(0).at(firstRowLine).text));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The data lives beside the executable and is generated only when rur.mdb is missing, so later
    // runs reuse it; removing the file makes the next run generate it again.
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data-search"));
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("rur.mdb"));
    if (!QFileInfo::exists(file))
        generate(file);
    ProgramFolder::setRoot(dir);
    openWorkingDatabase();  // adds the indexes an older file lacks, as the program's start does
    Database &db = state().db();

    // Number 7 is a shared one, carried by items 7, 1007 and 2007.
    const QString number = documentOf(7);
    // Exercise 2019 is worksheet 50 of each of the 100 bodies.
    const QString exercise = QStringLiteral("2019");
    std::vector<search::Row> rows;
    std::vector<duplicates::Row> dupRows;
    using bench::alternate;
    using bench::printComparison;

    // The rows the windows show, by the statements that give them: ten columns of a worksheet and
    // its item, in the order of their keys.
    sqlite3 *h = db.handle();
    // The ten columns both searches select, in the same order, as the window's rows hold them.
    const QString columns = QStringLiteral(
        "p.ModeloPlanilha, p.Exercicio, p.NumeroConcursoSelecao, i.Nome, i.NumeroDocumento, p.CargoFuncao, "
        "p.DataInicioValidade, p.DataFinalValidade, p.ProcessoInterno, p.Departamento");
    bench::RawStatement byNumber(
        h, QStringLiteral("SELECT ") + columns
               + QStringLiteral(" FROM Itens i LEFT JOIN Planilhas p ON p.CodigoOrgao = i.CodigoOrgao "
                                "AND p.CodigoPlanilha = i.CodigoPlanilha WHERE i.NumeroDocumento = ?1 "
                                "ORDER BY i.CodigoOrgao, i.CodigoPlanilha, i.CodigoItem"));
    // A worksheet that declares no termination stands as one row of its own.
    bench::RawStatement byExercise(
        h, QStringLiteral("SELECT ") + columns
               + QStringLiteral(", 0, p.CodigoOrgao, p.CodigoPlanilha, i.CodigoItem FROM Planilhas p JOIN Itens i "
                                "ON i.CodigoOrgao = p.CodigoOrgao AND i.CodigoPlanilha = p.CodigoPlanilha "
                                "WHERE p.Exercicio = ?1 AND trim(coalesce(p.CargoFuncao, '')) <> ?2 UNION ALL "
                                "SELECT p.ModeloPlanilha, p.Exercicio, NULL, NULL, NULL, p.CargoFuncao, NULL, NULL, "
                                "p.ProcessoInterno, p.Departamento, 1, p.CodigoOrgao, p.CodigoPlanilha, 0 "
                                "FROM Planilhas p WHERE p.Exercicio = ?1 AND trim(p.CargoFuncao) = ?2 "
                                "ORDER BY 12, 13, 14"));
    // Every item whose number another item shares, with its body's name and its worksheet.
    bench::RawStatement repeated(
        h, QStringLiteral("SELECT i.NumeroDocumento, o.NomeOrgao, i.Nome, p.ModeloPlanilha, p.Exercicio, p.CargoFuncao, "
                          "p.NumeroConcursoSelecao FROM Itens i LEFT JOIN Planilhas p ON p.CodigoOrgao = i.CodigoOrgao "
                          "AND p.CodigoPlanilha = i.CodigoPlanilha LEFT JOIN Orgao o ON o.CodigoOrgao = i.CodigoOrgao "
                          "WHERE i.NumeroDocumento IN (SELECT NumeroDocumento FROM Itens "
                          "WHERE trim(NumeroDocumento) <> '' GROUP BY NumeroDocumento HAVING count(*) > 1) "
                          "ORDER BY i.NumeroDocumento, i.CodigoOrgao, i.CodigoPlanilha, i.CodigoItem"));
    // The window's lists read the exercises and the posts of worksheets with items.
    bench::RawStatement exercises(h, QStringLiteral("SELECT DISTINCT Exercicio FROM Planilhas WHERE Exercicio IS NOT NULL"));
    // No DISTINCT here: one row per worksheet that has at least one item.
    bench::RawStatement posts(h, QStringLiteral("SELECT p.CargoFuncao FROM Planilhas p WHERE EXISTS (SELECT 1 FROM Itens i "
                                                "WHERE i.CodigoOrgao = p.CodigoOrgao "
                                                "AND i.CodigoPlanilha = p.CodigoPlanilha)"));
    // Bound as ?2 of the exercise statement: worksheets whose post equals it give one row each
    // without items, the others a row per item.
    const QString none = QString::fromUtf16(DeclaracaoSemBaixa);

    // Both sides give as many rows: checked before each is timed.
    auto sameCount = [](const char *what, size_t program, int baseline) {
        if (program != size_t(baseline)) {
            std::printf("%s: the program gives %zu rows, the statement %d\n", what, program, baseline);
            std::exit(1);
        }
    };
    rows = search::find(db, search::Mode::Document, number);
    sameCount("PIS/PASEP search", rows.size(), byNumber.run({number}));
    // The structured bindings p and b are reused through std::tie for each later workload.
    auto [p, b] = alternate([&] { rows = search::find(db, search::Mode::Document, number); },
                            [&] { byNumber.run({number}); });
    printComparison(QStringLiteral("PIS/PASEP search (%1 rows)").arg(rows.size()), p, b);

    rows = search::find(db, search::Mode::Exercise, exercise);
    sameCount("exercise search", rows.size(), byExercise.run({exercise, none}));
    std::tie(p, b) = alternate([&] { rows = search::find(db, search::Mode::Exercise, exercise); },
                               [&] { byExercise.run({exercise, none}); });
    printComparison(QStringLiteral("exercise search (%1 rows)").arg(rows.size()), p, b);

    dupRows = duplicates::find(db);
    sameCount("duplicate report", dupRows.size(), repeated.run());
    std::tie(p, b) = alternate([&] { dupRows = duplicates::find(db); }, [&] { repeated.run(); });
    printComparison(QStringLiteral("duplicate report (%1 rows)").arg(dupRows.size()), p, b);

    auto listQueries = [&] {
        exercises.run();
        posts.run();
    };
    // The program's lists hold one entry more than each statement gives rows, hence the minus one.
    sameCount("exercise list", size_t(search::exerciseChoices(db).size()) - 1, exercises.run());
    sameCount("post list", size_t(search::postChoices(db).size()) - 1, posts.run());
    std::tie(p, b) = alternate(
        [&] {
            search::exerciseChoices(db);
            search::postChoices(db);
        },
        listQueries);
    printComparison(QStringLiteral("search window lists (exercises, posts)"), p, b);

    // Opening is timed as constructing and destroying the window, beside the two list statements.
    std::tie(p, b) = alternate([&] { delete new FrmPesquisa; }, listQueries);
    printComparison(QStringLiteral("search window opening"), p, b);

    // The printouts as the windows print them, to a PDF printer with their progress window, beside
    // the same lines written straight to the same printer. Both sides are first recorded once and
    // must print the same lines.
    bench::YesMessages messages;
    // The windows' messages go through services().messages while they print; messages lives until
    // main returns.
    services().messages = &messages;
    const QDate today = QDate::currentDate();
    // The baseline writes today's date in the same form so its headings match the program's.
    const QString date = today.toString(QStringLiteral("dd/MM/yyyy"));
    const QString pdf = QDir(dir).filePath(QStringLiteral("impressao.pdf"));
    // Every recording sink the factory makes is given this one list; checkSameLines reads it back
    // in the order the sinks were made.
    auto docs = std::make_shared<QList<PrintedDocument>>();
    auto toRecorder = [&] { setPageSinkFactory([docs] { return std::make_unique<RecordingSink>(docs); }); };
    auto toPdf = [&] { setPageSinkFactory([pdf] { return std::make_unique<PrinterPageSink>(pdf); }); };
    auto comparePrintouts = [&](const QString &workload, const std::function<void()> &program,
                                const std::function<void()> &baseline, int firstRowLine) {
        // The program prints first and the baseline second into the recorder, the lines are
        // compared, and only then are both timed to the PDF printer, with the PDF removed as the
        // step between runs.
        docs->clear();
        toRecorder();
        program();
        baseline();
        checkSameLines(*docs, firstRowLine);
        toPdf();
        const auto [pp, bb] = alternate(program, baseline, 5, [&] { QFile::remove(pdf); });
        printComparison(workload, pp, bb);
    };

    // The mode is chosen before the exercise, then the search runs, so the window holds the rows
    // CmdImprimir_Click prints; rows is read again for the baseline.
    FrmPesquisa searchWindow;
    chooseEntry(searchWindow, "cboPesquisa", QStringLiteral("EXERCÍCIO"));
    chooseEntry(searchWindow, "cboExercicio", exercise);
    searchWindow.cmdPesquisa_Click();
    rows = search::find(db, search::Mode::Exercise, exercise);
    auto printSearchRaw = [&] {
        auto sink = makePageSink();
        const QString title = QStringLiteral("VELKOR - SISTEMA DE ORVANDEL");
        // Nine points, 41 rows a page, a closing rule of 235 characters; for example 10,000 rows
        // fill 243 pages and leave 37 on a 244th, which is left without its rule.
        printRaw(*sink, 9, int(rows.size()), 41, 235,
                 [&](int page) {
                     return pageHeading(title, page, date)
                            + QStringList{placed({{62, QStringLiteral("PARÂMETRO DA PESQUISA:  EXERCÍCIO: ") + exercise}}),
                                          QString(),
                                          placed({{1, QStringLiteral("Planilha")}, {35, QStringLiteral("Nome")},
                                                  {80, QStringLiteral("Cargo/Função")},
                                                  {120, QStringLiteral("Nº do Concurso")}}),
                                          QString(191, QLatin1Char('='))};
                 },
                 [&](int i) {
                     // The worksheet is cut to 30 characters so it ends before the name at column
                     // 35.
                     const search::Row &r = rows[size_t(i)];
                     return placed({{1, r[search::Planilha].left(30)}, {35, r[search::Nome]}, {80, r[search::Cargo]},
                                    {120, r[search::Concurso]}});
                 });
    };
    comparePrintouts(QStringLiteral("exercise printout to PDF, %1 rows").arg(rows.size()),
                     [&] { searchWindow.CmdImprimir_Click(); }, printSearchRaw, 8);

    // The duplicate window needs no search before printing; dupRows is read again for the
    // baseline.
    FrmPendencias duplicatesWindow;
    dupRows = duplicates::find(db);
    auto printDuplicatesRaw = [&] {
        auto sink = makePageSink();
        const QString heading = QStringLiteral("Relatório com PIS/PASEP em Duplicidade");
        printRaw(*sink, 10, int(dupRows.size()), 40, 132,
                 [&](int page) {
                     return pageHeading(QStringLiteral("RUR - ORVANDEL"), page, date)
                            + QStringList{placed({{47, heading}}), QString(),
                                          placed({{123, QStringLiteral("Nº Concurso/")}}),
                                          placed({{1, QStringLiteral("PIS/PASEP")}, {13, QStringLiteral("Orgao")},
                                                  {57, QStringLiteral("Nome")}, {75, QStringLiteral("Planilha")},
                                                  {88, QStringLiteral("Exercício")}, {98, QStringLiteral("Cargo/Função")},
                                                  {123, QStringLiteral("Seleção")}}),
                                          QString(132, QLatin1Char('='))};
                 },
                 [&](int i) {
                     // Each value is cut so it ends before the next column: the body's 30
                     // characters from column 13 end at 42, the post's 24 from 98 end at 121.
                     const duplicates::Row &r = dupRows[size_t(i)];
                     return placed({{1, r[duplicates::Documento]}, {13, r[duplicates::Orgao].left(30)},
                                    {44, r[duplicates::Nome].left(30)}, {75, r[duplicates::Planilha].left(12)},
                                    {88, r[duplicates::Exercicio]}, {98, r[duplicates::Cargo].left(24)},
                                    {123, r[duplicates::Concurso].left(10)}});
                 });
    };
    comparePrintouts(QStringLiteral("duplicate report printout to PDF, %1 rows").arg(dupRows.size()),
                     [&] { duplicatesWindow.CmdImprimir_Click(); }, printDuplicatesRaw, 9);
    // The page sink factory is emptied at the end so no factory of this run stays set.
    setPageSinkFactory({});
    return 0;
}
