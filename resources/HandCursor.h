#pragma once
// The hand cursor of link labels as two one-bit planes of 32 × 32 pixels:
// 32 rows of 4 bytes, top row first, the most significant bit leftmost.
// AND plane: 1 where the screen shows through, 0 inside the hand.
// XOR plane: inside the hand, 1 for white, 0 for black (0 outside).

namespace kestrel {

struct CCursorPlanes {
    int cx = 32;
    int cy = 32;
    int xHotSpot = 0;
    int yHotSpot = 0;
    const unsigned char* pAndPlane = nullptr;  // cy * cx / 8 bytes
    const unsigned char* pXorPlane = nullptr;
};

// The pointing hand: hot spot at the tip of the index finger (10, 5).
const CCursorPlanes& GetHandCursorPlanes();

}  // namespace kestrel
