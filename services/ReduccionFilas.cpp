#include "services/ReduccionFilas.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <vector>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace ReduccionFilas {

namespace {

// round(x / d), halves up, for a divisor fixed for the whole image. While x + d / 2 stays
// under 2^31 (every sum of an opaque picture scaled by less than 8000 a side), a multiplication
// and a shift: m = ceil(2^(31 + l) / d), l = ceil(log2 d), is exact for every 31-bit numerator.
// A divisor past 2^32 (sides whose ratio reduces to no common factor, as 100003 x 50021 into
// 512 x 256) has no such m in 64 bits, and needs none: x + d / 2 is never under 2^31 then.
class Divisor {
public:
    // maximo: the largest x divided.
    Divisor(std::uint64_t d, std::uint64_t maximo) : d_(d), mitad_(d / 2) {
        int l = 0;
        while ((std::uint64_t{1} << l) < d) ++l;
        if (l <= 32) {
            desplazamiento_ = 31 + l;
            m_ = ((std::uint64_t{1} << desplazamiento_) + d - 1) / d;
        }
        corto_ = maximo < (std::uint64_t{1} << 31) && maximo + mitad_ < (std::uint64_t{1} << 31);
    }
    // Whether every x is divided by the multiplication.
    bool Corto() const { return corto_; }
    template <bool Corto>
    std::uint64_t Redondeo(std::uint64_t x) const {
        const std::uint64_t y = x + mitad_;
        if constexpr (Corto) return (y * m_) >> desplazamiento_;
        return y < (std::uint64_t{1} << 31) ? (y * m_) >> desplazamiento_ : y / d_;
    }

private:
    std::uint64_t d_, mitad_, m_ = 0;
    int desplazamiento_ = 0;
    bool corto_ = false;
};

// round(x / d), halves up, for a quotient of at most 255 (a colour over its alpha): estimated
// in floating point, then made exact.
inline std::uint32_t Cociente(std::uint64_t x, std::uint64_t d) {
    const std::uint64_t y = x + d / 2;
    std::uint64_t q = static_cast<std::uint64_t>(static_cast<double>(y) / static_cast<double>(d));
    if (q * d > y)
        --q;
    else if ((q + 1) * d <= y)
        ++q;
    return static_cast<std::uint32_t>(q);
}

// Exact-area weights along one side: source pixel i covers [i·n, (i+1)·n) and output pixel j
// covers [j·N, (j+1)·N), n and N the output and source sides over their greatest common
// divisor. A source pixel is never wider than an output pixel: it falls in one, or across the
// boundary of two.
struct Lado {
    std::uint64_t n = 1, N = 1;
    Lado(std::uint32_t fuente, std::uint32_t salida) {
        const std::uint64_t g = std::gcd(fuente, salida);
        n = salida / g;
        N = fuente / g;
    }
};

// How a reduction keeps its sums: the integer type that holds the largest, and whether it sums
// each row across first (a source too wide for sums by source column).
struct Forma {
    bool corta = true;   // the sums fit 32 bits
    bool ancha = false;  // summed across first
    std::uint64_t bytes = 0;  // what it holds beside its output and the rows it is handed
};

// The largest value of a pixel's samples multiplied as they are summed.
constexpr std::uint64_t MaximoMuestra(bool alfa) { return alfa ? 255 * 255 : 255; }

Forma FormaDe(int canales, bool alfa, QSize fuente, QSize destino) {
    const auto ancho = static_cast<std::uint32_t>(fuente.width()), w = static_cast<std::uint32_t>(destino.width());
    const Lado h(ancho, w);
    const Lado v(static_cast<std::uint32_t>(fuente.height()), static_cast<std::uint32_t>(destino.height()));
    Forma f;
    // The largest sum: every weight (N a side) times the largest value of a pixel.
    f.corta = h.N * v.N <= 0xFFFFFFFFu / MaximoMuestra(alfa);
    const std::uint64_t suma = f.corta ? 4 : 8, c = static_cast<std::uint64_t>(canales);
    // By source column: a sum of each sample, and, where source columns cross output ones,
    // each column's output column and weight and a row of sums by output column.
    std::uint64_t porColumna = ancho * c * suma;
    if (h.n > 1) porColumna += ancho * (4 + suma) + (std::uint64_t{w} + 1) * c * suma;
    // Summed across first: a row of sums by output column, and the sums being built.
    const std::uint64_t porSalida = 2 * std::uint64_t{w} * c * suma;
    f.ancha = porColumna > static_cast<std::uint64_t>(SUMAS_POR_COLUMNA_MAXIMAS) && porSalida < porColumna;
    f.bytes = f.ancha ? porSalida : porColumna;
    return f;
}

// Box averaging of rows of C channels a pixel (with A, the last is alpha and the others are
// summed times it). The rows are summed down each source column by their vertical weights (a
// plain widening add when a whole number of rows makes an output row); once an output row's
// area is complete, its columns are summed across by their horizontal weights and written as
// RGBA. Ancha: each row is summed across first, by the same weights, and the row of sums added
// by its vertical weight to the output row's. T holds the largest sum, every weight of an
// output pixel times the largest value.
template <int C, bool A, typename T, bool Ancha>
class Reduccion final : public Reductor {
public:
    Reduccion(std::uint32_t anchoFuente, std::uint32_t altoFuente, QSize destino, unsigned char* salida, bool deAbajo)
        : anchoFuente_(anchoFuente), w_(static_cast<std::uint32_t>(destino.width())),
          h0_(static_cast<std::uint32_t>(destino.height())), salida_(salida), deAbajo_(deAbajo),
          h_(anchoFuente, w_), v_(altoFuente, h0_),
          divisor_(h_.N * v_.N, h_.N * v_.N * MaximoMuestra(A)),
          columnas_((Ancha ? std::size_t{w_} : std::size_t{anchoFuente}) * C) {
        if (Ancha) {
            fila_.resize(std::size_t{w_} * C);
        } else if (h_.n > 1) {
            // Each source column's output column and its weight there (the rest goes to the next).
            columna_.resize(anchoFuente);
            peso_.resize(anchoFuente);
            for (std::uint32_t i = 0; i < anchoFuente; ++i) {
                const std::uint64_t inicio = i * h_.n, j = inicio / h_.N;
                columna_[i] = static_cast<std::uint32_t>(j);
                peso_[i] = static_cast<T>(std::min(inicio + h_.n, (j + 1) * h_.N) - inicio);
            }
            fila_.resize((std::size_t{w_} + 1) * C);
        }
    }

