/*
 * Pairs each worksheet kind code with a function giving its list kind and a function giving its
 * item kind, so a table-driven test can loop over Trios or look one up by code with trioOf. Most
 * entries wrap a lookup by a one-character code in a lambda and dereference the pointer it
 * returns. The entries with codes 7 and 6 pass their item-kind functions directly.
 */
#pragma once

// The worksheet kinds that have a list, a header dialog and an item window, for tables that
// run over every kind.

#include "worksheets/admission/admissionitems.h"
#include "worksheets/admission/admissionkinds.h"
#include "worksheets/pension/pensionkinds.h"
#include "worksheets/reform/reformkinds.h"
#include "worksheets/retirement/itemwindows.h"
#include "worksheets/retirement/retirementkinds.h"

#include <QString>
#include <QtGlobal>

namespace velkor::test {

struct Trio {
    const char *code;
    const WorksheetKind &(*list)();
    const ItemKind &(*items)();
};

// The code strings are the ones trioOf matches: "." finds the emenda70Pensao entry, for example.
inline const Trio Trios[] = {
    {"1", aposentadoriaKind, []() -> const ItemKind & { return *retirementItemKind(u'1'); }},
    {"0", emenda70Kind, []() -> const ItemKind & { return *retirementItemKind(u'0'); }},
    {"4", aposComprevKind, []() -> const ItemKind & { return *retirementItemKind(u'4'); }},
    {"7", concursoKind, concursoItemKind},
    {"6", tempoKind, tempoItemKind},
    {"3", pensaoKind, []() -> const ItemKind & { return *pensionItemKind(u'3'); }},
    {".", emenda70PensaoKind, []() -> const ItemKind & { return *pensionItemKind(u'.'); }},
    {"2", reformaKind, []() -> const ItemKind & { return *reformItemKind(u'2'); }},
    {"5", complementacaoKind, []() -> const ItemKind & { return *reformItemKind(u'5'); }},
};

inline const Trio &trioOf(const QString &code)
{
    for (const Trio &t : Trios) {
        // The first entry whose code equals the given text is returned; codes are compared as
        // whole strings.
        if (code == QLatin1String(t.code))
            return t;
    }
    // An unknown code ends the whole run here, because qFatal does not return, rather than giving
    // back a reference to nothing.
    qFatal("no worksheet kind %s", qPrintable(code));
}

}  // namespace velkor::test
