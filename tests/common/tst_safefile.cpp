#include "common/safefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace velkor;

namespace {

// Bytes on the disk that a file takes.
qint64 allocated(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

}  // namespace

using Extents = QList<QPair<qint64, qint64>>;  // (offset, length) of the bytes written

class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    // A copy is the file byte for byte, its size included, wherever the file has holes (parts
    // never written, which read as zeros): the data around a hole lands where it was, and a hole
    // stays a hole, taking no room on the disk. With a length, only the file's first bytes.
    void copiesByteForByte_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<Extents>("data");
        QTest::addColumn<qint64>("length");  // -1: the whole file
        constexpr qint64 MiB = 1 << 20;
        QTest::newRow("no hole") << qint64(200000) << Extents{{0, 200000}} << qint64(-1);
        QTest::newRow("hole at the start") << 3 * MiB << Extents{{2 * MiB + 5, 100000}} << qint64(-1);
        QTest::newRow("hole in the middle") << 3 * MiB << Extents{{0, 70000}, {MiB + MiB / 2 + 3, 70000}} << qint64(-1);
        QTest::newRow("hole at the end") << 4 * MiB << Extents{{0, 1000}} << qint64(-1);
        QTest::newRow("only a hole") << MiB << Extents{} << qint64(-1);
        QTest::newRow("empty file") << qint64(0) << Extents{} << qint64(-1);
        QTest::newRow("first bytes, cut in a hole") << 4 * MiB << Extents{{0, 1000}, {3 * MiB, 1000}} << 2 * MiB;
        QTest::newRow("first bytes, cut in the data") << 3 * MiB << Extents{{2 * MiB, 100000}} << 2 * MiB + 777;
    }

    void copiesByteForByte()
    {
        QFETCH(qint64, size);
        QFETCH(Extents, data);
        QFETCH(qint64, length);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("origem.bkp"));
        const QString dst = dir.filePath(QStringLiteral("copia.mdb"));
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size));
            for (const auto &[offset, bytes] : data) {
                // Each byte tells its place: one copied to another place shows.
                QByteArray b(bytes, Qt::Uninitialized);
                for (qint64 i = 0; i < bytes; ++i)
                    b[i] = char(((offset + i) * 131 + (offset + i) / 251) % 255 + 1);
                QVERIFY(f.seek(offset));
                QCOMPARE(f.write(b), bytes);
            }
        }
        QCOMPARE(copyFileSafely(src, dst, length), QString());
        QFile in(src);
        QFile out(dst);
        QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadOnly));
        const QByteArray expected = length < 0 ? in.readAll() : in.read(length);
        QCOMPARE(out.size(), qint64(expected.size()));
        QVERIFY(out.readAll() == expected);
        // Where the file system keeps holes, the copy keeps them too.
        if (allocated(src) < size / 2)
            QVERIFY2(allocated(dst) < expected.size() / 2, qPrintable(QString::number(allocated(dst))));
        QVERIFY(!QFile::exists(dst + QStringLiteral(".part")));
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
