// The library is built up in its own change.
