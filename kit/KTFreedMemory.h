#pragma once

// What the program frees is not always given back to the system. Left to itself, the allocator
// raises its thresholds as the program frees large blocks: a block under 32 MiB then comes from
// the heap of the thread that asked for it, and each heap keeps up to 64 MiB free at its top for
// allocations to come, where no other thread and no trim reaches it. After a burst of large work
// on several threads (pictures decoded on the thread pool, a player's decoders) the process would
// keep the burst's size for the rest of its run. This is the one place that tells the allocator
// how much to keep and asks it for the rest back.
class KTFreedMemory {
public:
    // Called first thing by the program: a block of BlockBytes or more is mapped of its own and
    // goes back to the system as it is freed, and a heap keeps at most BlockBytes free at its
    // top. What a burst of pictures takes is then what they hold at once, and it is back once
    // they are written.
    static void giveBackAsFreed();
    // Hands the freed pages inside every thread's heap back to the system. It walks the free
    // memory, so it belongs at the end of large work, never on a frequent path. Any thread.
    static void giveBack();

    static constexpr int BlockBytes = 4 * 1024 * 1024;
};
