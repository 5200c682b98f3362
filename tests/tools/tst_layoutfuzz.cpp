/*
 * Fuzzes the layout-file verifier and importer: valid seed files of every kind are mutated at
 * random, and random byte strings are also generated, then each result is run through
 * LayoutVerifier. A verified file is imported into an empty body inside a transaction that is
 * undone, and its rows are compared with a model built independently from hand-typed field
 * positions. A refused file must carry one or two messages and a line number within range, and any
 * outcome marked unexpected fails the test. The fixed generator seeds make every run replay the
 * same inputs.
 */
#include "fixtures.h"
#include "layoutlines.h"
#include "scripted.h"
#include "tools/core/importpass.h"
#include "tools/core/layoutcheck.h"
#include "tools/core/layoutfields.h"

#include "common/checks.h"
#include "common/database.h"
#include "common/dates.h"
#include "common/state.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using namespace velkor;
using namespace velkor::test;
using namespace Qt::StringLiterals;

namespace {

// Valid files of every kind, the seeds of the mutations.
QList<QStringList> seeds()
{
    // Each item puts the name at 3, the document at 63 and a date at 74, the positions Positions
    // types for Nome, Documento and DataUm of most kinds.
    const QString item1 = layoutLine(u"12"_s, {{3, u"ANA"_s}, {63, Pis1}, {74, u"10/10/2010"_s}, {183, u"OBS"_s}});
    const QString item2 = layoutLine(u"22"_s, {{3, u"RUI"_s}, {63, Pis2}, {74, u"10/10/2010"_s}, {84, u"T"_s}});
    const QString item5 = layoutLine(u"52"_s, {{3, u"RUI"_s}, {63, Pis2}, {175, u"000122011"_s}});
    const QString item4 = layoutLine(u"42"_s, {{3, u"EVA"_s}, {63, Pis1}, {74, u"01/01/2001"_s}});
    // The kind-1 and kind-4 seeds repeat an item, and the kind-8 seed has declarations before and
    // after its header, so these paths of the model are exercised before any mutation.
    return {
        {benefitHeader(u'1'), item1, layoutLine(u"13"_s, {{3, u"01/01/2011"_s}}), item1},
        {benefitHeader(u'2'), item2, layoutLine(u"23"_s, {{3, u"01/01/2011"_s}})},
        {benefitHeader(u'5'), item5, layoutLine(u"53"_s, {{3, u"01/01/2011"_s}})},
        {benefitHeader(u'4'), item4, item4},
        {benefitHeader(u'3'), layoutLine(u"32"_s, {{3, u"LIA"_s}, {63, Pis1}, {74, u"02/02/2002"_s}, {114, u"X"_s}})},
        {benefitHeader(u'.'), layoutLine(u".2"_s, {{3, u"LIA"_s}, {63, Pis1}, {74, u"02/02/2002"_s}})},
        {benefitHeader(u'0'), layoutLine(u"02"_s, {{3, u"LIA"_s}, {63, Pis1}, {174, u"000122011"_s}, {233, u"03/03/2003"_s}})},
        {layoutLine(u"61"_s, {{3, u"2012"_s}, {7, u"AGENTE"_s}, {47, u"S1"_s}, {97, u"0090"_s}}),
         layoutLine(u"62"_s, {{3, u"D'AVILA"_s}, {63, Pis1}, {74, u"01/02/2012"_s}, {84, u"01/03/2012"_s}})},
        {layoutLine(u"71"_s, {{3, u"2012"_s}, {7, u"C1"_s}, {27, u"10/01/2012"_s}, {37, u"PROF"_s}, {82, u"10/01/2014"_s}}),
         layoutLine(u"72"_s, {{3, u"00001"_s}, {8, u"IVO"_s}, {68, Pis2}, {79, u"01/03/2012"_s}}),
         layoutLine(u"72"_s, {{3, u"00002"_s}, {8, u"IRA"_s}, {68, Pis1}, {79, u"01/03/2012"_s}})},
        {declaration(u'8', u"2010"_s), terminationHeader(u'8', u"2012"_s),
         terminationItem(u'8', u"ANA"_s, u"15/03/2012"_s, u"01/01/2012"_s), declaration(u'9', u"2012"_s)},
        {terminationHeader(u'9', u"2011"_s), terminationItem(u'9', u"EVA"_s, u"15/03/2011"_s), declaration(u'9', u"2012"_s)},
    };
}

// Bytes that matter to the format come more often than others.
char randomByte(QRandomGenerator &rng)
{
    static const QByteArray likely = QByteArray(".0123456789 /\r\n\r\xC3\xCD");  // Ã and Í
    // One pick in three is any byte; otherwise a byte is drawn from the likely set, where "\r"
    // appears twice and so comes twice as often as the others.
    return rng.bounded(3) == 0 ? char(rng.bounded(256)) : likely.at(int(rng.bounded(likely.size())));
}

QByteArray mutate(QByteArray b, QRandomGenerator &rng)
{
    // Between 1 and 4 edits are applied, each at a fresh random position.
    const int edits = 1 + int(rng.bounded(4));
    for (int e = 0; e < edits; ++e) {
        // An empty array takes position 0 rather than asking bounded for a range of zero.
        const int at = b.isEmpty() ? 0 : int(rng.bounded(b.size()));
        switch (rng.bounded(6)) {
        // Replacement needs an existing byte, so it is skipped on an empty array.
        case 0: if (!b.isEmpty()) b[at] = randomByte(rng); break;
        case 1: b.insert(at, randomByte(rng)); break;
        // QByteArray::remove clips a length that runs past the end, so up to 20 bytes are dropped.
        case 2: b.remove(at, 1 + int(rng.bounded(20))); break;
        // Truncating at 0 leaves an empty file, which the verifier must refuse cleanly.
        case 3: b.truncate(at); break;
        // The start may equal the size, which copies nothing; otherwise up to 200 bytes from that
        // start are duplicated at the position.
        case 4: b.insert(at, b.mid(int(rng.bounded(b.size() + 1)), 200)); break;  // a piece copied elsewhere
        // The remaining case inserts 0 to 11 spaces, shifting every later field position.
        default: b.insert(at, QByteArray(int(rng.bounded(12)), ' ')); break;
        }
    }
    return b;
}

// What a verified file must leave in an empty body, worked out from the positions of the layout
// manual: each worksheet with the line of its header and the lines of its items.
struct ModelSheet {
    // Assigned by add as one more than the highest code still present, so a code freed by removal
    // can be given out again.
    qint32 code = 0;
    // The line that opened the sheet; its first character is the kind and picks the positions cut
    // uses.
    QString header;
    // When set, header is a declaration line and items holds one empty placeholder.
    bool declaration = false;
    QStringList items;
    // Starts at 1 for kind-0 items and grows by one for each following type-3 line of kinds 1, 2,
    // 4 and 5.
    QList<int> amendments;  // per item
};

using F = LayoutField;
using R = LayoutRecord;

// The positions the model reads, typed from the layout manual rather than taken from the
// program's field table, so that a field the program reads one position off shows.
struct TypedField {
    // The kind characters this entry applies to; cut takes the first entry whose record, field and
    // kind all match.
    const char16_t *kinds;
    R record;
    F field;
    int from;
    int to;
};
const TypedField Positions[] = {
    {u".0123456789", R::Header, F::Exercicio, 3, 6},
    {u".012345", R::Header, F::Elaborador, 7, 46},
    {u".012345", R::Header, F::Responsavel, 47, 86},
    {u"6", R::Header, F::Cargo, 7, 46},
    {u"6", R::Header, F::Numero, 47, 66},
    {u"6", R::Header, F::Elaborador, 101, 140},
    {u"6", R::Header, F::Responsavel, 141, 180},
    {u"7", R::Header, F::Numero, 7, 26},
    {u"7", R::Header, F::Cargo, 37, 76},
    {u"7", R::Header, F::Elaborador, 102, 141},
    {u"7", R::Header, F::Responsavel, 142, 181},
    {u"8", R::Header, F::Cargo, 7, 46},
    {u"8", R::Header, F::Numero, 47, 66},
    {u"9", R::Header, F::Numero, 7, 26},
    {u"9", R::Header, F::Cargo, 27, 66},
    {u"89", R::Header, F::Elaborador, 67, 106},
    {u"89", R::Header, F::Responsavel, 107, 146},
    {u"89", R::Declaration, F::Exercicio, 3, 6},
    {u"89", R::Declaration, F::Declaracao, 7, 46},
    {u".012345689", R::Item, F::Nome, 3, 62},
    {u".012345689", R::Item, F::Documento, 63, 73},
    {u".012345689", R::Item, F::DataUm, 74, 83},
    {u"7", R::Item, F::Nome, 8, 67},
    {u"7", R::Item, F::Documento, 68, 78},
    {u"7", R::Item, F::DataUm, 79, 88},
    {u".3", R::Item, F::Observacao, 114, 213},
    {u"0", R::Item, F::Observacao, 183, 232},  // the remark ends where the amendment date begins
    {u"14", R::Item, F::Observacao, 183, 282},
    {u"25", R::Item, F::Observacao, 184, 283},
    {u"6", R::Item, F::Observacao, 94, 193},
    {u"7", R::Item, F::Observacao, 89, 188},
    {u"89", R::Item, F::Observacao, 84, 183},
};

// A field with no typed position for the line's kind stops the whole test run through qFatal.
// Callers must pass a non-empty line, since the kind is read from its first character.
QString cut(const QString &line, R record, F f)
{
    for (const TypedField &t : Positions) {
        if (t.record == record && t.field == f && QStringView(t.kinds).contains(line.at(0)))
            return cleanField(field(line, t.from, t.to));
    }
    qFatal("no position typed for field %d of record %d of kind %c", int(f), int(record), char(line.at(0).unicode()));
}

bool declares(const QString &line)
{
    // Only the exact sentence, after cleanField, makes a declaration line.
    return cut(line, R::Declaration, F::Declaracao) == u"NÃO HOUVE BAIXA NESTE EXERCÍCIO"_s;
}

QList<ModelSheet> model(const LayoutFile &file)
{
    QList<ModelSheet> sheets;
    ModelSheet *current = nullptr;
    // Pointing current at the appended sheet is safe because every removal in the loop happens
    // before add is called.
    auto add = [&](const QString &header, bool declaration) {
        qint32 code = 0;
        for (const ModelSheet &m : std::as_const(sheets))
            code = std::max(code, m.code);
        sheets.append(ModelSheet{code + 1, header, declaration, {}, {}});
        current = &sheets.last();
    };
    LayoutFile::Cursor lines(file);
    while (lines.next()) {
        const QString line = lines.text();
        if (line.isEmpty() || !isLayoutKind(line.at(0)))
            continue;
        const QChar kind = line.at(0);
        // Kinds 8 and 9 replace every matching sheet; kinds 6 to 9 also key sheets by Cargo and
        // Numero.
        const bool terminations = kind == u'8' || kind == u'9';
        const bool withPost = kind >= u'6';
        // A declaration replaces every sheet of its kind and year, whether header or declaration,
        // and stands as a sheet with one placeholder item and no amendments.
        if (terminations && declares(line)) {
            sheets.removeIf([&](const ModelSheet &m) {
                return m.header.at(0) == kind && cut(m.header, m.declaration ? R::Declaration : R::Header, F::Exercicio)
                                                     == cut(line, R::Declaration, F::Exercicio);
            });
            add(line, true);
            current->items << QString();
            current->amendments << 0;
            continue;
        }
        // A one-character line gets a null type, so it matches no branch and is ignored.
        const QChar type = line.size() > 1 ? line.at(1) : QChar();
        if (type == u'1') {
            auto sameKey = [&](const ModelSheet &m) {
                if (m.declaration || m.header.at(0) != kind
                    || cut(m.header, R::Header, F::Exercicio) != cut(line, R::Header, F::Exercicio))
                    return false;
                return !withPost
                       || (sameKeyText(cut(m.header, R::Header, F::Cargo), cut(line, R::Header, F::Cargo))
                           && sameKeyText(cut(m.header, R::Header, F::Numero), cut(line, R::Header, F::Numero)));
            };
            // Example: with sheets 1 and 2, a header matching sheet 2 erases it and the new sheet
            // takes code 2 again; matching sheet 1 instead gives the new sheet code 3.
            if (terminations) {
                sheets.removeIf(sameKey);
            } else if (const auto it = std::find_if(sheets.begin(), sheets.end(), sameKey); it != sheets.end()) {
                sheets.erase(it);
            }
            add(line, false);
        } else if (type == u'2' && current) {
            current->items << line;
            current->amendments << (kind == u'0' ? 1 : 0);
        } else if (type == u'3' && QStringView(u"1245").contains(kind) && current && !current->amendments.isEmpty()) {
            ++current->amendments.last();
        }
    }
    return sheets;
}

// The rows of the body against the model, column by column as the field table places them.
void compareWithModel(const QList<ModelSheet> &sheets)
{
    Database &db = state().db();
    // The same body code that importOne passes to the importer.
    const QString body = u"0000000001"_s;
    QCOMPARE(db.query(u"SELECT count(*) FROM Planilhas WHERE CodigoOrgao = ?", {body}).first().at(0).toInt(),
             int(sheets.size()));
    for (const ModelSheet &m : sheets) {
        const QChar kind = m.header.at(0);
        const ResultSet sheet = db.query(u"SELECT * FROM Planilhas WHERE CodigoOrgao = ? AND CodigoPlanilha = ?", {body, m.code});
        QCOMPARE(sheet.size(), 1);
        const Record h = sheet.first();
        // A declaration sheet reads its year from the declaration's positions.
        const R record = m.declaration ? R::Declaration : R::Header;
        QCOMPARE(h.text(u"ModeloPlanilha"), QString(kind));
        QCOMPARE(h.text(u"Exercicio"), cut(m.header, record, F::Exercicio));
        if (!m.declaration) {
            QCOMPARE(h.text(u"Elaborador"), cut(m.header, record, F::Elaborador));
            QCOMPARE(h.text(u"Responsavel"), cut(m.header, record, F::Responsavel));
        }
        if (!m.declaration && kind >= u'6') {
            QCOMPARE(h.text(u"CargoFuncao"), cut(m.header, record, F::Cargo));
            QCOMPARE(h.text(u"NumeroConcursoSelecao"), cut(m.header, record, F::Numero));
        }
        const ResultSet items = db.query(u"SELECT * FROM Itens WHERE CodigoOrgao = ? AND CodigoPlanilha = ? ORDER BY CodigoItem",
                                         {body, m.code});
        QCOMPARE(items.size(), int(m.items.size()));
        for (int i = 0; i < items.size(); ++i) {
            const QString &line = m.items.at(i);
            const Record r = items[i];
            // Items are expected to be numbered from 1 in file order.
            QCOMPARE(r.number(u"CodigoItem"), i + 1);
            const int amendments = db.query(u"SELECT count(*) FROM Apostilas WHERE CodigoOrgao = ? AND CodigoPlanilha = ? "
                                            u"AND CodigoItem = ?",
                                            {body, m.code, i + 1})
                                       .first()
                                       .at(0)
                                       .toInt();
            // Checked before the placeholder is skipped, so a declaration's placeholder must have
            // no amendments.
            QCOMPARE(amendments, m.amendments.at(i));
            if (line.isEmpty())
                continue;  // the placeholder of a declaration
            const QString name = cut(line, R::Item, F::Nome);
            // Kinds 7 and 9 store the name through TrataCaracteres, so the model applies it too.
            QCOMPARE(r.text(u"Nome"), kind == u'7' || kind == u'9' ? TrataCaracteres(name) : name);
            QCOMPARE(r.text(u"NumeroDocumento"), cut(line, R::Item, F::Documento));
            QCOMPARE(r.text(u"Observacao"), cut(line, R::Item, F::Observacao));
            // DataUm is not compared for kinds 2 and 5.
            if (kind != u'2' && kind != u'5')
                QCOMPARE(r.value(u"DataUm"), dateParam(cut(line, R::Item, F::DataUm)));
        }
    }
}

}  // namespace

