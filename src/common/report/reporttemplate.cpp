/*
 * Turns the text of a .rpt template into a ReportTemplate, checking each directive as it is read.
 * load reads the file, drops a UTF-8 byte-order mark and passes the text with the file's bare name
 * to parse, which builds a fresh TemplateParser for each call. The parser walks the lines once,
 * fills a single ReportTemplate and throws ReportError TemplateInvalid at the first problem, so a
 * template is either accepted whole or not at all. Column names are stored in the schema's own
 * spelling, which lets later code compare them exactly.
 */
#include "reporttemplate.h"

#include "common/report/reportjob.h"
#include "common/schema.h"

#include <QFile>
#include <QFileInfo>

namespace velkor {
namespace {

// Compared exactly with the value of the first directive, so a file in any other format is refused
// before its other lines are read.
inline constexpr char16_t FormatLine[] = u"velkor-relatorio 1";

class TemplateParser {
public:
    TemplateParser(const QString &name) : m_name(name) {}

    ReportTemplate parse(const QString &text)
    {
        // Splitting on '\n' alone leaves a '\r' at the end of Windows lines; trimmed() removes it
        // along with any indentation.
        const QStringList lines = text.split(QLatin1Char('\n'));
        bool formatSeen = false;
        for (int i = 0; i < lines.size(); ++i) {
            // One-based, so error messages point at the line as an editor numbers it.
            m_line = i + 1;
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype colon = line.indexOf(u':');
            // Rejects a line with no colon and a line whose key is empty, such as ": x".
            if (colon <= 0)
                fail(QStringLiteral("esperava \"diretiva: valor\""));
            // Only the key is lowercased; values are compared as typed, so "orientacao: Retrato"
            // is refused.
            const QString key = line.left(colon).trimmed().toLower();
            const QString value = line.mid(colon + 1).trimmed();
            if (!formatSeen) {
                if (key != u"formato" || value != QStringView(FormatLine))
                    fail(QStringLiteral("a primeira diretiva deve ser \"formato: %1\"").arg(QString::fromUtf16(FormatLine)));
                formatSeen = true;
                continue;
            }
            directive(key, value);
        }
        // Cleared so that the checks below, which concern the file as a whole, report no line
        // number.
        m_line = 0;
        // Reached when the file holds only blank and comment lines.
        if (!formatSeen)
            fail(QStringLiteral("arquivo vazio"));
        if (m_t.title.isEmpty())
            fail(QStringLiteral("falta a diretiva \"titulo\""));
        if (m_t.columns.isEmpty())
            fail(QStringLiteral("nenhuma coluna de itens"));
        return m_t;
    }

private:
    void directive(const QString &key, const QString &value)
    {
        // Split for every directive but used only by the three that take fields; titulo and
        // subtitulo keep the whole value, bars included.
        const QStringList parts = splitValue(value);
        if (key == u"titulo") {
            // A repeated titulo replaces the earlier one, whereas cabecalho, assinatura and coluna
            // lines append in the file's order.
            m_t.title = value;
        } else if (key == u"subtitulo") {
            m_t.subtitle = value;
        } else if (key == u"orientacao") {
            if (value == u"retrato")
                m_t.orientation = QPageLayout::Portrait;
            else if (value == u"paisagem")
                m_t.orientation = QPageLayout::Landscape;
            else
                fail(QStringLiteral("orientação deve ser \"retrato\" ou \"paisagem\""));
        } else if (key == u"fonte") {
            bool ok = false;
            m_t.fontSize = value.toInt(&ok);
            // Both 6 and 14 are accepted; text such as "9pt" fails toInt and is refused.
            if (!ok || m_t.fontSize < 6 || m_t.fontSize > 14)
                fail(QStringLiteral("tamanho de fonte entre 6 e 14"));
        } else if (key == u"agrupamento") {
            if (value != u"planilha")
                fail(QStringLiteral("o único agrupamento é \"planilha\""));
            m_t.groupByWorksheet = true;
        } else if (key == u"cabecalho" || key == u"assinatura") {
            if (parts.size() != 2)
                fail(QStringLiteral("esperava \"Coluna | Legenda\""));
            const TemplateField f{worksheetColumn(parts[0]), parts[1]};
            (key == u"cabecalho" ? m_t.header : m_t.signatures) << f;
        } else if (key == u"coluna") {
            m_t.columns << itemColumn(parts);
        } else {
            // A second "formato" line also ends here, because only the first directive is taken as
            // the format.
            fail(QStringLiteral("diretiva desconhecida \"%1\"").arg(key));
        }
    }

