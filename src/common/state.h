#pragma once

#include "database.h"

#include <QString>

#include <memory>

namespace velkor {

// The process-wide state every window works on.
struct Module1 {
    std::unique_ptr<Database> BancoDados;     // the open working database
    std::unique_ptr<Database> BancoDestino;   // the upgrade's target copy
    std::unique_ptr<Database> BancoEnvio;     // the delivery file while it is written
    std::unique_ptr<Database> BancoCopia;     // the restore's copy of its source

    QString CodigoOrgaoAtual;                 // selected body, "" when none
    QString NomeOrgaoAtual;
    qint32 CodigoPlanilhaAtual = 0;
    qint32 CodigoItemAtual = 0;
    QString Operacao;                         // "I", "A", "L" or ""

    // Results of the database probe.
    int TabelasComDados = 0;
    bool ItensComDados = false;      // which of the two tables held rows
    bool PlanilhasComDados = false;
    bool TemDemissao = false;
    bool TemDepartamento = false;

    bool MDIAtivado = false;
    bool SaidaConfirmada = false;
    // The start-up found the working file damaged: it stays closed, and only a restore, which
    // puts a sound working file in its place, is offered.
    bool BancoDanificado = false;

    bool hasBody() const { return !CodigoOrgaoAtual.isEmpty(); }
    void clearBody()
    {
        CodigoOrgaoAtual.clear();
        NomeOrgaoAtual.clear();
    }
    // The working database; throws when it is not open.
    Database &db();
};

Module1 &state();

// The working database's file name in the program folder.
inline constexpr char16_t WorkingDatabaseName[] = u"rur.mdb";
inline constexpr char16_t TemplateName[] = u"Duv5.0.mdb";

// Opens rur.mdb of the program folder into BancoDados.
void openWorkingDatabase();

// Closes every open database of the process-wide state. Idempotent.
void Finalizar();

}  // namespace velkor
