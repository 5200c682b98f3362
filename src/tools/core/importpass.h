#pragma once

#include "common/services.h"
#include "tools/core/layoutcheck.h"
#include "tools/core/layoutfile.h"

#include <QString>

#include <functional>

namespace velkor {

class Database;

// How an import pass ended: written whole, or not at all with the text to show.
struct ImportOutcome {
    bool ok = true;
    int line = 0;       // the line the pass stopped at
    QString message;    // the failure's text; empty when written
    QString title;      // the failure's title, empty for the program's
    Icon icon = Icon::None;
};

// What the import pass tells its window while it runs.
struct ImportHooks {
    // Rows done of the step's rows: the lines of the file written, or the rows of a replaced
    // worksheet deleted.
    LayoutProgress progress;
    // A step within the writing begins, named for the user (the deletion of a worksheet the file
    // replaces); an empty name: the writing of the lines goes on.
    std::function<void(const QString &step)> step;
};

// The import pass: writes every line of a verified layout file into the body, each header
// replacing the body's worksheet of the same key. One transaction: a failure leaves the
// database exactly as it was.
class LayoutImporter {
public:
    LayoutImporter(Database &db, const QString &body);
    ~LayoutImporter();
    LayoutImporter(const LayoutImporter &) = delete;
    LayoutImporter &operator=(const LayoutImporter &) = delete;

    ImportOutcome run(const LayoutFile &file, const ImportHooks &hooks = {});

private:
    struct Impl;
    Database &m_db;
    QString m_body;
};

}  // namespace velkor
