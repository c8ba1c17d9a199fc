// The angle of view every window shares, on worked examples and in each window's conversion.
#include "map/modCamara.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using modAstro::ConversionGrados;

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
    for (const ConversionGrados c :
         {ConversionGrados::POR_RAD_A_GRAD, ConversionGrados::POR_15_CIFRAS, ConversionGrados::POR_180_ENTRE_PI})
        for (const Caso& k : casos)
            EXPECT_NEAR(modCamara::AnguloVision(k.medida, k.distancia, c), k.grados, 5e-5)
                << k.medida << " / " << k.distancia << ", conversion " << static_cast<int>(c);
}

// The angle is 2 atan(medida / 2 distancia) turned into degrees exactly as the caller's formula
// writes it, down to the last bit.
TEST(AnguloVision, ConvierteComoLaFormulaDelQueLlama) {
    struct Caso {
        double medida, distancia;
    };
    const Caso casos[] = {{36, 192}, {24, 128}, {22.3, 40}, {14.9, 200}, {3474.8, 384400}, {20, 500}};
    for (const Caso& k : casos) {
        const double rad = 2 * std::atan(k.medida / 2 / k.distancia);
        EXPECT_EQ(modCamara::AnguloVision(k.medida, k.distancia, ConversionGrados::POR_180_ENTRE_PI),
                  rad * 180 / 3.14159265358979) << k.medida << " / " << k.distancia;
        EXPECT_EQ(modCamara::AnguloVision(k.medida, k.distancia, ConversionGrados::POR_15_CIFRAS),
                  rad * 57.2957795130823) << k.medida << " / " << k.distancia;
        EXPECT_EQ(modCamara::AnguloVision(k.medida, k.distancia, ConversionGrados::POR_RAD_A_GRAD),
                  rad * 57.29577951308238) << k.medida << " / " << k.distancia;
    }
}

}  // namespace
