#pragma once

#include <QString>

namespace velkor::test {

// Reads of one file fail as a failing disk's do (the engine's read error), for the connections
// opened while an object lives: the engine's default way to the files is wrapped for them. One
// object at a time; connections opened under it must be closed before it goes.
class FaultyReads {
public:
    FaultyReads();
    ~FaultyReads();
    FaultyReads(const FaultyReads &) = delete;
    FaultyReads &operator=(const FaultyReads &) = delete;
    // From now on reads of the file of this name (without regard to case) fail; empty: none.
    void failReadsOf(const QString &fileName);
};

}  // namespace velkor::test
