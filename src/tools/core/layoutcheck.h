#pragma once

#include "common/services.h"
#include "tools/core/layoutfile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace velkor {

class LayoutLine;
struct BenefitTexts;
struct TerminationTexts;

// How a verification ended. Refused and Unexpected carry the messages to show, in order
// (the date and PIS/PASEP checks' own messages first); Verified carries none.
struct VerifyOutcome {
    enum class Result { Verified, Refused, Unexpected };
    Result result = Result::Verified;
    QList<Message> messages;
    int line = 0;  // the line the pass stopped at (the last line read when verified)
};

// Called now and then with the lines checked so far and the file's line count.
using LayoutProgress = std::function<void(int done, int total)>;

// The verification pass of a layout file: every line against the rules of its kind, then the
// checks over the whole file. It writes nothing.
class LayoutVerifier {
public:
    VerifyOutcome verify(const LayoutFile &file, const LayoutProgress &progress = {});
    // Reads the file (into *file) and verifies it; a file that cannot be read is an
    // unexpected failure on line 1.
    VerifyOutcome verifyPath(const QString &path, LayoutFile *file, const LayoutProgress &progress = {});

    // The pass state, named as the rules name it.
    struct State {
        int NumeroLinha = 1;
        bool PrimeiraLinha = true;
        QChar ModeloLinha;
        int TipoRegistro = 0;
        QString ExercicioBaixa;
        QList<int> AnosBaixaTempo;
        QList<int> AnosBaixaVaziaTempo;
        QList<int> AnosBaixaConcurso;
        QList<int> AnosBaixaVaziaConcurso;
        QStringList Cboverificacao;
        // Where the lines stand: the kind of the worksheet the latest header opened, whether
        // the latest header was a declaration, whether that worksheet has an item yet, and
        // whether the last line not passed over was a worksheet header.
        QChar sheetKind;
        bool inDeclaration = false;
        bool sheetHasItem = false;
        bool endsWithHeader = false;
    };
    const State &state() const { return m_s; }

private:
    bool checkLine(const QString &text);
    bool checkBenefit(const LayoutLine &l, const BenefitTexts &t);
    bool checkAdmission(const LayoutLine &l);
    bool checkTermination(const LayoutLine &l, const TerminationTexts &t);
    bool checkDeclaration(const LayoutLine &l, const TerminationTexts &t);
    bool checkEnd();

    bool exerciseSteps(const LayoutLine &l);
    bool pisSteps(const LayoutLine &l);
    bool date(const QString &value, const QString &dateText);
    bool placeItem(const LayoutLine &l);
    bool placeAdmittedItem(const LayoutLine &l);
    void openSheet(QChar kind);
    bool fail(const QString &text, bool dot = false);
    bool failFile(const QString &text);

    State m_s;
    QList<Message> m_messages;
};

}  // namespace velkor
