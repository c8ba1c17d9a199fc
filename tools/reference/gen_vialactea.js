#!/usr/bin/env node
// Writes tests/planners/data/ref_vialactea.csv from astronomy-engine: for every night of 2026 at
// two places, the galactic centre's highest altitude among the half-hourly samples from 20:00 to
// 06:00 local time (21 samples around the local midnight that begins the night's date) at which
// the Sun stands below -18 degrees, with that sample's instant and the centre's azimuth.
//
// The galactic centre is astronomy-engine's galactic origin (its galactic-to-J2000 rotation)
// carried to the equator of date, so the reference includes precession; altitudes are geometric
// (no refraction), for an observer at sea level. `margen` is the smallest distance in degrees
// between the Sun's altitude at a sample and -18: where it is small, a tiny difference in the
// Sun's place can add or remove a dark sample, and the tests leave the night out.
//
// Usage: node gen_vialactea.js [outfile]
'use strict';

const A = require('astronomy-engine');
const fs = require('fs');
const path = require('path');

const OUT = path.resolve(process.argv[2] || path.join(__dirname, '../../tests/planners/data/ref_vialactea.csv'));
const YEAR = 2026;
const JD_YEAR = 2461041.5;  // 1 January 2026, 0h UT
const PLACES = [
    { name: 'madrid', lat: 40.4168, lon: -3.7038, tz: 1 },
    { name: 'lasilla', lat: -29.2567, lon: -70.7346, tz: -4 },
];

// The galactic origin as a J2000 unit vector.
const GC_EQJ = A.RotateVector(A.Rotation_GAL_EQJ(), new A.Vector(1, 0, 0, A.MakeTime(0)));

function daysInYear(y) {
    return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0 ? 366 : 365;
}

const rows = ['lugar,lat,lon,tz,indice,oscura,jd_ut,b,az,margen'];
for (const p of PLACES) {
    const obs = new A.Observer(p.lat, p.lon, 0);
    for (let i = 0; i < daysInYear(YEAR); i++) {
        const mid = JD_YEAR + i - p.tz / 24;
        let dark = false, best = -999, jdBest = 0, azBest = 0, margin = 999;
        for (let j = 0; j < 21; j++) {
            const jd = mid + (-4 + 0.5 * j) / 24;
            const t = A.MakeTime(jd - 2451545.0);
            const sun = A.Equator(A.Body.Sun, t, obs, true, true);
            const sunAlt = A.Horizon(t, obs, sun.ra, sun.dec, null).altitude;
            margin = Math.min(margin, Math.abs(sunAlt + 18));
            if (!(sunAlt < -18)) continue;
            dark = true;
            const v = A.RotateVector(A.Rotation_EQJ_EQD(t), new A.Vector(GC_EQJ.x, GC_EQJ.y, GC_EQJ.z, t));
            const eq = A.EquatorFromVector(v);
            const hor = A.Horizon(t, obs, eq.ra, eq.dec, null);
            if (hor.altitude > best) {
                best = hor.altitude;
                jdBest = jd;
                azBest = hor.azimuth;
            }
        }
        rows.push([p.name, p.lat, p.lon, p.tz, i, dark ? 1 : 0, jdBest.toFixed(6), best.toFixed(4),
                   azBest.toFixed(4), margin.toFixed(4)].join(','));
    }
}
fs.mkdirSync(path.dirname(OUT), { recursive: true });
fs.writeFileSync(OUT, rows.join('\n') + '\n');
console.log(`${rows.length - 1} rows -> ${OUT}`);
