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

    // The reads slowed so far: how many, when the first began and when the last ended.
    struct Slowed {
        int reads = 0;
        std::chrono::steady_clock::time_point first;
        std::chrono::steady_clock::time_point last;
    };
    Slowed slowed() const;
};

// The longest time between two of the moments that fall within the reads slowed so far, their
// first and last included: how long something that happens at those moments was not seen while
// they lasted.
std::chrono::milliseconds longestGap(const FaultyReads::Slowed &slowed,
                                     std::vector<std::chrono::steady_clock::time_point> moments);

}  // namespace velkor::test
