#!/usr/bin/env node
// Writes the engine's reference fixtures (tests/engine/data/ref_*.csv) from astronomy-engine,
// an ephemeris independent of ours (VSOP87 planets, a full lunar theory, IAU precession and
// nutation, its own Delta T). The CSVs are committed; the tests never run node.
//
// What "the truth" means here, so that the tests compare like with like:
//   - instants are universal time; astronomy-engine turns them into TT with its Delta T model;
//   - Sun and Moon are apparent, topocentric, at sea level, for the true equator of date, and
//     their altitude is geometric: no refraction;
//   - an event is a crossing of the body centre's geometric altitude through the threshold
//     (-0.833 deg for rise and set), found here by root finding on that altitude, and limited to
//     the local civil day [jd0, jd0 + 1] with jd0 = JD(date, 0h) - tz/24;
//   - a transit is the highest local maximum of the altitude strictly inside the local day (not
//     the meridian crossing), and only when it is above -0.833 deg;
//   - planets are astrometric geocentric J2000 right ascension and declination.
//
// Usage: node gen_fixtures.js [outdir]   (default: ../../tests/engine/data)
'use strict';

const A = require('astronomy-engine');
const fs = require('fs');
const path = require('path');

const OUT = path.resolve(process.argv[2] || path.join(__dirname, '../../tests/engine/data'));
const SEED = 20240621;

