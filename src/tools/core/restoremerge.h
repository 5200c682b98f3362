#pragma once

#include <QString>

#include <functional>

namespace velkor {

// The restore's work copy of its source, in the program folder.
inline constexpr char16_t RestoreCopyName[] = u"rur_restaurar.mdb";

// True when the chosen file is the working database or one of the program's work files,
// whatever the path, link or case of the name it was chosen by.
bool isFileInUse(const QString &chosen);

// Which optional columns the source's Planilhas has (the probe's findings).
struct SourceShape {
    bool temDemissao = true;
    bool temDepartamento = true;
};

enum class MergeOutcome {
    Completed,     // every worksheet merged
    WithFailures,  // merged to the end, some body or worksheet failed (messages shown)
    Stopped,       // stopped at a failure, nothing merged (message shown)
    Ended,         // the placeholder step failed: the program ends (message shown)
};

// Called after each source worksheet: how many were handled, of how many.
using MergeProgress = std::function<void(int done, int total)>;

// Merges the bodies and worksheets, with items and amendment dates, of the chosen file into
// the working database. A worksheet replaces the receiving body's first worksheet with the same
// replacement key; every other one is added under a new code. All of it runs in one transaction
// with a savepoint per worksheet; the working database is then compacted. No work file is left;
// the caller opens the working database again.
MergeOutcome p1000_Restaurar(const QString &arquivo, SourceShape shape, const MergeProgress &progress = {});

}  // namespace velkor