    void Fila(const unsigned char* fila) override {
        if constexpr (Ancha) SumarAcross(fila);
        const std::uint64_t inicio = y_ * v_.n, fin = inicio + v_.n, borde = (oy_ + 1) * v_.N;
        ++y_;
        if (fin <= borde) {
            Acumular(fila, static_cast<T>(v_.n));
            if (fin == borde) Cerrar();
            return;
        }
        // Across the boundary of two output rows: a share in each.
        Acumular(fila, static_cast<T>(borde - inicio));
        Cerrar();
        Acumular(fila, static_cast<T>(fin - borde));
    }

    void Vacias(std::uint64_t n) override {
        while (n > 0 && oy_ < h0_) {
            const std::uint64_t inicio = y_ * v_.n, borde = (oy_ + 1) * v_.N;
            // The rows that end before the output row's boundary add nothing: passed over whole.
            const std::uint64_t dentro = std::min(n, (borde - inicio - 1) / v_.n);
            y_ += dentro;
            n -= dentro;
            if (n == 0) break;
            // The row that reaches the boundary (or crosses it, adding nothing to either side).
            ++y_;
            --n;
            Cerrar();
        }
    }

private:
    // A source pixel's samples, times peso (and its colours times its alpha), added to d.
    static void Sumar(T* d, const unsigned char* p, T peso) {
        if constexpr (A) {
            const T a = peso * p[C - 1];
            for (int c = 0; c < C - 1; ++c) d[c] += a * p[c];
            d[C - 1] += a;
        } else {
            for (int c = 0; c < C; ++c) d[c] += peso * p[c];
        }
    }

    // Ancha: the source row summed across into fila_, by output column, each source pixel by
    // the part of it inside each output column (source pixel i covers [i·n, (i+1)·n), output
    // column j [j·N, (j+1)·N)).
    void SumarAcross(const unsigned char* fila) {
        std::fill(fila_.begin(), fila_.end(), T{0});
        T* d = fila_.data();
        std::uint64_t inicio = 0, borde = h_.N;
        for (std::uint32_t i = 0; i < anchoFuente_; ++i, fila += C, inicio += h_.n) {
            const std::uint64_t fin = inicio + h_.n;
            if (fin <= borde) {
                Sumar(d, fila, static_cast<T>(h_.n));
                if (fin == borde) {
                    d += C;
                    borde += h_.N;
                }
                continue;
            }
            Sumar(d, fila, static_cast<T>(borde - inicio));
            d += C;
            Sumar(d, fila, static_cast<T>(fin - borde));
            borde += h_.N;
        }
    }

