#pragma once

#include "common/services.h"

#include <QString>

#include <array>
#include <vector>

namespace velkor {

// The checks of a termination's OK, in the order a kind runs them.
enum class TerminationCheck {
    ExerciseMissing,
    ExerciseInvalid,
    ExerciseTooEarly,
    EmptyDeclaration,
    NameMissing,
    PisMissing,
    PisInvalid,
    PisDuplicate,     // a question, asked for a new termination only
    PostMissing,
    EndMissing,
    EndInvalid,
    EndOutOfRange,
    StartInvalid,     // a filled start date that is no real day
    EndBeforeStart,
    ExerciseNotEndYear,
    PreparerMissing,
    ResponsibleMissing,
};

struct TerminationColumn {
    QString caption;
    int width = 0;  // twips; 0 hides the column
};

// Everything in which the two termination windows differ.
struct TerminationKind {
    QString code;                   // ModeloPlanilha, "9" or "8"
    QString windowName;             // objectName, and the name the main window opens
    QString frameTitle;
    QString nameLabelTip;
    QString numberLabel;
    QString postField;              // CargoFuncao
    QString postLabel;
    QString startField;             // DataUm
    QString startLabel;
    QString startTip;
    QString endField;               // DataDemissao
    QString endLabel;
    std::array<TerminationColumn, 14> columns;
    QString reportTemplate;
    bool listFocusOnActivation = false;  // the list takes the focus whenever the window comes back
    bool eventsAfterSelection = false;   // lets pending window events run before the report

    std::vector<TerminationCheck> checks;
    QString exerciseMissing;
    QString postMissing;
    QString endMissing;
    QString endInvalid;
    QString endOutOfRange;
    QString startInvalid;
    QString endBeforeStart;
    QString endBeforeStartFocus;    // objectName of the field that gets the focus
};

const TerminationKind &baixaConcursoKind();  // "9", FrmBaixaConc
const TerminationKind &baixaTempoKind();     // "8", FrmBaixaTempo
// The kind of a code or a window name; nullptr for any other.
const TerminationKind *terminationKind(const QString &codeOrWindow);

}  // namespace velkor
