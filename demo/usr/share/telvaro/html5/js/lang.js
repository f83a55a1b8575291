// Every text the client shows comes from the server's language tables:
// the text ids of the documents and the client's own words alike. A text
// id the table lacks is never shown as nothing: a variable's description
// shows as the variable's name (the fallback its caller gives), any other
// text as the id itself, so an operator can report what is missing.
import { getXml, getJson, kids, kidText, kid, list } from './api.js';

const texts = new Map();
let language = 'en';

// The client's own words, by their ids in the language tables.
export const W = {
    devices: 64001, activeEvents: 64002, notifiedEvents: 64003, none: 64004, ok: 64005,
    signIn: 64006, notAllowed: 64007, noAnswer: 64008, table: 64009, graph: 64010,
    variables: 64011, forcing: 64012, force: 64013, forceRefused: 64014, forced: 64015,
    reports: 64016, site: 64017, chooseVariable: 64018, lastReading: 64019, loading: 64020,
    outOfReach: 64021, views: 64022, event: 64023, open: 64024, okWarningBelow: 64025, okFaultBelow: 64026,
    warning: 64027, fault: 64028, commDisabled: 64029, playing: 64030, stopped: 64031,
    enableCommands: 64032, commandsRefused: 64033, confirm: 64034, cancel: 64035, reset: 64036,
    resetSent: 64037, nothingToReset: 64038, setup: 64039, writeSetup: 64040, setupWritten: 64041,
    setupRefused: 64042, notANumber: 64043, refusedValue: 64044, refusedRight: 64045, unknownThing: 64046,
    serverFault: 64047, outOfRange: 64048, buildingRefusedRight: 64055, buildingNoAnswer: 64056, tooLong: 64057, buildingBusy: 64058, buildingHeld: 64061, buildingReading: 64062, buildingUnknown: 64059, engineBusy: 64060, day: 64050, total: 64051, periodWords: 64052, showAll: 64053,
    nothingStored: 64054, historyComing: 64401, viewAwaited: 64402, historyCopy: 64403, historyCopyDevice: 64404, historyCopyWaiting: 64410,
    listenerRefused: 64408, devicesPastBound: 64409, devicesPastBoundCut: 64412,
    noRecords: 64501, lastAnswer: 64502, notCopiedYet: 64503, buildingUnread: 64504, loginRefused: 64601, from: 64205, to: 64206, show: 64207, firstBeforeLast: 64213, calculated: 34089,
    ambiguousNumber: 64261, nothingChanged: 64262, forcedThese: 64263, forcingRefused: 64264, forcingNotSent: 64265,
    wholeNumber: 64271,
    waitingAck: 64301, signInAgain: 64302, events: 64201,
    status: 32209, name: 355, type: 356, description: 284, date: 922,
};

function numberOf(id) {
    if (typeof id === 'number') return id;
    const m = /^IDS_(\d+)$/.exec(String(id).trim());
    return m ? Number(m[1]) : null;
}

// Fetches the texts of the ids not known yet, in a few requests.
export async function loadTexts(ids) {
    const wanted = [...new Set(ids.map(numberOf).filter((n) => n !== null && !texts.has(n)))];
    for (let i = 0; i < wanted.length; i += 80) {
        const part = wanted.slice(i, i + 80);
        const q = part.map((n) => 'id=IDS_' + String(n).padStart(5, '0')).join('&');
        const root = await getXml(`system/languageStrings.xml?lng=${encodeURIComponent(language)}&${q}`);
        for (const s of root.getElementsByTagName('string')) {
            const n = numberOf(kidText(s, 'id'));
            if (n !== null) texts.set(n, kidText(s, 'text'));
        }
        // Ids the table does not hold stay empty (shown as the id), and are
        // not asked again.
        for (const n of part) if (!texts.has(n)) texts.set(n, '');
    }
}

