#pragma once

// What the program frees is not always given back to the system: the allocator keeps it in the
// heap of the thread that freed it, for allocations to come. After large work (a player's
// decoders) the process would keep that work's size for the rest of its run. This is the one
// place that asks the allocator for it back.
class KTFreedMemory {
public:
    // Hands the freed pages inside every thread's heap back to the system. It walks the free
    // memory, so it belongs at the end of large work, never on a frequent path. Any thread.
    static void giveBack();
};
