#pragma once

#include "services.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace velkor {

class Database;

// What a probe found in a database file: whether Itens and Planilhas hold rows, read from the
// tables themselves, and whether Planilhas has the termination and department columns.
struct ProbeFindings {
    bool itensComDados = false;
    bool planilhasComDados = false;
    bool temDemissao = false;
    bool temDepartamento = false;
};

// The probe's steps, in order; each reads the file anew.
enum class ProbeStep { Open, Tables, Itens, Planilhas, Apostilas, Orgao, Demissao, Departamento };

struct ProbeHooks {
    std::function<bool()> tick;             // between its reads and inside them (as Database::setProgressHandler)
    std::function<void(ProbeStep)> before;  // before each step
};

// Probes a database file in place through a read-only connection of its own. Only a column the
// engine says is not there is a finding ("no such column": an older shape); every failure to read
// the file is thrown as the engine gave it, unnamed: err::Corrupt when it is damaged (a page that
// cannot be read, or an index of one of the four tables that disagrees with its table about
// whether it holds rows), err::UnknownTable when its four tables are not all there as tables,
// err::Interrupted when a statement runs on, and whatever else (not a database, another
// program's lock, a read error) made a step fail.
ProbeFindings probeDatabase(const QString &arquivo, const ProbeHooks &hooks = {});

// Throws DbError when the file is not there or is not a file (a folder, a device).
void requireFile(const QString &arquivo);

// The probe of a file, its findings in the process-wide state; BancoDados is left as it was.
// Modo "Rest" is the restore's, which probes a copy of what every reader of the chosen file sees
// (Ver_Rur.mdb, removed again): nothing is opened beside the chosen file. Anything else is the
// start-up's, which probes the working file in place. A file of an older shape is told with the
// system's message. In mode "Rest" a file that is not a database of the system is told so and
// TabelasComDados is 9. requireFile's failures are thrown as they are, and every other failure
// naming the file: the file was not read, and nothing may be decided about its shape.
void VerificaBanco(const QString &modo, const QString &arquivo, const ProbeHooks &hooks = {});

// What the system tells of a file of an older shape (the probe's message), and of one whose items
// have no worksheet (the program then ends).
Message olderShapeMessage();
Message incompleteFileMessage();

// Start-up check of the working database (opened in BancoDados on entry, closed on return).
enum class CheckOutcome {
    Current,    // nothing to do, or no body yet
    Upgraded,   // rebuilt in the current shape
    Refused,    // incomplete file: the program ends (message shown)
    Failed,     // the upgrade failed: the program ends (message shown)
};
// A probe that could not read the file throws its failure (see VerificaBanco): the file is
// neither upgraded nor refused.
CheckOutcome checkWorkingDatabase(const ProbeHooks &probeHooks = {});

// Rebuilds an older working database in the current shape: everything is copied into a fresh
// template copy in one transaction, checked, compacted, and only then moved over the working
// file. Each column an older file may lack is copied when the file's own copy has it. On failure
// the working file is untouched, rur_copia_original.mdb keeps the old file, and the message
// "Erro: code-description" has been shown. Returns true on success.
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