// Every text id below an XML element or in a JSON value.
export function textIdsOf(node) {
    const out = [];
    if (!node) return out;
    if (node.nodeType === 1) {
        for (const e of node.getElementsByTagName('textId')) out.push(e.textContent);
        return out;
    }
    const walk = (v) => {
        if (typeof v === 'string') { if (/^IDS_\d+$/.test(v)) out.push(v); }
        else if (Array.isArray(v)) v.forEach(walk);
        else if (v && typeof v === 'object') Object.values(v).forEach(walk);
    };
    walk(node);
    return out;
}

// The language of the texts and the zone of the dates, as the box gives them.
export async function startLanguage() {
    try {
        const info = await getJson('html5Api/information.json');
        const current = info && info.systemInformation && info.systemInformation.languages &&
            info.systemInformation.languages.currentLanguage;
        if (current) language = String(current);
        // The box's zone, in which its dates are drawn.
        const zone = info && info.systemInformation && info.systemInformation.olsonTimeZone;
        setSiteZone(typeof zone === 'string' ? zone : '');
    } catch (e) {
        if (e.status === 401) throw e;
    }
    document.documentElement.lang = language;
    await loadTexts(Object.values(W));
}

// How many looked-up ids the table lacked so far (textOf and jsonText
// compare it to give their fallback).
let lacking = 0;

export function t(id, ...params) {
    const n = numberOf(id);
    if (n === null) return '';
    let text = texts.get(n);
    if (!text) {
        lacking += 1;
        return 'IDS_' + String(n).padStart(5, '0');
    }
    for (const p of params) text = text.replace(/%[ds]/, String(p));
    return text;
}

// The text parts gives, or the fallback when one of its ids has no text
// and a fallback is given.
function withFallback(parts, fallback) {
    const before = lacking;
    const text = parts();
    return fallback && lacking !== before ? String(fallback) : text;
}

// Units: the token of a variable information, the power-of-ten prefix of
// its units factor.
const UNITS = {
    '#V': 'V', '#A': 'A', '#VA': 'VA', '#W': 'W', '#VARL': 'varL', '#VARC': 'varC', '#PF': '', '#HZ': 'Hz',
    '#PERCENT': '%', '#WH': 'Wh', '#VARLH': 'varLh', '#VARCH': 'varCh', '#DATETIME': '', '#MONETARY': '',
    '#VAH': 'VAh', '#SECONDS': 's', '#WA': 'Wa', '#VAR': 'var', '#VARH': 'varh', '#HOURS': 'h',
    '#DEGREES': '\u00b0', '#AH': 'Ah',
};
const PREFIXES = { 3: 'k', 6: 'M', 9: 'G', '-3': 'm', '-6': '\u00b5' };

// Whether a power of ten has a prefix of its own (0 needs none).
export function hasPrefix(factor) {
    return factor === 0 || factor in PREFIXES;
}

export function unitText(token, factor = 0) {
    if (!token) return '';
    const base = token in UNITS ? UNITS[token] : token;
    if (!base) return '';
    return (PREFIXES[factor] || '') + base;
}

// The no-reading mark of the server: a value of a device out of reach, in
// an answer that writes numbers (the smallest normal double). A 0 is a
// reading like any other; "-", an empty text or an absent value is none.
const NO_READING = 2.2250738585072014e-308;

export function isReading(x) {
    return typeof x === 'number' && Number.isFinite(x) && !(x !== 0 && Math.abs(x) <= NO_READING * 2);
}

// A number of an answer's text: NaN for "-", an empty or absent text.
export function readNumber(text) {
    if (text === undefined || text === null) return NaN;
    const s = String(text).trim();
    return s === '' || s === '-' ? NaN : Number(s);
}

// A reading holds about 7 significant digits (a single-precision float,
// as most devices give it): a number is never written with more decimals
// than leave 7 in all, whatever decimals its document asks; one with more
// than 7 whole digits (an unset float register reads 27119211) is written
// with 7 significant digits and its power of ten ("2.711921E7"), so that no
// digit is shown that the reading does not hold.
const SIGNIFICANT = 7;

