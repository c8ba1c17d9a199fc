// Steps whose failure is skipped.
#include "platform/Intentar.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

TEST(Intentar, UnPasoQueFallaNoDetieneLosSiguientes) {
    std::vector<int> hechos;
    Intentar([&] { hechos.push_back(1); });
    Intentar([&] {
        hechos.push_back(2);
        throw std::runtime_error("no");
    });
    Intentar([&] { throw 42; });
    Intentar([&] { hechos.push_back(3); });
    EXPECT_EQ(hechos, (std::vector<int>{1, 2, 3}));
}
