#pragma once

#include "services.h"

#include <QString>
#include <QVariant>

namespace velkor {

class Database;

// Probes a database file through a read-only connection of its own: how many of Itens and
// Planilhas hold rows, read from the tables themselves, and whether Planilhas has the termination
// and department columns. Results go into the process-wide state; BancoDados is left as it was. A
// file whose four tables are not all there as tables is not of the expected kind. Modo "Rest" is
// the restore's, which probes a copy of what every reader of the chosen file sees (Ver_Rur.mdb,
// removed again); anything else the start-up's, which probes the working file in place. Throws
// DbError when the file is not there or is not a file (a folder, a device), and when it is damaged
// (err::Corrupt, naming the file): a page that cannot be read, or an index of Itens or Planilhas
// that disagrees with its table about whether it holds rows.
void VerificaBanco(const QString &modo, const QString &arquivo);

// Start-up check of the working database (opened in BancoDados on entry, closed on return).
enum class CheckOutcome {
    Current,    // nothing to do, or no body yet
    Upgraded,   // rebuilt in the current shape
    Refused,    // incomplete file: the program ends (message shown)
    Failed,     // the upgrade failed: the program ends (message shown)
};
CheckOutcome checkWorkingDatabase();

// Rebuilds an older working database in the current shape: everything is copied into a fresh
// template copy in one transaction, checked, compacted, and only then moved over the working
// file. On failure the working file is untouched, rur_copia_original.mdb keeps the old file,
// and the message "Erro: code-description" has been shown. Returns true on success.
bool CompatibilizaBanco(const QString &arquivo);

// Gives every empty-termination declaration without items its placeholder item. Shows the
// system's message and returns false on failure (the caller ends the program).
bool VerificaRegistroDeBaixa(Database &banco);
// The same without the message: throws DbError, and placeholderFailure() is what to tell.
void giveDeclarationsTheirPlaceholder(Database &banco);
Message placeholderFailure();

// True when the schema (main, or an attached alias) holds Orgao, Planilhas, Itens and Apostilas,
// each as a table.
bool hasProgramTables(Database &db, const QString &schema = QStringLiteral("main"));

// Empty when the file opens with the system's key, passes the integrity check and holds the
// four tables; else what is wrong with it.
QString checkDatabaseFile(const QString &path);

// Ten-digit body code from a code as older files store it ("1" gives "0000000001"); throws
// DbError 13 for a code that is not a number.
QString padCode(const QVariant &code);
// A date column's value in the stored ISO form; older files' "dd/mm/yyyy" text is converted.
QVariant dateValue(const QVariant &v);

// Names of the work files in the program folder.
inline constexpr char16_t ProbeCopyName[] = u"Ver_Rur.mdb";
inline constexpr char16_t OriginalCopyName[] = u"rur_copia_original.mdb";
inline constexpr char16_t UpgradeSourceName[] = u"mdb_compatibilizar.mdb";
inline constexpr char16_t UpgradeTargetName[] = u"rur_novo.mdb";
inline constexpr char16_t CompactedName[] = u"vkrx.mdb";

}  // namespace velkor
