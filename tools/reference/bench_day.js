#!/usr/bin/env node
// Times astronomy-engine computing what one day record of ours holds, for Madrid (tz +1) on every
// date of 2024: the Sun's and the Moon's position at noon, their rise and set (centre through
// -0.833 deg), the Sun's crossings of -6, -12, -18, +6 and -4 deg both ways, both transits and
// the Moon's phase, illuminated fraction and distance.
//
// Usage: node bench_day.js [our-benchmark.json]
// With the JSON that bench_engine wrote (--benchmark_format=json), it also prints the time of
// one CalcularDia and the ratio.
'use strict';

const A = require('astronomy-engine');
const fs = require('fs');

const obs = new A.Observer(40.4168, -3.7038, 0);
const TZ = 1;
const SUN_THRESHOLDS = [-0.833, -6, -12, -18, 6, -4];

// Days since J2000 (UT) of local midnight of each date of 2024.
const days = [];
for (let d = new Date(Date.UTC(2024, 0, 1)); d.getUTCFullYear() === 2024; d.setUTCDate(d.getUTCDate() + 1))
    days.push((d.getTime() - Date.UTC(2000, 0, 1, 12)) / 86400000 - TZ / 24);

// The installed version, read from the package folder (the package does not export the file).
function version() {
    const path = require('path');
    const file = path.join(path.dirname(require.resolve('astronomy-engine')), 'package.json');
    return JSON.parse(fs.readFileSync(file, 'utf8')).version;
}

function horizontal(body, t) {
    const eq = A.Equator(body, t, obs, true, true);
    return A.Horizon(t, obs, eq.ra, eq.dec, null);
}

function day(start) {
    const t0 = A.MakeTime(start);
    const now = t0.AddDays(0.5);
    const out = [horizontal(A.Body.Sun, now), horizontal(A.Body.Moon, now)];
    for (const thr of SUN_THRESHOLDS)
        for (const dir of [+1, -1]) out.push(A.SearchAltitude(A.Body.Sun, obs, dir, t0, 1, thr));
    for (const dir of [+1, -1]) out.push(A.SearchAltitude(A.Body.Moon, obs, dir, t0, 1, -0.833));
    out.push(A.SearchHourAngle(A.Body.Sun, obs, 0, t0), A.SearchHourAngle(A.Body.Moon, obs, 0, t0));
    out.push(A.MoonPhase(now), A.Illumination(A.Body.Moon, now).phase_fraction, A.GeoMoon(now).Length());
    return out;
}

function timeYear() {
    const begin = process.hrtime.bigint();
    let sink = 0;
    for (const d of days) sink += day(d).length;
    const ns = Number(process.hrtime.bigint() - begin);
    if (sink === 0) throw new Error('nothing computed');
    return ns / days.length / 1000;  // microseconds per day
}

timeYear();  // warm-up: let the JIT compile the hot paths first
const runs = [timeYear(), timeYear(), timeYear()];
const theirs = Math.min(...runs);
console.log(`astronomy-engine ${version()}, one day: ${theirs.toFixed(1)} us ` +
    `(best of ${runs.length} runs over ${days.length} days)`);

if (process.argv[2]) {
    const report = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
    const toMicro = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 };
    const ours = report.benchmarks.find((b) => b.name.startsWith('BM_CalcularDia'));
    if (!ours) throw new Error('no BM_CalcularDia in ' + process.argv[2]);
    const oursMicro = ours.real_time * toMicro[ours.time_unit];
    const ratio = theirs / oursMicro;
    console.log(`CalcularDia, one day:    ${oursMicro.toFixed(1)} us`);
    console.log(`ratio: CalcularDia is ${ratio.toFixed(1)}x faster (target: at least 10x)`);
}