    // Adds a source row, times its vertical weight, to the sums of its columns (Ancha: its row
    // of sums across, to the output row's).
    void Acumular(const unsigned char* fila, T peso) {
        sumado_ = true;
        T* s = columnas_.data();
        if constexpr (Ancha) {
            const T* h = fila_.data();
            for (std::size_t k = 0; k < columnas_.size(); ++k) s[k] += peso * h[k];
        } else if constexpr (A) {
            for (std::uint32_t x = 0; x < anchoFuente_; ++x, fila += C, s += C) Sumar(s, fila, peso);
        } else if (peso == 1) {
            for (std::size_t k = 0; k < columnas_.size(); ++k) s[k] += fila[k];
        } else {
            for (std::size_t k = 0; k < columnas_.size(); ++k) s[k] += peso * fila[k];
        }
    }

    // The output row whose area is complete, written; its sums cleared for the next.
    void Cerrar() {
        if (sumado_) {
            Emitir();
            std::fill(columnas_.begin(), columnas_.end(), T{0});
            sumado_ = false;
            return;
        }
        // Nothing added since the last: the row of zero sums, without summing them.
        unsigned char* o = FilaSalida();
        ++oy_;
        const unsigned char vacio[4] = {0, 0, 0, static_cast<unsigned char>(A ? 0 : 255)};
        for (std::uint32_t j = 0; j < w_; ++j, o += 4) std::memcpy(o, vacio, 4);
    }

    // Where output row oy_ lies.
    unsigned char* FilaSalida() const {
        const std::uint64_t fila = deAbajo_ ? h0_ - 1 - oy_ : oy_;
        return salida_ + std::size_t{w_} * 4 * fila;
    }

    // The finished output row: its columns summed across, as RGBA.
    void Emitir() {
        unsigned char* o = FilaSalida();
        ++oy_;
        if (Ancha || h_.n > 1) {
            EmitirFracciones(o);
        } else if (divisor_.Corto()) {
            // A whole number of source columns in each output column: the common steps unrolled.
            switch (h_.N) {
            case 1: EmitirEnteras<1, true>(o); break;
            case 2: EmitirEnteras<2, true>(o); break;
            case 3: EmitirEnteras<3, true>(o); break;
            case 4: EmitirEnteras<4, true>(o); break;
            default: EmitirEnteras<0, true>(o); break;
            }
        } else {
            EmitirEnteras<0, false>(o);
        }
    }

    // Paso source columns in each output column (0: h_.N, not known before).
    template <std::size_t Paso, bool Corto>
    void EmitirEnteras(unsigned char* o) const {
        const std::size_t paso = Paso != 0 ? Paso : h_.N;
        const T* s = columnas_.data();
        for (std::uint32_t j = 0; j < w_; ++j, o += 4) {
            T suma[C] = {};
            for (std::size_t k = 0; k < paso; ++k, s += C)
                for (int c = 0; c < C; ++c) suma[c] += s[c];
            Escribir<Corto>(suma, o);
        }
    }

    // Source columns across the boundary of two output columns: a share in each (Ancha: the
    // sums are already by output column).
    void EmitirFracciones(unsigned char* o) {
        const T* sumas = columnas_.data();
        if constexpr (!Ancha) {
            std::fill(fila_.begin(), fila_.end(), T{0});
            const T* s = columnas_.data();
            const T n = static_cast<T>(h_.n);
            for (std::uint32_t i = 0; i < anchoFuente_; ++i, s += C) {
                T* d = fila_.data() + std::size_t{columna_[i]} * C;
                const T a = peso_[i], b = n - a;
                for (int c = 0; c < C; ++c) {
                    d[c] += a * s[c];
                    d[C + c] += b * s[c];
                }
            }
            sumas = fila_.data();
        }
        for (std::uint32_t j = 0; j < w_; ++j, o += 4) {
            if (divisor_.Corto())
                Escribir<true>(sumas + std::size_t{j} * C, o);
            else
                Escribir<false>(sumas + std::size_t{j} * C, o);
        }
    }

    // An output pixel from the sums over its area.
    template <bool Corto>
    void Escribir(const T* s, unsigned char* o) const {
        unsigned char rgba[4] = {0, 0, 0, 255};
        if constexpr (A) {
            const T a = s[C - 1];
            rgba[3] = static_cast<unsigned char>(divisor_.Redondeo<Corto>(a));
            if (a != 0)
                for (int c = 0; c < C - 1; ++c) rgba[c] = static_cast<unsigned char>(Cociente(s[c], a));
        } else {
            for (int c = 0; c < C; ++c) rgba[c] = static_cast<unsigned char>(divisor_.Redondeo<Corto>(s[c]));
        }
        if constexpr (C <= 2) rgba[1] = rgba[2] = rgba[0];
        if constexpr (C == 4 && !A) rgba[3] = 255;  // Rgbx: the fourth byte is not read
        std::memcpy(o, rgba, 4);
    }