// Negative decimals ask for at most that many, without trailing zeros (a
// relay's pre-alarm of -3 decimals: "1.8", "3").
export function formatNumber(x, decimals) {
    if (!isReading(x)) return '-';
    if (Math.abs(x) >= Math.pow(10, SIGNIFICANT) - 0.5) {
        return x.toLocaleString(undefined, { notation: 'scientific', maximumSignificantDigits: SIGNIFICANT });
    }
    const atMost = Number.isFinite(decimals) && decimals < 0;
    let d = Math.max(0, Math.min(9, Number.isFinite(decimals) ? Math.abs(decimals) : 2));
    if (x !== 0) d = Math.min(d, Math.max(0, SIGNIFICANT - (Math.floor(Math.log10(Math.abs(x))) + 1)));
    return x.toLocaleString(undefined, { minimumFractionDigits: atMost ? 0 : d, maximumFractionDigits: d });
}

// A number a user must type (a limit, a range's end) written whole, in
// the form the page writes numbers: every digit it holds, never its power
// of ten ("4,294,967,295"), at least the decimals asked; the 7-digit rule
// above is for readings.
export function formatWhole(x, decimals = 0) {
    if (!Number.isFinite(x)) return '-';
    const d = Math.max(0, Math.min(9, Number.isFinite(decimals) ? decimals : 0));
    return x.toLocaleString(undefined, { minimumFractionDigits: d, maximumFractionDigits: 9 });
}

// Units that grow to k and M prefixes as their values grow (power and
// energy); a value of 1 000 or more is scaled by thousands, its decimals
// kept to at most 3 (a kWh to the Wh).
const SCALED = new Set(['W', 'VA', 'var', 'varL', 'varC', 'Wh', 'VAh', 'varh', 'varLh', 'varCh']);
const STEPS = ['', 'k', 'M', 'G'];

// The prefix a power or energy unit takes for values as large as x: the
// divisor, the unit shown and the decimals kept from d.
export function scaleFor(unit, x, d) {
    const prefix = STEPS.indexOf(unit.length > 1 && SCALED.has(unit.slice(1)) ? unit[0] : '');
    const base = prefix > 0 ? unit.slice(1) : unit;
    if (!SCALED.has(base)) return { divisor: 1, unit, decimals: d };
    let step = Math.max(0, prefix);
    let divisor = 1;
    let decimals = d;
    while (Math.abs(x) / divisor >= 1e3 && step < STEPS.length - 1) {
        divisor *= 1000;
        step++;
        decimals = Math.min(3, decimals + 3);
    }
    return { divisor, unit: STEPS[step] + base, decimals };
}

// The units the client knows, without their power-of-ten prefix: "mA" is
// "A", "kvarC" is "varC"; anything else is itself.
const KNOWN_UNITS = new Set(Object.values(UNITS).filter(Boolean).concat(['var', 'varh']));
const PREFIX_LETTERS = new Set([...Object.values(PREFIXES), 'G']);
export function baseUnit(unit) {
    const u = String(unit || '').trim();
    if (KNOWN_UNITS.has(u)) return u;
    return u.length > 1 && PREFIX_LETTERS.has(u[0]) && KNOWN_UNITS.has(u.slice(1)) ? u.slice(1) : u;
}

