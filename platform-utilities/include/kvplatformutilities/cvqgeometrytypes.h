// The geometry value types of the host's drawing code: plain aggregates,
// copied by value, no invariants (a rectangle may have a negative size).
#pragma once

#include <cstdint>

struct CvqFloatPoint {
    float x = 0;
    float y = 0;
};

struct CvqFloatSize {
    float width = 0;
    float height = 0;
};

struct CvqFloatRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct CvqIntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
