#pragma once

#include "common/services.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velkor {

class DbError;

// The restore's work copy of its source, in the program folder.
inline constexpr char16_t RestoreCopyName[] = u"rur_restaurar.mdb";

// True when the chosen file is the working database or one of the program's work files,
// whatever the path, link or case of the name it was chosen by.
bool isFileInUse(const QString &chosen);

enum class MergeOutcome {
    Completed,  // every worksheet merged, the working database compacted
    Refused,    // the source is damaged or not what it claims to be, or one of its bodies could be
                // any of several here: nothing was written
    Failed,     // a step failed: nothing was written (or, when only the compaction or the opening
                // of the compacted file failed, nothing lost)
    Ended,      // the source holds items without worksheets, or the placeholder step failed:
                // nothing was written, and the program ends
    WorkingDamaged,  // the working file was found damaged before anything was written: the
                     // program is now in the damaged state, and the restore, run again, makes a
                     // new working file
};

struct MergeResult {
    MergeOutcome outcome = MergeOutcome::Completed;
    Message before;     // told first when it has a text: the source is of an older shape
    Message message;    // what to tell when the merge did not complete
    QStringList notes;  // for the closing message: bodies received as bodies of their own
    // A working file known damaged (BancoDanificado) that still fails the whole check takes no
    // merge: everything goes into a new working file made from the template, which then
    // takes its place, and the damaged one is kept aside, here.
    QString keptAside;
};

// What the window of a long command learns while the merge runs.
struct MergeHooks {
    std::function<void(int done, int total)> progress;  // after each source worksheet
    std::function<void(const QString &step)> step;      // a step begins ("Compactando…")
    std::function<bool()> tick;                         // now and then inside long statements
};

// Merges the bodies and worksheets, with items and amendment dates, of the chosen file into the
// working database. It reads one work copy of the chosen file (makeWorkCopy), never the file
// itself. The copy is probed first (probeDatabase): one that is not a database of the system is
// refused with the system's message, one whose items have no worksheet ends the program, and one
// of an older shape is told (MergeResult::before) and merged with the columns it has. The whole
// copy is then checked (sound, indexes included; its four tables are tables, its codes whole
// numbers, its dates real days), and the source refused before anything is
// written. A worksheet replaces the first worksheet of the receiving body that has its
// replacement key and was there before the merge began; every other one is added under a new
// code. A source body goes to the body here whose name reads as its own, case aside (nameKey):
// the one of its code, else the one spelled as the source spells it, else the only one; it comes
// in as a new body when none has its name, and a name that several bodies here share, none by
// code or spelling, is refused before anything is written. All of it is one transaction: any failure
// leaves the working database as it was. The working database is then compacted. Shows no
// message (the caller does, once the command's window is gone) and leaves no work file; the
// working database is left open unless the compaction or its opening afterwards failed.
MergeResult p1000_Restaurar(const QString &arquivo, const MergeHooks &hooks = {});

// The closing message of a restore that ran to its end, `after` after its first line. A few notes
// follow the text; more are counted there and listed in the details, so the box fits the screen.
Message restoredMessage(const QStringList &notes, const QString &after = {}, Icon icon = Icon::Information);

// The closing message's note on a damaged working file kept at `aside` while a new one took its
// place; empty without one.
QString keptAsideNote(const QString &aside);

// What the restore tells of a chosen file found damaged: the file named, nothing restored, the
// working database unchanged.
Message damagedSourceMessage(const DbError &failure, const QString &chosen);

// The work copy of a source: what every reader of the chosen file sees (its -wal replayed, a hot
// journal undone), only the database's own pages, whatever the file holds after them. Throws
// DbError.
void makeWorkCopy(const QString &chosen, const QString &copy);

}  // namespace velkor