// A label that only names, in brackets, the units its values show
// themselves ("Voltage (V)", "Current (A)" beside a value in mA, "Active
// power (kW)" beside one in W), loses the brackets: the value says its
// unit, scaled as it grows, so label and value never name two units. A
// caption naming two quantities ("Steps (mA) / Time (h)") keeps both units
// or loses both: where one of them is not a unit the values show, every
// bracket stays. Brackets that name no unit ("Step (1-7)") stay as they are.
export function withoutUnit(text, units) {
    if (!units || !text) return text;
    const shown = new Set([...units].map(baseUnit));
    const groups = [...text.matchAll(/\s*\(([^()]*)\)/g)];
    const named = groups.filter((g) => {
        const unit = baseUnit(g[1]);
        return shown.has(unit) || KNOWN_UNITS.has(unit);
    });
    if (!named.length || named.some((g) => !shown.has(baseUnit(g[1])))) return text;
    let out = '';
    let at = 0;
    for (const g of named) {
        out += text.slice(at, g.index);
        at = g.index + g[0].length;
    }
    out = (out + text.slice(at)).trim();
    return out || text;
}

// A span of seconds in the form a value's document asks with the pattern
// "HH:MM:SS" (an event's or an hour type's active time): hours, minutes and
// seconds, the hours running on past a day ("30:35:41").
export function formatDuration(x) {
    if (!isReading(x)) return '-';
    const s = Math.round(Math.abs(x));
    const parts = [Math.floor(s / 3600), Math.floor(s / 60) % 60, s % 60];
    return (x < 0 ? '-' : '') + parts.map((n) => String(n).padStart(2, '0')).join(':');
}

// A number with its unit: scaled to the unit's prefix where it is large.
export function formatQuantity(x, decimals, unit) {
    if (!isReading(x)) return '-';
    if (!unit) return formatNumber(x, decimals);
    const scale = scaleFor(unit, x, Number.isFinite(decimals) ? decimals : 2);
    return `${formatNumber(x / scale.divisor, scale.decimals)}\u00a0${scale.unit}`;
}

// Dates. The services write every date as "ddMMyyyyHHmmss" (and a
// fraction of a second) in UTC; the client reads each as the instant it
// names and draws it in the site's zone: the box's own (the system
// information's olsonTimeZone), the browser's only where the box gives
// none. A day, week or month is the site's, from its midnight to the next
// one (23 or 25 hours across a change of summer time), as the server
// groups its records; the periods the client asks are written back in UTC.
let siteZone;
let wallParts = null;

// The zone the site's dates are drawn in; an empty or unknown name leaves
// the browser's own. Answers whether the name was taken.
export function setSiteZone(name) {
    const zone = String(name || '').trim();
    let taken;
    if (zone) {
        try {
            taken = new Intl.DateTimeFormat('en-US', { timeZone: zone }).resolvedOptions().timeZone;
        } catch (e) {
            taken = undefined;
        }
    }
    siteZone = taken;
    wallParts = null;
    return taken !== undefined;
}

export function siteZoneName() {
    return siteZone || Intl.DateTimeFormat().resolvedOptions().timeZone;
}

// The site's wall clock at an instant: year, month (1-12), day, hour,
// minute, second and weekday (0 Sunday).
const WEEKDAYS = { Sun: 0, Mon: 1, Tue: 2, Wed: 3, Thu: 4, Fri: 5, Sat: 6 };
export function siteClock(ms) {
    if (!wallParts) {
        wallParts = new Intl.DateTimeFormat('en-US', {
            timeZone: siteZone, hourCycle: 'h23', weekday: 'short', year: 'numeric', month: 'numeric',
            day: 'numeric', hour: 'numeric', minute: 'numeric', second: 'numeric',
        });
    }
    const out = {};
    for (const part of wallParts.formatToParts(new Date(ms))) {
        if (part.type === 'weekday') out.weekday = WEEKDAYS[part.value];
        else if (part.type !== 'literal') out[part.type] = Number(part.value);
    }
    // Years before 1 AD and a wall clock written "24" at midnight do not
    // occur here; the hour is kept in 0-23 all the same.
    out.hour %= 24;
    return out;
}

// Milliseconds the site's wall clock is ahead of UTC at an instant.
function offsetAt(ms) {
    const c = siteClock(ms);
    const whole = Math.floor(ms / 1000) * 1000;
    return Date.UTC(c.year, c.month - 1, c.day, c.hour, c.minute, c.second) - whole;
}

