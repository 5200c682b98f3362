#pragma once

#include "largedb.h"

#include "common/services.h"

class QTemporaryDir;

namespace velkor::bench {

// Every question answered Yes, every notice OK.
class YesMessages final : public MessageService {
public:
    Answer show(const Message &m, QObject *) override
    {
        return m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }
};

// A program folder in dir whose working database is the generated large one, opened into the
// process state with its large body selected.
LargeDb openLargeProgram(const QTemporaryDir &dir);

}  // namespace velkor::bench
