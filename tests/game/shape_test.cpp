#include <gtest/gtest.h>
#include "game/shape.h"
TEST(Shape, Builds) { SUCCEED(); }
