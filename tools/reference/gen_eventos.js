#!/usr/bin/env node
// Writes tests/planners/data/ref_eventos.csv from astronomy-engine: for a few years, the moon
// quarters, equinoxes and solstices, lunar perigees and apogees (distance in km), lunar eclipses
// (kind and the umbral contacts of the classical shadow: umbra radius 1.02 (pi_moon + 0.00244 -
// s_sun) degrees, contact while it plus the Moon's semidiameter exceeds the geocentric separation)
// and global solar eclipses (the instant of greatest eclipse), and, for a few observers, the
// contacts and the magnitude of solar eclipses seen whole above the horizon.
//
// Rows: kind,jd_ut,extra1,extra2,extra3 (jd in UT, astronomy-engine's own Delta T applied).
//   quarter,jd,q            q = 0 new, 1 first quarter, 2 full, 3 last quarter
//   season,jd,name          mar, jun, sep, dec
//   apsis,jd,peri|apo,km
//   lunar,jd_peak,kind,jd_umbral_start,jd_umbral_end   (0 for a penumbral eclipse)
//   solar,jd_peak,kind
//   solar_local,jd_start,jd_end,magnitude,lat,lon
//
// Usage: node gen_eventos.js [outfile]
'use strict';

const A = require('astronomy-engine');
const fs = require('fs');
const path = require('path');

const OUT = path.resolve(process.argv[2] || path.join(__dirname, '../../tests/planners/data/ref_eventos.csv'));
const YEARS = [1950, 1999, 2024, 2026, 2060];
const RAD = 180 / Math.PI;
const jdOf = (t) => t.ut + 2451545.0;
const timeOf = (jd) => A.MakeTime(jd - 2451545.0);
const f = (x, n = 6) => x.toFixed(n);

const rows = ['kind,jd_ut,a,b,c'];
for (const y of YEARS) {
    const start = A.MakeTime(new Date(Date.UTC(y, 0, 1)));
    const end = A.MakeTime(new Date(Date.UTC(y + 1, 0, 1)));
    for (let q = A.SearchMoonQuarter(start); q.time.ut < end.ut; q = A.NextMoonQuarter(q))
        rows.push(`quarter,${f(jdOf(q.time))},${q.quarter},,`);
    const s = A.Seasons(y);
    for (const [n, t] of [['mar', s.mar_equinox], ['jun', s.jun_solstice], ['sep', s.sep_equinox], ['dec', s.dec_solstice]])
        rows.push(`season,${f(jdOf(t))},${n},,`);
    for (let a = A.SearchLunarApsis(start); a.time.ut < end.ut; a = A.NextLunarApsis(a))
        rows.push(`apsis,${f(jdOf(a.time))},${a.kind === A.ApsisKind.Pericenter ? 'peri' : 'apo'},${f(a.dist_km, 1)},`);
    for (let e = A.SearchLunarEclipse(start); e.peak.ut < end.ut; e = A.NextLunarEclipse(e.peak)) {
        const [u0, u1] = umbralContacts(jdOf(e.peak));
        rows.push(`lunar,${f(jdOf(e.peak))},${e.kind},${f(u0)},${f(u1)}`);
    }
    for (let e = A.SearchGlobalSolarEclipse(start); e.peak.ut < end.ut; e = A.NextGlobalSolarEclipse(e.peak))
        rows.push(`solar,${f(jdOf(e.peak))},${e.kind},,`);
}

// The umbral contacts of the classical shadow around a lunar eclipse's peak, minute by minute
// then refined; 0,0 when the Moon misses the umbra.
function umbralContacts(jdPeak) {
    const g = (jd) => {
        const t = timeOf(jd);
        const sun = A.GeoVector(A.Body.Sun, t, true), moon = A.GeoMoon(t);
        const rS = sun.Length(), rM = moon.Length() * A.KM_PER_AU;
        const ang = A.AngleBetween(moon, new A.Vector(-sun.x, -sun.y, -sun.z, t));
        const p = Math.asin(6378.14 / rM) * RAD, sM = Math.asin(1737.4 / rM) * RAD;
        const sS = 0.26656 / rS;
        return 1.02 * (p + 0.00244 - sS) + sM - ang;   // > 0 in umbral contact
    };
    const refine = (a, b) => { for (let k = 0; k < 30; k++) { const m = (a + b) / 2; if ((g(a) > 0) === (g(m) > 0)) a = m; else b = m; } return (a + b) / 2; };
    let first = 0, last = 0, prev = jdPeak - 4 / 24;
    for (let jd = prev + 1 / 1440; jd <= jdPeak + 4 / 24; jd += 1 / 1440) {
        if (g(prev) <= 0 && g(jd) > 0) first = refine(prev, jd);
        if (g(prev) > 0 && g(jd) <= 0) last = refine(prev, jd);
        prev = jd;
    }
    return [first, last];
}

// Local solar eclipses seen whole with the Sun at least 2 degrees up; magnitude from the
// topocentric discs at the peak, (sS + sM - sep) / (2 sS).
const PLACES = [
    [32.78, -96.80, 2024], [35.08, -106.65, 2023], [64.15, -21.94, 2026], [40.4168, -3.7038, 2027],
    [-33.87, 151.21, 2028], [55.75, 37.62, 2022], [48.86, 2.35, 1999], [30.0, 31.2, 2006],
];
for (const [lat, lon, y] of PLACES) {
    const obs = new A.Observer(lat, lon, 0);
    const end = A.MakeTime(new Date(Date.UTC(y + 1, 0, 1)));
    for (let e = A.SearchLocalSolarEclipse(A.MakeTime(new Date(Date.UTC(y, 0, 1))), obs); e.peak.time.ut < end.ut;
         e = A.NextLocalSolarEclipse(e.peak.time, obs)) {
        if (e.partial_begin.altitude < 2 || e.partial_end.altitude < 2) continue;
        const t = e.peak.time;
        const sun = A.Equator(A.Body.Sun, t, obs, true, true), moon = A.Equator(A.Body.Moon, t, obs, true, true);
        const sS = Math.asin(695700 / (sun.dist * A.KM_PER_AU)) * RAD;
        const sM = Math.asin(1737.4 / (moon.dist * A.KM_PER_AU)) * RAD;
        const sep = A.AngleBetween(sun.vec, moon.vec);
        const mag = (sS + sM - sep) / (2 * sS);
        rows.push(`solar_local,${f(jdOf(e.partial_begin.time))},${f(jdOf(e.partial_end.time))},${mag.toFixed(4)},${lat};${lon},`);
    }
}

fs.mkdirSync(path.dirname(OUT), { recursive: true });
fs.writeFileSync(OUT, rows.join('\n') + '\n');