    std::uint32_t anchoFuente_, w_, h0_;
    unsigned char* salida_;
    bool deAbajo_;
    Lado h_, v_;
    Divisor divisor_;
    std::vector<T> columnas_;  // per source sample (Ancha: per output sample), the output row being built
    std::vector<T> fila_;      // per output column, w + 1 (a share past the last is 0); Ancha: the row summed across
    std::vector<std::uint32_t> columna_;
    std::vector<T> peso_;
    std::uint64_t y_ = 0, oy_ = 0;  // the next source row, the output row being built
    bool sumado_ = false;           // whether a row has added to the sums since they were cleared
};

template <int C, bool A>
std::unique_ptr<Reductor> CrearReduccion(QSize fuente, QSize destino, unsigned char* salida, bool deAbajo) {
    const auto ancho = static_cast<std::uint32_t>(fuente.width()), alto = static_cast<std::uint32_t>(fuente.height());
    const Forma f = FormaDe(C, A, fuente, destino);
    if (f.corta && f.ancha)
        return std::make_unique<Reduccion<C, A, std::uint32_t, true>>(ancho, alto, destino, salida, deAbajo);
    if (f.corta) return std::make_unique<Reduccion<C, A, std::uint32_t, false>>(ancho, alto, destino, salida, deAbajo);
    if (f.ancha) return std::make_unique<Reduccion<C, A, std::uint64_t, true>>(ancho, alto, destino, salida, deAbajo);
    return std::make_unique<Reduccion<C, A, std::uint64_t, false>>(ancho, alto, destino, salida, deAbajo);
}

// The samples of a pixel as summed (C) and whether the last is alpha (A).
struct Muestras {
    int c;
    bool alfa;
};

constexpr Muestras MuestrasDe(Canales canales) {
    switch (canales) {
    case Canales::Gris: return {1, false};
    case Canales::GrisAlfa: return {2, true};
    case Canales::Rgb: return {3, false};
    case Canales::Rgba: return {4, true};
    case Canales::Rgbx: return {4, false};
    }
    return {4, true};
}

}  // namespace

void ReservarSalida(std::vector<std::uint8_t>& salida, std::size_t n) {
    salida.reserve(n);
#ifdef MADV_HUGEPAGE
    constexpr std::size_t PAGINA_GRANDE = std::size_t{2} << 20;
    if (n >= 4 * PAGINA_GRANDE) {
        const auto inicio = reinterpret_cast<std::uintptr_t>(salida.data());
        const std::uintptr_t desde = (inicio + PAGINA_GRANDE - 1) & ~(PAGINA_GRANDE - 1);
        const std::uintptr_t hasta = (inicio + n) & ~(PAGINA_GRANDE - 1);
        if (hasta > desde) madvise(reinterpret_cast<void*>(desde), hasta - desde, MADV_HUGEPAGE);
    }
#endif
    salida.resize(n);
}

bool Cabe(QSize fuente, QSize destino) {
    if (fuente.isEmpty() || destino.isEmpty() || destino.width() > fuente.width() || destino.height() > fuente.height())
        return false;
    const Lado h(static_cast<std::uint32_t>(fuente.width()), static_cast<std::uint32_t>(destino.width()));
    const Lado v(static_cast<std::uint32_t>(fuente.height()), static_cast<std::uint32_t>(destino.height()));
    // Each N below 2^31: their product and the largest sample stay under 2^64 when checked
    // one division at a time.
    return h.N <= UINT64_MAX / MaximoMuestra(true) / v.N;
}

std::unique_ptr<Reductor> Crear(Canales canales, QSize fuente, QSize destino, unsigned char* salida, bool deAbajo) {
    if (!Cabe(fuente, destino)) return nullptr;
    switch (canales) {
    case Canales::Gris: return CrearReduccion<1, false>(fuente, destino, salida, deAbajo);
    case Canales::GrisAlfa: return CrearReduccion<2, true>(fuente, destino, salida, deAbajo);
    case Canales::Rgb: return CrearReduccion<3, false>(fuente, destino, salida, deAbajo);
    case Canales::Rgba: return CrearReduccion<4, true>(fuente, destino, salida, deAbajo);
    case Canales::Rgbx: return CrearReduccion<4, false>(fuente, destino, salida, deAbajo);
    }
    return nullptr;
}

std::int64_t BytesAparte(Canales canales, QSize fuente, QSize destino) {
    if (!Cabe(fuente, destino)) return 0;
    const Muestras m = MuestrasDe(canales);
    return static_cast<std::int64_t>(FormaDe(m.c, m.alfa, fuente, destino).bytes);
}

}  // namespace ReduccionFilas