// Deterministic generator (mulberry32): the same seed always writes the same files.
function makeRng(seed) {
    let a = seed >>> 0;
    return () => {
        a = (a + 0x6D2B79F5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}
const rng = makeRng(SEED);
const uniform = (lo, hi) => lo + (hi - lo) * rng();
const pick = (list) => list[Math.floor(rng() * list.length)];

// Julian day of a Gregorian civil date at 0h (Meeus 7.1), the program's own day count.
function julianDay(y, m, d) {
    if (m <= 2) { y -= 1; m += 12; }
    const a = Math.floor(y / 100);
    const b = 2 - a + Math.floor(a / 4);
    return Math.floor(365.25 * (y + 4716)) + Math.floor(30.6001 * (m + 1)) + d + b - 1524.5;
}

const timeOf = (jdUT) => A.MakeTime(jdUT - 2451545.0);
const observer = (lat, lon) => new A.Observer(lat, lon, 0);

// Apparent topocentric horizontal position, geometric altitude.
function altAz(body, jd, obs) {
    const t = timeOf(jd);
    const eq = A.Equator(body, t, obs, true, true);
    const hor = A.Horizon(t, obs, eq.ra, eq.dec, null);
    return { alt: hor.altitude, az: hor.azimuth };
}

// Geocentric phase quantities of the Moon at a UT instant.
function moonPhase(jd) {
    const t = timeOf(jd);
    return {
        phase: A.MoonPhase(t) / 360,                      // elongation in ecliptic longitude / turn
        illum: A.Illumination(A.Body.Moon, t).phase_fraction,
        dist: A.GeoMoon(t).Length() * A.KM_PER_AU,
    };
}

// ------------------------------------------------------------------ events of one local day

const STEP = 1 / 720;            // two minutes, in days
const PAD = 2;                   // samples beyond each edge, to see extrema just outside the day

// Bisection on a bracketing pair; ~1e-9 day is far below every tolerance.
function bisect(f, a, b) {
    let fa = f(a);
    for (let k = 0; k < 40; k++) {
        const m = 0.5 * (a + b);
        const fm = f(m);
        if (fa * fm <= 0) b = m; else { a = m; fa = fm; }
    }
    return 0.5 * (a + b);
}

// Golden-section search for the extremum of f in [a, b]; sign +1 for a maximum, -1 a minimum.
function extremum(f, a, b, sign) {
    const g = (Math.sqrt(5) - 1) / 2;
    let c = b - g * (b - a), d = a + g * (b - a);
    let fc = sign * f(c), fd = sign * f(d);
    for (let k = 0; k < 60 && b - a > 1e-9; k++) {
        if (fc > fd) { b = d; d = c; fd = fc; c = b - g * (b - a); fc = sign * f(c); }
        else { a = c; c = d; fc = fd; d = a + g * (b - a); fd = sign * f(d); }
    }
    const t = 0.5 * (a + b);
    return { t, alt: f(t) };
}

// Samples and refined local extrema of a body's altitude over the local day from jd0.
function dayProfile(body, jd0, obs) {
    const alt = (t) => altAz(body, jd0 + t, obs).alt;
    const ts = [], hs = [];
    for (let i = -PAD; i <= 720 + PAD; i++) { ts.push(i * STEP); hs.push(alt(i * STEP)); }
    const extrema = [];
    for (let k = 1; k + 1 < hs.length; k++) {
        const isMax = hs[k] > hs[k - 1] && hs[k] >= hs[k + 1];
        const isMin = hs[k] < hs[k - 1] && hs[k] <= hs[k + 1];
        if (isMax || isMin) {
            const e = extremum(alt, ts[k - 1], ts[k + 1], isMax ? 1 : -1);
            extrema.push({ ...e, isMax });
        }
    }
    return { alt, ts, hs, extrema };
}

// First upward and first downward crossing of thr inside [0, 1], as local-day fractions or -1,
// and the clearance: how far (degrees) the nearest extremum of the altitude lies from thr, so a
// test can leave out crossings that a tiny position error could add or remove.
function crossings(p, thr) {
    let rise = -1, set = -1;
    for (let k = PAD; k < PAD + 720; k++) {
        const a = p.hs[k] - thr, b = p.hs[k + 1] - thr;
        if (rise < 0 && a < 0 && b >= 0) rise = bisect((t) => p.alt(t) - thr, p.ts[k], p.ts[k + 1]);
        if (set < 0 && a >= 0 && b < 0) set = bisect((t) => p.alt(t) - thr, p.ts[k], p.ts[k + 1]);
    }
    let clear = 99;
    for (const e of p.extrema) clear = Math.min(clear, Math.abs(e.alt - thr));
    return { rise, set, clear };
}

// The highest local maximum strictly inside the local day, if it clears thr.
function transit(p, thr) {
    let best = null;
    for (const e of p.extrema) {
        if (e.isMax && e.t > 0 && e.t < 1 && (best === null || e.alt > best.alt)) best = e;
    }
    if (best === null) return { t: -1, alt: -999, clear: 99 };
    const clear = Math.abs(best.alt - thr);
    return best.alt > thr ? { t: best.t, alt: best.alt, clear } : { t: -1, alt: -999, clear };
}

// Local-day fraction to UT clock fraction, [0, 1); -1 stays -1.
function utFraction(t, tz) {
    if (t < 0) return -1;
    const u = t - tz / 24;
    return u - Math.floor(u);
}

const SUN_SCANS = [
    // threshold, rising field, setting field
    [-0.833, 'SolOrto', 'SolOcaso'],
    [-6, 'CrepCivilManana', 'CrepCivilTarde'],
    [-12, 'CrepNauticoManana', 'CrepNauticoTarde'],
    [-18, 'CrepAstroManana', 'CrepAstroTarde'],
    [6, 'HoraDoradaManana', 'HoraDoradaTarde'],
    [-4, 'HoraAzulManana', 'HoraAzulTarde'],
];
const RISE_SET = -0.833;

function dayEvents(pd) {
    const obs = observer(pd.lat, pd.lon);
    const jd0 = julianDay(pd.year, pd.month, pd.day) - pd.tz / 24;
    const rows = [];
    const azAt = (body, t) => (t < 0 ? -1 : altAz(body, jd0 + t, obs).az);
    const add = (field, t, az, alt, clear) =>
        rows.push([pd.name, field, fix(utFraction(t, pd.tz), 9), fix(az, 4), fix(alt, 4), fix(clear, 3)]);

    const bodies = [[A.Body.Sun, 'Sol'], [A.Body.Moon, 'Luna']];
    for (const [body, prefix] of bodies) {
        const p = dayProfile(body, jd0, obs);
        const scans = body === A.Body.Sun ? SUN_SCANS : [[RISE_SET, 'LunaOrto', 'LunaOcaso']];
        for (const [thr, riseField, setField] of scans) {
            const c = crossings(p, thr);
            add(riseField, c.rise, azAt(body, c.rise), -999, c.clear);
            add(setField, c.set, azAt(body, c.set), -999, c.clear);
        }
        const tr = transit(p, RISE_SET);
        add(prefix + 'Transito', tr.t, azAt(body, tr.t), tr.alt, tr.clear);
    }
    return rows;
}

// ------------------------------------------------------------------ output

function fix(x, digits) {
    return Number.isInteger(x) ? String(x) : x.toFixed(digits);
}

function writeCsv(name, header, rows) {
    const text = [header.join(','), ...rows.map((r) => r.join(','))].join('\n') + '\n';
    fs.writeFileSync(path.join(OUT, name), text);
    console.log(`${name}: ${rows.length} rows`);
}

function positionColumns(jd, lat, lon) {
    const obs = observer(lat, lon);
    const sun = altAz(A.Body.Sun, jd, obs);
    const moon = altAz(A.Body.Moon, jd, obs);
    const ph = moonPhase(jd);
    return [fix(sun.az, 6), fix(sun.alt, 6), fix(moon.az, 6), fix(moon.alt, 6),
        fix(ph.phase, 7), fix(ph.illum, 7), fix(ph.dist, 3)];
}

// Latitudes up to 72 degrees, a fifth of them beyond 60 where only event presence is compared.
function randomLatitude() {
    const sign = rng() < 0.5 ? -1 : 1;
    return sign * (rng() < 0.8 ? uniform(0, 60) : uniform(60, 72));
}

function main() {
    fs.mkdirSync(OUT, { recursive: true });

    // Place-days: random civil dates 1950-2100, an offset near the place's solar time (sometimes
    // a half hour, sometimes an hour off, as real zones are), and a random local hour for the
    // "now" values of the day record.
    const placeDays = [];
    for (let i = 0; i < 320; i++) {
        const lon = uniform(-180, 180);
        const tz = Math.round(lon / 15) + pick([-1, 0, 0, 0, 1]) + (rng() < 0.1 ? 0.5 : 0);
        placeDays.push({
            name: `d${String(i).padStart(3, '0')}`,
            year: 1950 + Math.floor(rng() * 151), month: 1 + Math.floor(rng() * 12),
            day: 1 + Math.floor(rng() * 28), hour: uniform(0, 24), tz, lat: randomLatitude(), lon,
        });
    }
    // Madrid days on which the Moon does not culminate inside the local day: its transit is -1,
    // not the first or last sample of the day.
    const madrid = { lat: 40.4168, lon: -3.7038, hour: 12 };
    for (const [year, month, day, tz] of [[2024, 2, 22, 1], [2024, 3, 22, 1], [2024, 6, 19, 2]]) {
        placeDays.push({ ...madrid, name: `madrid-${year}-${String(month).padStart(2, '0')}-${day}`,
            year, month, day, tz });
    }

    const dayRows = [], eventRows = [];
    for (const pd of placeDays) {
        const jdNow = julianDay(pd.year, pd.month, pd.day) + (pd.hour - pd.tz) / 24;
        dayRows.push([pd.name, pd.year, pd.month, pd.day, fix(pd.hour, 6), fix(pd.tz, 1),
            fix(pd.lat, 6), fix(pd.lon, 6), ...positionColumns(jdNow, pd.lat, pd.lon)]);
        eventRows.push(...dayEvents(pd));
    }
    writeCsv('ref_days.csv',
        ['case', 'year', 'month', 'day', 'hour', 'tz', 'lat', 'lon',
            'sun_az', 'sun_alt', 'moon_az', 'moon_alt', 'phase', 'illum', 'dist_km'], dayRows);
    writeCsv('ref_day_events.csv', ['case', 'field', 'ut', 'az', 'alt', 'clear'], eventRows);

    // Instants: UT Julian days spread over 1950-2100 at random places.
    const jdFirst = julianDay(1950, 1, 1), jdLast = julianDay(2101, 1, 1);
    const instantRows = [];
    for (let i = 0; i < 320; i++) {
        const jd = uniform(jdFirst, jdLast), lat = randomLatitude(), lon = uniform(-180, 180);
        instantRows.push([`i${String(i).padStart(3, '0')}`, fix(jd, 6), fix(lat, 6), fix(lon, 6),
            ...positionColumns(jd, lat, lon)]);
    }
    writeCsv('ref_instants.csv',
        ['case', 'jd', 'lat', 'lon', 'sun_az', 'sun_alt', 'moon_az', 'moon_alt',
            'phase', 'illum', 'dist_km'], instantRows);

    // Planets: astrometric geocentric J2000 coordinates (light time, no aberration).
    const planets = [[1, A.Body.Mercury], [2, A.Body.Venus], [3, A.Body.Mars],
        [4, A.Body.Jupiter], [5, A.Body.Saturn]];
    const planetRows = [];
    for (let i = 0; i < 80; i++) {
        const jd = uniform(jdFirst, jdLast);
        for (const [index, body] of planets) {
            const eq = A.EquatorFromVector(A.GeoVector(body, timeOf(jd), false));
            planetRows.push([`p${String(i).padStart(3, '0')}`, fix(jd, 6), index,
                fix(eq.ra * 15, 6), fix(eq.dec, 6)]);
        }
    }
    writeCsv('ref_planets.csv', ['case', 'jd', 'planet', 'ra_deg', 'dec_deg'], planetRows);
}

main();
