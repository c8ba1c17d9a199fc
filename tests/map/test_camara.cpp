// The angle of view every window shares, on worked examples.
#include "map/modCamara.h"

#include <gtest/gtest.h>

namespace {

TEST(AnguloVision, EjemplosTrabajados) {
    struct Caso {
        double medida, distancia, grados;
    };
    const Caso casos[] = {
        {36, 50, 39.5978},          // a full frame's width behind a 50 mm lens: 2 atan(18 / 50)
        {24, 24, 53.1301},          // its height behind 24 mm: 2 atan(1 / 2)
        {36, 18, 90.0},             // the width twice the focal length: a right angle
        {3474.8, 384400, 0.51792},  // the Moon's diameter at its mean distance, km
        {0, 50, 0.0},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(modCamara::AnguloVision(c.medida, c.distancia), c.grados, 5e-5) << c.medida << " / " << c.distancia;
}

}  // namespace
