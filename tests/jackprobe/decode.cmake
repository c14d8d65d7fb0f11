# tests of the decoding side
