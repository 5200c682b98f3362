// Turns a manual written in HTML into the PDF the program opens from its folder.
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char **argv)
{
    // QTextDocument layout and QPdfWriter painting need a GUI application for fonts, so it is
    // created before anything else.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_manual INPUT.html OUTPUT.pdf\n");
        // Exit code 2 means wrong usage, 1 a file that could not be read or written.
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_manual: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(in.readAll()));
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The PDF is written beside the output under .new and renamed at the end, so a failed print
    // leaves no half-written file under the final name.
    QPdfWriter writer(out + QStringLiteral(".new"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
    doc.print(&writer);
    // QFile::rename does not overwrite, so the old PDF goes first.
    QFile::remove(out);
    if (!QFile::rename(out + QStringLiteral(".new"), out)) {
        std::fprintf(stderr, "make_manual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
