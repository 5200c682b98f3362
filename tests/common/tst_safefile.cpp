#include "common/safefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace velkor;

namespace {

// Bytes on the disk that a file takes.
qint64 allocated(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

using Extents = QList<QPair<qint64, qint64>>;  // (offset, length) of the bytes written

// A file of `size` bytes with data only in `data`, holes elsewhere. Each byte of data tells its
// place: one copied to another place shows.
bool writeFile(const QString &path, qint64 size, const Extents &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        return false;
    for (const auto &[offset, bytes] : data) {
        QByteArray b(bytes, Qt::Uninitialized);
        for (qint64 i = 0; i < bytes; ++i)
            b[i] = char(((offset + i) * 131 + (offset + i) / 251) % 255 + 1);
        if (!f.seek(offset) || f.write(b) != bytes)
            return false;
    }
    return true;
}

// A file that another program writes while it is read: after the first read of a copy, it is
// cut to `change` bytes (lengthened by as many when negative), or, "rewritten", its first bytes
// are written over; "rewritten within its second" then sets its time of change back to the same
// second as before, a fraction of it later, as a clock that ticks within the second leaves it.
class WrittenWhileRead : public QFile {
public:
    WrittenWhileRead(const QString &name, QString change) : QFile(name), m_change(std::move(change)) {}

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = QFile::readData(data, max);
        if (!m_done && n > 0) {
            m_done = true;
            QFile other(fileName());
            if (!other.open(QIODevice::ReadWrite))
                return -1;
            if (m_change.startsWith(u"rewritten")) {
                other.write(QByteArray(16, 'x'));
                other.flush();
                const timespec later[2] = {{1000000000, 500000000}, {1000000000, 500000000}};
                if (m_change != u"rewritten" && ::futimens(other.handle(), later) != 0)
                    return -1;
            } else {
                const qint64 to = m_change.toLongLong();
                other.resize(to < 0 ? other.size() - to : to);
            }
        }
        return n;
    }

private:
    QString m_change;
    bool m_done = false;
};

}  // namespace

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
        QVERIFY(writeFile(src, size, data));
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

    // A file cut, lengthened or written over while it is copied is not copied: the copy would be
    // no state the file ever had. Cut in its data or in a hole, the part gone would read as zeros.
    void fileWrittenDuringTheCopyIsRefused_data()
    {
        QTest::addColumn<Extents>("data");
        QTest::addColumn<QString>("change");
        constexpr qint64 MiB = 1 << 20;
        QTest::newRow("cut in its data") << Extents{{0, 3 * MiB}} << "300000";
        QTest::newRow("cut to nothing") << Extents{{0, 3 * MiB}} << "0";
        QTest::newRow("cut in its last hole") << Extents{{0, 100000}} << "2000000";
        QTest::newRow("cut into its data before a hole") << Extents{{0, 100000}} << "70000";
        QTest::newRow("lengthened") << Extents{{0, 3 * MiB}} << "-5000";
        QTest::newRow("written over") << Extents{{0, 3 * MiB}} << "rewritten";
        // Its size and its times to the second as they were: only the fractions tell.
        QTest::newRow("written over within its second") << Extents{{0, 3 * MiB}} << "rewritten within its second";
    }

    void fileWrittenDuringTheCopyIsRefused()
    {
        QFETCH(Extents, data);
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("origem.bkp"));
        const QString dst = dir.filePath(QStringLiteral("copia.mdb"));
        QVERIFY(writeFile(src, 3 << 20, data));
        // Written long ago: a write now shows in its times whatever the clock's tick.
        const timespec longAgo[2] = {{1000000000, 250000000}, {1000000000, 250000000}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(src).constData(), longAgo, 0), 0);
        if (change == u"rewritten within its second") {
            // Its status changed early in a second: the write during the copy, a few milliseconds
            // on, changes it within the same second.
            struct stat st {};
            for (QDeadlineTimer deadline(10000); ::stat(QFile::encodeName(src).constData(), &st) == 0
                                                 && st.st_ctim.tv_nsec > 700000000 && !deadline.hasExpired();)
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(src).constData(), longAgo, 0), 0);
            QVERIFY(st.st_ctim.tv_nsec <= 700000000);
        }
        WrittenWhileRead in(src, change);
        QVERIFY(in.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QCOMPARE(copyFileSafely(in, src, dst), QStringLiteral("A cópia de ") + src + QStringLiteral(" ficou incompleta."));
        QVERIFY(!QFile::exists(dst));
        QVERIFY(!QFile::exists(dst + QStringLiteral(".part")));
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
