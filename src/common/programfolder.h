#pragma once

#include <QString>

namespace velkor {

// The folder of the executable, where everything the program reads or writes lives.
// Names are found there without regard to case, so "rur.mdb" and "RUR.mdb" are one file.
class ProgramFolder {
public:
    static QString root();
    static void setRoot(const QString &folder);  // the start-up, and tests with a temporary folder

    // The full path of name in the program folder: the existing entry whose name matches
    // without regard to case, else the name as given.
    static QString path(const QString &name);
    static bool exists(const QString &name);  // an ordinary file of that name
};

}  // namespace velkor
