#pragma once

#include <QString>

#include <chrono>
#include <vector>

namespace velkor::test {

// Reads of one file fail as a failing disk's do (the engine's read error), or take long as a slow
// disk's do, for the connections opened while an object lives: the engine's default way to the
// files is wrapped for them. One object at a time; connections opened under it must be closed
// before it goes. Reads may come from any thread.
class FaultyReads {
public:
    FaultyReads();
    ~FaultyReads();
    FaultyReads(const FaultyReads &) = delete;
    FaultyReads &operator=(const FaultyReads &) = delete;
    // From now on reads of the file of this name (without regard to case) fail; empty: none.
    void failReadsOf(const QString &fileName);
    // From now on each read of the file of this name (without regard to case) waits `each`
    // first; empty: none. Set it while no connection reads.
    void slowReadsOf(const QString &fileName, std::chrono::milliseconds each);

    // From now on the slowed reads wait besides until releaseSlowedReads(), as a disk that
    // answers only once something has happened elsewhere does; for a minute at most, so that a
    // test whose release never comes fails instead of hanging.
    void holdSlowedReads();
    void releaseSlowedReads();

    // The reads slowed so far: how many, when the first began and when the last ended.
    struct Slowed {
        int reads = 0;
        std::chrono::steady_clock::time_point first;
        std::chrono::steady_clock::time_point last;
    };
    Slowed slowed() const;
};

// The most reads slowed one after the other with none of the moments between them, each moment
// given as the count of slowed reads made by then: how much of the slowed work went by without
// what happens at those moments being seen. Counted in reads, not in time, it stays the same on
// a busy machine.
int longestRun(const FaultyReads::Slowed &slowed, std::vector<int> readsAt);

}  // namespace velkor::test