// Whether the site's clock reads the same at another instant (the hour
// repeated when summer time ends), and the offset from UTC that tells the
// two apart ("UTC+02:00").
export function repeatedWall(ms) {
    const wall = ms + offsetAt(ms);
    return [offsetAt(ms - 43200e3), offsetAt(ms + 43200e3)].some((o) => wall - o !== ms && offsetAt(wall - o) === o);
}

export function offsetWords(ms) {
    const minutes = Math.round(offsetAt(ms) / 60000);
    const p = (n) => String(n).padStart(2, '0');
    return `UTC${minutes < 0 ? '-' : '+'}${p(Math.floor(Math.abs(minutes) / 60))}:${p(Math.abs(minutes) % 60)}`;
}

// The instant of a wall-clock time of the site. Fields past their range
// carry over (day 32, hour 25), as Date.UTC does. A time skipped when
// summer time starts is read with the offset before the change (02:30
// becomes 03:30); a repeated hour takes its first occurrence.
export function siteInstant(year, month, day, hour = 0, minute = 0, second = 0) {
    const wall = Date.UTC(year, month - 1, day, hour, minute, second);
    const early = offsetAt(wall - 43200e3);
    const late = offsetAt(wall + 43200e3);
    const fits = (offset) => offsetAt(wall - offset) === offset;
    if (fits(early)) return wall - early;
    if (fits(late)) return wall - late;
    return wall - early;
}

// The site's midnight that starts the day of a calendar date, and the
// calendar day n days later.
export function siteMidnight(year, month, day, addDays = 0) {
    const d = new Date(Date.UTC(year, month - 1, day + addDays));
    return siteInstant(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate());
}

// "ddMMyyyyHHmmss" (and a fraction) as the server writes dates: a UTC
// instant.
export function parseStamp(stamp) {
    const m = /^(\d{2})(\d{2})(\d{4})(\d{2})(\d{2})(\d{2})(\d*)$/.exec(String(stamp || '').trim());
    if (!m) return null;
    const ms = m[7] ? Number((m[7] + '000').slice(0, 3)) : 0;
    if (+m[2] < 1 || +m[2] > 12 || +m[1] < 1 || +m[1] > 31 || +m[4] > 23 || +m[5] > 59 || +m[6] > 59) return null;
    const d = new Date(Date.UTC(+m[3], +m[2] - 1, +m[1], +m[4], +m[5], +m[6], ms));
    return Number.isNaN(d.getTime()) || d.getUTCDate() !== +m[1] ? null : d;
}

// An instant as the server reads dates: in UTC.
export function stampOf(date) {
    const p = (n, w = 2) => String(n).padStart(w, '0');
    const d = date instanceof Date ? date : new Date(date);
    return p(d.getUTCDate()) + p(d.getUTCMonth() + 1) + p(d.getUTCFullYear(), 4) +
        p(d.getUTCHours()) + p(d.getUTCMinutes()) + p(d.getUTCSeconds());
}

// An instant in the user's local form, on the site's clock; options as
// Intl.DateTimeFormat takes them.
export function formatInstant(date, options) {
    const d = date instanceof Date ? date : new Date(date);
    return d.toLocaleString(undefined, { ...options, timeZone: siteZone });
}

// A date pattern of the server, read as runs of one letter (y year, M
// month, d day, E weekday, w week of the year, H and h hour, m minute, s
// second, S fraction of a second, a the half of the day) and the text
// between them; text between apostrophes is literal, two apostrophes give
// one. Other characters are literal.
const FIELD_LETTERS = 'yMdEwHhmsSa';
const DAY_FIELDS = 'yMdE';
const TIME_FIELDS = 'HhmsSa';

