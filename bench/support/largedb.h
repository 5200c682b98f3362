#pragma once

#include <QString>

namespace velkor::bench {

// The shape of a generated database. The defaults are the large body the benchmarks measure:
// 50 bodies; the first holds 2,000 worksheets of the retirement kinds with 100,000 items in all,
// among them one worksheet of 10,000 items, one of 1,000 and one of 100; every item has 0-3
// amendment dates; those three are of the kind Aposentadoria ("1"), the others of the three
// retirement kinds in turn. The other bodies hold a few small worksheets each.
struct LargeDbShape {
    int bodies = 50;
    int worksheets = 2000;        // of the first body
    int items = 100000;           // of the first body, over all its worksheets
    int bigWorksheetItems = 10000;
    int mediumWorksheetItems = 1000;
    int smallWorksheetItems = 100;
    int otherBodyWorksheets = 3;
    int otherWorksheetItems = 10;
    // Each worksheet of a body has a key of its own (kind and exercise), as the windows keep
    // them; otherwise exercises repeat every 25 worksheets.
    bool ownKeys = false;
    unsigned seed = 20261214;
};

// What the generator wrote, for the benchmarks to find their rows.
struct LargeDb {
    QString path;
    QString body;           // code of the first (large) body
    QString bodyName;
    int bigWorksheet = 1;   // worksheet codes of the first body
    int mediumWorksheet = 2;
    int smallWorksheet = 3;
    int worksheets = 0;     // rows written, all bodies
    int items = 0;
    int amendments = 0;
};

// Writes a new encrypted database at path (replacing any file there) through the program's own
// database layer, with values as the windows write them: upper-case names of up to 60
// characters, valid PIS/PASEP numbers, ISO dates, empty texts where nothing was typed.
// The same shape and seed always give the same rows. Throws DbError.
LargeDb generateLargeDatabase(const QString &path, const LargeDbShape &shape = {});

// The program folder the benchmarks start from: a copy of the built program folder's template
// and report files in dir (created if needed). Returns the folder.
QString prepareProgramFolder(const QString &dir);

}  // namespace velkor::bench
