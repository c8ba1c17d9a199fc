#!/usr/bin/env node
// Writes tests/planners/data/ref_azimut.csv from astronomy-engine: the instants when the Sun's
// and the Moon's geometric azimuth seen from Madrid crosses a given value while the body is at or
// above the horizon, over 365 days from 1 January 2026 (local midnight at UTC+1).
//
// "Crossing" is the azimuth difference (wrapped into [-180, 180]) changing sign between two
// one-minute samples whose differences add up to less than 90 degrees (so the jump through the
// opposite direction is not one), refined by bisection. Apparent topocentric positions, altitude
// without refraction, as the program computes them.
//
// Usage: node gen_azimut.js [outfile]
'use strict';

const A = require('astronomy-engine');
const fs = require('fs');
const path = require('path');

const OUT = path.resolve(process.argv[2] || path.join(__dirname, '../../tests/planners/data/ref_azimut.csv'));
const LAT = 40.4168, LON = -3.7038, TZ = 1;
const JD0 = 2461041.5 - TZ / 24;   // 2026-01-01 00:00 local
const DAYS = 365;
const CASES = [{ name: 'sol', body: A.Body.Sun, az: 90 }, { name: 'luna', body: A.Body.Moon, az: 120 }];

const obs = new A.Observer(LAT, LON, 0);
function altAz(body, jd) {
    const t = A.MakeTime(jd - 2451545.0);
    const eq = A.Equator(body, t, obs, true, true);
    const hor = A.Horizon(t, obs, eq.ra, eq.dec, null);
    return { alt: hor.altitude, az: hor.azimuth };
}
function diff(a, b) {
    let d = a - b;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

const rows = ['body,az_target,jd_ut,alt,az'];
for (const c of CASES) {
    const f = (jd) => diff(altAz(c.body, jd).az, c.az);
    const step = 1 / 1440;
    let jPrev = JD0, dPrev = f(JD0);
    for (let i = 1; i <= DAYS * 1440; i++) {
        const j = JD0 + i * step;
        const d = f(j);
        if (Math.sign(d) !== Math.sign(dPrev) && Math.abs(d) + Math.abs(dPrev) < 90) {
            let a = jPrev, b = j, fa = dPrev;
            for (let k = 0; k < 40; k++) {
                const m = 0.5 * (a + b), fm = f(m);
                if (fa * fm <= 0) b = m; else { a = m; fa = fm; }
            }
            const jc = 0.5 * (a + b);
            const p = altAz(c.body, jc);
            if (p.alt >= 0) rows.push(`${c.name},${c.az},${jc.toFixed(6)},${p.alt.toFixed(4)},${p.az.toFixed(4)}`);
        }
        jPrev = j; dPrev = d;
    }
}
fs.mkdirSync(path.dirname(OUT), { recursive: true });
fs.writeFileSync(OUT, rows.join('\n') + '\n');
console.log(`${rows.length - 1} rows -> ${OUT}`);
