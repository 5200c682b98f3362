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
    // The working file was found damaged (by the start-up, a command or a check): it stays
    // closed, nothing is written into it, and only a restore, which puts a sound working file in
    // its place, is offered.
    bool BancoDanificado = false;
    // The damage was found, and the user has not been told what to do yet (see
    // damagedFileAdvice): the next message says it.
    bool DanoPorAvisar = false;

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

// The working file was found damaged: BancoDanificado is set, and, the first time, DanoPorAvisar.
void workingFileFoundDamaged();
// Whether path is the working file of the program folder.
bool isWorkingFile(const QString &path);

// Opens rur.mdb of the program folder into BancoDados.
void openWorkingDatabase();

// Closes every open database of the process-wide state. Idempotent.
void Finalizar();

}  // namespace velkor
