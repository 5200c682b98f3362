#pragma once

#include <QString>
#include <QStringList>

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

    // Removes the ordinary files of the folder whose names match one of names without regard to
    // case; folders and names not listed are left alone.
    static void removeFiles(const QStringList &names);

    // When something other than a file stands at path (a folder, a device), the sentence that
    // says so: "Há uma pasta chamada "…" onde <purpose>; mova ou renomeie essa pasta".
    // Empty when path is free or an ordinary file.
    static QString obstacle(const QString &path, const QString &purpose);
};

}  // namespace velkor