    TemplateColumn itemColumn(const QStringList &parts)
    {
        if (parts.size() < 3 || parts.size() > 4)
            fail(QStringLiteral("esperava \"Coluna | Legenda | Largura | Alinhamento\""));
        TemplateColumn c;
        // Matched in any case, then stored in the constant's own spelling so that isAmendments can
        // compare exactly.
        if (parts[0].compare(QStringView(AmendmentsColumn), Qt::CaseInsensitive) == 0) {
            c.columns << QString::fromUtf16(AmendmentsColumn);
        } else {
            // Each name between slashes must be an Itens column; the template column then holds
            // all of them, in the order written.
            for (const QString &name : parts[0].split(u'/'))
                c.columns << schemaColumn(tableItens(), name.trimmed());
        }
        c.caption = parts[1];
        bool ok = false;
        c.width = parts[2].toInt(&ok);
        if (!ok || c.width < 1 || c.width > 100)
            fail(QStringLiteral("largura deve ser um número de 1 a 100"));
        // A three-part line carries no alignment and is left-aligned.
        const QString align = parts.value(3, QStringLiteral("esquerda"));
        if (align == u"esquerda")
            c.align = CellAlign::Left;
        else if (align == u"centro")
            c.align = CellAlign::Center;
        else if (align == u"direita")
            c.align = CellAlign::Right;
        else
            fail(QStringLiteral("alinhamento deve ser \"esquerda\", \"centro\" ou \"direita\""));
        return c;
    }

    QString worksheetColumn(const QString &name) { return schemaColumn(tablePlanilhas(), name); }

    // Returns the name as the table defines it rather than as typed, so the template carries the
    // schema's spelling.
    QString schemaColumn(const TableDef &table, const QString &name)
    {
        const int i = table.indexOf(name);
        if (i < 0)
            fail(QStringLiteral("coluna desconhecida %1.%2").arg(QString::fromUtf16(table.name), name));
        return table.columnName(i);
    }

    static QStringList splitValue(const QString &value)
    {
        QStringList parts = value.split(u'|');
        for (QString &p : parts)
            p = p.trimmed();
        return parts;
    }

    // Every parse failure ends here: the message names the file and, while lines are being read,
    // the line number.
    [[noreturn]] void fail(const QString &why) const
    {
        const QString where = m_line > 0 ? QStringLiteral(" (linha %1)").arg(m_line) : QString();
        throw ReportError(reporterr::TemplateInvalid,
                          QStringLiteral("Modelo de relatório inválido: %1%2: %3").arg(m_name, where, why));
    }

    QString m_name;
    int m_line = 0;
    ReportTemplate m_t;
};

}  // namespace

bool TemplateColumn::isAmendments() const
{
    // True only for a column whose sole entry is the pseudo-column name.
    return columns.size() == 1 && columns.first() == QStringView(AmendmentsColumn);
}

bool ReportTemplate::hasAmendments() const
{
    for (const TemplateColumn &c : columns) {
        if (c.isAmendments())
            return true;
    }
    return false;
}

ReportTemplate ReportTemplate::load(const QString &path)
{
    QFile f(path);
    // Checked before opening, so a directory or a missing path is reported as TemplateMissing.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        throw ReportError(reporterr::TemplateMissing,
                          QStringLiteral("Não foi possível abrir o modelo de relatório %1.").arg(path));
    }
    QByteArray bytes = f.readAll();
    // Editors on other systems start UTF-8 files with a byte-order mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Only the file name, not its folder, appears in parse errors.
    return parse(QString::fromUtf8(bytes), QFileInfo(path).fileName());
}

ReportTemplate ReportTemplate::parse(const QString &text, const QString &name)
{
    return TemplateParser(name).parse(text);
}

}  // namespace velkor
