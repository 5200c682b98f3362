#pragma once

#include <QString>

namespace velkor {

class Database;

// A body's row in the body lists: 109 characters, the name from column 1, the code from column 100.
QString linhaOrgao(const QString &nome, const QString &codigo);
// Columns 1 to 60, trimmed; a longer name is cut whole, its accents composed first.
QString nomeDaLinha(const QString &linha);
QString codigoDaLinha(const QString &linha);   // column 100 to the end, trimmed

// The next body code: the highest plus one, ten digits; "0000000001" for the first.
QString proximoCodigoOrgao(Database &db);
// A body's name as a reader sees it: the characters that show nothing (the soft hyphen, other
// format and control characters) left out, accents composed with their letters, every kind of
// blank (a no-break blank, a tab) one blank, none at either end.
QString nameAsRead(const QString &name);
// A body's name as names compare: as read, without regard to case, accented letters included
// ("Câmara" is "CÂMARA", "PREFEI\u00ADTURA X " is "Prefeitura X"). The register keeps names unique
// by it and the restore finds a body's namesakes by it, the same function on both sides.
QString nameKey(const QString &name);
// Whether another body (not exceptCode) already has this name, compared by nameKey.
bool nomeOrgaoCadastrado(Database &db, const QString &nome, const QString &exceptCode = {});
// Deletes a body with its amendment dates, items and worksheets, all or nothing.
void excluirOrgao(Database &db, const QString &codigo);

}  // namespace velkor
