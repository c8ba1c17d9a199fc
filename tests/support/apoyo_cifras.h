// The figures a window's formulas give, computed apart from the program: the constants as the
// formulas write them and the rounding of a shown value. A sweep compares the program's texts
// with these.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace apoyo {

// As the formulas write them, fifteen significant digits each.
inline constexpr double PI_FORMULAS = 3.14159265358979;
inline constexpr double GRADOS_POR_RADIAN_FORMULAS = 57.2957795130823;

// v shown with a number of decimals and a decimal comma, rounded as the windows' figures are:
// the exact value of the double cut after those decimals, half away from zero, so that an exact
// 37.25 shows "37,3" and 18.749999999999996 shows "18,7".
inline QString Cifra(double v, int decimales) {
    // As many decimals as the double's binary fraction has bits, so that printf rounds nothing:
    // v < 2^e has its last bit at 2^(e - 53).
    int e = 0;
    std::frexp(v, &e);
    const int exactos = std::max(53 - e, decimales + 1);
    std::string s(static_cast<std::size_t>(exactos) + 400, '\0');
    s.resize(static_cast<std::size_t>(std::snprintf(s.data(), s.size(), "%.*f", exactos, std::fabs(v))));
    const std::size_t punto = s.find('.');
    const std::size_t corte = punto + 1 + static_cast<std::size_t>(decimales);
    std::string digitos = s.substr(0, punto) + s.substr(punto + 1, static_cast<std::size_t>(decimales));
    if (s[corte] >= '5') {  // the rest is at least one half of the last kept digit
        std::size_t i = digitos.size();
        while (i > 0 && digitos[i - 1] == '9') digitos[--i] = '0';
        if (i == 0) digitos.insert(digitos.begin(), '1');
        else ++digitos[i - 1];
    }
    const std::size_t enteros = digitos.size() - static_cast<std::size_t>(decimales);
    std::string r = digitos.substr(0, enteros);
    if (decimales > 0) r += ',' + digitos.substr(enteros);
    if (v < 0 && digitos.find_first_not_of('0') != std::string::npos) r.insert(r.begin(), '-');
    return QString::fromStdString(r);
}

// The differences a sweep found, a few of them spelled out for the failure message.
struct Diferencias {
    std::vector<std::string> casos;
    int total = 0;

    void Comparar(const QString& programa, const QString& formula, const std::string& caso) {
        if (programa == formula) return;
        if (++total <= 20)
            casos.push_back(caso + ": \"" + programa.toStdString() + "\" instead of \"" + formula.toStdString() + '"');
    }
    std::string Texto() const {
        std::string t = std::to_string(total) + " texts differ from the formula's figures";
        for (const std::string& c : casos) t += "\n  " + c;
        return t;
    }
};

}  // namespace apoyo
