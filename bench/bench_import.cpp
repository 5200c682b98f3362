// Importing 100,000-line layout files: kind 6 (100 worksheets of 999 items) and kind 1 (one
// worksheet, each item followed by an amendment line), into a working file with one body and into
// the large body of the generated database. The import pass is timed beside the same rows inserted
// through the engine's C API from UTF-8 values made beforehand, in one transaction on the same kind
// of file, the two alternating. And the memory of reading, verifying and importing a large layout
// file, in a process of its own, beside the file's size.
#include "benchtimer.h"
#include "largedb.h"

#include "common/database.h"
#include "common/programfolder.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace velkor;

namespace {

QString put(QString line, int pos, const QString &text)
{
    if (line.size() < pos - 1)
        line += QString(pos - 1 - line.size(), u' ');
    return line.left(pos - 1) + text + line.mid(pos - 1 + text.size());
}

// A valid PIS/PASEP number for n.
QString pis(int n)
{
    QString t = QStringLiteral("1%1").arg(n % 1000000000, 9, 10, QLatin1Char('0'));
    static constexpr int weights[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += (t[i].unicode() - u'0') * weights[i];
    int digit = 11 - sum % 11;
    return t + QString::number(digit > 9 ? 0 : digit);
}

QString name(int n)
{
    return QStringLiteral("SERVIDOR NUMERO %1 DA SILVA SAURO").arg(n);
}

// A value of a row made ready for the engine before the clock starts.
struct Value {
    enum Kind { Text, Integer, Null } kind = Null;
    std::string text;
    qint64 number = 0;
};

Value text(const QString &t)
{
    return {Value::Text, t.toStdString(), 0};
}
Value integer(qint64 n)
{
    return {Value::Integer, {}, n};
}
const Value null{};

using Row = std::vector<Value>;

// The rows a file stands for, in the order of its lines and in the columns the pass writes;
// worksheet codes are counted from 1 and moved up past the body's highest when the rows are made
// ready for a file.
enum Table { Sheet, Item, Amendment };

struct Rows {
    std::vector<std::pair<Table, Row>> inOrder;
    void add(Table t, Row r) { inOrder.emplace_back(t, std::move(r)); }
    qint64 count(Table t) const
    {
        return std::count_if(inOrder.begin(), inOrder.end(), [t](const auto &r) { return r.first == t; });
    }
};

struct LayoutSource {
    QStringList lines;
    Rows rows;
};

// The lines of a kind 6 file, handed one by one to `line`; the rows they stand for go to rows
// when it is given.
void kind6Lines(const QString &body, const QString &exercise, int sheets, int itemsPerSheet,
                const std::function<void(const QString &)> &line, Rows *rows)
{
    // The remark fills its field to the last position, 94 to 193.
    const QString remark = QStringLiteral("CONTRATO EMERGENCIAL") + QString(79, u' ') + u'X';
    int n = 0;
    for (int s = 1; s <= sheets; ++s) {
        const QString post = QStringLiteral("AGENTE %1").arg(s);
        QString h = put(QStringLiteral("61"), 3, exercise);
        h = put(put(put(put(put(put(h, 7, post), 47, QStringLiteral("SEL 01")), 67, QStringLiteral("LEI 100")), 97,
                        QStringLiteral("0365")), 101, QStringLiteral("ANA")), 141, QStringLiteral("JOSE"));
        line(h);
        if (rows)
            rows->add(Sheet, {text(body), integer(s), text(QStringLiteral("6")), text({}), text(exercise), text(post),
                                 text(QStringLiteral("SEL 01")), null, text({}), null, null, text(QStringLiteral("LEI 100")),
                                 text(QStringLiteral("0365")), text(QStringLiteral("ANA")), text(QStringLiteral("JOSE"))});
        for (int i = 1; i <= itemsPerSheet; ++i, ++n) {
            line(put(put(put(put(put(put(QStringLiteral("62"), 3, name(n)), 63, pis(n)), 74, QStringLiteral("01/02/2012")),
                             84, QStringLiteral("31/12/2012")),
                         94, QStringLiteral("CONTRATO EMERGENCIAL")),
                     193, QStringLiteral("X")));
            if (rows)
                rows->add(Item, {text(body), integer(s), integer(i), integer(i), text(name(n)), text(pis(n)),
                                    text(QStringLiteral("2012-02-01")), text(QStringLiteral("2012-12-31")), text({}), text({}),
                                    text({}), text({}), text(remark),
                                    text({}), text({})});
        }
    }
}

LayoutSource kind6File(const QString &body, const QString &exercise)
{
    LayoutSource f;
    kind6Lines(body, exercise, 100, 999, [&f](const QString &l) { f.lines << l; }, &f.rows);
    return f;
}

LayoutSource kind1File(const QString &body, const QString &exercise)
{
    LayoutSource f;
    f.lines << put(put(put(QStringLiteral("11"), 3, exercise), 7, QStringLiteral("ANA")), 47, QStringLiteral("JOSE"));
    f.rows.add(Sheet, {text(body), integer(1), text(QStringLiteral("1")), text({}), text(exercise), text({}), text({}),
                             null, text({}), null, null, text({}), text({}), text(QStringLiteral("ANA")),
                             text(QStringLiteral("JOSE"))});
    for (int i = 1; f.lines.size() < 100000; ++i) {
        f.lines << put(put(put(put(put(put(QStringLiteral("12"), 3, name(i)), 63, pis(i)), 74, QStringLiteral("10/10/2010")),
                               84, QStringLiteral("ART 40 III A")),
                           144, QStringLiteral("PROC 123/2010")),
                       183, QStringLiteral("APOSENTADORIA VOLUNTARIA"));
        f.lines << put(QStringLiteral("13"), 3, QStringLiteral("01/01/2011"));
        f.rows.add(Item, {text(body), integer(1), integer(i), integer(i), text(name(i)), text(pis(i)),
                                text(QStringLiteral("2010-10-10")), null, text(QStringLiteral("ART 40 III A")),
                                text(QStringLiteral("PROC 123/2010")), text({}), text({}),
                                text(QStringLiteral("APOSENTADORIA VOLUNTARIA")), text({}), text({})});
        f.rows.add(Amendment, {text(body), integer(1), integer(i), text(QStringLiteral("2011-01-01"))});
    }
    return f;
}

QByteArray layoutBytes(const QStringList &lines)
{
    QStringEncoder encode("windows-1252");
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += encode(l + QStringLiteral("\r\n"));
    return bytes;
}

// The rows with the worksheet codes placed after `highest`, the second value of every row.
Rows placed(Rows rows, qint64 highest)
{
    for (auto &r : rows.inOrder)
        r.second[1].number += highest;
    return rows;
}

void check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        qFatal("%s: %s", what, sqlite3_errmsg(db));
}

// The baseline: the same rows in the same order through the engine's C API, values bound as they
// were made ready.
void rawInsert(sqlite3 *db, const Rows &rows)
{
    const char *sql[] = {
        "INSERT INTO Planilhas (CodigoOrgao, CodigoPlanilha, ModeloPlanilha, Semestre, Exercicio, CargoFuncao, "
        "NumeroConcursoSelecao, DataHomologacao, NumeroVagas, DataInicioValidade, DataFinalValidade, LeiAutorizadora, "
        "DiasPrazoMaximo, Elaborador, Responsavel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        "INSERT INTO Itens (CodigoOrgao, CodigoPlanilha, CodigoItem, OrdemClassificacao, Nome, NumeroDocumento, DataUm, "
        "DataDois, FundamentoLegal, Processo, NumeroRegistro, AnoRegistro, Observacao, Beneficiario, OutrosBeneficiarios) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        "INSERT INTO Apostilas (CodigoOrgao, CodigoPlanilha, CodigoItem, DataApostilamento) VALUES (?, ?, ?, ?)",
    };
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    sqlite3_stmt *statements[3] = {};
    for (int t = 0; t < 3; ++t)
        check(db, sqlite3_prepare_v2(db, sql[t], -1, &statements[t], nullptr), "prepare");
    for (const auto &[table, r] : rows.inOrder) {
        sqlite3_stmt *st = statements[table];
        for (size_t i = 0; i < r.size(); ++i) {
            const Value &v = r[i];
            const int at = int(i) + 1;
            if (v.kind == Value::Text)
                sqlite3_bind_text(st, at, v.text.c_str(), int(v.text.size()), SQLITE_STATIC);
            else if (v.kind == Value::Integer)
                sqlite3_bind_int64(st, at, v.number);
            else
                sqlite3_bind_null(st, at);
        }
        check(db, sqlite3_step(st), "insert");
        sqlite3_reset(st);
    }
    for (sqlite3_stmt *st : statements)
        sqlite3_finalize(st);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
}

// The working file a run starts from, copied fresh before each run.
struct Target {
    QString label;
    QString master;   // the file every run starts from
    QString working;  // the copy a run writes into
    QString body;
};

std::unique_ptr<Database> fresh(const Target &t)
{
    QFile::remove(t.working);
    if (!QFile::copy(t.master, t.working))
        qFatal("cannot copy %s", qPrintable(t.master));
    QFile::setPermissions(t.working, QFile::ReadOwner | QFile::WriteOwner);
    return Database::open(t.working);
}

qint64 count(Database &db, const QString &table, const QString &body)
{
    return db.query(QString(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE CodigoOrgao = ?")), {body})
        .first()
        .at(0)
        .toLongLong();
}

// The body's rows of the three tables, for telling that both sides wrote the same.
QList<qint64> counts(Database &db, const QString &body)
{
    return {count(db, QStringLiteral("Planilhas"), body), count(db, QStringLiteral("Itens"), body),
            count(db, QStringLiteral("Apostilas"), body)};
}

void compare(const Target &target, const QString &label, const LayoutSource &source)
{
    const LayoutFile file = LayoutFile::fromBytes(layoutBytes(source.lines));
    LayoutVerifier verifier;
    if (verifier.verify(file).result != VerifyOutcome::Result::Verified)
        qFatal("%s: the generated file does not pass the verification", qPrintable(label));
    qint64 highest = 0;
    QList<qint64> before;
    {
        auto db = fresh(target);
        highest = db->query(u"SELECT ifnull(max(CodigoPlanilha), 0) FROM Planilhas WHERE CodigoOrgao = ?", {target.body})
                      .first()
                      .at(0)
                      .toLongLong();
        before = counts(*db, target.body);
    }
    const Rows rows = placed(source.rows, highest);
    const QList<qint64> expected{before[0] + rows.count(Sheet), before[1] + rows.count(Item),
                                 before[2] + rows.count(Amendment)};
    std::unique_ptr<Database> db;
    auto program = [&] {
        const ImportOutcome o = LayoutImporter(*db, target.body).run(file);
        if (!o.ok)
            qFatal("%s", qPrintable(o.message));
    };
    auto baseline = [&] { rawInsert(db->handle(), rows); };
    // Both sides write the same rows: checked once before anything is timed.
    for (const auto &side : {std::function<void()>(program), std::function<void()>(baseline)}) {
        db = fresh(target);
        side();
        if (counts(*db, target.body) != expected)
            qFatal("%s: the rows written differ from the file's", qPrintable(label));
    }
    const auto [pass, raw] = bench::alternate(program, baseline, 7, [&] {
        db.reset();
        db = fresh(target);
    });
    db.reset();
    bench::printComparison(label + QStringLiteral(", ") + target.label, pass, raw, 1.3);
}

// An exercise that no worksheet of the body has, so that the import replaces nothing.
QString freeExercise(const Target &t)
{
    auto db = Database::open(t.master);
    for (int year = 1999; year > 1900; --year) {
        const QString e = QString::number(year);
        if (db->query(u"SELECT 1 FROM Planilhas WHERE CodigoOrgao = ? AND Exercicio = ?", {t.body, e}).isEmpty())
            return e;
    }
    qFatal("no free exercise");
}

// The most memory the process has held so far, in kB (on Linux also what the process that forked
// it held then).
double peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
}

// Run in a process of its own: the file read, verified and imported as the import window does,
// the peak memory measured from the moment the program is ready.
int memoryRun(const QString &path, const QString &working, const QString &body)
{
    auto db = Database::open(working);
    const double open = peakKb();  // nothing has grown beyond the ready program yet
    LayoutFile file = LayoutFile::read(path);
    LayoutVerifier verifier;
    if (verifier.verify(file).result != VerifyOutcome::Result::Verified)
        qFatal("the large file does not pass the verification");
    const ImportOutcome o = LayoutImporter(*db, body).run(file);
    if (!o.ok)
        qFatal("%s", qPrintable(o.message));
    const double peak = peakKb();
    const double size = double(QFile(path).size()) / 1024;
    std::printf("%-56s %8.0f MB  file %8.0f MB  above the ready program %8.0f MB  ratio %5.2f  limit 2.00 %s\n",
                "peak memory reading, verifying, importing a layout file", peak / 1024, size / 1024, (peak - open) / 1024,
                (peak - open) / size, (peak - open) / size <= 2.0 ? "ok" : "OVER");
    return 0;
}

void memory(const QString &folder, const Target &oneBody)
{
    // About 196 MB: a thousand worksheets of a thousand full-width items.
    const QString path = QDir(folder).filePath(QStringLiteral("grande.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        QStringEncoder encode("windows-1252");
        kind6Lines(oneBody.body, QStringLiteral("2012"), 1000, 1000,
                   [&](const QString &line) { f.write(encode(line + QStringLiteral("\r\n"))); }, nullptr);
    }
    fresh(oneBody);
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memoria"), path, oneBody.working, oneBody.body});
    child.waitForFinished(-1);
    QFile::remove(path);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--memoria") == 0)
        return memoryRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));

    QTemporaryDir dir;
    const QString folder = bench::prepareProgramFolder(dir.filePath(QStringLiteral("programa")));
    ProgramFolder::setRoot(folder);
    const QString body = QStringLiteral("0000000001");

    // A working file with one body, as the template gives it.
    const Target oneBody{QStringLiteral("one body"), QDir(folder).filePath(QStringLiteral("umorgao.mdb")),
                         QDir(folder).filePath(QStringLiteral("rur.mdb")), body};
    QFile::copy(QDir(folder).filePath(QStringLiteral("Duv5.0.mdb")), oneBody.master);
    QFile::setPermissions(oneBody.master, QFile::ReadOwner | QFile::WriteOwner);
    Database::open(oneBody.master)->execute(u"INSERT INTO Orgao (CodigoOrgao, NomeOrgao) VALUES (?, 'PREFEITURA')", {body});

    // First, while this process is small: a child's peak counts the parent's size at the fork.
    memory(folder, oneBody);

    const bench::LargeDb large = bench::generateLargeDatabase(QDir(folder).filePath(QStringLiteral("grande.mdb")));
    const Target largeBody{QStringLiteral("large body"), large.path, QDir(folder).filePath(QStringLiteral("rur.mdb")),
                           large.body};
    std::printf("large file: %d worksheets, %d items, %d amendment dates\n", large.worksheets, large.items, large.amendments);

    for (const Target &t : {oneBody, largeBody}) {
        const QString exercise = freeExercise(t);
        const LayoutSource kind6 = kind6File(t.body, exercise);
        compare(t, QStringLiteral("import, kind 6, 100 x 999 items"), kind6);
        const LayoutSource kind1 = kind1File(t.body, exercise);
        compare(t, QStringLiteral("import, kind 1, items with amendment lines"), kind1);
    }
    {
        const LayoutFile file = LayoutFile::fromBytes(layoutBytes(kind6File(body, QStringLiteral("2012")).lines));
        const bench::Spread verify = bench::measure([&] {
            LayoutVerifier v;
            v.verify(file);
        });
        std::printf("%-56s %9.4f s [%.4f-%.4f]  (%d lines)\n", "verification, kind 6, 100 x 999 items", verify.median,
                    verify.min, verify.max, file.lineCount());
    }
    return 0;
}
