// Speed of the engine's hot paths: the day record that every panel refresh computes, and the
// position calls inside its scans. bench/compare_astronomy_engine.sh sets CalcularDia against
// astronomy-engine computing the same day.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/modAstro.h"

namespace {

constexpr double kLat = 40.4168, kLon = -3.7038;  // Madrid
constexpr double kJd = 2460482.5;                 // 2024-06-21 0h UT
constexpr double kPaso = 1.0 / 720;               // the scan's two-minute step, days

// Every civil date of 2024, so the Moon runs through its whole cycle of rises and sets.
std::vector<std::chrono::year_month_day> DiasDe2024() {
    using namespace std::chrono;
    std::vector<year_month_day> dias;
    for (sys_days d = 2024y / January / 1; d <= sys_days{2024y / December / 31}; d += days{1})
        dias.emplace_back(d);
    return dias;
}

// One iteration is one day record for Madrid at noon (tz +1), the next date each time.
void BM_CalcularDia_MadridAnio(benchmark::State& state) {
    const auto dias = DiasDe2024();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& f = dias[i];
        i = (i + 1) % dias.size();
        auto d = modAstro::CalcularDia(static_cast<int>(f.year()), static_cast<unsigned>(f.month()),
                                       static_cast<unsigned>(f.day()), 12.0, 1.0, kLat, kLon, false);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcularDia_MadridAnio)->Unit(benchmark::kMicrosecond);

// Position calls walk through the day in scan steps, as the scan does.
void AltAz(benchmark::State& state, int cuerpo) {
    double jd = kJd;
    for (auto _ : state) {
        double alt = 0, az = 0;
        modAstro::AltAzCuerpo(jd, kLat, kLon, cuerpo, alt, az);
        benchmark::DoNotOptimize(alt);
        benchmark::DoNotOptimize(az);
        jd += kPaso;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(AltAz, AltAzCuerpo_Sol, 0)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(AltAz, AltAzCuerpo_Luna, -1)->Unit(benchmark::kNanosecond);

void BM_FaseLuna(benchmark::State& state) {
    double jd = kJd;
    for (auto _ : state) {
        double fase = 0, iluminada = 0, distKm = 0;
        modAstro::FaseLuna(jd, fase, iluminada, distKm);
        benchmark::DoNotOptimize(fase);
        benchmark::DoNotOptimize(iluminada);
        benchmark::DoNotOptimize(distKm);
        jd += 0.1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FaseLuna)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
