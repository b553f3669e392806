#pragma once
// One ball of the field and the ball list shared by the simulation and the screen.
#include <cstdint>
#include <vector>

namespace plx {

// Colour values: 0x00BBGGRR.
constexpr int32_t kBlack = 0;   // the balls of a fresh field, the aim line
constexpr int32_t kRed = 255;   // launched balls, the pulsing ring, the rubber band
constexpr int32_t kBlue = 16711680;

struct Ball {
    float x = 0, y = 0;       // centre, world units
    float vx = 0, vy = 0;     // velocity, world units per frame tick
    float radius = 0;
    float mass = 0;           // radius^(1/3)
    int32_t color = kBlack;
    float drawnX = 0, drawnY = 0;  // centre of the ring now on the surface
};

// Slot 0 is reserved and stays all zero; balls live at 1..lastIndex().
using BallList = std::vector<Ball>;

// Indices into the list are 16-bit signed values: the last index is at most this.
constexpr int kMaxLastIndex = 32767;

inline int lastIndex(const BallList& balls) { return static_cast<int>(balls.size()) - 1; }

}  // namespace plx