function patternRuns(pattern) {
    const runs = [];
    const literal = (text) => {
        const last = runs[runs.length - 1];
        if (last && last.text !== undefined) last.text += text; else runs.push({ text });
    };
    for (let i = 0; i < pattern.length;) {
        const c = pattern[i];
        if (c === "'") {
            if (pattern[i + 1] === "'") { literal("'"); i += 2; continue; }
            let quoted = '';
            for (i++; i < pattern.length; i++) {
                if (pattern[i] !== "'") quoted += pattern[i];
                else if (pattern[i + 1] === "'") quoted += pattern[i++];
                else break;
            }
            literal(quoted);
            i++;
            continue;
        }
        if (FIELD_LETTERS.includes(c)) {
            let n = 1;
            while (pattern[i + n] === c) n++;
            runs.push({ field: c, n });
            i += n;
            continue;
        }
        literal(c);
        i++;
    }
    return runs;
}

// The Intl options of a day's or a time's fields, by their runs.
function optionsOf(fields) {
    const o = {};
    for (const { field, n } of fields) {
        switch (field) {
        case 'y': o.year = n === 2 ? '2-digit' : 'numeric'; break;
        case 'M': o.month = n >= 4 ? 'long' : n === 3 ? 'short' : n === 2 ? '2-digit' : 'numeric'; break;
        case 'd': o.day = n === 2 ? '2-digit' : 'numeric'; break;
        case 'E': o.weekday = n >= 4 ? 'long' : 'short'; break;
        case 'H': case 'h': o.hour = n === 2 ? '2-digit' : 'numeric'; break;
        case 'm': o.minute = '2-digit'; break;
        case 's': o.second = '2-digit'; break;
        case 'S': o.fractionalSecondDigits = Math.min(3, n); break;
        default: break;
        }
    }
    return o;
}

// The week of the year of the site's day at an instant, Monday its first
// day (ISO 8601), as the server's week groups its records.
function isoWeek(ms) {
    const c = siteClock(ms);
    const day = new Date(Date.UTC(c.year, c.month - 1, c.day));
    day.setUTCDate(day.getUTCDate() - ((day.getUTCDay() + 6) % 7) + 3);
    const fourth = new Date(Date.UTC(day.getUTCFullYear(), 0, 4));
    return 1 + Math.round(((day - fourth) / 864e5 - 3 + ((fourth.getUTCDay() + 6) % 7)) / 7);
}

// A date by a pattern of the server: the pattern's own words and
// separators kept as they stand, its fields in the user's local form on
// the site's clock. The fields of a day that stand together ("d MMMM
// yyyy", "dd/MM/yyyy") are drawn as the user's locale writes such a day
// ("December 28, 2026", "12/28/2026"), those of a time likewise ("HH:mm"
// as "02:30 PM"); the week of the year as a number.
export function formatPattern(date, pattern) {
    const runs = patternRuns(String(pattern));
    const out = [];
    for (let i = 0; i < runs.length;) {
        const run = runs[i];
        if (run.text !== undefined) { out.push(run.text); i++; continue; }
        if (run.field === 'w') {
            out.push(new Intl.NumberFormat(undefined, { useGrouping: false, minimumIntegerDigits: run.n })
                .format(isoWeek(date.getTime())));
            i++;
            continue;
        }
        // The run of fields of one kind, with the separators between them
        // (spaces, commas, points, slashes, colons; a dash only unspaced):
        // one date or one time of the user's form.
        const kind = DAY_FIELDS.includes(run.field) ? DAY_FIELDS : TIME_FIELDS;
        const fields = [run];
        let j = i + 1;
        while (j < runs.length) {
            const sep = runs[j];
            const next = sep.text !== undefined ? runs[j + 1] : sep;
            const joins = sep.text === undefined || /^(?:[\s,./:]+|-)$/.test(sep.text);
            if (!next || next.text !== undefined || !kind.includes(next.field) || !joins) break;
            fields.push(next);
            j += sep.text !== undefined ? 2 : 1;
        }
        out.push(formatInstant(date, optionsOf(fields)));
        i = j;
    }
    return out.join('');
}