class TestLayoutFuzz : public QObject {
    Q_OBJECT
    ScriptedServices m_services;
    // Created and its state opened in initTestCase, removed in cleanupTestCase.
    std::unique_ptr<TempProgramFolder> m_folder;
    // Counts verified files, so mutatedFiles can require that the passing path was reached at
    // least once.
    int m_verified = 0;

    // What passed the verification imports without failing; the import is undone afterwards.
    void importOne(const LayoutFile &file)
    {
        Database &db = state().db();
        Transaction undo(db);
        LayoutImporter importer(db, u"0000000001"_s);
        const ImportOutcome o = importer.run(file);
        // The hex bytes in the message let a failing input be replayed by hand.
        QVERIFY2(o.ok, qPrintable(o.message + u" on bytes "_s + QString::fromLatin1(file.bytes().toHex())));
        compareWithModel(model(file));
        // A failed QCOMPARE returns only from compareWithModel, so the bytes are printed here
        // after it.
        if (QTest::currentTestFailed())
            qWarning("on bytes %s", file.bytes().toHex().constData());
    }

    // Exactly one outcome: passed without a message, or refused with the pass's message last.
    void checkOne(const QByteArray &bytes)
    {
        LayoutVerifier v;
        const LayoutFile file = LayoutFile::fromBytes(bytes);
        const VerifyOutcome o = v.verify(file);
        switch (o.result) {
        case VerifyOutcome::Result::Verified:
            QVERIFY(o.messages.isEmpty());
            // A file with fewer than two lines must never be verified.
            QVERIFY(file.lineCount() >= 2);
            ++m_verified;
            importOne(file);
            break;
        case VerifyOutcome::Result::Refused: {
            QVERIFY(!o.messages.isEmpty());
            QVERIFY(o.messages.size() <= 2);
            // The line may be one past the last, so refusals after the final line still fall in
            // range.
            QVERIFY(o.line >= 1 && o.line <= file.lineCount() + 1);
            const QString last = o.messages.last().text;
            // A critical message must end with "\nLinha N" for the refused line, optionally
            // followed by a period.
            if (o.messages.last().icon == Icon::Critical)
                QVERIFY2(last.endsWith(u"\nLinha "_s + QString::number(o.line))
                             || last.endsWith(u"\nLinha "_s + QString::number(o.line) + u'.'),
                         qPrintable(last));
            break;
        }
        case VerifyOutcome::Result::Unexpected:
            // An unexpected outcome fails at once and reports the input as hex.
            QFAIL(qPrintable(u"unexpected failure on bytes "_s + QString::fromLatin1(bytes.toHex())));
        }
    }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TempProgramFolder>();
        m_folder->openState();
    }
    void cleanupTestCase() { m_folder.reset(); }

    // Since importOne undoes each import, every seed is checked against an empty body.
    void seedsPass()
    {
        for (const QStringList &s : seeds()) {
            LayoutVerifier v;
            const LayoutFile file = LayoutFile::fromBytes(layoutBytes(s));
            const VerifyOutcome o = v.verify(file);
            QVERIFY2(o.messages.isEmpty(), qPrintable(o.messages.value(0).text + u" in "_s + s.join(u'|')));
            importOne(file);
        }
    }

    void randomBytes()
    {
        // A fixed seed makes every run produce the same inputs.
        QRandomGenerator rng(20261214);
        for (int n = 0; n < 3000; ++n) {
            QByteArray b;
            // Sizes range from 0 to 399 bytes, so empty files are included.
            const int size = int(rng.bounded(400));
            for (int i = 0; i < size; ++i)
                b.append(randomByte(rng));
            // Odd-numbered inputs begin with a kind followed by type 1, which the model treats as
            // a header, so they get past the first line.
            if (n % 2)
                b.prepend(rng.bounded(2) ? "11" : "81");
            checkOne(b);
            // The loop stops at the first failure so only one bad input is reported.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void mutatedFiles()
    {
        QRandomGenerator rng(4711);
        const QList<QStringList> valid = seeds();
        m_verified = 0;
        for (int n = 0; n < 6000; ++n) {
            // The seeds are taken in turn, so each gets about the same number of mutations.
            checkOne(mutate(layoutBytes(valid.at(n % valid.size())), rng));
            if (QTest::currentTestFailed())
                return;
        }
        // The mutations leave some files valid, so the passing road is walked too.
        QVERIFY(m_verified > 0);
    }
};

QTEST_MAIN(TestLayoutFuzz)
#include "tst_layoutfuzz.moc"