// A date in the user's local form on the site's clock: drawn by the
// server's pattern where it gives one, else its day and time.
export function formatDate(stamp, pattern = '') {
    const d = stamp instanceof Date ? stamp : parseStamp(stamp);
    if (!d) return '-';
    if (pattern) return formatPattern(d, pattern);
    return formatInstant(d, { year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', second: '2-digit' });
}

// The text an XML "text" element (or any element holding text parts)
// describes, its parts in document order.
// Texts of the documents may be simple HTML (a line break, a centred
// block): shown as plain text, its breaks kept as new lines.
export function plainText(text) {
    if (!/^\s*<html>/i.test(text)) return text;
    const lines = text.replace(/<br\s*\/?>/gi, '\n').replace(/<[^>]*>/g, '');
    return lines.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&nbsp;/g, '\u00a0')
        .replace(/&amp;/g, '&').trim();
}

// With a fallback (a variable's name for its description), a text with an
// id the table lacks is the fallback.
export function textOf(element, fallback = '') {
    return withFallback(() => plainText(textParts(element)), fallback);
}

function textParts(element) {
    if (!element) return '';
    let out = '';
    for (const part of element.children) {
        switch (part.tagName) {
        case 'textId': out += t(part.textContent); break;
        case 'textStr': out += part.textContent; break;
        case 'text': out += textParts(part); break;
        case 'textValue': {
            const x = readNumber(kidText(part, 'value'));
            out += formatNumber(x, Number(kidText(part, 'decimals', '2')));
            break;
        }
        case 'textDate': out += formatDate(kidText(part, 'date'), kidText(part, 'pattern')); break;
        case 'textParams': {
            const params = [];
            for (const p of part.children)
                if (p.tagName.startsWith('param')) params.push(p.tagName === 'paramDate' ? formatDate(p.textContent) : p.textContent);
            out += t(kidText(part, 'textId'), ...params);
            break;
        }
        default: break;
        }
    }
    return out;
}

// The same for the JSON form of a text: its ids, then its literal parts.
export function jsonText(value, fallback = '') {
    return withFallback(() => plainText(jsonParts(value)), fallback);
}

// The parts of a JSON text in their order: each part may carry its place
// ("order" beside its "val", or "-order" in it), as the XML form holds its
// textId, textStr and textParams in document order.
function jsonParts(value) {
    if (value === undefined || value === null) return '';
    if (typeof value === 'string') return value;
    const parts = [];
    const render = (kind, item) => {
        if (kind === 'textId') return t(item);
        if (kind === 'textStr') return typeof item === 'string' ? item : '';
        if (kind === 'text') return jsonParts(item);
        // textParams: a text id and its parameters.
        if (!item || typeof item !== 'object') return '';
        const params = [];
        for (const [k, v] of Object.entries(item))
            if (k.startsWith('param')) for (const p of list(v)) params.push(k === 'paramDate' ? formatDate(p) : String(p));
        return t(item.textId, ...params);
    };
    for (const kind of ['textId', 'textStr', 'textParams', 'text']) {
        for (const item of list(value[kind])) {
            const wrapped = item !== null && typeof item === 'object' && 'val' in item;
            const place = Number(wrapped ? item.order : item !== null && typeof item === 'object' ? item['-order'] : NaN);
            parts.push({ place: Number.isFinite(place) ? place : Infinity, n: parts.length, text: render(kind, wrapped ? item.val : item) });
        }
    }
    parts.sort((a, b) => a.place - b.place || a.n - b.n);
    return parts.map((p) => p.text).join('');
}

// A colour of the documents (blue, green, red bytes) as CSS.
export function cssColor(hex) {
    const m = /^([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})$/.exec(String(hex || '').trim());
    return m ? `#${m[3]}${m[2]}${m[1]}` : '';
}

export { kids, kid };
